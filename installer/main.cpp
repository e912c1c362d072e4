// The installer's main block. It sets no title, so the message boxes carry the program
// file's name.
#include "assets.h"
#include "forms.h"
#include "tlvuller.h"

namespace {

int ProgramMain()
{
    Application->Initialize();
    Application->SetIcon(ProgramIconBitmap());
    Application->CreateForm(Form1);
    Application->Run();
    // The server counts a connection that ends without a goodbye as aborted. The client
    // library accepts none, as before a run.
    mysql_close(Conn);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    return ProgramMain();
}
