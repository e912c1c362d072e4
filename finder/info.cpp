#include "info.h"

#include "assets.h"

TAboutBox *AboutBox = nullptr;

TAboutBox::TAboutBox(TApplication *) : TForm("AboutBox")
{
    SetCaption("Info Tavlo");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetClientSize(298, 213);
    SetPosition(poScreenCenter);

    Panel1 = new TPanel(this, "Panel1", {8, 8, 281, 161}, bvRaised, bvLowered);
    ProgramIcon = new TImage(Panel1, "ProgramIcon", {8, 8, 73, 57});
    ProgramIcon->SetPicture(ProgramIconBitmap());
    ProductName = new TLabel(Panel1, "ProductName", "Tavlo", {88, 16, 0, 13});
    Version = new TLabel(Panel1, "Version", "Versie 1.0", {88, 40, 0, 13});
    Copyright = new TLabel(Panel1, "Copyright", "Copyright \xA9 2026 Vandrel", {8, 80, 0, 13});
    Comments = new TLabel(Panel1, "Comments", "Alle rechten voorbehouden.", {8, 104, 265, 13});
    Comments->SetWordWrap(true);
    OKButton = new TButton(this, "OKButton", "OK", {111, 180, 75, 25});
    OKButton->Default = true;
    OKButton->ModalResult = mrOk;
}
