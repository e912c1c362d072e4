// The add-word window: a maintainer adds single words to the word table.
#pragma once

#include "forms.h"
#include "stdctrls.h"

#include <string>

class Tadd2db : public TForm {
public:
    explicit Tadd2db(TApplication *owner);

    TLabel *addWoordLb;
    TLabel *addLengteLb;
    TEdit *addWoordEb;
    TEdit *addLengteEb;
    TGroupBox *GroupBox1;
    TButton *AfsluitenBt;
    TButton *VoegToeBt;

    void AfsluitenBtClick(TObject *Sender);
    void addWoordEbChange(TObject *Sender);
    void VoegToeBtClick(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
};

extern Tadd2db *add2db;

// The first command-line argument that opens the maintenance mode: TAVLO_MAINTENANCE_WORD,
// or "vorxa" when that is unset or empty.
std::string MaintenanceWord();
