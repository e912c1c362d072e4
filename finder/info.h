// The about box, shown modally from the help menu.
#pragma once

#include "extctrls.h"
#include "forms.h"
#include "stdctrls.h"

class TAboutBox : public TForm {
public:
    explicit TAboutBox(TApplication *owner);

    TPanel *Panel1;
    TImage *ProgramIcon;
    TLabel *ProductName, *Version, *Copyright, *Comments;
    TButton *OKButton;
};

extern TAboutBox *AboutBox;
