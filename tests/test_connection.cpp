// The finder's connection, opened by the first search: the stored configuration it reads,
// its two messages, a fresh handle for every attempt, the connection made again after the
// server dropped it, and its end with the program.
#include "addtodb.h"
#include "bounds.h"
#include "dataprotect.h"
#include "foto.h"
#include "hive.h"
#include "registry.h"
#include "relay.h"
#include "testdb.h"
#include "ui.h"
#include "wordsearch.h"
#include "wordserver.h"

#include <QAction>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

using namespace wordsearch;

const std::string KeyPath = "HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL";
const std::string ServerNotFound = "Kan de mySQL server niet vinden!";
const std::string DatabaseNotOpened = "Kan database \"TL\" niet openen!";

// Hive text: the configurations key naming the current one, and a numbered subkey.
std::string MainKey(const std::string &configuratie)
{
    return "[" + KeyPath + "]\n\"Configuratie\"=\"" + configuratie + "\"\n\n";
}
std::string Subkey(const std::string &number, const std::string &host, const std::string &user,
                   const std::string &password)
{
    return "[" + KeyPath + "\\" + number + "]\n\"Host\"=\"" + host + "\"\n\"User\"=\"" + user
           + "\"\n\"Password\"=\"" + password + "\"\n\n";
}

class Connection : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_TEST_SERVER();
        db_.emplace();
        MakeWordDatabase(*db_, {"pan"});
        db_->CreateUser("tavlo_een", "een", "SELECT ON tl.*");
        db_->CreateUser("tavlo_twee", "twee", "SELECT ON tl.*");
        db_->CreateUser("tavlo_zeven", "zeven", "SELECT ON tl.*");
        db_->CreateUser("tavlo_geen", "geen", "");
        finder::Restart();
    }

    void WriteHive(const std::string &keys) { registry_.Write("REGEDIT4\n\n" + keys); }

    // A search from the input group, by default for the three-letter words.
    static Words Search(const std::string &count = "3", const std::string &letters = "")
    {
        if (!HoofdVenster->GroupBox1->Visible())
            BackToInput();
        Enter(count, letters);
        ClickSearch();
        return Listed();
    }

    // A value of the finder's own session, such as the account it logged in as.
    static std::string SessionValue(const std::string &expression = "CURRENT_USER()")
    {
        if (mysql_query(Conn, ("SELECT " + expression).c_str()) != 0)
            return "";
        StoredResult result(Conn);
        MYSQL_ROW row = mysql_fetch_row(result.get());
        return row && row[0] ? row[0] : "";
    }
    static std::string SessionUser() { return SessionValue(); }

    // The account the client library logs in as when the user name is empty: the
    // system user's name, root for root. Any other one is made here for the test.
    std::string DefaultAccount()
    {
        if (geteuid() == 0)
            return "root@localhost";
        const std::string name = getpwuid(geteuid())->pw_name;
        db_->CreateUser(name, "", "SELECT ON tl.*");
        return name + "@localhost";
    }

    TestHive registry_;
    std::optional<testdb::Connection> db_; // made once the server is known to be there
};

struct ConfigurationCase {
    const char *name;
    std::string hive; // "" is no hive file at all
    std::string user; // the account logged in; "" the client library's default
    std::string heldHost;
};

void PrintTo(const ConfigurationCase &c, std::ostream *out)
{
    *out << c.name;
}

class Configurations : public Connection, public ::testing::WithParamInterface<ConfigurationCase> {};

TEST_P(Configurations, TheCurrentOneIsReadAsItsTextNames)
{
    const ConfigurationCase &c = GetParam();
    if (!c.hive.empty())
        WriteHive(c.hive);
    const std::string account = c.user.empty() ? DefaultAccount() : c.user + "@localhost";

    ui::BoxWatcher boxes;
    EXPECT_EQ(Search(), Words{"PAN"});
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_TRUE(Connected);
    EXPECT_EQ(SessionUser(), account);
    EXPECT_EQ(HoofdVenster->DbHost, c.heldHost);
    EXPECT_EQ(HoofdVenster->DbUser, c.user);
    EXPECT_EQ(HoofdVenster->DbName, "tl");
}

INSTANTIATE_TEST_SUITE_P(
    Connection, Configurations,
    ::testing::Values(
        ConfigurationCase{"NoHive", "", "", ""},
        ConfigurationCase{"NoConfigurationsKey", "[HKEY_LOCAL_MACHINE\\Software\\Vandrel]\n", "", ""},
        ConfigurationCase{"SubkeyTwoOnly",
                          MainKey("2") + Subkey("1", "localhost", "tavlo_een", "fout")
                              + Subkey("2", "localhost", "tavlo_twee", "twee"),
                          "tavlo_twee", "localhost"},
        ConfigurationCase{"LeadingZeroNamesAnotherSubkey",
                          MainKey("02") + Subkey("2", "localhost", "tavlo_twee", "fout"), "", ""},
        ConfigurationCase{"LeadingBlankNamesAnotherSubkey",
                          MainKey(" 2") + Subkey("2", "localhost", "tavlo_twee", "fout"), "", ""},
        ConfigurationCase{"NoRangeCheck", MainKey("7") + Subkey("7", "localhost", "tavlo_zeven", "zeven"),
                          "tavlo_zeven", "localhost"},
        ConfigurationCase{"EmptyConfiguratie", MainKey("") + Subkey("2", "localhost", "tavlo_twee", "fout"), "",
                          ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Connection, AHostStoredAsANumberStopsEverySearchUntilItIsAText)
{
    WriteHive(MainKey("1") + "[" + KeyPath + "\\1]\n\"Host\"=dword:00000001\n\"User\"=\"root\"\n");
    ui::BoxWatcher boxes;
    for (int search = 0; search < 2; ++search) {
        EXPECT_EQ(Search(), Words{});
        EXPECT_TRUE(OutputShown());
    }
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    for (const auto &box : boxes.Boxes()) {
        EXPECT_EQ(box.Text, "Invalid data type for 'Host'");
        EXPECT_TRUE(box.ErrorIcon);
    }
    EXPECT_FALSE(Connected);
    EXPECT_EQ(Conn, nullptr);

    // Nothing was held, so the next search reads the mended value.
    WriteHive(MainKey("1") + Subkey("1", "", "root", ""));
    EXPECT_EQ(Search(), Words{"PAN"});
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_TRUE(Connected);
}

TEST_F(Connection, AFaultyUserLeavesTheHostReadBeforeItForTheNextAttempt)
{
    WriteHive(MainKey("1") + "[" + KeyPath + "\\1]\n\"Host\"=\"localhost\"\n\"User\"=hex:41,42\n");
    const std::string account = DefaultAccount();
    ui::BoxWatcher boxes;
    EXPECT_EQ(Search(), Words{});
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Invalid data type for 'User'"});
    EXPECT_EQ(HoofdVenster->DbHost, "localhost");

    // The host is held now, so the registry is not read again.
    EXPECT_EQ(Search(), Words{"PAN"});
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(SessionUser(), account);
}

class Unreachable : public Connection, public ::testing::WithParamInterface<std::string> {};

TEST_P(Unreachable, OneMessageAndTheNextSearchTriesAgain)
{
    WriteHive(MainKey("1") + Subkey("1", "localhost", GetParam(), "fout"));
    ui::BoxWatcher boxes;
    EXPECT_EQ(Search(), Words{});
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{ServerNotFound});
    EXPECT_EQ(boxes.Boxes()[0].Caption, "Tavlo");
    EXPECT_TRUE(OutputShown());
    EXPECT_FALSE(Connected);
    // The handle of the failed connect stays; a statement on it fails instead of crashing.
    ASSERT_NE(Conn, nullptr);
    EXPECT_NE(mysql_query(Conn, "SELECT 1"), 0);

    // Settings put in place as the options window does are used without reading the registry.
    HoofdVenster->DbUser = "tavlo_een";
    HoofdVenster->DbPassword = "een";
    EXPECT_EQ(Search(), Words{"PAN"});
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(Connected);
    EXPECT_EQ(SessionUser(), "tavlo_een@localhost");
}

INSTANTIATE_TEST_SUITE_P(Connection, Unreachable, ::testing::Values("tavlo_een", "tavlo_niemand"));

class NoDatabase : public Connection, public ::testing::WithParamInterface<std::string> {};

TEST_P(NoDatabase, TheSecondMessageAtEverySearchEachOnAFreshHandle)
{
    const std::string user = GetParam();
    WriteHive(MainKey("1") + Subkey("1", "localhost", user, user == "root" ? "" : "geen"));
    if (user == "root")
        db_->Execute("DROP DATABASE tl");
    const auto sessions = [&] {
        return db_->Query("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = " + db_->Quote(user)
                          + " AND ID <> CONNECTION_ID()")[0][0];
    };

    ui::BoxWatcher boxes;
    EXPECT_EQ(Search(), Words{});
    const unsigned long firstSession = mysql_thread_id(Conn);
    EXPECT_EQ(Search(), Words{});
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{DatabaseNotOpened, DatabaseNotOpened}));
    EXPECT_FALSE(Connected);
    EXPECT_NE(mysql_thread_id(Conn), firstSession);
    // The handle of the first attempt was closed: only the second one's session is left.
    if (user != "root") {
        EXPECT_TRUE(QTest::qWaitFor([&] { return sessions() == "1"; }, 5000)) << sessions();
    }

    if (user == "root")
        MakeWordDatabase(*db_, {"pan"});
    else
        db_->Execute("GRANT SELECT ON tl.* TO 'tavlo_geen'@'localhost'");
    EXPECT_EQ(Search(), Words{"PAN"});
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_TRUE(Connected);
}

INSTANTIATE_TEST_SUITE_P(Connection, NoDatabase, ::testing::Values("tavlo_geen", "root"));

class StoredPassword : public Connection, public ::testing::WithParamInterface<bool> {};

TEST_P(StoredPassword, ClearAndProtectedGiveTheSameConnection)
{
    const bool isProtected = GetParam();
    WriteHive(MainKey("1") + Subkey("1", "localhost", "tavlo_een", isProtected ? "" : "een"));
    if (isProtected) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("Software\\Vandrel\\Tavlo\\Parameters\\mySQL\\1", false));
        WriteProtectedString(reg, "Password", "een");
        ASSERT_EQ(reg.GetDataType("Password"), REG_BINARY);
    }
    ui::BoxWatcher boxes;
    EXPECT_EQ(Search(), Words{"PAN"});
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(SessionUser(), "tavlo_een@localhost");
    EXPECT_EQ(HoofdVenster->DbPassword, "een");
}

INSTANTIATE_TEST_SUITE_P(Connection, StoredPassword, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Protected" : "Clear"; });

TEST_F(Connection, ASessionTheServerEndedIsMadeAgainWithTheHeldSettingsAndTheWordsListed)
{
    WriteHive(MainKey("1") + Subkey("1", "localhost", "tavlo_een", "een"));
    ui::BoxWatcher boxes;
    ASSERT_EQ(Search(), Words{"PAN"});
    const unsigned long first = mysql_thread_id(Conn);
    // Held settings are used again; the registry is not read while the host is held.
    WriteHive(MainKey("1") + Subkey("1", "localhost", "tavlo_twee", "twee"));
    db_->Execute("KILL CONNECTION " + std::to_string(first));

    EXPECT_EQ(Search(), Words{"PAN"});
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(OutputShown());
    EXPECT_TRUE(Connected);
    EXPECT_NE(mysql_thread_id(Conn), first);
    EXPECT_EQ(SessionUser(), "tavlo_een@localhost");
    EXPECT_EQ(SessionValue("CONCAT(@@character_set_connection, '|', @@sql_mode, '|', DATABASE())"), "latin1|NO_ENGINE_SUBSTITUTION|tl");
}

TEST_F(Connection, ASessionMadeAgainWithoutItsDatabaseIsReportedAndTheNextSearchTriesAgain)
{
    WriteHive(MainKey("1") + Subkey("1", "localhost", "tavlo_een", "een"));
    ui::BoxWatcher boxes;
    ASSERT_EQ(Search(), Words{"PAN"});
    db_->Execute("KILL CONNECTION " + std::to_string(mysql_thread_id(Conn)));
    db_->Execute("DROP DATABASE tl");

    EXPECT_EQ(Search(), Words{});
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{DatabaseNotOpened});
    EXPECT_TRUE(OutputShown());
    EXPECT_FALSE(Connected);

    MakeWordDatabase(*db_, {"pan"});
    EXPECT_EQ(Search(), Words{"PAN"});
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(Connected);
}

TEST(Bounds, AConnectWaitsTenSecondsAndAStatementSixty)
{
    const wordserver::Bounds defaults;
    EXPECT_EQ(defaults.Connect, std::chrono::seconds(10));
    EXPECT_EQ(defaults.Statement, std::chrono::seconds(60));
    EXPECT_EQ(wordserver::ProgramBounds.Connect, defaults.Connect);
    EXPECT_EQ(wordserver::ProgramBounds.Statement, defaults.Statement);
}

TEST_F(Connection, TheConnectBoundReachesTheClientHandle)
{
    WriteHive(MainKey("1") + Subkey("1", "localhost", "tavlo_een", "een"));
    ASSERT_EQ(Search(), Words{"PAN"});
    unsigned connectTimeout = 0;
    ASSERT_EQ(mysql_get_optionv(Conn, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout), 0);
    EXPECT_EQ(connectTimeout, 10u);
}

// A server that is stopped, takes the connection and never answers, or leaves a search
// waiting on a table that another session holds: the finder gives up on the connect, on a
// reconnect and on a statement in flight, says so once, and once the server answers the
// next search connects again with the held settings and lists the words.
enum class Stall { Stopped, Frozen, TableLocked };

struct NoAnswerCase {
    const char *name;
    bool connectedBefore; // a search has made the session first
    bool sessionEnded;    // the server ended that session before it stalled
    Stall stall;
};

void PrintTo(const NoAnswerCase &c, std::ostream *out)
{
    *out << c.name;
}

class NoAnswer : public Connection, public ::testing::WithParamInterface<NoAnswerCase> {};

TEST_P(NoAnswer, TheSearchGivesUpWithTheMessageAndTheNextOneListsTheWords)
{
    const NoAnswerCase &c = GetParam();
    WriteHive(MainKey("1") + Subkey("1", "localhost", "tavlo_een", "een"));
    ShortBounds bounds;
    ui::BoxWatcher boxes;
    if (c.connectedBefore) {
        ASSERT_EQ(Search(), Words{"PAN"});
    }
    if (c.sessionEnded)
        db_->Execute("KILL CONNECTION " + std::to_string(mysql_thread_id(Conn)));
    {
        // Should the finder wait on, the server answers after a while and the words come.
        constexpr int watchdogSeconds = 15;
        std::optional<testdb::StoppedServer> stopped;
        std::optional<testdb::HungServer> hung;
        std::optional<testdb::LockedTable> locked;
        switch (c.stall) {
        case Stall::Stopped:
            stopped.emplace();
            break;
        case Stall::Frozen:
            hung.emplace(watchdogSeconds);
            break;
        case Stall::TableLocked:
            locked.emplace("tl.tlbank", watchdogSeconds);
            break;
        }
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(Search(), Words{});
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3 * ShortBounds::Bound);
    }
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{ServerNotFound});
    EXPECT_TRUE(OutputShown());
    EXPECT_FALSE(Connected);

    EXPECT_EQ(Search(), Words{"PAN"});
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(Connected);
    EXPECT_EQ(SessionUser(), "tavlo_een@localhost");
}

INSTANTIATE_TEST_SUITE_P(
    Connection, NoAnswer,
    ::testing::Values(NoAnswerCase{"AStoppedServer", true, false, Stall::Stopped},
                      NoAnswerCase{"AtTheFirstConnect", false, false, Stall::Frozen},
                      NoAnswerCase{"AtTheReconnect", true, true, Stall::Frozen},
                      NoAnswerCase{"InTheMiddleOfASearch", true, false, Stall::Frozen},
                      // Not sent again: it would wait as long once more, and then list nothing.
                      NoAnswerCase{"OnALockedTable", true, false, Stall::TableLocked}),
    [](const auto &info) { return std::string(info.param.name); });

// Through a relay that breaks off or holds the server's answer at one point of an exchange:
// a connection lost anywhere is made again and the statement sent again, so the words are
// listed and the word is stored; an answer held past the bound is a server that cannot be
// reached, never an empty list without a word.
enum class Action { Search, AddWord };

struct BrokenAnswerCase {
    const char *name;
    Action action;
    bool connectedBefore; // the fault meets a statement, not the connect
    std::function<void(relay::Relay &)> fault;
    bool madeAgain; // the connection is made again and the action done; else the message
};

void PrintTo(const BrokenAnswerCase &c, std::ostream *out)
{
    *out << c.name;
}

class BrokenAnswer : public Connection, public ::testing::WithParamInterface<BrokenAnswerCase> {
protected:
    // The 676 words KAAA to KAZZ, a result of some 14 kB.
    void SetUp() override
    {
        Connection::SetUp();
        if (IsSkipped())
            return;
        Words words;
        for (char third = 'a'; third <= 'z'; ++third) {
            for (char fourth = 'a'; fourth <= 'z'; ++fourth)
                words.push_back(std::string("ka") + third + fourth);
        }
        MakeWordDatabase(*db_, words);
        expected_.clear();
        for (const auto &word : words) {
            std::string upper = word;
            for (char &letter : upper)
                letter = static_cast<char>(letter - 'a' + 'A');
            expected_.push_back(upper);
        }
    }

    static Words SearchKa() { return Search("4", "KA"); }

    static void AddWord(const std::string &word)
    {
        add2db->Show();
        add2db->addWoordEb->SetText(word);
        ui::Click(add2db->VoegToeBt);
        add2db->Hide();
    }

    int Stored(const std::string &word)
    {
        return std::stoi(db_->Query("SELECT COUNT(*) FROM tl.tlbank WHERE woord = " + db_->Quote(word))[0][0]);
    }

    Words expected_;
};

TEST_P(BrokenAnswer, IsOneLostConnectionOrOneStatementOutOfTime)
{
    const BrokenAnswerCase &c = GetParam();
    WriteHive(MainKey("1") + Subkey("1", relay::Relay::Host, "tavlo_een", "een"));
    db_->Execute("GRANT INSERT ON tl.* TO 'tavlo_een'@'localhost'");
    ShortBounds bounds;
    relay::Relay relay;
    ui::BoxWatcher boxes;
    if (c.connectedBefore) {
        ASSERT_EQ(SearchKa(), expected_);
    }
    c.fault(relay);
    const auto started = std::chrono::steady_clock::now();
    if (c.action == Action::Search) {
        const Words listed = SearchKa();
        EXPECT_EQ(listed, c.madeAgain ? expected_ : Words{}) << listed.size() << " words";
    } else {
        AddWord("kazerne");
        if (c.madeAgain) {
            EXPECT_EQ(Stored("kazerne"), 1);
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3 * ShortBounds::Bound);
    EXPECT_EQ(boxes.Texts(), c.madeAgain ? std::vector<std::string>{} : std::vector<std::string>{ServerNotFound});
    EXPECT_EQ(Connected, c.madeAgain);

    // Unless it holds on, the next search finds the server again.
    EXPECT_EQ(SearchKa(), expected_);
    EXPECT_TRUE(Connected);
}

const std::string SearchStatement = relay::QueryStarting("select * from tlbank");
const std::string InsertStatement = relay::QueryStarting("insert into tlbank");

BrokenAnswerCase Fault(const char *name, Action action, const std::string &packet, relay::Point point,
                       relay::Act act)
{
    return {name, action, true, [=](relay::Relay &r) { r.Break(packet, point, act); }, act == relay::Act::Cut};
}

INSTANTIATE_TEST_SUITE_P(
    Connection, BrokenAnswer,
    ::testing::Values(
        Fault("SearchCutWhileSent", Action::Search, SearchStatement, relay::Point::Sending, relay::Act::Cut),
        Fault("SearchCutWhileAwaited", Action::Search, SearchStatement, relay::Point::Awaiting, relay::Act::Cut),
        Fault("SearchCutWhileFetched", Action::Search, SearchStatement, relay::Point::Fetching, relay::Act::Cut),
        Fault("SearchHeldWhileSent", Action::Search, SearchStatement, relay::Point::Sending, relay::Act::Hold),
        Fault("SearchHeldWhileAwaited", Action::Search, SearchStatement, relay::Point::Awaiting,
              relay::Act::Hold),
        Fault("SearchHeldWhileFetched", Action::Search, SearchStatement, relay::Point::Fetching,
              relay::Act::Hold),
        // Bytes that keep coming do not stretch the bound, as a timeout for each read would.
        Fault("SearchTrickledWhileFetched", Action::Search, SearchStatement, relay::Point::Fetching,
              relay::Act::Trickle),
        Fault("WordCutWhileSent", Action::AddWord, InsertStatement, relay::Point::Sending, relay::Act::Cut),
        Fault("WordCutWhileAwaited", Action::AddWord, InsertStatement, relay::Point::Awaiting, relay::Act::Cut),
        Fault("WordHeldWhileSent", Action::AddWord, InsertStatement, relay::Point::Sending, relay::Act::Hold),
        Fault("WordHeldWhileAwaited", Action::AddWord, InsertStatement, relay::Point::Awaiting,
              relay::Act::Hold),
        // A server that stops answering right after the login is not one without the database.
        BrokenAnswerCase{"HeldAfterTheLogin", Action::Search, false, [](relay::Relay &r) { r.HoldAfterLogin(); },
                         false},
        BrokenAnswerCase{"HeldWhileTheDatabaseIsSelected", Action::Search, false,
                         [](relay::Relay &r) {
                             r.Break(relay::SelectingDatabase("tl"), relay::Point::Awaiting, relay::Act::Hold);
                         },
                         false}),
    [](const auto &info) { return std::string(info.param.name); });

// The resend after a reconnect follows the rules of the first send: a second loss and a
// statement out of time give the message, a refusal stays silent.
struct ResendCase {
    const char *name;
    std::function<void(testdb::Connection &db, relay::Relay &relay, std::optional<testdb::LockedTable> &locked)> fault;
    bool message;
    int searchesRelayed; // a search on a session the server ended goes nowhere
};

void PrintTo(const ResendCase &c, std::ostream *out)
{
    *out << c.name;
}

class Resend : public Connection, public ::testing::WithParamInterface<ResendCase> {};

TEST_P(Resend, FollowsTheRulesOfTheFirstSend)
{
    const ResendCase &c = GetParam();
    WriteHive(MainKey("1") + Subkey("1", relay::Relay::Host, "tavlo_een", "een"));
    ShortBounds bounds;
    relay::Relay relay;
    ui::BoxWatcher boxes;
    ASSERT_EQ(Search(), Words{"PAN"});
    std::optional<testdb::LockedTable> locked;
    c.fault(*db_, relay, locked);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Search(), Words{});
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3 * ShortBounds::Bound);
    EXPECT_EQ(boxes.Texts(), c.message ? std::vector<std::string>{ServerNotFound} : std::vector<std::string>{});
    EXPECT_EQ(Connected, !c.message);
    // One resend, no more.
    EXPECT_EQ(relay.Seen(SearchStatement), c.searchesRelayed);
}

TEST_F(Connection, ASearchKilledWhileItRunsIsMadeAgainAndListsTheWords)
{
    WriteHive(MainKey("1") + Subkey("1", "localhost", "tavlo_een", "een"));
    ShortBounds bounds;
    ui::BoxWatcher boxes;
    ASSERT_EQ(Search(), Words{"PAN"});
    const unsigned long first = mysql_thread_id(Conn);
    {
        testdb::LockedTable killer("tl.tlbank", 5, testdb::LockedTable::Waiter::Killed);
        EXPECT_EQ(Search(), Words{"PAN"});
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(Connected);
    EXPECT_NE(mysql_thread_id(Conn), first);
}

void EndTheSession(testdb::Connection &db)
{
    db.Execute("KILL CONNECTION " + std::to_string(mysql_thread_id(Conn)));
}

INSTANTIATE_TEST_SUITE_P(
    Connection, Resend,
    ::testing::Values(
        ResendCase{"LostAgain",
                   [](testdb::Connection &, relay::Relay &relay, std::optional<testdb::LockedTable> &) {
                       relay.Break(SearchStatement, relay::Point::Awaiting, relay::Act::Cut, 2);
                   },
                   true, 2},
        ResendCase{"OutOfTimeOnALockedTable",
                   [](testdb::Connection &db, relay::Relay &relay, std::optional<testdb::LockedTable> &locked) {
                       relay.Count(SearchStatement);
                       EndTheSession(db);
                       locked.emplace("tl.tlbank", 15);
                   },
                   true, 1},
        ResendCase{"RefusedWithoutTheTable",
                   [](testdb::Connection &db, relay::Relay &relay, std::optional<testdb::LockedTable> &) {
                       relay.Count(SearchStatement);
                       EndTheSession(db);
                       db.Execute("DROP TABLE tl.tlbank");
                   },
                   false, 1}),
    [](const auto &info) { return std::string(info.param.name); });

struct EndingWay {
    const char *name;
    std::function<void()> end;
};

void PrintTo(const EndingWay &way, std::ostream *out)
{
    *out << way.name;
}

class Ending : public Connection, public ::testing::WithParamInterface<EndingWay> {};

TEST_P(Ending, TheFinderEndsItsSessionWhicheverWayItEnds)
{
    WriteHive(MainKey("1") + Subkey("1", "localhost", "tavlo_een", "een"));
    Application->DestroyForms(); // the main block makes the windows itself
    unsigned long session = 0;
    QTimer::singleShot(0, [&] {
        StartFoto->Hide();
        ui::WaitActive(HoofdVenster->Widget());
        EXPECT_EQ(Search(), Words{"PAN"});
        session = mysql_thread_id(Conn);
        GetParam().end();
    });
    EXPECT_EQ(ProgramMain(), 0);
    ASSERT_NE(session, 0u);
    EXPECT_EQ(Conn, nullptr);
    EXPECT_FALSE(Connected);
    const auto sessionsLeft = [&] {
        return db_->Query("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = "
                          + std::to_string(session))[0][0];
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return sessionsLeft() == "0"; }, 5000)) << "the session is still there";
}

INSTANTIATE_TEST_SUITE_P(
    Connection, Ending,
    ::testing::Values(EndingWay{"Afsluiten", [] { HoofdVenster->Afsluiten1->Action()->trigger(); }},
                      EndingWay{"CloseBox", [] { HoofdVenster->Widget()->close(); }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
