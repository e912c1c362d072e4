// The finder's main window: the pattern entry, the found words and the main menu.
#pragma once

#include "comctrls.h"
#include "forms.h"
#include "menus.h"
#include "stdctrls.h"
#include "worddb.h"

#include <mysql.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class THoofdVenster : public TForm {
public:
    explicit THoofdVenster(TApplication *owner);

    TMainMenu *HoofdMenu;
    TMenuItem *Bestand1, *Afsluiten1, *Help1, *HelpOnderwerpen1, *Info1, *N1;
    TGroupBox *GroupBox1;
    TLabel *Label1;
    TEdit *AantalLetters;
    TUpDown *UpDown1;
    TButton *ZoekKnop;
    std::array<TEdit *, 10> Letter;  // Letter1 … Letter10
    std::array<TLabel *, 10> Tel;    // Tel1 … Tel10, their position labels
    TMenuItem *Extra1, *Opties1;
    TTabControl *HoofdTab;
    TGroupBox *GroupBox2;
    TListBox *Gevonden;
    TMenuItem *Toevoegenindatabase1, *N2;

    // The settings for the next connection attempt; an empty host means none are held.
    std::string DbHost, DbUser, DbPassword, DbName;
    void ConnectDatabase();
    // Sends the statement that build makes for the connection and stores its result, if
    // result is given; a connection lost on the way is made again once and the statement
    // sent again. A server that cannot be reached is reported; a refusal is not.
    void SendStatement(const std::function<std::string(MYSQL *)> &build, StoredResult *result);
    void ReadConfiguration(const std::string &ConfigNr, std::string &Host, std::string &User, std::string &Password);

    void Info1Click(TObject *Sender);
    void Afsluiten1Click(TObject *Sender);
    void HoofdTabChange(TObject *Sender);
    void HelpOnderwerpen1Click(TObject *Sender);
    void ZoekKnopClick(TObject *Sender);

    // The pattern entry: the count box, its up-down and the letter boxes.
    void UpdateLetterBoxes();
    void AantalLettersChange(TObject *Sender);
    void UpDown1Click(TObject *Sender, TUDBtnType Button);
    void Letter1Change(TObject *Sender);
    void Letter2Change(TObject *Sender);
    void Letter3Change(TObject *Sender);
    void Letter4Change(TObject *Sender);
    void Letter5Change(TObject *Sender);
    void Letter6Change(TObject *Sender);
    void Letter7Change(TObject *Sender);
    void Letter8Change(TObject *Sender);
    void Letter9Change(TObject *Sender);
    void Letter10Change(TObject *Sender);
    void Extra1Click(TObject *Sender);
    void Toevoegenindatabase1Click(TObject *Sender);
    void Opties1Click(TObject *Sender);

private:
    void LoadCurrentConfiguration();
    void FocusNextLetterOf(int position);
};

extern THoofdVenster *HoofdVenster;

// The finder's one connection, opened at the first search or word added.
extern bool Connected;
extern MYSQL *Conn;
// Ends the connection, if there is one, so that the server does not count it as aborted.
void CloseDatabase();
// The registry key of the five stored connection configurations.
extern const std::string ConfigurationKey;

// The number of letters of the wanted word.
extern int32_t LetterCount;
