#include "tlhoofd.h"

#include "addtodb.h"
#include "dataprotect.h"
#include "info.h"
#include "registry.h"
#include "sysutils.h"
#include "tlopties.h"
#include "wordserver.h"

#include <algorithm>

THoofdVenster *HoofdVenster = nullptr;
int32_t LetterCount = 0;
bool Connected = false;
MYSQL *Conn = nullptr;
const std::string ConfigurationKey = "Software\\Vandrel\\Tavlo\\Parameters\\mySQL";

THoofdVenster::THoofdVenster(TApplication *) : TForm("HoofdVenster")
{
    SetCaption("Tavlo");
    SetPosition(poDesktopCenter);
    VisibleAtCreation = true;

    HoofdMenu = new TMainMenu(this, "HoofdMenu");
    Bestand1 = new TMenuItem(HoofdMenu, "Bestand1", "&Bestand");
    Afsluiten1 = new TMenuItem(Bestand1, "Afsluiten1", "&Afsluiten");
    Extra1 = new TMenuItem(HoofdMenu, "Extra1", "&Extra");
    Toevoegenindatabase1 = new TMenuItem(Extra1, "Toevoegenindatabase1", "&Toevoegen in database");
    Toevoegenindatabase1->SetVisible(false);
    N2 = new TMenuItem(Extra1, "N2", "-");
    Opties1 = new TMenuItem(Extra1, "Opties1", "&Opties");
    Help1 = new TMenuItem(HoofdMenu, "Help1", "&Help");
    HelpOnderwerpen1 = new TMenuItem(Help1, "HelpOnderwerpen1", "&Help Onderwerpen");
    N1 = new TMenuItem(Help1, "N1", "-");
    Info1 = new TMenuItem(Help1, "Info1", "&Info");
    SetOuterSize(383, 271);

    HoofdTab = new TTabControl(this, "HoofdTab", {8, 0, 361, 217}, {"&Invoer", "&Uitvoer"});
    GroupBox1 = new TGroupBox(HoofdTab, "GroupBox1", " Te zoeken woord ", {16, 48, 329, 153});
    Label1 = new TLabel(GroupBox1, "Label1", "&Aantal letters:", {8, 24, 64, 13});
    AantalLetters = new TEdit(GroupBox1, "AantalLetters", "2", {80, 24, 41, 21});
    AantalLetters->SetFont({.Bold = true});
    AantalLetters->SetHint("Geef hier het aantal gewenste letters aan.");
    UpDown1 = new TUpDown(GroupBox1, "UpDown1", {121, 24, 12, 21});
    UpDown1->SetRange(2, 10);
    UpDown1->SetAssociate(AantalLetters);
    UpDown1->SetPosition(2);
    for (int k = 1; k <= 10; ++k) {
        const std::string caption = k < 10 ? "&" + std::to_string(k) : "1&0";
        Tel[k - 1] = new TLabel(GroupBox1, "Tel" + std::to_string(k), caption,
                                {16 + 32 * (k - 1), 64, k < 10 ? 6 : 12, 13});
        Tel[k - 1]->SetVisible(k <= 2);
    }
    for (int k = 1; k <= 10; ++k) {
        TEdit *box = new TEdit(GroupBox1, "Letter" + std::to_string(k), "", {8 + 32 * (k - 1), 80, 25, 21});
        box->SetMaxLength(1);
        box->SetCharCase(ecUpperCase);
        box->SetVisible(k <= 2);
        Letter[k - 1] = box;
        Tel[k - 1]->FocusControl = box;
    }
    Label1->FocusControl = AantalLetters;
    ZoekKnop = new TButton(GroupBox1, "ZoekKnop", "&Zoeken", {248, 120, 75, 25});
    GroupBox2 = new TGroupBox(HoofdTab, "GroupBox2", " Gevonden woorden ", {16, 48, 329, 153});
    GroupBox2->SetVisible(false);
    Gevonden = new TListBox(GroupBox2, "Gevonden", {16, 32, 297, 113});
    Gevonden->SetItemHeight(13);

    HoofdTab->OnChange = [this](TObject *s) { HoofdTabChange(s); };
    Afsluiten1->OnClick = [this](TObject *s) { Afsluiten1Click(s); };
    HelpOnderwerpen1->OnClick = [this](TObject *s) { HelpOnderwerpen1Click(s); };
    Info1->OnClick = [this](TObject *s) { Info1Click(s); };

    AantalLetters->OnChange = [this](TObject *s) { AantalLettersChange(s); };
    UpDown1->OnClick = [this](TObject *s, TUDBtnType b) { UpDown1Click(s, b); };
    const std::array<void (THoofdVenster::*)(TObject *), 10> letterChanges = {
        &THoofdVenster::Letter1Change, &THoofdVenster::Letter2Change, &THoofdVenster::Letter3Change,
        &THoofdVenster::Letter4Change, &THoofdVenster::Letter5Change, &THoofdVenster::Letter6Change,
        &THoofdVenster::Letter7Change, &THoofdVenster::Letter8Change, &THoofdVenster::Letter9Change,
        &THoofdVenster::Letter10Change};
    for (int k = 0; k < 10; ++k)
        Letter[k]->OnChange = [this, change = letterChanges[k]](TObject *s) { (this->*change)(s); };

    Extra1->OnClick = [this](TObject *s) { Extra1Click(s); };
    Toevoegenindatabase1->OnClick = [this](TObject *s) { Toevoegenindatabase1Click(s); };
    ZoekKnop->OnClick = [this](TObject *s) { ZoekKnopClick(s); };
    Opties1->OnClick = [this](TObject *s) { Opties1Click(s); };
}

void THoofdVenster::HoofdTabChange(TObject *)
{
    // The groups swap at every change, whichever tab is selected.
    if (GroupBox1->Visible()) {
        GroupBox1->SetVisible(false);
        GroupBox2->SetVisible(true);
    } else {
        GroupBox1->SetVisible(true);
        GroupBox2->SetVisible(false);
    }
}

void THoofdVenster::Afsluiten1Click(TObject *)
{
    Close();
}

void THoofdVenster::HelpOnderwerpen1Click(TObject *)
{
    Application->HelpFile = "tl.hlp";
    Application->HelpCommand(HELP_FINDER, 0);
}

void THoofdVenster::Info1Click(TObject *)
{
    AboutBox->ShowModal();
}

void THoofdVenster::ConnectDatabase()
{
    // Every attempt on a fresh handle; the one left by an earlier attempt goes first, also
    // when reading the settings fails. A handle whose connect failed stays in Conn, so
    // statements sent on it simply fail.
    CloseDatabase();
    if (DbHost.empty())
        LoadCurrentConfiguration();
    DbName = WordDatabaseName;
    Conn = mysql_init(nullptr);
    const wordserver::Bounds &bounds = wordserver::ProgramBounds;
    if (wordserver::Connect(Conn, DbHost, DbUser, DbPassword, bounds.Connect) != wordserver::Outcome::Answered) {
        ShowMessage("Kan de mySQL server niet vinden!");
        return;
    }
    const wordserver::Outcome selected = wordserver::SelectDatabase(Conn, DbName, bounds.Statement);
    if (wordserver::Unreachable(selected)) {
        ShowMessage("Kan de mySQL server niet vinden!");
        return;
    }
    if (selected != wordserver::Outcome::Answered) {
        ShowMessage("Kan database \"TL\" niet openen!");
        return;
    }
    Connected = true;
}

void THoofdVenster::SendStatement(const std::function<std::string(MYSQL *)> &build, StoredResult *result)
{
    const wordserver::Outcome outcome = wordserver::QueryWithOneResend(
        Conn, build, [this] { ConnectDatabase(); return Connected; }, wordserver::ProgramBounds.Statement, result);
    // A reconnect that failed has said so itself and left Connected False. Otherwise the
    // connection is of no more use: the next search connects afresh.
    if (wordserver::Unreachable(outcome) && Connected) {
        Connected = false;
        ShowMessage("Kan de mySQL server niet vinden!");
    }
}

void CloseDatabase()
{
    if (Conn)
        mysql_close(Conn);
    Conn = nullptr;
    Connected = false;
}

void THoofdVenster::LoadCurrentConfiguration()
{
    std::string configuration;
    {
        TRegistry reg;
        reg.RootKey = HKEY_LOCAL_MACHINE;
        reg.OpenKey(ConfigurationKey, false);
        configuration = reg.ReadString("Configuratie");
    }
    ReadConfiguration(configuration, DbHost, DbUser, DbPassword);
    Connected = false;
}

void THoofdVenster::ReadConfiguration(const std::string &ConfigNr, std::string &Host, std::string &User,
                                      std::string &Password)
{
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    reg.OpenKey(ConfigurationKey + "\\" + ConfigNr, false);
    // Each value is assigned as soon as it is read, so a faulty one leaves the earlier ones set.
    Host = reg.ReadString("Host");
    User = reg.ReadString("User");
    Password = ReadProtectedString(reg, "Password");
}

// Shows as many letter boxes as the count box asks for, and keeps that number between 2 and
// 10. Writing "10" or "2" runs this once more, nested, through the count box's change event,
// so the tests after each write look at LetterCount again.
void THoofdVenster::UpdateLetterBoxes()
{
    LetterCount = ReadInteger(AantalLetters->Text()).Value;
    for (int k = 2; k <= 10; ++k) {
        if (LetterCount >= k) {
            Letter[k - 1]->SetVisible(true);
            Tel[k - 1]->SetVisible(true);
        }
    }
    if (LetterCount > 10) {
        LetterCount = 10;
        AantalLetters->SetText("10");
    }
    for (int k = 10; k >= 3; --k) {
        if (LetterCount < k) {
            Letter[k - 1]->SetVisible(false);
            Tel[k - 1]->SetVisible(false);
        }
    }
    if (LetterCount < 2) {
        LetterCount = 2;
        AantalLetters->SetText("2");
    }
}

void THoofdVenster::AantalLettersChange(TObject *)
{
    UpdateLetterBoxes();
}

void THoofdVenster::UpDown1Click(TObject *, TUDBtnType)
{
    UpdateLetterBoxes();
}

// Every change of a letter box, a deletion too, moves the focus on: box k hands it to box
// k + 1 only when the word is longer than k, so the last shown box keeps it.
void THoofdVenster::FocusNextLetterOf(int position)
{
    if (LetterCount > position)
        Letter[position]->SetFocus();
}

void THoofdVenster::Letter1Change(TObject *)
{
    Letter[1]->SetFocus();
}

void THoofdVenster::Letter2Change(TObject *)
{
    FocusNextLetterOf(2);
}

void THoofdVenster::Letter3Change(TObject *)
{
    FocusNextLetterOf(3);
}

void THoofdVenster::Letter4Change(TObject *)
{
    FocusNextLetterOf(4);
}

void THoofdVenster::Letter5Change(TObject *)
{
    FocusNextLetterOf(5);
}

void THoofdVenster::Letter6Change(TObject *)
{
    FocusNextLetterOf(6);
}

void THoofdVenster::Letter7Change(TObject *)
{
    FocusNextLetterOf(7);
}

void THoofdVenster::Letter8Change(TObject *)
{
    FocusNextLetterOf(8);
}

void THoofdVenster::Letter9Change(TObject *)
{
    FocusNextLetterOf(9);
}

void THoofdVenster::Letter10Change(TObject *)
{
    ZoekKnop->SetFocus();
}

void THoofdVenster::Extra1Click(TObject *)
{
    // The maintenance mode: only the first argument counts, compared byte for byte.
    if (Application->ParamCount() >= 1 && Application->ParamStr(1) == MaintenanceWord())
        Toevoegenindatabase1->SetVisible(true);
}

void THoofdVenster::Toevoegenindatabase1Click(TObject *)
{
    add2db->Show();
    SetEnabled(false);
}

void THoofdVenster::ZoekKnopClick(TObject *)
{
    Gevonden->Items()->Clear();
    // Setting the tab from code raises no change event, so the groups are swapped here.
    HoofdTab->SetTabIndex(1);
    GroupBox1->SetVisible(false);
    GroupBox2->SetVisible(true);
    if (!Connected) {
        ConnectDatabase();
        if (!Connected)
            return;
    }

    // One character per box, hidden boxes included; an empty box gives a blank.
    std::string pattern;
    for (TEdit *box : Letter) {
        const std::string text = box->Text();
        pattern += text.empty() ? ' ' : text.front();
    }
    LetterCount = StrToInt(AantalLetters->Text());
    pattern.resize(static_cast<size_t>(std::clamp<int32_t>(LetterCount, 0, 10)));
    std::replace(pattern.begin(), pattern.end(), ' ', '_');

    StoredResult result;
    SendStatement(
        [&](MYSQL *conn) {
            return "select * from tlbank where woord like '" + EscapeString(conn, pattern) + "' order by woord;";
        },
        &result);
    if (!result.get())
        return;
    // The low 32 bits of the row count, as a signed number.
    const auto rows = static_cast<int32_t>(mysql_num_rows(result.get()));
    for (int32_t i = 0; i < rows; ++i) {
        MYSQL_ROW row = mysql_fetch_row(result.get());
        std::string word = row && row[0] ? row[0] : "";
        // ASCII only: the accented letters of cp1252 stay as stored.
        for (char &c : word) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
        Gevonden->Items()->Add(word);
    }
}

void THoofdVenster::Opties1Click(TObject *)
{
    SetEnabled(false);
    optiesForm->Show();
}
