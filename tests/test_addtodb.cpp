// The add-word window and the maintenance mode: the command line that shows the menu entry,
// the window's settings and boxes, and words added to the private server's word table.
#include "addtodb.h"
#include "finder.h"
#include "hive.h"
#include "testdb.h"
#include "ui.h"
#include "worddb.h"
#include "wordsearch.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>
#include <tuple>

namespace {

std::string Join(const std::vector<std::string> &captions)
{
    std::string joined;
    for (const auto &caption : captions)
        joined += (joined.empty() ? "" : "|") + caption;
    return joined;
}

// The command line can only be chosen at start, so each case runs this program anew with
// its own arguments, behind the gtest options that the test framework takes out again.
// This test is the other side: it opens "&Extra", uses the window when it can, opens
// "&Extra" again, and prints both menus.
TEST(CommandLineChild, DISABLED_PrintsTheExtraMenuBeforeAndAfterUsingTheWindow)
{
    // Fresh windows, so what the menu shows depends only on this run's command line and
    // environment.
    finder::Restart();
    std::cout << "first: " << Join(ui::OpenMenu(HoofdVenster->Extra1)) << "\n";
    // The entry shows only in maintenance mode; using the window once lets the second print show
    // whether the entry outlasts it.
    if (HoofdVenster->Toevoegenindatabase1->Visible()) {
        HoofdVenster->Toevoegenindatabase1->Action()->trigger();
        ui::WaitActive(add2db->Widget());
        ui::Type("kat");
        // Alt+A leaves the add window, and the main window must be active again before its menu is
        // opened.
        ui::Alt('A');
        ui::WaitActive(HoofdVenster->Widget());
    }
    std::cout << "again: " << Join(ui::OpenMenu(HoofdVenster->Extra1)) << "\n";
}

struct CommandLineCase {
    QStringList arguments;
    // The word read from the environment; each case sets it or leaves it unset, whatever the
    // parent had.
    const char *maintenanceWord; // TAVLO_MAINTENANCE_WORD, unset when null
    bool entryShown;
};

TEST(MaintenanceMode, OnlyTheMaintenanceWordAsFirstArgumentShowsTheEntryForTheRun)
{
    // Only the first argument counts and only an exact match: case, a trailing blank or one letter
    // off all leave the entry hidden, and a word set in the environment replaces the built-in one.
    const std::vector<CommandLineCase> cases = {
        {{}, nullptr, false},
        {{"kat", "vorxa"}, nullptr, false},
        {{"Vorxa"}, nullptr, false},
        {{"VORXA"}, nullptr, false},
        {{"vorx"}, nullptr, false},
        {{"vorxa "}, nullptr, false},
        {{"vorxe"}, nullptr, false},
        // Qt takes its own options out, but the first argument is still the one given first.
        {{"-platform", "offscreen", "vorxa"}, nullptr, false},
        {{"vorxa"}, nullptr, true},
        {{"vorxa", "kat"}, nullptr, true},
        {{"sleutel"}, "sleutel", true},
        {{"vorxa"}, "sleutel", false},
    };
    // Every child is started before any is waited on, so the cases run side by side instead of one
    // after another.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const auto &c : cases) {
        auto run = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removed first, so an inherited value cannot change the cases that leave it unset.
        environment.remove("TAVLO_MAINTENANCE_WORD");
        if (c.maintenanceWord)
            environment.insert("TAVLO_MAINTENANCE_WORD", c.maintenanceWord);
        run->setProcessEnvironment(environment);
        run->start(QCoreApplication::applicationFilePath(),
                   QStringList{"--gtest_also_run_disabled_tests", "--gtest_filter=CommandLineChild.*"} + c.arguments);
        runs.push_back(std::move(run));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        QProcess &run = *runs[i];
        const std::string label = cases[i].arguments.join(' ').toStdString();
        // A child that has not finished within 60 seconds ends this test; the later cases are not
        // checked.
        ASSERT_TRUE(run.waitForFinished(60000)) << label;
        const std::string output = run.readAllStandardOutput().toStdString();
        EXPECT_EQ(run.exitCode(), 0) << label << "\n" << output;
        // With the entry shown the menu reads the entry, a separator and "&Opties"; the trailing
        // newline in the search makes the whole printed line match.
        const std::string menu = cases[i].entryShown ? "&Toevoegen in database|-|&Opties" : "&Opties";
        EXPECT_NE(output.find("first: " + menu + "\n"), std::string::npos) << label << "\n" << output;
        EXPECT_NE(output.find("again: " + menu + "\n"), std::string::npos) << label << "\n" << output;
    }
}

class AddWordWindow : public ::testing::Test {
protected:
    void SetUp() override { finder::Restart(); }

    // Through the menu entry, as the maintenance mode offers it.
    void Open()
    {
        // The action is triggered directly; the wait for the add window to be active makes the
        // keys that follow reach it.
        HoofdVenster->Toevoegenindatabase1->Action()->trigger();
        ui::WaitActive(add2db->Widget());
    }
    std::string Word() const { return add2db->addWoordEb->Text(); }
    std::string Length() const { return add2db->addLengteEb->Text(); }

    TestHive registry;
};

TEST_F(AddWordWindow, OpensHiddenUntilAskedAndDisablesTheMainWindow)
{
    // The window exists from the start but stays hidden until it is opened.
    EXPECT_FALSE(add2db->Visible());
    Open();
    EXPECT_TRUE(add2db->Visible());
    EXPECT_FALSE(HoofdVenster->Enabled());
    EXPECT_EQ(add2db->Caption(), "Toevoegen in database");
    EXPECT_EQ(add2db->Width(), 278);
    EXPECT_EQ(add2db->Height(), 216);
    const Qt::WindowFlags flags = add2db->Widget()->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(add2db->GroupBox1->Widget()->property("title").toString(), "Gegevens");
    EXPECT_EQ(Word(), "");
    EXPECT_EQ(Length(), "");
    EXPECT_TRUE(add2db->addLengteEb->LineEdit()->isReadOnly());
}

TEST_F(AddWordWindow, TabRunsFromTheWordBoxOverBothButtons)
{
    Open();
    // The start and four tabs give five names, the last wrapping round to the word box, so the
    // order holds exactly four stops.
    std::vector<std::string> visited{ui::FocusName()};
    for (int i = 0; i < 4; ++i) {
        ui::Key(Qt::Key_Tab);
        visited.push_back(ui::FocusName());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"addWoordEb", "addLengteEb", "VoegToeBt", "AfsluitenBt", "addWoordEb"}));
}

TEST_F(AddWordWindow, EnterEscapeAndTheLabelLettersPressNothing)
{
    Open();
    ui::Type("kat");
    // Started after typing, so any box a pressed button shows is counted and answered rather than
    // blocking the test.
    ui::BoxWatcher boxes; // "&Voeg toe" would try to connect and say so
    for (int key : {Qt::Key_Return, Qt::Key_Escape})
        ui::Key(key);
    EXPECT_EQ(Word(), "kat");
    ui::Alt('W');
    // Neither access key moves the focus off the word box.
    ui::Alt('L');
    EXPECT_EQ(ui::FocusName(), "addWoordEb");
    EXPECT_TRUE(add2db->Visible());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(AddWordWindow, TheLengthCountsEveryCharacterAndShowsZeroWhenAllAreDeleted)
{
    Open();
    // The leading blank and the blank between the letters both count: " a b" has length 4.
    ui::Type(" a b");
    EXPECT_EQ(Length(), "4");
    // Emptied by hand the length shows "0", unlike the empty length box of a freshly opened
    // window.
    for (int i = 0; i < 4; ++i)
        ui::Key(Qt::Key_Backspace);
    EXPECT_EQ(Word(), "");
    EXPECT_EQ(Length(), "0");
}

TEST_F(AddWordWindow, TheWordBoxTakesTenCharactersTypedOrPasted)
{
    Open();
    // Twelve characters typed, ten kept; pasting below is cut at ten as well.
    ui::Type("abcdefghijkl");
    EXPECT_EQ(Word(), "abcdefghij");
    EXPECT_EQ(Length(), "10");
    add2db->addWoordEb->SetText("");
    QApplication::clipboard()->setText("0123456789XYZ");
    ui::Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Word(), "0123456789");
    EXPECT_EQ(Length(), "10");
}

TEST_F(AddWordWindow, LeavingEnablesTheMainWindowAndKeepsTheTexts)
{
    const std::vector<std::pair<const char *, std::function<void()>>> ways = {
        {"click", [] { ui::Click(add2db->AfsluitenBt); }},
        {"access key", [] { ui::Alt('A'); }},
        {"close box", [] { add2db->Widget()->close(); }},
    };
    for (const auto &[how, leave] : ways) {
        Open();
        // Focus and a full selection make the typed "kat" replace what the previous way left in
        // the box.
        add2db->addWoordEb->SetFocus();
        add2db->addWoordEb->LineEdit()->selectAll();
        ui::Type("kat");
        leave();
        EXPECT_FALSE(add2db->Visible()) << how;
        EXPECT_TRUE(HoofdVenster->Enabled()) << how;
        Open();
        EXPECT_EQ(Word(), "kat") << how;
        EXPECT_EQ(Length(), "3") << how;
        // Closed through its handler, so each way starts from a hidden window.
        add2db->AfsluitenBtClick(nullptr);
    }
}

TEST_F(AddWordWindow, ReopeningGivesTheFocusBackToTheControlThatHadItWhenLeft)
{
    // Tabs from the word box; a click on "&Afsluiten" takes the focus with it, its access key
    // and the close box leave it where it is.
    const std::vector<std::tuple<int, std::function<void()>, const char *>> cases = {
        {1, [] { ui::Alt('A'); }, "addLengteEb"},
        {2, [] { add2db->Widget()->close(); }, "VoegToeBt"},
        {0, [] { ui::Click(add2db->AfsluitenBt); }, "AfsluitenBt"},
    };
    Open();
    ui::Type("kat");
    for (const auto &[tabs, leave, focused] : cases) {
        // Each case counts its tabs from the word box.
        add2db->addWoordEb->SetFocus();
        for (int i = 0; i < tabs; ++i)
            ui::Key(Qt::Key_Tab);
        leave();
        ASSERT_FALSE(add2db->Visible()) << focused;
        // As the window manager does when a window goes, the main window has the keyboard.
        ui::WaitActive(HoofdVenster->Widget());
        Open();
        EXPECT_EQ(ui::FocusName(), focused);
        EXPECT_EQ(Word(), "kat") << focused;
        EXPECT_EQ(Length(), "3") << focused;
    }
}

TEST_F(AddWordWindow, FirstOpensCentredOverTheMainWindowThenWhereItWasLeft)
{
    Open();
    // Centred and clamped at 0: a main window at left 100 and 600 wide with this 278-wide window
    // gives 100 + 161 = 261.
    EXPECT_EQ(add2db->Left(), std::max(0, HoofdVenster->Left() + (HoofdVenster->Width() - add2db->Width()) / 2));
    EXPECT_EQ(add2db->Top(), std::max(0, HoofdVenster->Top() + (HoofdVenster->Height() - add2db->Height()) / 2));
    add2db->Widget()->move(20, 30);
    const QPoint left = add2db->Widget()->pos();
    ui::Click(add2db->AfsluitenBt);
    // The main window moves after the add window is left; reopening keeps the add window where it
    // was left instead of centring it again.
    HoofdVenster->Widget()->move(300, 200);
    Open();
    EXPECT_EQ(add2db->Widget()->pos(), left);
}

// A word table on the private server, whose default SQL mode is strict, reached through
// the stored configuration "2".
class AddingWords : public AddWordWindow {
protected:
    void SetUp() override
    {
        // Checked before anything else, so without a server no connection is made and no database
        // is touched.
        SKIP_WITHOUT_TEST_SERVER();
        AddWordWindow::SetUp();
        connection_.emplace();
        wordsearch::MakeWordDatabase(db(), {});
        // Root with an empty password, as the private server is reached.
        WriteHive("\"root\"", "\"\"");
    }
    // The host is written into the hive as given, so a case can store a value that is not a
    // string, such as a dword.
    void WriteHive(const std::string &user, const std::string &password, const std::string &host = "\"localhost\"")
    {
        registry.Write("REGEDIT4\n\n"
                       "[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL]\n"
                       "\"Configuratie\"=\"2\"\n\n"
                       "[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL\\2]\n"
                       "\"Host\"=" + host + "\n\"User\"=" + user + "\n\"Password\"=" + password + "\n");
    }
    testdb::Rows Words() { return db().Query("SELECT woord, lengte FROM tl.tlbank ORDER BY woord"); }
    void ExpectBoxesEmptiedAndFocusOnTheWord(const std::string &label)
    {
        // After an add both boxes are empty, the length box too, not "0".
        EXPECT_EQ(Word(), "") << label;
        EXPECT_EQ(Length(), "") << label;
        // A message box leaves no window active on this platform; the window manager's part.
        ui::WaitActive(add2db->Widget());
        EXPECT_EQ(ui::FocusName(), "addWoordEb") << label;
    }

    testdb::Connection &db() { return *connection_; }
    std::optional<testdb::Connection> connection_; // made once the server is known to be there
};

TEST_F(AddingWords, StoresTheWordAsTypedWithTheTextNullInTheRest)
{
    // With the server's default strict, rows stored with the text "null" in number columns show
    // that the finder's session sets its own mode.
    ASSERT_NE(db().Query("SELECT @@GLOBAL.sql_mode")[0][0].find("STRICT_TRANS_TABLES"), std::string::npos);
    Open();
    ui::BoxWatcher boxes;
    // Blanks, a quote and, below, a backslash must all reach the table exactly as typed.
    for (const char *word : {"Kater", "  kat ", "d'r"}) {
        ui::Type(word);
        ui::Alt('V');
        ExpectBoxesEmptiedAndFocusOnTheWord(word);
    }
    ui::Type("o\\o");
    ui::Click(add2db->VoegToeBt);
    ExpectBoxesEmptiedAndFocusOnTheWord("click");
    // "d'r" comes before "Kater", so the column is compared without case; a binary order would put
    // the capital first.
    EXPECT_EQ(Words(), (testdb::Rows{{"  kat ", "6"}, {"d'r", "3"}, {"Kater", "5"}, {"o\\o", "3"}}));
    EXPECT_EQ(db().Query("SELECT DISTINCT categorie, reserve1, reserve2, reserve3, reserve4 FROM tl.tlbank"),
              (testdb::Rows{{"null", "null", "null", "0", "0"}}));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(Connected);
}

TEST_F(AddingWords, AnEmptyWordIsAddedOnceAndRefusedTheSecondTime)
{
    Open();
    // An untouched word box still adds a row, the empty word with length 0.
    ui::Alt('V');
    ExpectBoxesEmptiedAndFocusOnTheWord("untouched box");
    ui::Type("a");
    // Typed and deleted, the box is empty again, and the second empty word is refused because one
    // is stored.
    ui::Key(Qt::Key_Backspace);
    ASSERT_EQ(Length(), "0");
    ui::Alt('V');
    ExpectBoxesEmptiedAndFocusOnTheWord("cleared box");
    EXPECT_EQ(Words(), (testdb::Rows{{"", "0"}}));
}

TEST_F(AddingWords, AWordAlreadyPresentInAnyCaseIsRefusedSilently)
{
    db().Execute("INSERT INTO tl.tlbank VALUES ('kater', 5, 'null', 'null', 'null', 0, 0)");
    Open();
    ui::BoxWatcher boxes;
    unsigned long session = 0;
    for (const char *word : {"kater", "KaTeR"}) {
        ui::Type(word);
        ui::Alt('V');
        ExpectBoxesEmptiedAndFocusOnTheWord(word);
        // The session of the first add is kept, to compare with the session after the second,
        // refused one.
        session = session ? session : mysql_thread_id(Conn);
    }
    EXPECT_EQ(Words(), (testdb::Rows{{"kater", "5"}}));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(mysql_thread_id(Conn), session) << "a refused word is not sent again on a new connection";
}

TEST_F(AddingWords, AWordAddedAfterTheServerEndedTheSessionIsStored)
{
    Open();
    ui::BoxWatcher boxes;
    ui::Type("een");
    ui::Alt('V');
    const unsigned long first = mysql_thread_id(Conn);
    // The server ends the finder's session, so the next add meets a connection that is gone.
    db().Execute("KILL CONNECTION " + std::to_string(first));
    ui::Type("twee");
    ui::Alt('V');
    ExpectBoxesEmptiedAndFocusOnTheWord("after the kill");
    // "null" in the number columns: the session made again is lenient too.
    EXPECT_EQ(Words(), (testdb::Rows{{"een", "3"}, {"twee", "4"}}));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(Connected);
    EXPECT_NE(mysql_thread_id(Conn), first);
}

TEST_F(AddingWords, TheWindowStaysUsableAfterLeavingAndReopening)
{
    Open();
    ui::Type("een");
    ui::Alt('V');
    // Leaving and reopening after an add, the length box is still empty from that add.
    ui::Alt('A');
    Open();
    EXPECT_EQ(Length(), "");
    ui::Type("twee");
    ui::Alt('V');
    EXPECT_EQ(Words(), (testdb::Rows{{"een", "3"}, {"twee", "4"}}));
}

TEST_F(AddingWords, AFailedConnectionSaysSoEmptiesTheBoxesAndAddsNothing)
{
    // The first user has every right on tl but the hive gives it a wrong password, so the login
    // fails; the second logs in but has no right on tl.
    db().CreateUser("addword_wrong", "geheim", "ALL ON tl.*");
    db().CreateUser("addword_no_tl", "geheim", "");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"addword_wrong\"", "Kan de mySQL server niet vinden!"},
        {"\"addword_no_tl\"", "Kan database \"TL\" niet openen!"},
    };
    for (const auto &[user, message] : cases) {
        // Restarted for each case, so no connection or held settings carry over from the case
        // before.
        finder::Restart();
        WriteHive(user, user == "\"addword_wrong\"" ? "\"fout\"" : "\"geheim\"");
        Open();
        ui::Type("kat");
        {
            // Scoped to the add alone, so only the box it shows is counted and the watcher stops
            // before the checks below.
            ui::BoxWatcher boxes;
            ui::Alt('V');
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{message}) << user;
        }
        ExpectBoxesEmptiedAndFocusOnTheWord(user);
        EXPECT_FALSE(Connected);
        EXPECT_TRUE(add2db->Visible());
        EXPECT_FALSE(HoofdVenster->Enabled());
    }
    EXPECT_TRUE(Words().empty());
}

TEST_F(AddingWords, ARegistryValueOfTheWrongTypeEndsTheAddWithTheErrorBox)
{
    // The host stored as a dword, a value of the wrong type for a text.
    WriteHive("\"root\"", "\"\"", "dword:00000001");
    Open();
    ui::Type("kat");
    ui::BoxWatcher boxes;
    ui::Alt('V');
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // No full stop: a closing quote sorts before it.
    EXPECT_EQ(boxes.Boxes()[0].Text, "Invalid data type for 'Host'");
    EXPECT_EQ(boxes.Boxes()[0].Caption, "Tavlo");
    EXPECT_TRUE(boxes.Boxes()[0].ErrorIcon);
    // Unlike a failed connection, the word and its length stay in the boxes.
    EXPECT_EQ(Word(), "kat");
    EXPECT_EQ(Length(), "3");
    EXPECT_TRUE(add2db->Visible());
    EXPECT_FALSE(HoofdVenster->Enabled());
    EXPECT_TRUE(Words().empty());
}

} // namespace
