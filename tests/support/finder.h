// Starting the finder in a test as its main block does, without the message loop.
#pragma once

#include "foto.h"
#include "tavlo.h"
#include "tlhoofd.h"
#include "ui.h"

#include <QApplication>

namespace finder {

// Fresh windows for every test: the old ones go, the main block creates them anew, and the
// start-up picture is sent away so the main window has the keyboard. The connection and
// the letter count start afresh too.
inline void Restart()
{
    Application->DestroyForms();
    CloseDatabase();
    LetterCount = 0;
    StartUp();
    StartFoto->Hide();
    ui::WaitActive(HoofdVenster->Widget());
}

} // namespace finder
