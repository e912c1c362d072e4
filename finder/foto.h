// The start-up picture: covers the main window for the first three seconds of a run.
#pragma once

#include "extctrls.h"
#include "forms.h"
#include "stdctrls.h"

class TStartFoto : public TForm {
public:
    explicit TStartFoto(TApplication *owner);

    TImage *Image1;
    TLabel *Label1;
    TTimer *Timer1;

    void Timer1Timer(TObject *Sender);
};

extern TStartFoto *StartFoto;
