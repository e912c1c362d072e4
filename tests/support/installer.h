// Starting the installer in a test as its main block does, without the message loop.
#pragma once

#include "tlvuller.h"
#include "ui.h"

namespace installer {

// A fresh window and a fresh run, as at a new start of the program.
inline void Restart()
{
    Application->DestroyForms();
    if (Conn)
        mysql_close(Conn);
    Conn = nullptr;
    DbHost.clear();
    DbUser.clear();
    DbPassword.clear();
    DbName.clear();
    SqlText.clear();
    Connected = false;
    DatabaseReady = false;
    WordListLoaded = false;
    LastStatus = 0;
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->Show();
    ui::WaitActive(Form1->Widget());
}

} // namespace installer
