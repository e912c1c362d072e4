// Tests reach the private database server that scripts/test starts through the
// socket named by MYSQL_UNIX_PORT, as root with an empty password.
#pragma once

#include <mysql.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testdb {

// Whether a private server has been named for the tests.
bool ServerConfigured();

// A row's values as text; an SQL NULL reads as Null.
using Row = std::vector<std::string>;
using Rows = std::vector<Row>;
inline const std::string Null = "<NULL>";

// One root connection in latin1, the character set the programs use, so that
// every cp1252 byte goes to the server and comes back as it is. Every failure
// throws std::runtime_error with the server's message and the statement.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    MYSQL *Handle() { return mysql; }

    void Execute(const std::string &statement);
    Rows Query(const std::string &statement);

    // The text escaped for this connection and put between single quotes.
    std::string Quote(const std::string &text);

    // An empty database of that name, dropped first if it exists.
    void CreateDatabase(const std::string &name);

    // A user at localhost (dropped first if it exists) with that password and,
    // unless grants is empty, those privileges, as in "SELECT ON tl.*".
    void CreateUser(const std::string &user, const std::string &password, const std::string &grants);

    // The sessions on the server besides this one, its own threads left out.
    int OtherSessions();
    // The server's count of connections that ended without saying goodbye, read once the
    // other sessions have gone (after ten seconds at the most).
    int AbortedClients();

private:
    [[noreturn]] void Fail(const std::string &statement);
    MYSQL *mysql;
};

// The process of the private server, as scripts/dbserver recorded it; 0 when none is recorded.
int ServerPid();

// While it lives, the private server is stopped; it is started again on the same data and
// socket when it goes, also when the test fails, so the tests after it find it up.
class StoppedServer {
public:
    StoppedServer();
    ~StoppedServer();
    StoppedServer(const StoppedServer &) = delete;
    StoppedServer &operator=(const StoppedServer &) = delete;
};

// While it lives, the private server is frozen (SIGSTOP): connections to it are taken but
// never answered, as by a hung server. It goes on when this goes, also when the test fails;
// a watchdog lets it go on after the given time even if the test process or its group dies.
class HungServer {
public:
    explicit HungServer(int watchdogSeconds);
    ~HungServer();
    HungServer(const HungServer &) = delete;
    HungServer &operator=(const HungServer &) = delete;

private:
    int serverPid_;
    int watchdogPid_;
};

// While it lives, another session holds a table locked for writing, so statements on it wait.
// A watchdog ends that session after the given time, should the test wait on instead. With
// Waiter::Killed, the first session that waits on the lock is ended as KILL ends a statement
// while it runs, and the table is let go at once.
class LockedTable {
public:
    enum class Waiter { Waits, Killed };
    LockedTable(const std::string &table, int watchdogSeconds, Waiter waiter = Waiter::Waits);
    ~LockedTable();
    LockedTable(const LockedTable &) = delete;
    LockedTable &operator=(const LockedTable &) = delete;

private:
    Connection locker_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool done_ = false;
    std::thread watchdog_;
};

} // namespace testdb

// Skips the current test when no private server is named; a named server that
// cannot be reached fails the test instead.
#define SKIP_WITHOUT_TEST_SERVER()                                                   \
    do {                                                                             \
        if (!testdb::ServerConfigured())                                             \
            GTEST_SKIP() << "MYSQL_UNIX_PORT is not set: no private database server"; \
    } while (false)
