// Talking to the server: what each kind of end of an exchange is, the bound a statement is
// given, and the one resend after a lost connection.
#include "testdb.h"
#include "wordserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using wordserver::Outcome;
using namespace std::chrono_literals;

// Owns one client handle from mysql_init and closes it when destroyed, so each test's connections
// are released even when an assertion returns early.
struct Handle {
    Handle() : conn(mysql_init(nullptr)) {}
    ~Handle() { mysql_close(conn); }
    MYSQL *conn;
};

class WordServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips the test when no test server is reachable; otherwise connects as root with a
        // two-second bound and stops the test if that connection is not Answered.
        SKIP_WITHOUT_TEST_SERVER();
        ASSERT_EQ(wordserver::Connect(handle_->conn, "", "root", "", 2s), Outcome::Answered);
    }
    MYSQL *Conn() { return handle_->conn; }
    std::unique_ptr<Handle> handle_ = std::make_unique<Handle>();
};

// Checks what Connect leaves set on the session: the connection character set, an sql_mode of
// exactly NO_ENGINE_SUBSTITUTION, and a connect timeout taken from the bound.
TEST_F(WordServer, TheSessionIsLatin1AndConvertsLenientlyButKeepsTheEngine)
{
    StoredResult result;
    ASSERT_EQ(wordserver::Query(Conn(), "SELECT @@character_set_connection, @@sql_mode", 2s, &result),
              Outcome::Answered);
    MYSQL_ROW row = mysql_fetch_row(result.get());
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row[0], "latin1");
    EXPECT_STREQ(row[1], "NO_ENGINE_SUBSTITUTION");
    // The timeout is read back in whole seconds, so the 2s bound given in SetUp should show as 2.
    unsigned connectTimeout = 0;
    mysql_get_optionv(Conn(), MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    EXPECT_EQ(connectTimeout, 2u);
}

struct EndCase {
    const char *name;
    std::string statement;
    Outcome outcome;
    // Whether a following SELECT 1 on the same handle is still Answered.
    bool connectionStands;
};

// Prints only the case name, so a failing parameter is reported by that name.
void PrintTo(const EndCase &c, std::ostream *out)
{
    *out << c.name;
}

class Ends : public WordServer, public ::testing::WithParamInterface<EndCase> {};

TEST_P(Ends, AreAnsweredRefusedLostOrOutOfTime)
{
    const EndCase &c = GetParam();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(wordserver::Query(Conn(), c.statement, 1s), c.outcome);
    // Every end, including the five-second sleep under a one-second bound, must come back within
    // two seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    // A refused statement leaves the connection usable; a killed or timed-out one does not.
    EXPECT_EQ(wordserver::Query(Conn(), "SELECT 1", 1s) == Outcome::Answered, c.connectionStands);
}

INSTANTIATE_TEST_SUITE_P(
    WordServer, Ends,
    ::testing::Values(EndCase{"Answered", "SELECT 1", Outcome::Answered, true},
                      EndCase{"NoResultSet", "DO 1", Outcome::Answered, true},
                      EndCase{"Refused", "SELEC 1", Outcome::Refused, true},
                      EndCase{"RefusedTable", "SELECT * FROM geen.tabel", Outcome::Refused, true},
                      EndCase{"KilledWhileItRuns", "KILL CONNECTION_ID()", Outcome::Lost, false},
                      EndCase{"OutOfTime", "SELECT SLEEP(5)", Outcome::OutOfTime, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WordServer, AStatementWithoutABoundWaitsForItsAnswer)
{
    const auto started = std::chrono::steady_clock::now();
    // With NoBound the sleep runs to its end, so at least 1200ms must pass and the answer is
    // Answered.
    EXPECT_EQ(wordserver::Query(Conn(), "SELECT SLEEP(1.2)", wordserver::NoBound), Outcome::Answered);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1200ms);
}

TEST_F(WordServer, ThePacketLimitIsTheServers)
{
    size_t limit = 0;
    ASSERT_EQ(wordserver::PacketLimit(Conn(), 1s, limit), Outcome::Answered);
    testdb::Connection db;
    // A separate testdb connection reads max_allowed_packet, and the two values are compared as
    // decimal strings.
    EXPECT_EQ(std::to_string(limit), db.Query("SELECT @@max_allowed_packet")[0][0]);
}

// Only a lost connection is made again, once, and the statement is built for the new one.
struct ResendCase {
    const char *name;
    std::string statement;
    Outcome outcome;
    int reconnects;
};

void PrintTo(const ResendCase &c, std::ostream *out)
{
    *out << c.name;
}

class OneResend : public WordServer, public ::testing::WithParamInterface<ResendCase> {};

TEST_P(OneResend, FollowsALostConnectionOnly)
{
    const ResendCase &c = GetParam();
    MYSQL *conn = Conn();
    // Records the handle given to the statement builder on each build: one build per attempt.
    std::vector<MYSQL *> builtFor;
    int reconnects = 0;
    std::unique_ptr<Handle> second;
    const Outcome outcome = wordserver::QueryWithOneResend(
        conn,
        [&](MYSQL *on) {
            builtFor.push_back(on);
            // Only the first build uses the case's statement; a rebuild after reconnecting sends
            // SELECT 1, so a Lost case can end Answered.
            return builtFor.size() == 1 ? c.statement : "SELECT 1";
        },
        [&] {
            ++reconnects;
            // The new handle is kept in second so it outlives the call, and conn is switched to
            // it.
            second = std::make_unique<Handle>();
            conn = second->conn;
            return wordserver::Connect(conn, "", "root", "", 2s) == Outcome::Answered;
        },
        1s, nullptr);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(reconnects, c.reconnects);
    // For the Lost case: one reconnect gives two builds, and the second must be for the new
    // handle.
    ASSERT_EQ(builtFor.size(), 1u + c.reconnects);
    if (c.reconnects) {
        EXPECT_EQ(builtFor[1], second->conn);
    }
}

INSTANTIATE_TEST_SUITE_P(
    WordServer, OneResend,
    ::testing::Values(ResendCase{"Answered", "SELECT 1", Outcome::Answered, 0},
                      ResendCase{"Refused", "SELEC 1", Outcome::Refused, 0},
                      ResendCase{"Lost", "KILL CONNECTION_ID()", Outcome::Answered, 1},
                      // It would wait as long once more.
                      ResendCase{"OutOfTime", "SELECT SLEEP(5)", Outcome::OutOfTime, 0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
