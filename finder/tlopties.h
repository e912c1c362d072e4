// The options window: the five named connection configurations, saved in the registry.
#pragma once

#include "forms.h"
#include "stdctrls.h"

#include <cstdint>

class ToptiesForm : public TForm {
public:
    explicit ToptiesForm(TApplication *owner);

    TGroupBox *mysqlGroupBox;
    TLabel *configuratieLabel;
    TComboBox *configComboBox;
    TLabel *hostLabel;
    TEdit *hostEditBox;
    TLabel *userLabel;
    TEdit *userEditBox;
    TLabel *passwordLabel;
    TEdit *passwordEditBox;
    TButton *annulerenButton;
    TButton *okButton;

    // The list position of the configuration shown: 0 to 4, or -1 when the stored number
    // names none of the five.
    int32_t ConfigIndex = 0;
    // The user has changed the name field at some time in this run.
    bool ConfigNameEdited = false;

    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void configComboBoxSelect(TObject *Sender);
    void configComboBoxChange(TObject *Sender);
    void configComboBoxExit(TObject *Sender);
    void okButtonClick(TObject *Sender);
    void annulerenButtonClick(TObject *Sender);
};

extern ToptiesForm *optiesForm;
