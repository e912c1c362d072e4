#include "foto.h"

#include "assets.h"

TStartFoto *StartFoto = nullptr;

TStartFoto::TStartFoto(TApplication *) : TForm("StartFoto")
{
    SetCaption("StartFoto");
    SetBorderStyle(bsNone);
    SetBorderIcons(0);
    SetClientSize(461, 374);
    SetPosition(poDesktopCenter);
    SetColor(clBtnHighlight);
    SetAutoScroll(false);
    VisibleAtCreation = true;

    Image1 = new TImage(this, "Image1", {0, 0, 465, 377});
    // Without its photograph the window still shows, with the name on its band.
    TBitmap photo;
    if (DecodeJpeg(StartFotoJpeg, StartFotoJpegSize, photo))
        Image1->SetPicture(photo);
    Label1 = new TLabel(this, "Label1", "Tavlo ", {0, 344, 465, 31});
    Label1->SetAutoSize(false);
    Label1->SetAlignment(taCenter);
    Label1->SetColor(clBlack);
    Label1->SetFont({.Name = "Times New Roman", .Height = -27, .Bold = true, .FixedPitch = true, .Color = 16777088});
    Timer1 = new TTimer(this, "Timer1", 3000);
    Timer1->OnTimer = [this](TObject *s) { Timer1Timer(s); };
}

void TStartFoto::Timer1Timer(TObject *)
{
    // The timer goes on ticking; closing a hidden window again changes nothing.
    Close();
}
