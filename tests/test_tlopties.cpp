// The options window: showing, picking, renaming and saving the five connection
// configurations, with real keys and clicks and a hive file of its own for every case.
#include "cp1252.h"
#include "dataprotect.h"
#include "finder.h"
#include "hive.h"
#include "registry.h"
#include "testdb.h"
#include "tlopties.h"
#include "ui.h"
#include "worddb.h"
#include "wordsearch.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {

// The key path is used without a hive prefix for the registry reads. kSection is the hive text's
// section header without its closing bracket, so a subkey can be appended as "\\2]".
const std::string kKey = "Software\\Vandrel\\Tavlo\\Parameters\\mySQL";
const std::string kSection = "[HKEY_LOCAL_MACHINE\\" + kKey;

// The configuration key with its five names and subkeys 1 to 5 (host1, user1, pw1 …).
std::string Hive(const std::string &configuratie = "\"Configuratie\"=\"2\"\n",
                 const std::string &extra = "")
{
    // The text is a REGEDIT4 hive with the main section, its Configuratie line (omitted when "" is
    // passed) and Naam1 to Naam5, followed by five subkey sections. For n = 2 that section holds
    // Host "host2", User "user2" and Password "pw2". Extra text is appended at the end.
    std::string text = "REGEDIT4\n\n" + kSection + "]\n" + configuratie;
    const char *names[] = {"Thuis", "Werk", "Server", "Laptop", "Test"};
    for (int n = 1; n <= 5; ++n)
        text += "\"Naam" + std::to_string(n) + "\"=\"" + names[n - 1] + "\"\n";
    for (int n = 1; n <= 5; ++n) {
        const std::string k = std::to_string(n);
        text += "\n" + kSection + "\\" + k + "]\n\"Host\"=\"host" + k + "\"\n\"User\"=\"user" + k
                + "\"\n\"Password\"=\"pw" + k + "\"\n";
    }
    return text + extra;
}

// Same names, in the same order, as the hive builder writes them.
const std::vector<std::string> kNames = {"Thuis", "Werk", "Server", "Laptop", "Test"};

// Every value of the layout as type and data, to see what a save has written.
using Values = std::map<std::string, std::string>;

// Each value becomes an entry such as "2\\Host" mapped to "type:data", with binary data copied
// byte for byte. Absent values are skipped, so a removed value shows up as a missing key, and only
// the listed names are read.
Values Snapshot()
{
    Values values;
    auto take = [&](const std::string &subkey, const std::vector<std::string> &names) {
        TRegistry reg;
        reg.OpenKey(subkey.empty() ? kKey : kKey + "\\" + subkey, false);
        for (const auto &name : names) {
            if (!reg.ValueExists(name))
                continue;
            const DWORD type = reg.GetDataType(name);
            std::string data;
            if (type == REG_BINARY) {
                const auto bytes = reg.ReadBinaryData(name);
                data.assign(bytes.begin(), bytes.end());
            } else {
                data = reg.ReadString(name);
            }
            values[(subkey.empty() ? "" : subkey + "\\") + name] = std::to_string(type) + ":" + data;
        }
    };
    take("", {"Configuratie", "Naam1", "Naam2", "Naam3", "Naam4", "Naam5"});
    for (int n = 1; n <= 5; ++n)
        take(std::to_string(n), {"Host", "User", "Password"});
    return values;
}

// The names of the values that differ between two snapshots.
std::vector<std::string> Changed(const Values &before, const Values &after)
{
    // Lists first the names in after that are new or different, in the map's sorted order, then
    // the names present only in before. Sorting puts "2\\Host" ahead of "Naam2" because '2' sorts
    // before 'N'.
    std::vector<std::string> names;
    for (const auto &[name, value] : after) {
        auto old = before.find(name);
        if (old == before.end() || old->second != value)
            names.push_back(name);
    }
    for (const auto &[name, value] : before) {
        if (!after.count(name))
            names.push_back(name);
    }
    return names;
}

std::string Value(const std::string &subkey, const std::string &name)
{
    TRegistry reg;
    reg.OpenKey(subkey.empty() ? kKey : kKey + "\\" + subkey, false);
    // Password is read through ReadProtectedString, so a sealed password compares as its clear
    // text; every other value is read as a plain string.
    return name == "Password" ? ReadProtectedString(reg, name) : reg.ReadString(name);
}

// Each test gets its own TestHive member and a restart, and writes its hive text before opening
// the window.
class OptionsWindow : public ::testing::Test {
protected:
    void SetUp() override { finder::Restart(); }

    void WriteHive(const std::string &text) { registry.Write(text); }
    std::string HiveText() const { return registry.Text(); }

    // The options command is triggered from the main window, so the main window must be active
    // first, and the options window must be active before keys are sent.
    static void Open()
    {
        // As the window manager does when a window goes, the main window has the keyboard.
        ui::WaitActive(HoofdVenster->Widget());
        HoofdVenster->Opties1->Action()->trigger();
        ui::WaitActive(optiesForm->Widget());
    }
    static TComboBox *Combo() { return optiesForm->configComboBox; }
    static std::vector<std::string> Entries()
    {
        std::vector<std::string> entries;
        for (int i = 0; i < Combo()->Items()->Count(); ++i)
            entries.push_back(Combo()->Items()->Strings(i));
        return entries;
    }
    static std::vector<std::string> Boxes()
    {
        return {optiesForm->hostEditBox->Text(), optiesForm->userEditBox->Text(), optiesForm->passwordEditBox->Text()};
    }
    // Opens the list with a click on the arrow and clicks the entry.
    static void PickWithMouse(int index)
    {
        // The combo is editable, so the arrow's rectangle is computed with an editable style
        // option. The popup must be exposed before its entry rectangle can be read, and hidden
        // again before the pick counts as done.
        QComboBox *box = Combo()->ComboBox();
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = true;
        const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, arrow.center());
        QAbstractItemView *view = box->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const QRect item = view->visualRect(view->model()->index(index, 0));
        // The pointer moves onto the entry (from another point, so that it surely moves),
        // as the list wants before it takes a click.
        QTest::mouseMove(view->viewport(), item.topLeft() + QPoint(2, 2));
        QTest::mouseMove(view->viewport(), item.center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }));
    }
    // Types a name over the field's text, entering the field by its access key.
    static void TypeName(const QString &name)
    {
        ui::Alt('C');
        ui::Type(name);
    }

    TestHive registry;
};

// Before the first opening, the window is hidden, ConfigIndex is 0 and no name is marked as
// edited. The six Tabs must cycle through all controls back to the name field.
TEST_F(OptionsWindow, IsDesignedHiddenWithNoBorderIconsAndTheTabOrderOfItsTable)
{
    WriteHive(Hive());
    EXPECT_FALSE(optiesForm->Visible());
    EXPECT_EQ(optiesForm->ConfigIndex, 0);
    EXPECT_FALSE(optiesForm->ConfigNameEdited);
    Open();
    EXPECT_EQ(optiesForm->Caption(), "Opties");
    EXPECT_EQ(optiesForm->Width(), 280);
    EXPECT_EQ(optiesForm->Height(), 234);
    const Qt::WindowFlags flags = optiesForm->Widget()->windowFlags();
    EXPECT_FALSE(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(ui::FocusName(), "configComboBox");
    std::vector<std::string> visited;
    for (int i = 0; i < 6; ++i) {
        ui::Key(Qt::Key_Tab);
        visited.push_back(ui::FocusName());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"hostEditBox", "userEditBox", "passwordEditBox", "annulerenButton",
                                                 "okButton", "configComboBox"}));
    // Reopened, the focus is where it was left.
    ui::Key(Qt::Key_Tab);
    // The Tab leaves the focus in the host box, and Alt+A closes the window without moving it, so
    // reopening finds it there.
    ui::Alt('A');
    Open();
    EXPECT_EQ(ui::FocusName(), "hostEditBox");
}

TEST_F(OptionsWindow, ALaterOpeningGivesTheFocusBackToTheControlThatHadItWhenLeft)
{
    // A click takes the focus to its button; the access key of "&Annuleren" leaves it where it is.
    const std::vector<std::tuple<char, std::function<void()>, const char *>> cases = {
        {'G', [] { ui::Alt('A'); }, "userEditBox"},
        {'W', [] { ui::Click(optiesForm->annulerenButton); }, "annulerenButton"},
        {'O', [] { ui::Click(optiesForm->okButton); }, "okButton"},
    };
    WriteHive(Hive());
    for (const auto &[letter, leave, focused] : cases) {
        Open();
        ui::Alt(letter);
        leave();
        EXPECT_FALSE(optiesForm->Visible()) << focused;
        Open();
        EXPECT_EQ(ui::FocusName(), focused);
        // Alt+A closes the reopened window so the next row starts from a closed window.
        ui::Alt('A');
    }
}

TEST_F(OptionsWindow, ShowsTheCurrentConfigurationWithThePasswordMasked)
{
    WriteHive(Hive());
    Open();
    EXPECT_FALSE(HoofdVenster->Enabled());
    EXPECT_EQ(Entries(), kNames);
    // The stored number 2 selects entry index 1: entries count from 0 and configurations from 1.
    EXPECT_EQ(Combo()->ItemIndex(), 1);
    EXPECT_EQ(Combo()->Text(), "Werk");
    EXPECT_EQ(optiesForm->ConfigIndex, 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"host2", "user2", "pw2"}));
    // The password box holds "pw2" but shows one asterisk for each of its three characters.
    EXPECT_EQ(optiesForm->passwordEditBox->LineEdit()->displayText(), "***");
}

TEST_F(OptionsWindow, AMissingNameIsAnEmptyEntryThatStillPicksItsConfiguration)
{
    std::string text = Hive();
    // Exactly the 17 characters of the Naam3 line, its line break included, are removed, so the
    // entry is empty while subkey 3 still exists.
    text.erase(text.find("\"Naam3\"=\"Server\"\n"), 17);
    WriteHive(text);
    Open();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Thuis", "Werk", "", "Laptop", "Test"}));
    PickWithMouse(2);
    EXPECT_EQ(optiesForm->ConfigIndex, 2);
    EXPECT_EQ(Combo()->Text(), "");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"host3", "user3", "pw3"}));
}

TEST_F(OptionsWindow, ANameTypedOverTheEntryReplacesItWhenTheFieldIsLeftAndOkSavesIt)
{
    // "Laptop" is the name of entry 4: neither Enter nor leaving the field picks an entry
    // by its name, which would reload the boxes.
    for (const char *name : {"Kantoor", "Laptop"}) {
        WriteHive(Hive());
        Open();
        // The host is edited first, so the test shows that a rename on leaving the field keeps the
        // edited boxes.
        ui::Alt('O');
        ui::Type("anders");
        TypeName(name);
        EXPECT_TRUE(optiesForm->ConfigNameEdited);
        ui::Key(Qt::Key_Return);
        EXPECT_EQ(Entries(), kNames) << "not before the field is left";
        ui::Key(Qt::Key_Tab);
        EXPECT_EQ(ui::FocusName(), "hostEditBox");
        EXPECT_EQ(Entries(), (std::vector<std::string>{"Thuis", name, "Server", "Laptop", "Test"}));
        EXPECT_EQ(Combo()->Text(), name);
        EXPECT_EQ(optiesForm->ConfigIndex, 1);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{"anders", "user2", "pw2"}));
        const Values before = Snapshot();
        ui::Click(optiesForm->okButton);
        EXPECT_FALSE(optiesForm->Visible());
        EXPECT_TRUE(HoofdVenster->Enabled());
        // The password is listed as changed although its text is still pw2, because the save
        // stores it sealed. Configuratie is not listed because it was already 2.
        EXPECT_EQ(Changed(before, Snapshot()), (std::vector<std::string>{"2\\Host", "2\\Password", "Naam2"}));
        EXPECT_EQ(Value("", "Configuratie"), "2");
        EXPECT_EQ(Value("", "Naam2"), name);
        EXPECT_EQ(Value("2", "Host"), "anders");
        EXPECT_EQ(Value("2", "Password"), "pw2");
    }
}

TEST_F(OptionsWindow, ANameAndAHostOfAnyLengthPastedIntoTheirBoxesAreSavedWhole)
{
    WriteHive(Hive());
    Open();
    // Alt+C pastes into the name field and Alt+O into the host box, each 40000 copies of its own
    // letter.
    for (char letter : {'C', 'O'}) {
        ui::Alt(letter);
        QApplication::clipboard()->setText(QString(40000, QLatin1Char(letter)));
        ui::Key(Qt::Key_V, Qt::ControlModifier);
    }
    ui::Click(optiesForm->okButton);
    EXPECT_EQ(Value("", "Naam2"), std::string(40000, 'C')) << "the length the name field kept";
    EXPECT_EQ(Value("2", "Host"), std::string(40000, 'O')) << "the length the box kept";
}

TEST_F(OptionsWindow, AccentedLettersShowAsTheirLettersAndAreStoredAsTheirOneByte)
{
    // The hive in cp1252, as the system's texts are.
    std::string stored = Hive();
    // The three quoted values are replaced by single-byte codes for the accented letters that the
    // expectations below spell in UTF-8.
    for (const auto &[from, to] : std::vector<std::pair<std::string, std::string>>{
             {"\"Werk\"", "\"Caf\xE9\""}, {"\"host2\"", "\"h\xF4te\""}, {"\"user2\"", "\"Ren\xE9\""}})
        stored.replace(stored.find(from), from.size(), to);
    WriteHive(stored);
    Open();
    EXPECT_EQ(Combo()->ComboBox()->currentText(), QString::fromUtf8("Café"));
    EXPECT_EQ(optiesForm->hostEditBox->LineEdit()->text(), QString::fromUtf8("hôte"));
    EXPECT_EQ(optiesForm->userEditBox->LineEdit()->text(), QString::fromUtf8("René"));
    ui::Click(optiesForm->okButton);
    // Nothing edited: every byte stays, but for the password in clear, which is sealed.
    const auto withoutPassword = [](const std::string &text) {
        // The cut runs from subkey 2's Password line to the start of subkey 3's section, so only
        // the sealed password is left out of the comparison.
        const size_t password = text.find("\"Password\"=", text.find(kSection + "\\2]"));
        return text.substr(0, password) + text.substr(text.find(kSection + "\\3]"));
    };
    EXPECT_EQ(withoutPassword(HiveText()), withoutPassword(stored));
    // Sealed once, the password stays as it is stored too.
    stored = HiveText();
    Open();
    ui::Click(optiesForm->okButton);
    EXPECT_EQ(HiveText(), stored);

    Open();
    // Typing an accented host and saving must store the one-byte code in the hive text.
    ui::Alt('O');
    ui::Type(QString::fromUtf8("Café"));
    ui::Click(optiesForm->okButton);
    EXPECT_NE(HiveText().find("\n\"Host\"=\"Caf\xE9\"\n"), std::string::npos);
}

TEST_F(OptionsWindow, PickingBeforeLeavingTheFieldDropsTheTypedName)
{
    // Two ways to reach entry index 3: the mouse, or Down twice from Werk (index 1 to 2 to 3) with
    // the focus still in the name field.
    const std::function<void()> picks[] = {[] { PickWithMouse(3); }, [] {
                                               ui::Key(Qt::Key_Down);
                                               ui::Key(Qt::Key_Down);
                                           }};
    for (const auto &pick : picks) {
        WriteHive(Hive());
        Open();
        TypeName("Kantoor");
        pick();
        EXPECT_EQ(Combo()->Text(), "Laptop");
        EXPECT_EQ(optiesForm->ConfigIndex, 3);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{"host4", "user4", "pw4"}));
        // Leaving the field after the pick must not rename anything, since the pick dropped the
        // typed name.
        ui::Key(Qt::Key_Tab);
        EXPECT_EQ(Entries(), kNames);
        ui::Alt('A');
    }
}

TEST_F(OptionsWindow, RenamingOneEntryAndSavingAnotherWritesOnlyTheOther)
{
    WriteHive(Hive());
    Open();
    // The Tab applies the rename to entry 2 in the list only. Saving entry 4 then changes just its
    // sealed password and the current number, and a reopening lists the stored names again.
    TypeName("Kantoor");
    ui::Key(Qt::Key_Tab);
    PickWithMouse(3);
    const Values before = Snapshot();
    ui::Click(optiesForm->okButton);
    EXPECT_EQ(Changed(before, Snapshot()), (std::vector<std::string>{"4\\Password", "Configuratie"}));
    EXPECT_EQ(Value("", "Configuratie"), "4");
    EXPECT_EQ(Value("", "Naam2"), "Werk");
    Open();
    EXPECT_EQ(Entries(), kNames);
    EXPECT_EQ(Combo()->ItemIndex(), 3);
}

TEST_F(OptionsWindow, PickingAnotherEntryDropsTheEditedBoxesWithoutAQuestion)
{
    WriteHive(Hive());
    ui::BoxWatcher boxes;
    Open();
    // Host and password are edited, then Up in the name field picks entry 1 and reloads its boxes.
    // Down back to entry 2 shows its stored values, so the edits are gone without any box asking.
    ui::Alt('O');
    ui::Type("anders");
    ui::Alt('W');
    ui::Type("nieuw");
    ui::Alt('C');
    ui::Key(Qt::Key_Up);
    EXPECT_EQ(optiesForm->ConfigIndex, 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"host1", "user1", "pw1"}));
    ui::Key(Qt::Key_Down);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"host2", "user2", "pw2"}));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_FALSE(optiesForm->ConfigNameEdited) << "a pick is no edit of the name";
}

TEST_F(OptionsWindow, AnnulerenAndTheCloseCommandWriteNothingAndEnableTheMainWindow)
{
    // Three ways of leaving, each run against a freshly written hive with an edited host and a
    // typed name.
    const std::function<void()> leaves[] = {
        [] { ui::Click(optiesForm->annulerenButton); },
        [] { ui::Alt('A'); },
        [] { optiesForm->Widget()->close(); }, // Alt+F4, as the window manager passes it on
    };
    for (const auto &leave : leaves) {
        WriteHive(Hive());
        const std::string stored = HiveText();
        Open();
        ui::Alt('O');
        ui::Type("anders");
        TypeName("Kantoor");
        leave();
        EXPECT_FALSE(optiesForm->Visible());
        EXPECT_TRUE(HoofdVenster->Enabled());
        EXPECT_EQ(HiveText(), stored);
        // DbHost is still empty, so leaving without saving passes nothing to the main window.
        EXPECT_EQ(HoofdVenster->DbHost, "");
        Open();
        EXPECT_EQ(Entries(), kNames);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{"host2", "user2", "pw2"}));
        ui::Alt('A');
    }
}

TEST_F(OptionsWindow, TheShortcutOfAnnulerenLeavesWithoutLeavingTheNameField)
{
    WriteHive(Hive());
    Open();
    TypeName("Kantoor");
    ui::Alt('A');
    EXPECT_FALSE(optiesForm->Visible());
    EXPECT_EQ(Entries(), kNames) << "no OnExit: the focus never moved";
}

TEST_F(OptionsWindow, TheStoredNumberAtEitherEndOfOneToFiveShowsThatEntryAndItsSettings)
{
    // Each row gives the stored number, the entry index it selects and that entry's name. The
    // boxes come from the subkey with the same number.
    const std::tuple<std::string, int, const char *> cases[] = {{"1", 0, "Thuis"}, {"5", 4, "Test"}};
    for (const auto &[stored, index, name] : cases) {
        SCOPED_TRACE(stored);
        WriteHive(Hive("\"Configuratie\"=\"" + stored + "\"\n"));
        ui::BoxWatcher boxes;
        Open();
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(Entries(), kNames);
        EXPECT_EQ(Combo()->ItemIndex(), index);
        EXPECT_EQ(Combo()->Text(), name);
        EXPECT_EQ(optiesForm->ConfigIndex, index);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{"host" + stored, "user" + stored, "pw" + stored}));
        ui::Alt('A');
    }
}

TEST_F(OptionsWindow, AStoredNumberWithBlanksOrZerosSelectsItsEntryButLoadsNoSubkey)
{
    // A blank or a leading zero still selects index 2, but the boxes stay empty. Saving then
    // writes the number back as "3" and stores the empty host and password in subkey 3 without any
    // box.
    for (const char *stored : {" 3", "03"}) {
        WriteHive(Hive(std::string("\"Configuratie\"=\"") + stored + "\"\n"));
        ui::BoxWatcher boxes;
        Open();
        EXPECT_EQ(Combo()->ItemIndex(), 2) << stored;
        EXPECT_EQ(Combo()->Text(), "Server");
        EXPECT_EQ(optiesForm->ConfigIndex, 2);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{"", "", ""}));
        ui::Click(optiesForm->okButton);
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(Value("", "Configuratie"), "3");
        EXPECT_EQ(Value("3", "Host"), "");
        EXPECT_EQ(Value("3", "Password"), "");
        EXPECT_EQ(Value("", "Naam3"), "Server");
    }
}

// A hive to start from, the message expected at opening, and the names the list must show
// afterwards.
struct OpeningError {
    std::string hive;
    std::string message;
    std::vector<std::string> entries;
};

TEST_F(OptionsWindow, AnOpeningErrorIsShownBeforeTheWindowWhichOpensAllTheSame)
{
    // The cases are a missing number, a number with a trailing blank, and a hive without the key
    // at all, which leaves all five names empty.
    std::string withoutNumber = Hive("");
    const OpeningError cases[] = {
        {withoutNumber, "'' is not a valid integer value.", kNames},
        {Hive("\"Configuratie\"=\"2 \"\n"), "'2 ' is not a valid integer value.", kNames},
        {"REGEDIT4\n", "'' is not a valid integer value.", {"", "", "", "", ""}},
    };
    for (const auto &c : cases) {
        WriteHive(c.hive);
        finder::Restart();
        std::vector<ui::ShownBox> shown;
        bool windowShownAtBox = true;
        // A zero-delay timer runs inside the error box's modal loop. It records the caption and
        // text converted to cp1252, whether the icon is Critical and the owner, checks whether the
        // options window was already visible, then presses the box's first button.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            windowShownAtBox = optiesForm->Widget()->isVisible();
            shown.push_back({Utf8ToAnsi(box->windowTitle().toStdString()), Utf8ToAnsi(box->text().toStdString()),
                             box->icon() == QMessageBox::Critical, box->windowHandle()->transientParent()});
            box->buttons().first()->click();
        });
        Open();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Text, c.message);
        EXPECT_EQ(shown[0].Caption, "Tavlo");
        EXPECT_TRUE(shown[0].ErrorIcon);
        EXPECT_FALSE(windowShownAtBox);
        EXPECT_TRUE(optiesForm->Visible());
        EXPECT_EQ(Entries(), c.entries);
        // After an opening error no entry is selected and ConfigIndex is 0, whatever names were
        // loaded.
        EXPECT_EQ(Combo()->ItemIndex(), -1);
        EXPECT_EQ(Combo()->Text(), "");
        EXPECT_EQ(optiesForm->ConfigIndex, 0);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{"", "", ""}));
    }
    // At the first opening that is configuration 1.
    WriteHive(withoutNumber);
    finder::Restart();
    {
        ui::BoxWatcher boxes;
        Open();
    }
    ui::Alt('O');
    ui::Type("nieuw");
    ui::Click(optiesForm->okButton);
    EXPECT_FALSE(optiesForm->Visible());
    EXPECT_EQ(Value("", "Configuratie"), "1");
    EXPECT_EQ(Value("", "Naam1"), "Thuis");
    EXPECT_EQ(Value("1", "Host"), "nieuw");
}


// The error box comes up over the main window that the opening has just disabled: a minimise
// of that window is refused while the box is open, and the box takes Enter.
TEST_F(OptionsWindow, AMinimiseOfTheMainWindowUnderTheOpeningErrorIsRefused)
{
    // A bare hive makes the opening show its error box over the main window.
    WriteHive("REGEDIT4\n");
    finder::Restart();
    bool shownAgain = false;
    bool closedByEnter = false;
    QTimer::singleShot(0, [&] {
        QPointer<QWidget> box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        // The minimise request comes while the box is modal. Within 1000 ms the main window must
        // be restored and the box active again.
        HoofdVenster->Widget()->showMinimized();
        shownAgain = QTest::qWaitFor(
            [&] { return !HoofdVenster->Widget()->isMinimized() && QApplication::activeWindow() == box; }, 1000);
        ui::Key(Qt::Key_Return);
        closedByEnter = !box->isVisible();
        // If Enter did not close the box, it is closed here so that the opening can return.
        if (box && box->isVisible())
            box->close();
    });
    Open();
    EXPECT_TRUE(shownAgain);
    EXPECT_TRUE(closedByEnter);
    EXPECT_TRUE(optiesForm->Visible());
}
TEST_F(OptionsWindow, ALaterOpeningThatFailsKeepsTheFieldAndTheBoxesAndTheMarkStays)
{
    // The first opening renames entry 2 to Kantoor with a Tab and is then cancelled. The hive is
    // then rewritten without a number, so the second opening fails.
    WriteHive(Hive());
    Open();
    TypeName("Kantoor");
    ui::Key(Qt::Key_Tab);
    ui::Alt('A');
    WriteHive(Hive(""));
    {
        ui::BoxWatcher boxes;
        Open();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"'' is not a valid integer value."});
    }
    EXPECT_EQ(Entries(), kNames);
    EXPECT_EQ(Combo()->ItemIndex(), -1);
    // The failed opening reloads the list from the hive but keeps the typed name, ConfigIndex 1
    // and the loaded boxes.
    EXPECT_EQ(Combo()->Text(), "Kantoor");
    EXPECT_EQ(optiesForm->ConfigIndex, 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"host2", "user2", "pw2"}));
    // Never cleared, the mark makes leaving the field rename the entry again.
    ui::Alt('C');
    ui::Key(Qt::Key_Tab);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Thuis", "Kantoor", "Server", "Laptop", "Test"}));
}

TEST_F(OptionsWindow, TheAccessKeysMoveTheFocusAndOAlwaysGoesToTheHostBox)
{
    WriteHive(Hive());
    const std::string stored = HiveText();
    Open();
    // Each access key with the control that must receive the focus.
    const std::pair<char, const char *> keys[] = {
        {'O', "hostEditBox"}, {'G', "userEditBox"}, {'W', "passwordEditBox"}, {'C', "configComboBox"}};
    for (const auto &[letter, box] : keys) {
        ui::Alt(letter);
        EXPECT_EQ(ui::FocusName(), box) << letter;
    }
    // From a button the plain letter does the same; o still never presses "&OK".
    optiesForm->okButton->SetFocus();
    ui::Key(Qt::Key_O);
    EXPECT_EQ(ui::FocusName(), "hostEditBox");
    optiesForm->okButton->SetFocus();
    ui::Alt('O');
    EXPECT_EQ(ui::FocusName(), "hostEditBox");
    // A letter that no label or button has types nothing into the name field.
    ui::Alt('C');
    // Alt+X matches no label or button, so the name stays Werk and is not marked as edited.
    ui::Alt('X');
    EXPECT_EQ(Combo()->Text(), "Werk");
    EXPECT_FALSE(optiesForm->ConfigNameEdited);
    // No button is the cancel button.
    ui::Key(Qt::Key_Escape);
    EXPECT_TRUE(optiesForm->Visible());
    EXPECT_FALSE(HoofdVenster->Enabled());
    EXPECT_EQ(HiveText(), stored);
}

// A hive to start from, the error expected from the save, and the Configuratie value read back
// afterwards.
struct SaveFailure {
    std::string hive;
    std::string message;
    std::string configuratieAfter;
};

TEST_F(OptionsWindow, ASaveThatFailsKeepsTheWindowOpenUntilAnnuleren)
{
    std::string withoutSubkey2 = Hive();
    // Removes subkey 2's whole section, its header, three values and blank line, so writing subkey
    // 2's Host fails.
    withoutSubkey2.erase(withoutSubkey2.find(kSection + "\\2]"), std::string(kSection + "\\2]\n\"Host\"=\"host2\"\n\"User\"=\"user2\"\n\"Password\"=\"pw2\"\n\n").size());
    // A bare hive fails already at Configuratie and leaves it unreadable as "". Without subkey 2,
    // Configuratie is written as 2 before the Host fails.
    const SaveFailure cases[] = {
        {"REGEDIT4\n", "Failed to set data for 'Configuratie'", ""},
        {withoutSubkey2, "Failed to set data for 'Host'", "2"},
    };
    for (const auto &c : cases) {
        WriteHive(c.hive);
        finder::Restart();
        {
            ui::BoxWatcher opening;
            Open();
        }
        ui::Alt('O');
        ui::Type("h");
        ui::Alt('G');
        ui::Type("u");
        ui::BoxWatcher boxes;
        ui::Click(optiesForm->okButton);
        ASSERT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(boxes.Boxes()[0].ErrorIcon);
        EXPECT_TRUE(optiesForm->Visible());
        EXPECT_FALSE(HoofdVenster->Enabled());
        // The main window's host and user take the typed values even though the save failed, and
        // cancelling does not undo them.
        EXPECT_EQ(Value("", "Configuratie"), c.configuratieAfter);
        EXPECT_EQ(HoofdVenster->DbHost, "h");
        EXPECT_EQ(HoofdVenster->DbUser, "u");
        ui::Click(optiesForm->annulerenButton);
        EXPECT_FALSE(optiesForm->Visible());
        EXPECT_TRUE(HoofdVenster->Enabled());
        EXPECT_EQ(HoofdVenster->DbHost, "h");
    }
}

TEST_F(OptionsWindow, TheSavedPasswordIsNeverInClearAndComesBackMasked)
{
    WriteHive(Hive());
    Open();
    ui::Alt('W');
    ui::Type("Geheim!23");
    ui::Click(optiesForm->okButton);
    // The hive text must not contain the password in any form readable as text, and its value must
    // be binary.
    EXPECT_EQ(HiveText().find("Geheim"), std::string::npos);
    {
        TRegistry reg;
        reg.OpenKey(kKey + "\\2", false);
        EXPECT_EQ(reg.GetDataType("Password"), REG_BINARY);
    }
    EXPECT_EQ(HoofdVenster->DbPassword, "Geheim!23");
    Open();
    EXPECT_EQ(optiesForm->passwordEditBox->Text(), "Geheim!23");
    // Reopened, the box holds the clear password, shown as nine asterisks for its nine characters.
    EXPECT_EQ(optiesForm->passwordEditBox->LineEdit()->displayText(), "*********");
}

TEST_F(OptionsWindow, WithNoCurrentConfigurationNothingIsSavedOrRenamed)
{
    // Stored number 7 has its own subkey holding only a host, so ConfigIndex is -1. The host box
    // shows host7 while user and password stay empty.
    WriteHive(Hive("\"Configuratie\"=\"7\"\n", "\n" + kSection + "\\7]\n\"Host\"=\"host7\"\n"));
    const std::string stored = HiveText();
    ui::BoxWatcher boxes;
    Open();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(optiesForm->ConfigIndex, -1);
    EXPECT_EQ(Combo()->ItemIndex(), -1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"host7", "", ""}));
    TypeName("Zesde");
    // Leaving the field renames nothing, and OK only shows the message, leaving the hive byte for
    // byte as it was.
    ui::Key(Qt::Key_Tab);
    EXPECT_EQ(Entries(), kNames);
    EXPECT_EQ(Combo()->Text(), "Zesde");
    ui::Click(optiesForm->okButton);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Kies eerst een configuratie."});
    EXPECT_EQ(HiveText(), stored);
    EXPECT_TRUE(optiesForm->Visible());
    EXPECT_FALSE(HoofdVenster->Enabled());
    // A pick ends the state.
    PickWithMouse(4);
    ui::Click(optiesForm->okButton);
    EXPECT_FALSE(optiesForm->Visible());
    EXPECT_EQ(Value("", "Configuratie"), "5");
    EXPECT_EQ(Value("", "Naam5"), "Test");
}

TEST_F(OptionsWindow, OpensCentredOverTheMainWindowOnceThenWhereItWasLeft)
{
    WriteHive(Hive());
    HoofdVenster->Widget()->move(100, 90);
    Open();
    // Centred over the main window with integer halving: the main window at x = 100 and 383 wide
    // gives 100 + (383 - 280) / 2 = 151.
    EXPECT_EQ(optiesForm->Left(), HoofdVenster->Left() + (HoofdVenster->Width() - 280) / 2);
    EXPECT_EQ(optiesForm->Top(), HoofdVenster->Top() + (HoofdVenster->Height() - 234) / 2);
    optiesForm->Widget()->move(20, 30);
    const QPoint left = optiesForm->Widget()->pos();
    ui::Alt('A');
    HoofdVenster->Widget()->move(300, 200);
    // The main window has moved, yet the reopened window stays where it was left.
    Open();
    EXPECT_EQ(optiesForm->Widget()->pos(), left);

    // Partly off the desktop to the top left: the window goes to 0, 0.
    finder::Restart();
    // At x = -100 the centred left would be -100 + 51 = -49, and the top -50 + 18 = -32, so the
    // window is placed at 0, 0.
    HoofdVenster->Widget()->move(-100, -50);
    ASSERT_LT(HoofdVenster->Left() + (HoofdVenster->Width() - 280) / 2, 0);
    Open();
    EXPECT_EQ(optiesForm->Left(), 0);
    EXPECT_EQ(optiesForm->Top(), 0);
}

// The finder's connection against the private server, as root through the socket.
class OptionsAndConnection : public OptionsWindow {
protected:
    // Skipped without the test server. Otherwise the word database is created through a root
    // connection before each test.
    void SetUp() override
    {
        SKIP_WITHOUT_TEST_SERVER();
        OptionsWindow::SetUp();
        testdb::Connection root;
        wordsearch::MakeWordDatabase(root, {});
    }
    // Configuration 2 the root login, 4 a login that the server refuses.
    static std::string Logins(const std::string &current)
    {
        // Subkey 2's values are replaced by the root login with an empty password, and subkey 4's
        // by a login the server refuses.
        std::string text = Hive("\"Configuratie\"=\"" + current + "\"\n");
        auto set = [&](const std::string &from, const std::string &to) { text.replace(text.find(from), from.size(), to); };
        set("\"Host\"=\"host2\"\n\"User\"=\"user2\"\n\"Password\"=\"pw2\"",
            "\"Host\"=\"localhost\"\n\"User\"=\"root\"\n\"Password\"=\"\"");
        set("\"Host\"=\"host4\"\n\"User\"=\"user4\"\n\"Password\"=\"pw4\"",
            "\"Host\"=\"localhost\"\n\"User\"=\"nobody\"\n\"Password\"=\"wrong\"");
        return text;
    }
    // An attempt with configuration 4's refused login: no connection is left.
    void FailAnAttempt()
    {
        // The current number is 4, so the attempt uses the refused login, must show exactly the
        // server message and must leave no connection.
        WriteHive(Logins("4"));
        ui::BoxWatcher boxes;
        HoofdVenster->ConnectDatabase();
        ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"Kan de mySQL server niet vinden!"});
        ASSERT_FALSE(Connected);
    }
    static std::string CurrentUser()
    {
        // Returns the server's name for the logged-in account, or "" when the query gives no row.
        mysql_query(Conn, "SELECT CURRENT_USER()");
        StoredResult result(Conn);
        MYSQL_ROW row = result.get() ? mysql_fetch_row(result.get()) : nullptr;
        return row ? row[0] : "";
    }
};

// Saving configuration 4 changes the main window's user but keeps the same connection handle,
// still logged in as root.
TEST_F(OptionsAndConnection, SavingWhileConnectedKeepsTheOpenConnection)
{
    WriteHive(Logins("2"));
    HoofdVenster->ConnectDatabase();
    ASSERT_TRUE(Connected);
    MYSQL *open = Conn;
    Open();
    PickWithMouse(3);
    ui::Click(optiesForm->okButton);
    EXPECT_EQ(HoofdVenster->DbUser, "nobody");
    EXPECT_TRUE(Connected);
    EXPECT_EQ(Conn, open);
    EXPECT_EQ(CurrentUser(), "root@localhost");
}

TEST_F(OptionsAndConnection, SavingAfterAFailedAttemptServesTheNextWithoutTheRegistry)
{
    ASSERT_NO_FATAL_FAILURE(FailAnAttempt());
    Open();
    // Index 1 is configuration 2, the root login. After saving it, the hive is rewritten to name
    // the refused login, and the next attempt must still connect as root from the values the save
    // handed over.
    PickWithMouse(1);
    ui::Click(optiesForm->okButton);
    // Were the registry read now, the refused login would be tried.
    WriteHive(Logins("4"));
    ui::BoxWatcher boxes;
    HoofdVenster->ConnectDatabase();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(Connected);
    EXPECT_EQ(CurrentUser(), "root@localhost");
}

TEST_F(OptionsAndConnection, SavingAnEmptyHostAfterAFailedAttemptLetsTheNextReadTheRegistry)
{
    ASSERT_NO_FATAL_FAILURE(FailAnAttempt());
    Open();
    ui::Alt('O');
    // Delete in the host box empties it, since the focus entered the box with its whole text
    // selected, as the assertion on the boxes confirms.
    ui::Key(Qt::Key_Delete);
    ASSERT_EQ(Boxes(), (std::vector<std::string>{"", "nobody", "wrong"}));
    ui::Click(optiesForm->okButton);
    EXPECT_EQ(HoofdVenster->DbHost, "");
    // Were the held refused login tried, the attempt would fail; the hive now names root.
    WriteHive(Logins("2"));
    ui::BoxWatcher boxes;
    HoofdVenster->ConnectDatabase();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(Connected);
    EXPECT_EQ(CurrentUser(), "root@localhost");
    EXPECT_EQ(HoofdVenster->DbHost, "localhost");
}

TEST_F(OptionsAndConnection, AConfigurationSavedWhileConnectedServesTheNextStart)
{
    testdb::Connection root;
    // A login with read rights on the tl database is created so that configuration 3 can connect.
    root.CreateUser("opties_bewaard", "bewaard", "SELECT ON tl.*");
    WriteHive(Logins("2"));
    HoofdVenster->ConnectDatabase();
    ASSERT_TRUE(Connected);
    Open();
    PickWithMouse(2);
    ui::Alt('O');
    ui::Type("localhost");
    ui::Alt('G');
    ui::Type("opties_bewaard");
    ui::Alt('W');
    ui::Type("bewaard");
    ui::Click(optiesForm->okButton);
    ASSERT_EQ(Value("", "Configuratie"), "3");
    // Saving while connected leaves the root connection in use.
    EXPECT_EQ(CurrentUser(), "root@localhost");

    // After a restart, the search button connects through the hive, so the saved configuration 3's
    // login must be the one in use.
    finder::Restart();
    ui::BoxWatcher boxes;
    ui::Click(HoofdVenster->ZoekKnop);
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_TRUE(Connected);
    EXPECT_EQ(CurrentUser(), "opties_bewaard@localhost");
}

} // namespace
