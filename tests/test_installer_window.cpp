// The installer's window: its start, keys and the one attempt per start, and runs of the
// real program in an X window.
#include "bounds.h"
#include "desktop.h"
#include "installer.h"
#include "tempdir.h"
#include "testdb.h"
#include "ui.h"
#include "worddb.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include <unistd.h>

namespace {

// Fixture for the form tests: SetUp calls installer::Restart before every test, so each test
// starts from the window as Restart leaves it and does not depend on keys or clicks from an
// earlier test.
class InstallerWindow : public ::testing::Test {
protected:
    void SetUp() override { installer::Restart(); }
};

// Pins the starting state: caption and geometry, the introduction's six lines, the parameter
// boxes' defaults, which page shows, and that the focus starts on Memo1 rather than on the first
// box.
TEST_F(InstallerWindow, OpensOnTheParameterPage)
{
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_EQ(Form1->Caption(), "Tavlo database installer");
    EXPECT_EQ(Form1->Left(), 231);
    EXPECT_EQ(Form1->Top(), 125);
    EXPECT_EQ(Form1->Width(), 416);
    EXPECT_EQ(Form1->Height(), 316);
    EXPECT_EQ(Form1->Memo1->Lines(),
              (std::vector<std::string>{
                  "Dit programma installeert de Tavlo database op uw systeem.",
                  "Tavlo maakt gebruik van een mySQL database. Om de",
                  "database te vullen moet dit programma weten hoe de database benaderd ",
                  "moet worden. Geef daarvoor hieronder de juiste gegevens in. Weet u niet waar",
                  "het hier over gaat, dan kunt u waarschijnlijk de standaard waardes accepteren.",
                  "In dat geval wordt geprobeerd de database op het lokale systeem te installeren."}));
    EXPECT_EQ(Form1->hostET->Text(), "localhost");
    EXPECT_EQ(Form1->userET->Text(), "");
    EXPECT_EQ(Form1->passwdET->Text(), "");
    EXPECT_TRUE(Form1->Memo1->Visible());
    EXPECT_TRUE(Form1->GroupBox1->Visible());
    EXPECT_FALSE(Form1->GroupBox2->Visible());
    EXPECT_FALSE(Form1->connectOk->Visible());
    EXPECT_FALSE(Form1->databaseOk->Visible());
    // Before any run, the three progress counters each hold a single space, not an empty text.
    for (TEdit *counter : {Form1->gelezenET, Form1->nieuwET, Form1->aanwezigET})
        EXPECT_EQ(counter->Text(), " ") << counter->Name();
    EXPECT_TRUE(Form1->Button1->Enabled());
    EXPECT_EQ(ui::FocusName(), "Memo1");
}

// The caption of a label or a button, the title of a group box.
std::string FixedText(TControl *control)
{
    // Labels and buttons carry their text as a caption; any other control given here is read as a
    // group box's title through its Qt widget.
    if (auto *label = dynamic_cast<TLabel *>(control))
        return label->Caption();
    if (auto *button = dynamic_cast<TButton *>(control))
        return button->Caption();
    return qobject_cast<QGroupBox *>(control->Widget())->title().toStdString();
}

TEST_F(InstallerWindow, BothPagesHoldTheirFixedTexts)
{
    // The '&' stays in each expected text because it is part of the stored caption or title; it
    // marks the letter that Alt reaches, as Alt+V and Alt+A show in the tests below.
    const std::pair<TControl *, const char *> texts[] = {
        {Form1->GroupBox1, " mySQL parameters "},
        {Form1->Label1, "&Host:"},
        {Form1->Label2, "&Username:"},
        {Form1->Label3, "&Password:"},
        {Form1->Button1, "&Volgende"},
        {Form1->Button2, "&Annuleren"},
        {Form1->GroupBox2, " Voortgang installatie "},
        {Form1->Label4, "Contact zoeken met de mySQL database server"},
        {Form1->Label5, "Controle aanwezigheid en zonodig aanmaken database"},
        {Form1->connectOk, "(ok)"},
        {Form1->databaseOk, "(ok)"},
        {Form1->GroupBox3, " Vullen database "},
        {Form1->Label6, "Gelezen:"},
        {Form1->Label7, "Nieuw:"},
        {Form1->Label8, "Al aanwezig:"},
    };
    // The control's Name goes into any failure message, so a wrong text points straight at its
    // control.
    for (const auto &[control, text] : texts)
        EXPECT_EQ(FixedText(control), text) << control->Name();
}

TEST_F(InstallerWindow, TheIntroductionShowsWholeInItsDesignedPlace)
{
    // Every designed line fits the memo's width, so none wraps and all six stay in sight.
    auto *memo = qobject_cast<QPlainTextEdit *>(Form1->Memo1->Widget());
    // Pending events run first, so the memo is laid out at its real width before any line count is
    // read.
    QApplication::processEvents();
    QTextBlock block = memo->document()->firstBlock();
    // Walks the first six blocks, one per designed line; a block whose layout has more than one
    // line has wrapped.
    for (int line = 1; line <= 6; ++line, block = block.next()) {
        ASSERT_TRUE(block.isValid());
        EXPECT_EQ(block.layout()->lineCount(), 1) << "line " << line;
    }
    // The last block's bottom, in document coordinates, must lie within the viewport's height, so
    // no line needs scrolling to be seen.
    const QRectF last = memo->document()->documentLayout()->blockBoundingRect(memo->document()->lastBlock());
    EXPECT_LE(last.bottom(), memo->viewport()->height());
}

TEST_F(InstallerWindow, TabRunsThroughTheParameterPage)
{
    std::vector<std::string> visited;
    // Six Tabs from Memo1 make one full round of the parameter page. The round skips the labels,
    // the group box and the hidden progress page, and it wraps back to Memo1.
    for (int i = 0; i < 6; ++i) {
        ui::Key(Qt::Key_Tab);
        visited.push_back(ui::FocusName());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"hostET", "userET", "passwdET", "Button1", "Button2", "Memo1"}));
}

// Each round puts the focus in hostET with the cursor at its end, clicks the target and types one
// x. The final "localhostxx" proves that both clicks left the focus and the cursor in hostET.
TEST_F(InstallerWindow, AClickOnTheGroupOrALabelLeavesTheKeyboardInTheBox)
{
    for (TControl *target : std::initializer_list<TControl *>{Form1->GroupBox1, Form1->Label2}) {
        Form1->hostET->SetFocus();
        ui::Key(Qt::Key_End);
        QWidget *widget = target->Widget();
        // An empty spot of the group, below its last box.
        const QPoint at = target == Form1->GroupBox1 ? QPoint(200, 114) : widget->rect().center();
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(ui::FocusName(), "hostET") << target->Name();
        ui::Type("x");
    }
    EXPECT_EQ(Form1->hostET->Text(), "localhostxx");
}

// Neither key may act as a default or cancel button. "&Volgende" would hide GroupBox1, as the
// server test shows, and "&Annuleren" would terminate the application.
TEST_F(InstallerWindow, EnterAndEscapePressNoButton)
{
    Form1->userET->SetFocus();
    ui::Key(Qt::Key_Return);
    ui::Key(Qt::Key_Escape);
    EXPECT_TRUE(Form1->GroupBox1->Visible());
    EXPECT_FALSE(Application->Terminated());
}

// Text returns what was typed, while the line edit shows one star per character: six for "geheim".
TEST_F(InstallerWindow, ThePasswordShowsStars)
{
    Form1->passwdET->SetFocus();
    ui::Type("geheim");
    EXPECT_EQ(Form1->passwdET->Text(), "geheim");
    EXPECT_EQ(Form1->passwdET->LineEdit()->displayText(), "******");
}

TEST_F(InstallerWindow, AltWithALetterTypesNothingIntoTheMemo)
{
    // H, U and P are the parameter labels' letters, which name no box; X is no control's.
    const std::vector<std::string> introduction = Form1->Memo1->Lines();
    // Memo1 gets the focus again for each letter, and its lines are compared with the copy taken
    // before, so any letter that fell through into the memo would show.
    for (char letter : {'H', 'U', 'P', 'X'}) {
        Form1->Memo1->SetFocus();
        ui::Alt(letter);
        EXPECT_EQ(Form1->Memo1->Lines(), introduction) << "Alt+" << letter;
    }
}

TEST_F(InstallerWindow, AnnulerenAndTheCloseBoxEndTheInstaller)
{
    ui::Alt('A');
    EXPECT_TRUE(Application->Terminated());

    // Restart comes between the two ways out, so the close box is tried on a window just brought
    // back.
    installer::Restart();
    Form1->Widget()->close();
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(InstallerWindow, AnUnreachableServerStopsTheOneRunWithOneMessage)
{
    SKIP_WITHOUT_TEST_SERVER();
    // With a password the server refuses, "&Volgende" starts the run. The progress page replaces
    // both parameter parts, Button1 is disabled, and exactly one box appears, captioned with the
    // application's title.
    Form1->userET->SetText("root");
    Form1->passwdET->SetText("not the password");
    // BoxWatcher gathers every message box raised from here on, so both the count of boxes and
    // their texts can be checked after the keys.
    ui::BoxWatcher boxes;
    ui::Alt('V');
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Kan de mySQL server niet vinden!"}));
    EXPECT_EQ(boxes.Boxes()[0].Caption, Application->Title);
    EXPECT_TRUE(Form1->GroupBox2->Visible());
    EXPECT_FALSE(Form1->Memo1->Visible());
    EXPECT_FALSE(Form1->GroupBox1->Visible());
    EXPECT_FALSE(Form1->connectOk->Visible());
    EXPECT_FALSE(Form1->databaseOk->Visible());
    EXPECT_FALSE(Form1->Button1->Enabled());

    // Waits until the form is active again after the box, so the second Alt+V reaches the form and
    // not the box.
    ui::WaitActive(Form1->Widget());
    ui::Alt('V'); // no second attempt
    // Still one box: with Button1 disabled, the key starts nothing, and the application keeps
    // running.
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_FALSE(Application->Terminated());

    // The progress page's counters in their tab order.
    Form1->Button2->SetFocus();
    std::vector<std::string> visited;
    for (int i = 0; i < 4; ++i) {
        ui::Key(Qt::Key_Tab);
        visited.push_back(ui::FocusName());
    }
    // The tab order puts nieuwET before gelezenET and ends the round back on Button2.
    EXPECT_EQ(visited, (std::vector<std::string>{"nieuwET", "gelezenET", "aanwezigET", "Button2"}));
    ui::Alt('A');
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(InstallerWindow, AServerThatTakesTheConnectionButNeverAnswersIsGivenUpOn)
{
    SKIP_WITHOUT_TEST_SERVER();
    Form1->userET->SetText("root");
    // The watcher is made outside the block, so it still holds the box after bounds and hung are
    // gone.
    ui::BoxWatcher boxes;
    {
        // Should the installer wait on, the server answers after a while and the run goes on.
        const ShortBounds bounds;
        // Both objects live only for this block, so the single Alt+V runs while they are in place,
        // and both are torn down before the checks.
        testdb::HungServer hung(15);
        ui::Alt('V');
    }
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Kan de mySQL server niet vinden!"}));
    // Connected stays false: the run gave up instead of taking a late answer as a connection.
    EXPECT_FALSE(Connected);
    EXPECT_FALSE(Form1->connectOk->Visible());
}

// Runs the real installer in an X window to its end as the user does: types user root,
// presses "&Volgende" and closes the message that follows, which bears the program file's
// name. After the closing message the installer ends; after a message that stops the run,
// "&Annuleren" ends it.
void InstallAsRoot(const std::filesystem::path &program, const std::vector<std::string> &arguments,
                   const std::filesystem::path &workingDirectory, bool runStops = false)
{
    // QT_QPA_PLATFORM=xcb makes the program open a real X window, which the xdotool commands below
    // can find and drive.
    desktop::Program installer(program.string(), arguments, workingDirectory.string(), {"QT_QPA_PLATFORM=xcb"});
    // Waits up to 20000 ms for a window with the form's caption; an empty result means the program
    // never showed it.
    const auto window = desktop::WaitForWindows("Tavlo database installer", 20000);
    ASSERT_FALSE(window.empty());
    desktop::Xdotool("windowfocus --sync " + window.front());
    // Two Tabs move the focus from Memo1 through hostET to userET, where "root" is typed. This
    // relies on the tab order that TabRunsThroughTheParameterPage pins.
    desktop::Xdotool("key --delay 50 Tab Tab");
    desktop::Xdotool("type --delay 50 root");
    desktop::Xdotool("key alt+v");
    // The box is found by its title, the program file's name, so renamed copies of the program are
    // found as well.
    const auto message = desktop::WaitForWindows(program.filename().string(), 20000);
    ASSERT_FALSE(message.empty()) << "no message";
    desktop::Xdotool("windowfocus --sync " + message.front());
    desktop::Xdotool("key Return");
    if (runStops) {
        // Polls up to 100 times at 50 ms, about five seconds, until the box's window is gone. The
        // installer must then still be running, waiting for "&Annuleren".
        for (int tries = 0; tries < 100 && !desktop::ShownWindows(program.filename().string()).empty(); ++tries)
            usleep(50000);
        ASSERT_TRUE(installer.Running()) << "the run did not stop";
        desktop::Xdotool("windowfocus --sync " + window.front());
        desktop::Xdotool("key alt+a");
    }
    // Whichever way it ends, the program must exit with status 0 within 20 seconds.
    EXPECT_EQ(installer.WaitForExit(20000), 0);
}

std::filesystem::path BuiltInstaller()
{
    return desktop::BuiltProgram("installer/tlvuller");
}

TEST(InstallerProgram, LoadsTheFolderGivenAsArgumentInARealXWindow)
{
    SKIP_WITHOUT_TEST_SERVER();
    if (!desktop::Available())
        GTEST_SKIP() << "needs an X display (DISPLAY) and xdotool";
    testdb::Connection db;
    // The database is dropped first so that the run must create it. Afterwards, the two words in
    // the temporary list must come back as the only rows, sorted.
    db.Execute("DROP DATABASE IF EXISTS tl");
    TempDir words;
    WriteFileBytes(words.Path() / "tlbank.txt", "aap\t3\t\t\t\t0\t0\nnoot\t4\t\t\t\t0\t0\n");

    ASSERT_NO_FATAL_FAILURE(InstallAsRoot(BuiltInstaller(), {words.Path().string()}, words.Path()));
    EXPECT_EQ(db.Query("SELECT woord FROM tl.tlbank ORDER BY woord"), (testdb::Rows{{"aap"}, {"noot"}}));
    db.Execute("DROP DATABASE tl");
}

TEST(InstallerProgram, WithoutAnArgumentReadsTheListBesideItselfOnlyAsTlvuller)
{
    SKIP_WITHOUT_TEST_SERVER();
    if (!desktop::Available())
        GTEST_SKIP() << "needs an X display (DISPLAY) and xdotool";
    testdb::Connection db;
    TempDir programs;
    TempDir workingDirectory;
    WriteFileBytes(programs.Path() / "tlbank.txt", "naast\t5\t\t\t\t0\t0\n");
    WriteFileBytes(workingDirectory.Path() / "tlbank.txt", "hier\t4\t\t\t\t0\t0\n");
    // Each folder holds a list with its own word, so the word read back tells which list was used.
    // A copy named tlvuller reads the list beside itself; tlvuller2 reads the working directory's.
    const std::pair<const char *, const char *> cases[] = {{"tlvuller", "naast"}, {"tlvuller2", "hier"}};
    for (const auto &[name, word] : cases) {
        SCOPED_TRACE(name);
        const std::filesystem::path copy = programs.Path() / name;
        // copy_file without options fails when the target exists; each name is copied once into
        // the shared programs folder.
        std::filesystem::copy_file(BuiltInstaller(), copy);
        // Dropped before each case, so the query sees only that case's word.
        db.Execute("DROP DATABASE IF EXISTS tl");
        ASSERT_NO_FATAL_FAILURE(InstallAsRoot(copy, {}, workingDirectory.Path()));
        EXPECT_EQ(db.Query("SELECT woord FROM tl.tlbank"), (testdb::Rows{{word}}));
    }
    db.Execute("DROP DATABASE tl");
}

TEST(InstallerProgram, EndsItsConnectionCleanly)
{
    SKIP_WITHOUT_TEST_SERVER();
    if (!desktop::Available())
        GTEST_SKIP() << "needs an X display (DISPLAY) and xdotool";
    testdb::Connection db;
    TempDir words;
    WriteFileBytes(words.Path() / "tlbank.txt", "aap\t3\t\t\t\t0\t0\n");
    // The server's count of aborted clients must not grow. This covers a run ended through its
    // closing message and a run stopped and then ended with "&Annuleren".
    for (bool runStops : {false, true}) {
        SCOPED_TRACE(runStops ? "\"&Annuleren\" after a stopped run" : "the closing message");
        db.Execute("DROP DATABASE IF EXISTS tl");
        if (runStops)
            db.Execute("CREATE DATABASE tl"); // without the word table
        const int before = db.AbortedClients();
        ASSERT_NO_FATAL_FAILURE(InstallAsRoot(BuiltInstaller(), {words.Path().string()}, words.Path(), runStops));
        EXPECT_EQ(db.AbortedClients(), before);
    }
    db.Execute("DROP DATABASE tl");
}

} // namespace
