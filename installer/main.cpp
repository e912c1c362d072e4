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
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    return ProgramMain();
}
