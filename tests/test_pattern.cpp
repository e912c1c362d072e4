// The pattern entry: the count box with its up-down, the letter boxes and their focus chain,
// all driven with real keys and clicks.
#include "finder.h"
#include "ui.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

namespace {

// n when boxes and labels 1 to n are shown and the rest hidden; -1 when they disagree.
int ShownBoxes()
{
    int shown = 0;
    while (shown < 10 && HoofdVenster->Letter[shown]->Visible())
        ++shown;
    for (int k = 0; k < 10; ++k) {
        if (HoofdVenster->Letter[k]->Visible() != (k < shown) || HoofdVenster->Tel[k]->Visible() != (k < shown))
            return -1;
    }
    return shown;
}

class PatternEntry : public ::testing::Test {
protected:
    void SetUp() override { finder::Restart(); }

    static TEdit *Count() { return HoofdVenster->AantalLetters; }
    static TEdit *Box(int position) { return HoofdVenster->Letter[position - 1]; }
    static std::string Selected(int position) { return Box(position)->LineEdit()->selectedText().toStdString(); }

    // Goes to the count box with Alt+A and selects its whole text, as the user would.
    static void SelectCount()
    {
        ui::Alt('A');
        ui::Key(Qt::Key_A, Qt::ControlModifier);
    }
    // Puts a text in place of the count box's text in one edit: select all, then paste.
    static void PasteCount(const QString &text)
    {
        SelectCount();
        QApplication::clipboard()->setText(text);
        ui::Key(Qt::Key_V, Qt::ControlModifier);
    }
    static void ClickArrow(const char *name)
    {
        auto *arrow = HoofdVenster->UpDown1->Widget()->findChild<QToolButton *>(name);
        ASSERT_NE(arrow, nullptr) << name;
        QTest::mouseClick(arrow, Qt::LeftButton);
    }
};

TEST_F(PatternEntry, AtTheStartBoxOneHandsTheFocusToBoxTwoWhichKeepsIt)
{
    EXPECT_EQ(Count()->Text(), "2");
    EXPECT_EQ(ShownBoxes(), 2);
    ui::Alt('1');
    ui::Type("k");
    EXPECT_EQ(Box(1)->Text(), "K");
    EXPECT_EQ(ui::FocusName(), "Letter2");
    ui::Type("a");
    EXPECT_EQ(Box(2)->Text(), "A");
    EXPECT_EQ(ui::FocusName(), "Letter2");
    EXPECT_EQ(LetterCount, 0); // the start state needs no update
}

TEST_F(PatternEntry, EmptyingTheCountBoxOrTypingAOneGivesTwoAtOnce)
{
    SelectCount();
    ui::Type("7");
    ASSERT_EQ(ShownBoxes(), 7);
    ui::Key(Qt::Key_A, Qt::ControlModifier);
    ui::Key(Qt::Key_Delete);
    EXPECT_EQ(Count()->Text(), "2");
    EXPECT_EQ(ShownBoxes(), 2);

    ui::Key(Qt::Key_A, Qt::ControlModifier);
    ui::Type("7");
    ui::Key(Qt::Key_Backspace);
    EXPECT_EQ(Count()->Text(), "2");
    EXPECT_EQ(ShownBoxes(), 2);

    ui::Key(Qt::Key_A, Qt::ControlModifier);
    ui::Type("7");
    ui::Key(Qt::Key_A, Qt::ControlModifier);
    ui::Type("1");
    EXPECT_EQ(Count()->Text(), "2");
    EXPECT_EQ(LetterCount, 2);
    EXPECT_EQ(ShownBoxes(), 2);
}

struct CountCase {
    const char *text;
    int32_t letterCount; // also the number of boxes and labels shown
    const char *textAfter;
};

// What the count box makes of each text put into it; every example but the empty box.
const CountCase kCountCases[] = {
    {" ", 2, "2"},           {"1", 2, "2"},           {"7", 7, "7"},
    {" 5", 5, " 5"},         {"5 ", 5, "5 "},         {"5x", 5, "5x"},
    {"3.5", 3, "3.5"},       {"abc", 2, "2"},         {"-3", 2, "2"},
    {"-3x", 3, "-3x"},       {"+7", 7, "+7"},         {"$A", 10, "$A"},
    {"0x8", 8, "0x8"},       {"$B", 10, "10"},        {"$", 2, "2"},
    {"11", 10, "10"},        {"12x", 10, "10"},       {"99999999999", 10, "10"},
    {"2147483648", 2, "2"},  {"$FFFFFFFF", 2, "2"},   {"07", 7, "07"},
};

TEST_F(PatternEntry, TheCountBoxShowsItsNumberOfBoxesAndHoldsItBetweenTwoAndTen)
{
    for (const auto &c : kCountCases) {
        PasteCount("9"); // a different start, so every case changes the text
        PasteCount(QString::fromLatin1(c.text));
        EXPECT_EQ(LetterCount, c.letterCount) << "text '" << c.text << "'";
        EXPECT_EQ(ShownBoxes(), c.letterCount) << "text '" << c.text << "'";
        EXPECT_EQ(Count()->Text(), c.textAfter) << "text '" << c.text << "'";
    }
}

TEST_F(PatternEntry, TheCountBoxIsReadKeystrokeByKeystroke)
{
    SelectCount();
    ui::Type("5");
    EXPECT_EQ(ShownBoxes(), 5);
    ui::Type("x");
    EXPECT_EQ(Count()->Text(), "5x");
    EXPECT_EQ(ShownBoxes(), 5);

    // From 3 and 3x, a minus typed in front.
    ui::Key(Qt::Key_A, Qt::ControlModifier);
    ui::Type("3");
    ui::Key(Qt::Key_Home);
    ui::Type("-");
    EXPECT_EQ(Count()->Text(), "2");
    ui::Key(Qt::Key_A, Qt::ControlModifier);
    ui::Type("3x");
    ui::Key(Qt::Key_Home);
    ui::Type("-");
    EXPECT_EQ(Count()->Text(), "-3x");
    EXPECT_EQ(ShownBoxes(), 3);

    // A single "$" is worth 0; a hexadecimal number is built by changing a digit after it.
    ui::Key(Qt::Key_A, Qt::ControlModifier);
    ui::Type("$");
    EXPECT_EQ(Count()->Text(), "2");
    ui::Key(Qt::Key_Home);
    ui::Type("$");
    ui::Key(Qt::Key_End, Qt::ShiftModifier);
    ui::Type("A");
    EXPECT_EQ(Count()->Text(), "$A");
    EXPECT_EQ(ShownBoxes(), 10);
}

// Records every run of the count's update as the count box's change or the up-down's click,
// and checks that a run from the click changes nothing.
class ArrowRuns {
public:
    ArrowRuns()
    {
        TEdit *count = HoofdVenster->AantalLetters;
        TUpDown *upDown = HoofdVenster->UpDown1;
        count->OnChange = [this, change = count->OnChange](TObject *s) {
            runs_.push_back("change");
            change(s);
        };
        upDown->OnClick = [this, click = upDown->OnClick](TObject *s, TUDBtnType b) {
            const auto before = State();
            runs_.push_back("click");
            click(s, b);
            EXPECT_EQ(State(), before) << "the click's run changed something";
        };
    }
    // The runs since the last call.
    std::vector<std::string> Take() { return std::exchange(runs_, {}); }

private:
    static std::tuple<int32_t, std::string, int> State()
    {
        return {LetterCount, HoofdVenster->AantalLetters->Text(), ShownBoxes()};
    }
    std::vector<std::string> runs_;
};

using Runs = std::vector<std::string>;

TEST_F(PatternEntry, AnArrowMovesTheCountByOneAndUpdatesTwiceAtMost)
{
    ArrowRuns runs;
    ClickArrow("UpDown1Up");
    EXPECT_EQ(Count()->Text(), "3");
    EXPECT_EQ(LetterCount, 3);
    EXPECT_EQ(ShownBoxes(), 3);
    EXPECT_EQ(runs.Take(), (Runs{"change", "click"}));

    ui::Alt('A');
    ui::Key(Qt::Key_Up);
    EXPECT_EQ(Count()->Text(), "4");
    EXPECT_EQ(ShownBoxes(), 4);
    EXPECT_EQ(runs.Take(), (Runs{"change", "click"}));

    ui::Key(Qt::Key_Down);
    ClickArrow("UpDown1Down");
    EXPECT_EQ(Count()->Text(), "2");
    EXPECT_EQ(ShownBoxes(), 2);
    EXPECT_EQ(runs.Take(), (Runs{"change", "click", "change", "click"}));
}

TEST_F(PatternEntry, TheArrowsStopAtTwoAndTenWithoutWrapping)
{
    ArrowRuns runs;
    ClickArrow("UpDown1Down");
    ui::Alt('A');
    ui::Key(Qt::Key_Down);
    EXPECT_EQ(Count()->Text(), "2");
    EXPECT_EQ(ShownBoxes(), 2);
    EXPECT_EQ(runs.Take(), Runs{});

    for (int i = 0; i < 8; ++i)
        ui::Key(Qt::Key_Up);
    ASSERT_EQ(Count()->Text(), "10");
    runs.Take();
    ui::Key(Qt::Key_Up);
    ClickArrow("UpDown1Up");
    EXPECT_EQ(Count()->Text(), "10");
    EXPECT_EQ(ShownBoxes(), 10);
    EXPECT_EQ(runs.Take(), Runs{});

    // Typed, 10 is news to the up-down: it reports its new position, and that run changes nothing.
    PasteCount("5");
    ui::Key(Qt::Key_Up);
    PasteCount("10");
    runs.Take();
    ui::Key(Qt::Key_Up);
    EXPECT_EQ(Count()->Text(), "10");
    EXPECT_EQ(runs.Take(), Runs{"click"});
}

TEST_F(PatternEntry, HiddenBoxesKeepTheirLetters)
{
    PasteCount("7");
    ui::Alt('1');
    ui::Type("abcdefg");
    EXPECT_EQ(ui::FocusName(), "Letter7");
    PasteCount("4");
    EXPECT_EQ(ShownBoxes(), 4);
    PasteCount("7");
    EXPECT_EQ(ShownBoxes(), 7);
    std::string letters;
    for (int k = 1; k <= 7; ++k)
        letters += Box(k)->Text();
    EXPECT_EQ(letters, "ABCDEFG");
}

TEST_F(PatternEntry, TheLastShownBoxKeepsTheFocusAndBoxTenHandsItToTheSearch)
{
    PasteCount("5");
    ui::Alt('1');
    ui::Type("abcdefg"); // f and g do not fit in box 5
    EXPECT_EQ(ui::FocusName(), "Letter5");
    EXPECT_EQ(Box(5)->Text(), "E");

    PasteCount("10");
    ui::Alt('5');
    EXPECT_EQ(Selected(5), "E");
    ui::Type("efghij");
    EXPECT_EQ(ui::FocusName(), "ZoekKnop");
    std::string letters;
    for (int k = 1; k <= 10; ++k)
        letters += Box(k)->Text();
    EXPECT_EQ(letters, "ABCDEFGHIJ");
}

TEST_F(PatternEntry, TheSameLetterOverTheSelectedOneMovesOn)
{
    ui::Alt('1');
    ui::Type("ka");
    ui::Alt('1');
    EXPECT_EQ(Selected(1), "K");
    ui::Type("k");
    EXPECT_EQ(Box(1)->Text(), "K");
    EXPECT_EQ(ui::FocusName(), "Letter2");
    EXPECT_EQ(Selected(2), "A");
}

TEST_F(PatternEntry, BackspacesEmptyTheBoxesOneAfterTheOther)
{
    PasteCount("4");
    ui::Alt('1');
    ui::Type("abcd");
    ui::Alt('1');
    for (int i = 0; i < 4; ++i)
        ui::Key(Qt::Key_Backspace);
    EXPECT_EQ(ui::FocusName(), "Letter4");
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(Box(k)->Text(), "") << "Letter" << k;
}

TEST_F(PatternEntry, AFocusMoveOrTabSelectsTheLetterAndAClickDoesNot)
{
    ui::Alt('1');
    ui::Type("ka");
    ui::Click(Box(1));
    EXPECT_EQ(ui::FocusName(), "Letter1");
    EXPECT_EQ(Selected(1), "");
    ui::Type("z"); // nothing selected, and the box is full
    EXPECT_EQ(Box(1)->Text(), "K");
    EXPECT_EQ(ui::FocusName(), "Letter1");
    ui::Key(Qt::Key_Tab);
    EXPECT_EQ(Selected(2), "A");
}

TEST_F(PatternEntry, AltWithADigitReachesShownBoxesOnly)
{
    PasteCount("3");
    ui::Alt('3');
    ui::Type("c");
    PasteCount("2");
    ui::Alt('1');
    ui::Alt('3');
    ui::Alt('0');
    EXPECT_EQ(ui::FocusName(), "Letter1");
    EXPECT_EQ(Box(1)->Text(), ""); // the refused keys type nothing either

    PasteCount("3");
    ui::Alt('1');
    ui::Alt('3');
    EXPECT_EQ(ui::FocusName(), "Letter3");
    EXPECT_EQ(Selected(3), "C");
    ui::Alt('A');
    EXPECT_EQ(ui::FocusName(), "AantalLetters");
}

TEST_F(PatternEntry, LettersAreStoredAsCapitals)
{
    ui::Alt('1');
    ui::Type(QString::fromUtf8("é"));
    EXPECT_EQ(Box(1)->Text(), "\xC9"); // É in cp1252
}

} // namespace
