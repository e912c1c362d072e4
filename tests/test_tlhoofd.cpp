// The finder's start-up and main window: windows and their order, focus and tab order,
// the tab swap, the menus, the help command, the start-up picture and the about box.
#include "addtodb.h"
#include "finder.h"
#include "foto.h"
#include "hive.h"
#include "info.h"
#include "tlopties.h"
#include "ui.h"

#include <QApplication>
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QWheelEvent>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

namespace {

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override { finder::Restart(); }

    // Clicks the centre of the tab's own rectangle on the real tab bar, so the selection runs
    // through the same mouse handling a user triggers rather than through a setter.
    void ClickTab(int index)
    {
        QTabBar *bar = HoofdVenster->HoofdTab->TabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    }
    // Both groups are checked, so a state with both groups or neither group shown counts as
    // neither input nor output.
    bool InputShown() const { return HoofdVenster->GroupBox1->Visible() && !HoofdVenster->GroupBox2->Visible(); }
    bool OutputShown() const { return !HoofdVenster->GroupBox1->Visible() && HoofdVenster->GroupBox2->Visible(); }
};

TEST(StartUp, CreatesTheWindowsInOrderWithThePictureInFront)
{
    // The forms are destroyed first so that StartUp itself creates them, rather than the fixture's
    // Restart.
    Application->DestroyForms();
    StartUp();
    EXPECT_EQ(Application->Title, "Tavlo");
    EXPECT_EQ(Application->MainForm(), HoofdVenster);
    EXPECT_TRUE(HoofdVenster->Visible());
    EXPECT_TRUE(StartFoto->Visible());
    EXPECT_FALSE(AboutBox->Visible());
    EXPECT_EQ(HoofdVenster->Caption(), "Tavlo");
    // Both centred on the desktop, the picture larger, so it hides the main window.
    EXPECT_LT(StartFoto->Left(), HoofdVenster->Left());
    EXPECT_LT(StartFoto->Top(), HoofdVenster->Top());
    EXPECT_GT(StartFoto->Left() + StartFoto->Width(), HoofdVenster->Left() + HoofdVenster->Width());
    EXPECT_TRUE(StartFoto->Image1->HasPicture());
}

TEST(StartUp, ThePictureHidesAtTheFirstTickAndStaysHidden)
{
    Application->DestroyForms();
    StartUp();
    ASSERT_TRUE(StartFoto->Visible());
    // Polls every 50 ms for up to 5000 ms, which leaves room for the timer's 3000 ms interval
    // checked in the next test.
    for (int waited = 0; StartFoto->Visible() && waited < 5000; waited += 50)
        QTest::qWait(50);
    EXPECT_FALSE(StartFoto->Visible());
    EXPECT_TRUE(HoofdVenster->Visible());
    // Calling the handler directly stands for a tick after the first one, and it must not bring
    // the picture back.
    StartFoto->Timer1Timer(nullptr); // a later tick
    EXPECT_FALSE(StartFoto->Visible());
}

TEST(StartUp, ThePictureHasItsFixedSettings)
{
    finder::Restart();
    // Each entry holds a label, the shown value and the designed value, all as strings, so numbers
    // go through to_string and one loop compares everything. The label is streamed on failure, and
    // the trailing blank in the band's text is part of its designed value.
    const std::tuple<const char *, std::string, std::string> settings[] = {
        {"caption", StartFoto->Caption(), "StartFoto"},
        {"width", std::to_string(StartFoto->Width()), "461"},
        {"height", std::to_string(StartFoto->Height()), "374"},
        {"name on the band", StartFoto->Label1->Caption(), "Tavlo "},
        {"milliseconds between the timer's ticks", std::to_string(StartFoto->Timer1->Interval()), "3000"},
    };
    for (const auto &[what, shown, designed] : settings)
        EXPECT_EQ(shown, designed) << what;
}

TEST_F(MainWindow, StartsOnTheInputPageWithTheFocusOnTheTabs)
{
    EXPECT_EQ(HoofdVenster->HoofdTab->TabIndex(), 0);
    EXPECT_TRUE(InputShown());
    EXPECT_EQ(HoofdVenster->AantalLetters->Text(), "2");
    // With the count at "2", only the first two of the ten letter boxes and position labels may be
    // visible.
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(HoofdVenster->Letter[k]->Visible(), k < 2) << "Letter" << k + 1;
        EXPECT_EQ(HoofdVenster->Tel[k]->Visible(), k < 2) << "Tel" << k + 1;
    }
    EXPECT_TRUE(HoofdVenster->HoofdTab->Focused());
}

TEST_F(MainWindow, TabVisitsTheShownControlsInOrder)
{
    // Five Tabs from the tabs visit the count, the two shown letter boxes and the search button,
    // then wrap back to the tabs. Hidden boxes 3 to 10 and the hidden output group are skipped.
    std::vector<std::string> visited;
    for (int i = 0; i < 5; ++i) {
        ui::Key(Qt::Key_Tab);
        visited.push_back(ui::FocusName());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"AantalLetters", "Letter1", "Letter2", "ZoekKnop", "HoofdTabTabs"}));

    // On the output page, the list is the only control in the cycle between two visits to the
    // tabs.
    ClickTab(1);
    ui::Key(Qt::Key_Tab);
    EXPECT_EQ(ui::FocusName(), "Gevonden");
    ui::Key(Qt::Key_Tab);
    EXPECT_EQ(ui::FocusName(), "HoofdTabTabs");
}

TEST_F(MainWindow, ClickingATabSwapsTheGroupsAndKeepsTheirContents)
{
    // Text typed before the swap must survive the round trip. The list is empty because no search
    // has run.
    HoofdVenster->Letter[0]->SetText("K");
    ClickTab(1);
    EXPECT_TRUE(OutputShown());
    EXPECT_EQ(HoofdVenster->Gevonden->Items()->Count(), 0);
    // Output stays shown after this click, so the swap follows a change of selection, not every
    // click.
    ClickTab(1); // the selected tab again: nothing
    EXPECT_TRUE(OutputShown());
    ClickTab(0);
    EXPECT_TRUE(InputShown());
    EXPECT_EQ(HoofdVenster->Letter[0]->Text(), "K");
    EXPECT_EQ(HoofdVenster->AantalLetters->Text(), "2");
}

TEST_F(MainWindow, TheAccessKeyOfTheSelectedTabSwapsTheGroupsToo)
{
    ui::Alt('I');
    EXPECT_EQ(HoofdVenster->HoofdTab->TabIndex(), 0);
    EXPECT_TRUE(OutputShown());
    ui::Alt('I');
    EXPECT_TRUE(InputShown());
    ui::Alt('U');
    EXPECT_EQ(HoofdVenster->HoofdTab->TabIndex(), 1);
    EXPECT_TRUE(OutputShown());
}

TEST_F(MainWindow, AccessKeysReachTheShownControlsOnly)
{
    // Access keys move the focus only to shown controls: box 3 is hidden, and after Alt+U the
    // whole input group is hidden.
    ui::Alt('A');
    EXPECT_EQ(ui::FocusName(), "AantalLetters");
    ui::Alt('2');
    EXPECT_EQ(ui::FocusName(), "Letter2");
    ui::Alt('3'); // box 3 is hidden
    EXPECT_EQ(ui::FocusName(), "Letter2");
    ui::Alt('U');
    ui::Alt('A'); // the input group is hidden now
    EXPECT_NE(ui::FocusName(), "AantalLetters");
}

TEST_F(MainWindow, AltWithAMenuLetterOpensTheMenuAlsoFromALetterBox)
{
    // The focus starts in a letter box, so the test also shows that the menu letter is not typed
    // into that box.
    HoofdVenster->Letter[0]->SetFocus();
    ui::Alt('B');
    QMenu *menu = HoofdVenster->Bestand1->Action()->menu();
    EXPECT_TRUE(menu->isVisible());
    menu->close();
    EXPECT_EQ(HoofdVenster->Letter[0]->Text(), "");
}

TEST_F(MainWindow, MenusDrawNoSeparatorFirstLastOrTwice)
{
    // ui::OpenMenu returns the shown captions, with "-" for a separator. While the add-to-database
    // item is hidden, the Extra menu must show neither a leading nor a doubled separator.
    EXPECT_EQ(ui::OpenMenu(HoofdVenster->Extra1), (std::vector<std::string>{"&Opties"}));
    EXPECT_EQ(ui::OpenMenu(HoofdVenster->Help1), (std::vector<std::string>{"&Help Onderwerpen", "-", "&Info"}));
    HoofdVenster->Toevoegenindatabase1->SetVisible(true);
    EXPECT_EQ(ui::OpenMenu(HoofdVenster->Extra1), (std::vector<std::string>{"&Toevoegen in database", "-", "&Opties"}));
    EXPECT_EQ(ui::OpenMenu(HoofdVenster->Bestand1), (std::vector<std::string>{"&Afsluiten"}));
}

TEST_F(MainWindow, HasItsDesignedSizeCentredOnTheDesktop)
{
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(HoofdVenster->Width(), 383);
    EXPECT_EQ(HoofdVenster->Height(), 271);
    // Integer division centres the window: a 1920-pixel-wide desktop gives (1920 - 383) / 2 = 768.
    EXPECT_EQ(HoofdVenster->Left(), (desktop.width() - 383) / 2);
    EXPECT_EQ(HoofdVenster->Top(), (desktop.height() - 271) / 2);
}

TEST_F(MainWindow, TheMouseWheelDoesNotChangeTheTab)
{
    QTabBar *bar = HoofdVenster->HoofdTab->TabBar();
    const QPointF at = bar->tabRect(0).center();
    // One notch downwards (angle delta -120, no pixel delta) is sent straight to the bar over tab
    // 0. Neither the index nor the shown group may change.
    QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
    EXPECT_EQ(HoofdVenster->HoofdTab->TabIndex(), 0);
    EXPECT_TRUE(InputShown());
}

TEST_F(MainWindow, WhileDisabledItsCloseBoxDoesNothing)
{
    // While disabled, a close must not terminate the application. Once enabled again, the same
    // close does.
    HoofdVenster->SetEnabled(false);
    HoofdVenster->Widget()->close();
    EXPECT_FALSE(Application->Terminated());
    HoofdVenster->SetEnabled(true);
    HoofdVenster->Widget()->close();
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(MainWindow, TheFocusComesBackWhereItWasAfterTheOptionsWindow)
{
    // Alt+2 puts the focus in letter box 2, and that box must have it again once the options
    // window is cancelled and the main window is active.
    ui::Alt('2');
    ASSERT_EQ(ui::FocusName(), "Letter2");
    ui::BoxWatcher boxes; // without configurations the window opens after a conversion error
    HoofdVenster->Opties1->Action()->trigger();
    ui::WaitActive(optiesForm->Widget());
    ui::Click(optiesForm->annulerenButton);
    ui::WaitActive(HoofdVenster->Widget());
    EXPECT_EQ(ui::FocusName(), "Letter2");
}

TEST_F(MainWindow, ResizingMovesNoControl)
{
    // Both the control's own bounds and its widget geometry are kept, and processEvents lets each
    // resize be handled before they are compared.
    const TRect before = HoofdVenster->ZoekKnop->BoundsRect();
    const QRect place = HoofdVenster->ZoekKnop->Widget()->geometry();
    HoofdVenster->Widget()->resize(200, 120);
    QApplication::processEvents();
    EXPECT_EQ(HoofdVenster->ZoekKnop->Widget()->geometry(), place);
    EXPECT_EQ(HoofdVenster->ZoekKnop->BoundsRect().Left, before.Left);
    HoofdVenster->Widget()->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(HoofdVenster->ZoekKnop->Widget()->geometry(), place);
}

TEST_F(MainWindow, AfsluitenEndsTheProgram)
{
    HoofdVenster->Afsluiten1->Action()->trigger();
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(MainWindow, TheCloseBoxEndsTheProgram)
{
    HoofdVenster->Widget()->close();
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(MainWindow, HelpSetsTheHelpFileAndTheFinderSaysNothing)
{
    // The working directory moves to an empty temporary one, so no help file can be found.
    // HelpFile is preset to another name, and the command runs twice with the name cleared in
    // between, to show that it sets tl.hlp on every call. The directory is restored before the
    // captured boxes are checked.
    QTemporaryDir empty;
    const QString before = QDir::currentPath();
    QDir::setCurrent(empty.path());
    Application->HelpFile = "other.hlp";
    ui::BoxWatcher boxes;
    for (int i = 0; i < 2; ++i) {
        HoofdVenster->HelpOnderwerpen1->Action()->trigger();
        EXPECT_EQ(Application->HelpFile, "tl.hlp");
        Application->HelpFile.clear();
    }
    QDir::setCurrent(before);
    // Only the help viewer may speak of a missing file, under its own caption.
    for (const auto &box : boxes.Boxes())
        EXPECT_NE(box.Caption, "Tavlo");
}

// The about box answers, inside its modal loop, one action of the user.
int AboutBoxResult(const std::function<void()> &action)
{
    // The single-shot timer runs the action once ShowModal's loop is running, and ShowModal then
    // returns the modal result that the action caused.
    QTimer::singleShot(50, action);
    return AboutBox->ShowModal();
}

TEST_F(MainWindow, TheAboutBoxClosesWithOkEnterOrItsCloseBoxButNotEscape)
{
    // OK and Enter give mrOk, while the close box gives mrCancel. Escape alone leaves the box
    // open, so the action records that and then closes it itself to end the loop. Afterwards the
    // main window must be enabled again.
    EXPECT_EQ(AboutBoxResult([] { ui::Click(AboutBox->OKButton); }), mrOk);
    EXPECT_EQ(AboutBoxResult([] { ui::Key(Qt::Key_Return); }), mrOk);
    EXPECT_EQ(AboutBoxResult([] { AboutBox->Widget()->close(); }), mrCancel);
    bool stillOpen = false;
    EXPECT_EQ(AboutBoxResult([&] {
                  ui::Key(Qt::Key_Escape);
                  stillOpen = AboutBox->Visible();
                  AboutBox->Widget()->close();
              }),
              mrCancel);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(AboutBox->Visible());
    EXPECT_TRUE(HoofdVenster->Enabled());
}

TEST_F(MainWindow, TheAboutBoxBlocksTheMainWindowAndReopensWhereItWasLeft)
{
    bool mainBlocked = false;
    QPoint firstAt;
    // The first opening records whether the about box is the active modal widget, reads its
    // starting place, then moves it to (20, 30) before OK. The trigger returns only once the box
    // has closed.
    QTimer::singleShot(50, [&] {
        mainBlocked = QApplication::activeModalWidget() == AboutBox->Widget();
        firstAt = QPoint(AboutBox->Left(), AboutBox->Top());
        AboutBox->Widget()->move(20, 30);
        ui::Click(AboutBox->OKButton);
    });
    HoofdVenster->Info1->Action()->trigger();
    EXPECT_TRUE(mainBlocked);
    QPoint reopenedAt;
    // The second opening reads the position before clicking OK; it must be the (20, 30) left by
    // the first.
    QTimer::singleShot(50, [&] {
        reopenedAt = AboutBox->Widget()->pos();
        ui::Click(AboutBox->OKButton);
    });
    HoofdVenster->Info1->Action()->trigger();
    EXPECT_EQ(reopenedAt, QPoint(20, 30));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The first position is the box centred on the primary screen, using the same integer halving
    // as the main window.
    EXPECT_EQ(firstAt, QPoint((screen.width() - AboutBox->Width()) / 2, (screen.height() - AboutBox->Height()) / 2));
    EXPECT_EQ(AboutBox->Caption(), "Info Tavlo");
    EXPECT_EQ(AboutBox->Version->Caption(), "Versie 1.0");
}

TEST_F(MainWindow, AClickOnALabelAGroupOrAnUpDownLeavesTheKeyboardInTheBox)
{
    TestHive registry; // no configurations: the options window opens after its conversion error
    ui::BoxWatcher boxes;
    // One row per kind of click target, run in order. The row for the options window leaves that
    // window open, and the next row cancels it first.
    const struct {
        const char *what;
        std::function<void()> open; // leaves the focus in the box
        std::function<QWidget *()> target;
        QPoint at;                  // an empty spot of the target; (-1, -1) its centre
        const char *typed;
        std::function<std::string()> result;
        const char *expected;
    } cases[] = {
        {"the label of the count", [] { ui::Alt('1'); }, [] { return HoofdVenster->Label1->Widget(); }, {-1, -1},
         "p", [] { return HoofdVenster->Letter[0]->Text(); }, "P"},
        {"a position label", [] { ui::Alt('2'); }, [] { return HoofdVenster->Tel[0]->Widget(); }, {-1, -1}, "q",
         [] { return HoofdVenster->Letter[1]->Text(); }, "Q"},
        {"the input group", [] { ui::Alt('1'); }, [] { return HoofdVenster->GroupBox1->Widget(); }, {200, 40}, "r",
         [] { return HoofdVenster->Letter[0]->Text(); }, "R"},
        // The arrow counts up to 3; Down in the box counts back.
        {"the up-down's arrow", [] { ui::Alt('A'); },
         [] { return HoofdVenster->UpDown1->Widget()->findChild<QToolButton *>("UpDown1Up"); }, {-1, -1}, "",
         [] {
             ui::Key(Qt::Key_Down);
             return HoofdVenster->AantalLetters->Text();
         },
         "2"},
        // A click leaves the name field, so a typed name would be renamed early.
        {"the options window's group",
         [] {
             // The conversion error is taken by the BoxWatcher, and "ab" goes into the name field.
             // The result "abc|" shows the typed text kept while the first entry stays empty, so
             // no rename happened on the click.
             HoofdVenster->Opties1->Action()->trigger();
             ui::WaitActive(optiesForm->Widget());
             ui::Type("ab");
         },
         [] { return optiesForm->mysqlGroupBox->Widget(); }, {90, 40}, "c",
         [] { return optiesForm->configComboBox->Text() + "|" + optiesForm->configComboBox->Items()->Strings(0); },
         "abc|"},
        {"the add-word window's group",
         [] {
             // Cancelling the options window by its button closes it before the add-word window is
             // opened.
             optiesForm->annulerenButton->Click();
             HoofdVenster->Toevoegenindatabase1->Action()->trigger();
             ui::WaitActive(add2db->Widget());
             ui::Type("ab");
         },
         [] { return add2db->GroupBox1->Widget(); }, {40, 100}, "cd", [] { return add2db->addWoordEb->Text(); },
         "abcd"},
    };
    // For each row the focus is put in a box and recorded, the target is clicked, and the focus
    // must still be in the recorded box. The typed text must then land there, as the row's result
    // shows.
    for (const auto &c : cases) {
        c.open();
        const std::string focused = ui::FocusName();
        QWidget *target = c.target();
        ASSERT_TRUE(target) << c.what;
        // An x below zero selects the target's centre; otherwise the row's empty spot is used.
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, c.at.x() < 0 ? target->rect().center() : c.at);
        EXPECT_EQ(ui::FocusName(), focused) << c.what;
        ui::Type(c.typed);
        EXPECT_EQ(c.result(), c.expected) << c.what;
    }
    // The about box's only control keeps the focus through a click on its panel.
    EXPECT_EQ(AboutBoxResult([] {
                  // After the click on the panel, Space must press the focused OK button and give
                  // mrOk. If Space did nothing, the close ends the modal loop, so the test fails
                  // on the result instead of waiting forever.
                  QTest::mouseClick(AboutBox->Panel1->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 60));
                  ui::Key(Qt::Key_Space);
                  if (AboutBox->ModalResult() == mrNone)
                      AboutBox->Widget()->close();
              }),
              mrOk);
}

// The window manager keeps an owned window in front of its owner and out of the task bar.
TEST_F(MainWindow, EveryOtherWindowAndEveryBoxIsOwnedByTheMainWindowThePictureIsASplash)
{
    TestHive registry;
    const QWindow *main = HoofdVenster->Widget()->windowHandle();
    // The owner is the transient parent of the form's native window.
    auto ownerOf = [](TForm *form) { return form->Widget()->windowHandle()->transientParent(); };
    StartFoto->Show();
    EXPECT_EQ(ownerOf(StartFoto), main);
    EXPECT_EQ(StartFoto->Widget()->windowType(), Qt::SplashScreen);
    StartFoto->Hide();
    const QWindow *aboutOwner = nullptr;
    AboutBoxResult([&] {
        aboutOwner = ownerOf(AboutBox);
        ui::Click(AboutBox->OKButton);
    });
    EXPECT_EQ(aboutOwner, main);
    ui::BoxWatcher boxes;
    // Boxes are recorded in the order they appear. This one comes from the main window, the
    // conversion error follows when the options window opens, "opties" is shown while the options
    // window is active, and the exception is shown while the add-word window is active. The
    // exception's text appears with a full stop added.
    ShowMessage("hoofdvenster");
    HoofdVenster->Opties1->Action()->trigger(); // its conversion error comes before the window
    ui::WaitActive(optiesForm->Widget());
    EXPECT_EQ(ownerOf(optiesForm), main);
    // A box from an owned window stays in front of that window too.
    ShowMessage("opties");
    ui::Click(optiesForm->annulerenButton);
    HoofdVenster->Toevoegenindatabase1->Action()->trigger();
    ui::WaitActive(add2db->Widget());
    EXPECT_EQ(ownerOf(add2db), main);
    Application->HandleException(Exception("toevoegen"));
    ui::Click(add2db->AfsluitenBt);
    std::vector<std::pair<std::string, const QWindow *>> owners;
    for (const auto &box : boxes.Boxes())
        owners.emplace_back(box.Text, box.Owner);
    EXPECT_EQ(owners, (std::vector<std::pair<std::string, const QWindow *>>{
                          {"hoofdvenster", main},
                          {"'' is not a valid integer value.", main},
                          {"opties", optiesForm->Widget()->windowHandle()},
                          {"toevoegen.", add2db->Widget()->windowHandle()}}));
}

// A window manager may still activate the disabled main window, or minimise a window that
// has no minimise button: the open owned window comes back in front with the keyboard.
TEST_F(MainWindow, WhileDisabledItHandsTheKeyboardToTheOpenOwnedWindow)
{
    TestHive registry;
    ui::BoxWatcher boxes;
    HoofdVenster->Opties1->Action()->trigger();
    ui::WaitActive(optiesForm->Widget());
    bool mainActivated = false;
    // Using the options widget as the context object ties the connection to that widget's
    // lifetime. The flag records any moment at which the main window took the focus.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, optiesForm->Widget(), [&](QWindow *window) {
        mainActivated = mainActivated || window == HoofdVenster->Widget()->windowHandle();
    });
    HoofdVenster->Widget()->activateWindow();
    // The wait passes only after the main window has had the focus and the options window is
    // active again.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return mainActivated && QApplication::activeWindow() == optiesForm->Widget(); }));
    optiesForm->Widget()->showMinimized();
    // The minimised options window must come back, and typed text must then reach its name field.
    EXPECT_TRUE(QTest::qWaitFor([] { return !optiesForm->Widget()->isMinimized(); }));
    ui::Type("ab");
    EXPECT_EQ(optiesForm->configComboBox->Text(), "ab");
    ui::Click(optiesForm->annulerenButton);
    EXPECT_TRUE(HoofdVenster->Enabled());
}

// A window hidden while it was minimised, as the start-up picture at its tick, stays hidden.
TEST_F(MainWindow, AMinimisedWindowHiddenMeanwhileIsNotShownAgain)
{
    // The picture is shown, minimised and hidden while minimised; after 50 ms of events it must
    // still be invisible.
    StartFoto->Show();
    StartFoto->Widget()->showMinimized();
    StartFoto->Hide();
    QTest::qWait(50);
    EXPECT_FALSE(StartFoto->Widget()->isVisible());
}

} // namespace
