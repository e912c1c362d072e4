// The class-library layer's own rules: the error box, message boxes under a minimise and
// their width, placement at the first showing, the access-key order, a plain letter on a
// focused button, Enter, scroll bars, and an edit box set from code.
#include "forms.h"
#include "ui.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Window : public TForm {
public:
    explicit Window(TApplication *) : TForm("Window")
    {
        SetCaption("Venster");
        SetOuterSize(280, 234);
        Group = new TGroupBox(this, "Group", "Groep", {16, 8, 241, 80});
        HostLabel = new TLabel(Group, "HostLabel", "H&ost:", {16, 24, 25, 13});
        Host = new TEdit(Group, "Host", "", {104, 16, 129, 21});
        HostLabel->FocusControl = Host;
        Ok = new TButton(this, "Ok", "&OK", {184, 168, 75, 25});
        Cancel = new TButton(this, "Cancel", "&Annuleren", {96, 168, 75, 25});
        Ok->OnClick = [this](TObject *) { ++okClicks; };
        Cancel->OnClick = [this](TObject *) { ++cancelClicks; };
    }
    TGroupBox *Group;
    TLabel *HostLabel;
    TEdit *Host;
    TButton *Ok, *Cancel;
    int okClicks = 0;
    int cancelClicks = 0;
};

class Layer : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application->DestroyForms();
        Application->Initialize();
        Application->Title = "Proef";
        Application->CreateForm(window);
        window->Show();
        ui::WaitActive(window->Widget());
    }
    Window *window = nullptr;
};

TEST_F(Layer, TheErrorBoxCarriesTheTitleAndEndsTheMessageWithAFullStop)
{
    const struct {
        const char *message;
        const char *shown;
    } cases[] = {
        {"'5x' is not a valid integer value", "'5x' is not a valid integer value."},
        {"I/O error 5", "I/O error 5."},
        {"Klaar.", "Klaar."},
        {"Waarom?", "Waarom?."},       // '?' sorts after '.' in the code page
        {"Let op!", "Let op!"},        // '!' sorts before '.'
        {"caf\xE9", "caf\xE9."},
    };
    for (const auto &c : cases) {
        ui::BoxWatcher boxes;
        window->Ok->OnClick = [&](TObject *) { throw EConvertError(c.message); };
        ui::Click(window->Ok);
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.message;
        EXPECT_EQ(boxes.Boxes()[0].Caption, "Proef");
        EXPECT_TRUE(boxes.Boxes()[0].ErrorIcon);
        EXPECT_EQ(boxes.Boxes()[0].Text, c.shown);
    }
    // The loop goes on: the next event is handled as usual.
    window->Ok->OnClick = [this](TObject *) { ++window->okClicks; };
    ui::Click(window->Ok);
    EXPECT_EQ(window->okClicks, 1);
}

// A window manager minimises a window together with the windows it owns, so a minimise of
// an open box or of the window it belongs to would hide the box with nothing to bring it back.
TEST_F(Layer, WhileAMessageBoxIsOpenNeitherItNorItsWindowIsMinimised)
{
    const struct {
        const char *what;
        bool minimiseTheBox;
        bool maximised;
    } cases[] = {{"the window it belongs to", false, false},
                 {"the box", true, false},
                 {"the maximised window it belongs to", false, true}};
    for (const auto &c : cases) {
        if (c.maximised)
            window->Widget()->showMaximized();
        bool shownAgain = false;
        bool closedByEnter = false;
        window->Ok->OnClick = [&](TObject *) {
            QTimer::singleShot(0, [&] {
                QPointer<QWidget> box = QApplication::activeModalWidget();
                (c.minimiseTheBox ? box.data() : window->Widget())->showMinimized();
                shownAgain = QTest::qWaitFor([&] {
                    return !window->Widget()->isMinimized() && !box->isMinimized()
                           && QApplication::activeWindow() == box;
                }, 1000);
                ui::Key(Qt::Key_Return);
                closedByEnter = !box->isVisible();
                if (box->isVisible())
                    box->close();
            });
            ShowMessage("Even geduld");
        };
        ui::Click(window->Ok);
        EXPECT_TRUE(shownAgain) << c.what;
        EXPECT_TRUE(closedByEnter) << c.what;
        EXPECT_EQ(window->Widget()->isMaximized(), c.maximised) << c.what;
        window->Widget()->showNormal();
    }
    // Once the box is closed, the window minimises as usual.
    window->Widget()->showMinimized();
    QTest::qWait(20);
    EXPECT_TRUE(window->Widget()->isMinimized());
}

// Beside the caption a title bar draws the window's icon and its minimise, maximise and close
// buttons: a box is at least as wide as its caption in the desktop's font, bold, with six
// caption-high squares (19 pixels) beside it, and no narrower than its text and button need.
TEST_F(Layer, AMessageBoxIsAsWideAsItsCaptionNeeds)
{
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    titleFont.setBold(true);
    const struct {
        const char *caption;
        const char *text;
    } cases[] = {
        {"tlvuller", "x"},
        {"Een titel die veel langer is dan het bericht", "Klaar."},
        {"Proef", "Een bericht dat veel langer is dan de titel van het venster erboven."},
    };
    for (const auto &c : cases) {
        QMessageBox plain(QMessageBox::NoIcon, c.caption, c.text, QMessageBox::Ok);
        plain.show();
        const int textWidth = plain.width();
        plain.hide();
        Application->Title = c.caption;
        ui::BoxWatcher boxes;
        ShowMessage(c.text);
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.caption;
        EXPECT_GE(boxes.Boxes()[0].Width, QFontMetrics(titleFont).horizontalAdvance(c.caption) + 6 * 19) << c.caption;
        EXPECT_GE(boxes.Boxes()[0].Width, textWidth) << c.caption;
    }
}

TEST_F(Layer, ALetterSharedByALabelAndAButtonGoesToTheLabel)
{
    ui::Alt('O');
    EXPECT_EQ(ui::FocusName(), "Host");
    EXPECT_EQ(window->okClicks, 0);
    ui::Alt('A');
    EXPECT_EQ(window->cancelClicks, 1);
    EXPECT_EQ(ui::FocusName(), "Host"); // pressing by its key does not move the focus
}

TEST_F(Layer, APlainLetterActsWhileAButtonHasTheFocus)
{
    window->Cancel->SetFocus();
    ui::Key(Qt::Key_O);
    EXPECT_EQ(ui::FocusName(), "Host");
    ui::Type("a"); // in an edit box a letter is just typed
    EXPECT_EQ(window->Host->Text(), "a");
    EXPECT_EQ(window->cancelClicks, 0);
}

TEST_F(Layer, EnterPressesTheFocusedButtonOrTheDefaultOne)
{
    window->Ok->SetFocus();
    ui::Key(Qt::Key_Return);
    EXPECT_EQ(window->okClicks, 1);
    window->Host->SetFocus();
    ui::Key(Qt::Key_Return);
    EXPECT_EQ(window->okClicks, 1); // no default button
    window->Ok->Default = true;
    ui::Key(Qt::Key_Return);
    EXPECT_EQ(window->okClicks, 2);
}

TEST_F(Layer, ACentredWindowIsPlacedAtItsFirstShowingOnly)
{
    window->Hide();
    Window *second = nullptr;
    Application->CreateForm(second);
    second->SetPosition(poMainFormCenter);
    window->Show();
    window->Widget()->move(100, 60);
    second->Show();
    EXPECT_EQ(second->Left(), std::max(0, 100 + (window->Width() - second->Width()) / 2));
    EXPECT_EQ(second->Top(), std::max(0, 60 + (window->Height() - second->Height()) / 2));
    second->Widget()->move(7, 9);
    second->Hide();
    window->Widget()->move(300, 200);
    second->Show();
    EXPECT_EQ(second->Widget()->pos(), QPoint(7, 9));
}

TEST_F(Layer, OuterSizeCountsTheFrameAndAWindowSmallerThanItsControlsScrolls)
{
    EXPECT_EQ(window->Width(), 280);
    EXPECT_EQ(window->Height(), 234);
    auto *scroll = window->Widget()->findChild<QScrollArea *>();
    window->Widget()->resize(120, 100);
    QApplication::processEvents();
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(window->Ok->Widget()->geometry(), QRect(184, 168, 75, 25));
}

// The texts an edit box's widget holds each time it is drawn.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QLineEdit *edit) : edit_(edit) { edit->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            drawn.push_back(edit_->text().toStdString());
        return false;
    }
    std::vector<std::string> drawn;

private:
    QLineEdit *edit_;
};

TEST_F(Layer, AnEditBoxSetTenThousandTimesInOneHandlerDrawsTheLastText)
{
    // The widget itself, not through the box, which would hand it the text first.
    auto *edit = qobject_cast<QLineEdit *>(window->Host->Widget());
    PaintRecorder recorder(edit);
    int changes = 0;
    int widgetTexts = 0;
    std::string readBack;
    window->Host->OnChange = [&](TObject *) { ++changes; };
    QObject::connect(edit, &QLineEdit::textChanged, edit, [&] { ++widgetTexts; });
    window->Ok->OnClick = [&](TObject *) {
        for (int i = 1; i <= 10000; ++i)
            window->Host->SetText(std::to_string(i));
        readBack = window->Host->Text();
    };
    ui::Click(window->Ok);
    EXPECT_EQ(readBack, "10000");
    EXPECT_EQ(changes, 10000);
    EXPECT_LT(widgetTexts, 100); // laid out now and then, not at every setting
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), "10000");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder.drawn.empty() && recorder.drawn.back() == "10000"; }, 2000));
    EXPECT_EQ(changes, 10000); // handing the text over raises no second change
}

TEST_F(Layer, AnEditBoxSetFromCodeHoldsWhatItsWidgetMakesOfTheText)
{
    const struct {
        int maxLength; // 0: no limit set
        TEditCharCase charCase;
        const char *before;
        const char *set;
        const char *held;
        int changes;
    } cases[] = {
        {1, ecNormal, "", "ab", "a", 1},
        {1, ecNormal, "a", "ab", "a", 0},          // cut to the text it holds: no change
        {3, ecUpperCase, "", "abcd", "ABC", 1},
        {0, ecUpperCase, "", "caf\xE9", "CAF\xC9", 1},
        {1, ecUpperCase, "A", "a", "A", 1},        // the widget takes "a", then its capital
        {0, ecNormal, "x", "", "", 1},
        {0, ecNormal, "x", "x", "x", 0},
    };
    auto *edit = qobject_cast<QLineEdit *>(window->Host->Widget());
    int changes = 0;
    window->Host->OnChange = [&](TObject *) { ++changes; };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("set \"") + c.set + "\" over \"" + c.before + "\"");
        window->Host->SetMaxLength(c.maxLength);
        window->Host->SetCharCase(c.charCase);
        window->Host->SetText(c.before);
        QApplication::processEvents();
        changes = 0;
        window->Host->SetText(c.set);
        EXPECT_EQ(window->Host->Text(), c.held);
        EXPECT_EQ(changes, c.changes);
        QApplication::processEvents();
        EXPECT_EQ(edit->text().toLatin1().toStdString(), c.held);
        EXPECT_EQ(changes, c.changes);
    }
}

} // namespace
