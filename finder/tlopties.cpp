/*
 * Lets the user pick one of five named connection configurations, see and edit its host, user and
 * password, and store them in HKEY_LOCAL_MACHINE under ConfigurationKey. Each showing rebuilds the
 * name list from the values Naam1 to Naam5 and loads the settings of the stored number. Picking an
 * entry loads that entry's subkey, and leaving an edited name field replaces the list entry with
 * the typed name. The main window is disabled while this window is open, and OK, Annuleren and
 * closing each enable it again. Only OK writes to the registry.
 */
#include "tlopties.h"

#include "dataprotect.h"
#include "registry.h"
#include "sysutils.h"
#include "tlhoofd.h"

ToptiesForm *optiesForm = nullptr;

ToptiesForm::ToptiesForm(TApplication *) : TForm("optiesForm")
{
    SetCaption("Opties");
    SetOuterSize(280, 234);
    SetDesignedPlace(199, 165);
    SetBorderIcons(0);
    SetPosition(poMainFormCenter);

    mysqlGroupBox = new TGroupBox(this, "mysqlGroupBox", "mySQL opties", {16, 8, 241, 145});
    configuratieLabel = new TLabel(mysqlGroupBox, "configuratieLabel", "&Configuratie:", {16, 24, 59, 13});
    configComboBox = new TComboBox(mysqlGroupBox, "configComboBox", {104, 16, 129, 21});
    configComboBox->SetItemHeight(13);
    hostLabel = new TLabel(mysqlGroupBox, "hostLabel", "H&ost:", {16, 56, 25, 13});
    hostEditBox = new TEdit(mysqlGroupBox, "hostEditBox", "", {104, 48, 129, 21});
    userLabel = new TLabel(mysqlGroupBox, "userLabel", "&Gebruikersnaam:", {16, 88, 80, 13});
    userEditBox = new TEdit(mysqlGroupBox, "userEditBox", "", {104, 80, 129, 21});
    passwordLabel = new TLabel(mysqlGroupBox, "passwordLabel", "&Wachtwoord:", {16, 120, 64, 13});
    passwordEditBox = new TEdit(mysqlGroupBox, "passwordEditBox", "", {104, 112, 129, 21});
    passwordEditBox->SetPasswordChar('*');
    annulerenButton = new TButton(this, "annulerenButton", "&Annuleren", {96, 168, 75, 25});
    okButton = new TButton(this, "okButton", "&OK", {184, 168, 75, 25});
    configuratieLabel->FocusControl = configComboBox;
    hostLabel->FocusControl = hostEditBox;
    userLabel->FocusControl = userEditBox;
    passwordLabel->FocusControl = passwordEditBox;

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    configComboBox->OnChange = [this](TObject *s) { configComboBoxChange(s); };
    configComboBox->OnExit = [this](TObject *s) { configComboBoxExit(s); };
    configComboBox->OnSelect = [this](TObject *s) { configComboBoxSelect(s); };
    annulerenButton->OnClick = [this](TObject *s) { annulerenButtonClick(s); };
    okButton->OnClick = [this](TObject *s) { okButtonClick(s); };
}

void ToptiesForm::FormShow(TObject *)
{
    // The list is rebuilt at each showing, so names edited but not confirmed with OK are gone the
    // next time.
    configComboBox->Items()->Clear();
    for (int n = 1; n <= 5; ++n) {
        TRegistry reg;
        reg.RootKey = HKEY_LOCAL_MACHINE;
        reg.OpenKey(ConfigurationKey, false);
        configComboBox->Items()->Add(reg.ReadString("Naam" + IntToStr(n)));
    }
    std::string configuration;
    {
        TRegistry reg;
        reg.RootKey = HKEY_LOCAL_MACHINE;
        reg.OpenKey(ConfigurationKey, false);
        configuration = reg.ReadString("Configuratie");
    }
    // A stored "3" selects the third entry, index 2. Any number outside 1 to 5 leaves nothing
    // selected and ConfigIndex at -1.
    const int32_t n = StrToInt(configuration);
    configComboBox->SetItemIndex(n >= 1 && n <= 5 ? n - 1 : -1);
    ConfigIndex = configComboBox->ItemIndex();
    // The subkey of the text as stored: " 3" and "03" name no configuration of the five.
    std::string host, user, password;
    HoofdVenster->ReadConfiguration(configuration, host, user, password);
    hostEditBox->SetText(host);
    userEditBox->SetText(user);
    passwordEditBox->SetText(password);
}

// Closing the window by the keyboard or the window manager leaves as "&Annuleren" does.
void ToptiesForm::FormClose(TObject *, TCloseAction &)
{
    HoofdVenster->SetEnabled(true);
}

void ToptiesForm::configComboBoxSelect(TObject *)
{
    const int k = configComboBox->ItemIndex();
    ConfigIndex = k;
    std::string host, user, password;
    // Entry k is stored in subkey k + 1, so the first entry, index 0, reads subkey "1".
    HoofdVenster->ReadConfiguration(IntToStr(k + 1), host, user, password);
    hostEditBox->SetText(host);
    userEditBox->SetText(user);
    passwordEditBox->SetText(password);
}

void ToptiesForm::configComboBoxChange(TObject *)
{
    // This flag is never reset in this window. Once it is set, every later exit from the field
    // rewrites the entry shown.
    ConfigNameEdited = true;
}

void ToptiesForm::configComboBoxExit(TObject *)
{
    if (!ConfigNameEdited)
        return;
    // With no configuration shown the name has no entry to go to; the field keeps it.
    if (ConfigIndex < 0 || ConfigIndex >= configComboBox->Items()->Count())
        return;
    // Deleting and inserting at the same index puts the typed name in place of the old one, and
    // the other four keep their positions.
    configComboBox->Items()->Delete(ConfigIndex);
    configComboBox->Items()->Insert(ConfigIndex, configComboBox->Text());
}

void ToptiesForm::okButtonClick(TObject *)
{
    // The typed settings reach the main window before the check below. Its next connection attempt
    // uses them even when nothing is saved, while a connection already open stays in use as long
    // as Connected holds.
    HoofdVenster->DbHost = hostEditBox->Text();
    HoofdVenster->DbUser = userEditBox->Text();
    HoofdVenster->DbPassword = passwordEditBox->Text();

    // With no configuration shown there is nothing to save it as: nothing is written and
    // the window stays open until an entry is picked or "&Annuleren" is pressed.
    if (ConfigIndex < 0 || ConfigIndex >= configComboBox->Items()->Count()) {
        ShowMessage("Kies eerst een configuratie.");
        return;
    }
    // Entry index 2 is saved as configuration "3": Configuratie becomes "3", the name goes to
    // Naam3 and the settings go to subkey 3.
    const std::string n = IntToStr(ConfigIndex + 1);
    {
        TRegistry reg;
        reg.RootKey = HKEY_LOCAL_MACHINE;
        reg.OpenKey(ConfigurationKey, false);
        reg.WriteString("Configuratie", n);
        reg.WriteString("Naam" + n, configComboBox->Items()->Strings(ConfigIndex));
    }
    {
        TRegistry reg;
        reg.RootKey = HKEY_LOCAL_MACHINE;
        reg.OpenKey(ConfigurationKey + "\\" + n, false);
        reg.WriteString("Host", hostEditBox->Text());
        reg.WriteString("User", userEditBox->Text());
        WriteProtectedString(reg, "Password", passwordEditBox->Text());
    }
    HoofdVenster->SetEnabled(true);
    Hide();
}

void ToptiesForm::annulerenButtonClick(TObject *)
{
    // Nothing is written here, and the next showing reloads every field from the registry.
    HoofdVenster->SetEnabled(true);
    Hide();
}
