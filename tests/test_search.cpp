// The word search: the pattern from the boxes, the statement, the listed words and what
// the user sees when the count box or the statement is refused.
#include "hive.h"
#include "testdb.h"
#include "ui.h"
#include "wordsearch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using namespace wordsearch;

// Words of several lengths, in lower and mixed case, with an accent, quotes and an underscore.
const Words Fixture = {"pa",   "pan",   "pen",   "pin",   "peer",   "Kiwi",      "caf\xe9",
                       "zo'n", "zo\"n", "appel", "ap_el", "pannen", "aardappels"};

// Fixture shared by every search test. Each test starts from the root configuration hive written
// into the test registry and from a word database filled with Fixture, so no test depends on an
// earlier one.
class Search : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes ahead of the registry write, the database connection and the restart, so none of
        // them runs when the test server is absent.
        SKIP_WITHOUT_TEST_SERVER();
        registry_.Write(RootConfigurationHive);
        db_.emplace();
        // Every expected word list below is drawn from the Fixture words.
        MakeWordDatabase(*db_, Fixture);
        // Called last, once both the hive and the filled word database are in place.
        finder::Restart();
    }

    TestHive registry_;
    // Being optional, the connection can wait to be built until after the server check in SetUp.
    std::optional<testdb::Connection> db_; // made once the server is known to be there
};

// One row of the pattern table. The count goes into the count box, the letters fill the letter
// boxes one per box, and listed is the expected output in capitals and in that order.
struct PatternCase {
    const char *name;
    std::string count;
    std::string letters;
    Words listed;
};

// Printing only the name keeps gtest's failure messages for this parameter short.
void PrintTo(const PatternCase &c, std::ostream *out)
{
    *out << c.name;
}

class Patterns : public Search, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(Patterns, ListTheMatchingWordsInCapitals)
{
    const PatternCase &c = GetParam();
    Enter(c.count, c.letters);
    // Made just before the click, so it collects only the message boxes raised by the search
    // itself.
    ui::BoxWatcher boxes;
    ClickSearch();
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_TRUE(OutputShown());
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(Connected);
}

// Worked examples: "$A" is read as ten, so only the ten-letter AARDAPPELS is listed. With count 3,
// "PANNENXYZQ" keeps just PAN. "PA%" also lists PA, so percent matches an empty run even when the
// count is 3. The last argument names each case after its name field.
INSTANTIATE_TEST_SUITE_P(
    Search, Patterns,
    ::testing::Values(
        PatternCase{"EmptyBoxesListEveryWordOfTheCount", "4", "", {"CAF\xe9", "KIWI", "PEER", "ZO\"N", "ZO'N"}},
        PatternCase{"TenEmptyBoxes", "10", "", {"AARDAPPELS"}},
        PatternCase{"HexadecimalCount", "$A", "", {"AARDAPPELS"}},
        PatternCase{"LeadingBlanksInTheCount", "  3", "PE", {"PEN"}},
        PatternCase{"CapitalsFindMixedCase", "4", "KIWI", {"KIWI"}},
        PatternCase{"AccentKeptAsStored", "4", "CAF", {"CAF\xe9"}},
        PatternCase{"AccentedCapitalFindsTheSmallLetter", "4", "CAF\xc9", {"CAF\xe9"}},
        PatternCase{"TypedBlankIsAWildcard", "3", "P N", {"PAN", "PEN", "PIN"}},
        PatternCase{"UnderscoreIsAWildcard", "3", "P_N", {"PAN", "PEN", "PIN"}},
        PatternCase{"PercentMatchesLongerWords", "3", "P%N", {"PAN", "PANNEN", "PEN", "PIN"}},
        PatternCase{"PercentMatchesTheEmptyRun", "3", "PA%", {"PA", "PAN", "PANNEN"}},
        PatternCase{"ApostropheMatchesItself", "4", "ZO'", {"ZO'N"}},
        PatternCase{"DoubleQuoteMatchesItself", "4", "ZO\"", {"ZO\"N"}},
        PatternCase{"EmptyBoxBesideLetters", "5", "AP.EL", {"APPEL", "AP_EL"}},
        PatternCase{"BackslashThenEmptyBoxIsALiteralUnderscore", "6", "AP\\.EL", {"AP_EL"}},
        PatternCase{"LettersBeyondTheCountPlayNoPart", "3", "PANNENXYZQ", {"PAN"}},
        PatternCase{"NoMatch", "2", "QQ", {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Uses the keyboard path. Lower-case letters are typed into the boxes, and Alt+Z starts the search
// without ClickSearch.
TEST_F(Search, TypedLettersAreRaisedAndTheAccessKeySearches)
{
    HoofdVenster->AantalLetters->SetText("3");
    ui::Click(HoofdVenster->Letter[0]);
    ui::Type("p");
    ui::Click(HoofdVenster->Letter[1]);
    ui::Type("e");
    ui::Alt('Z');
    EXPECT_EQ(HoofdVenster->Letter[0]->Text(), "P");
    EXPECT_EQ(Listed(), Words{"PEN"});
    EXPECT_TRUE(OutputShown());
}

TEST_F(Search, OneClickOnTheInputTabBringsThePatternBackAsItWas)
{
    ui::Alt('A');
    // Ctrl+A selects what is already in the count box, so typing 3 replaces it.
    ui::Key(Qt::Key_A, Qt::ControlModifier);
    ui::Type("3");
    ui::Alt('1');
    ui::Type("p");
    ui::Alt('3');
    ui::Type("n");
    ClickSearch();
    ASSERT_TRUE(OutputShown());
    ASSERT_EQ(Listed(), (Words{"PAN", "PEN", "PIN"}));

    BackToInput();
    EXPECT_EQ(HoofdVenster->HoofdTab->TabIndex(), 0);
    EXPECT_TRUE(HoofdVenster->GroupBox1->Visible());
    EXPECT_FALSE(HoofdVenster->GroupBox2->Visible());
    EXPECT_EQ(HoofdVenster->AantalLetters->Text(), "3");
    EXPECT_EQ(LetterCount, 3);
    Words letters;
    // Hidden boxes are recorded as "-", so the check covers both visibility and text. With count 3
    // only the first three boxes show, and the untouched middle box stays empty.
    for (TEdit *box : HoofdVenster->Letter)
        letters.push_back(box->Visible() ? box->Text() : "-");
    EXPECT_EQ(letters, (Words{"P", "", "N", "-", "-", "-", "-", "-", "-", "-"}));
}

TEST_F(Search, LettersLeftInBoxesHiddenByALowerCountPlayNoPart)
{
    // The X stays in the seventh box, which the count of six hides, so only PANNEN is listed.
    Enter("7", "PANNENX");
    HoofdVenster->AantalLetters->SetText("6");
    ClickSearch();
    EXPECT_EQ(Listed(), Words{"PANNEN"});
}

TEST_F(Search, ARepeatedSearchReplacesTheList)
{
    Enter("3", "");
    ClickSearch();
    EXPECT_EQ(Listed(), (Words{"PAN", "PEN", "PIN"}));
    BackToInput();
    Enter("2", "");
    ClickSearch();
    // The second list holds only PA, not the three earlier words as well.
    EXPECT_EQ(Listed(), Words{"PA"});
}

class BadCount : public Search, public ::testing::WithParamInterface<std::string> {};

TEST_P(BadCount, RaisesTheConversionErrorAfterTheListWasEmptied)
{
    Enter("3", "");
    ClickSearch();
    // A first search that lists three words makes it visible later that the list was emptied.
    ASSERT_EQ(Listed().size(), 3u);
    BackToInput();
    HoofdVenster->AantalLetters->SetText(GetParam());
    const int32_t countBefore = LetterCount;

    ui::BoxWatcher boxes;
    ClickSearch();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Caption, "Tavlo");
    // The expected text is built from the typed count and ends with a period.
    EXPECT_EQ(boxes.Boxes()[0].Text, "'" + GetParam() + "' is not a valid integer value.");
    EXPECT_TRUE(boxes.Boxes()[0].ErrorIcon);
    EXPECT_EQ(Listed(), Words{});
    EXPECT_TRUE(OutputShown());
    // A refused count leaves LetterCount at its previous value.
    EXPECT_EQ(LetterCount, countBefore);
    EXPECT_TRUE(Connected);
}

// The lenient reading in the integer reader's table turns these into 5, 5 and 3, while StrToInt
// refuses all three.
INSTANTIATE_TEST_SUITE_P(Search, BadCount, ::testing::Values("5x", "5 ", "3.5"));

TEST_F(Search, ARefusedStatementShowsAnEmptyListAndNoMessage)
{
    Enter("3", "");
    ClickSearch();
    ASSERT_EQ(Listed().size(), 3u);
    // Dropping the table after a good search makes the next statement fail on the server.
    db_->Execute("DROP TABLE tl.tlbank");
    // The session id is kept to show that the failed statement keeps the same connection.
    const unsigned long session = mysql_thread_id(Conn);

    BackToInput();
    ui::BoxWatcher boxes;
    ClickSearch();
    EXPECT_EQ(Listed(), Words{});
    EXPECT_TRUE(OutputShown());
    // Unlike a bad count, a refused statement raises no message box.
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(Connected);
    EXPECT_EQ(mysql_thread_id(Conn), session) << "a refused statement is not sent again on a new connection";
}

} // namespace
