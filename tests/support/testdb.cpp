/*
 * Helpers for tests against the private server reached through MYSQL_UNIX_PORT. Connection opens a
 * root session over that socket and throws with the server's message when a statement fails.
 * StoppedServer, HungServer and LockedTable each put a fault on the server for the length of a
 * scope and undo it in their destructors. HungServer starts a child process and LockedTable starts
 * a thread as a watchdog. If the test has not ended the fault by a set time, the watchdog ends it,
 * so a test that waits on the server cannot hang.
 */
#include "testdb.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testdb {

bool ServerConfigured()
{
    // The variable must be set and non-empty; an empty path counts as no server.
    const char *socket = std::getenv("MYSQL_UNIX_PORT");
    return socket && *socket;
}

Connection::Connection() : mysql(mysql_init(nullptr))
{
    if (!mysql)
        throw std::runtime_error("mysql_init failed");
    // Set before connecting, so the session uses latin1 from the start.
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "latin1");
    // No host and no socket: the client library takes the socket from MYSQL_UNIX_PORT.
    if (!mysql_real_connect(mysql, nullptr, "root", "", nullptr, 0, nullptr, 0)) {
        // The message is copied before mysql_close frees the handle that holds it.
        std::string message = std::string("cannot connect to the private server: ") + mysql_error(mysql);
        mysql_close(mysql);
        throw std::runtime_error(message);
    }
}

Connection::~Connection() { mysql_close(mysql); }

void Connection::Fail(const std::string &statement)
{
    throw std::runtime_error(std::string(mysql_error(mysql)) + " in: " + statement);
}

void Connection::Execute(const std::string &statement)
{
    if (mysql_real_query(mysql, statement.data(), statement.size()) != 0)
        Fail(statement);
    // A statement that returns rows here still has to give them up.
    if (MYSQL_RES *result = mysql_store_result(mysql))
        mysql_free_result(result);
}

Rows Connection::Query(const std::string &statement)
{
    if (mysql_real_query(mysql, statement.data(), statement.size()) != 0)
        Fail(statement);
    // The unique_ptr frees the result on every path, including a throw from Fail.
    std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> result(mysql_store_result(mysql), mysql_free_result);
    // A statement without a result set, or a failed fetch, gives no result and throws.
    if (!result)
        Fail(statement);
    Rows rows;
    const unsigned columns = mysql_num_fields(result.get());
    while (MYSQL_ROW values = mysql_fetch_row(result.get())) {
        const unsigned long *lengths = mysql_fetch_lengths(result.get());
        Row row;
        for (unsigned i = 0; i < columns; ++i)
            row.push_back(values[i] ? std::string(values[i], lengths[i]) : Null);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string Connection::Quote(const std::string &text)
{
    // The escape needs room for twice the length plus a terminator; the string is then cut to the
    // length it returns.
    std::string escaped(text.size() * 2 + 1, '\0');
    escaped.resize(mysql_real_escape_string(mysql, escaped.data(), text.data(), text.size()));
    return "'" + escaped + "'";
}

void Connection::CreateDatabase(const std::string &name)
{
    // Dropping first gives each test an empty database of that name.
    Execute("DROP DATABASE IF EXISTS `" + name + "`");
    Execute("CREATE DATABASE `" + name + "`");
}

void Connection::CreateUser(const std::string &user, const std::string &password, const std::string &grants)
{
    // The account is always user@'localhost'. Dropping it first makes its password and grants
    // start afresh.
    const std::string account = Quote(user) + "@'localhost'";
    Execute("DROP USER IF EXISTS " + account);
    Execute("CREATE USER " + account + " IDENTIFIED BY " + Quote(password));
    if (!grants.empty())
        Execute("GRANT " + grants + " TO " + account);
}

int Connection::OtherSessions()
{
    // Counts the other client sessions and leaves out the server's Daemon threads.
    return std::stoi(Query("SELECT COUNT(*) FROM information_schema.PROCESSLIST"
                           " WHERE ID <> CONNECTION_ID() AND COMMAND <> 'Daemon'")[0][0]);
}

int Connection::AbortedClients()
{
    // Waits up to 200 × 50 ms, ten seconds, for the other sessions to end before the counter is
    // read.
    for (int tries = 0; tries < 200 && OtherSessions() > 0; ++tries)
        usleep(50000);
    // Column 0 holds the variable's name and column 1 its value.
    return std::stoi(Query("SHOW GLOBAL STATUS LIKE 'Aborted_clients'")[0][1]);
}

namespace {

std::filesystem::path ServerFolder()
{
    // The server's files sit beside its socket, among them the pid file that ServerPid reads.
    return std::filesystem::path(std::getenv("MYSQL_UNIX_PORT")).parent_path();
}

// Runs scripts/dbserver on the folder that holds the server's socket.
int RunDbServer(const std::string &command)
{
    const std::filesystem::path script = std::filesystem::path(std::getenv("TAVLO_SOURCE_DIR")) / "scripts/dbserver";
    // Paths are single-quoted for the shell, and the output is dropped; system gives 0 on success.
    return std::system(("'" + script.string() + "' " + command + " '" + ServerFolder().string() + "' >/dev/null").c_str());
}

} // namespace

int ServerPid()
{
    int pid = 0;
    // Stays 0 when the pid file is missing or unreadable.
    std::ifstream(ServerFolder() / "mariadbd.pid") >> pid;
    return pid;
}

StoppedServer::StoppedServer()
{
    if (RunDbServer("stop") != 0)
        throw std::runtime_error("cannot stop the private server");
}

StoppedServer::~StoppedServer()
{
    // A destructor cannot throw here, so a failed restart is reported as a test failure.
    if (RunDbServer("start") != 0)
        ADD_FAILURE() << "the private server did not start again";
}

HungServer::HungServer(int watchdogSeconds) : serverPid_(ServerPid())
{
    // kill with a pid of 0 or less would signal whole process groups, so only a real pid is
    // accepted.
    if (serverPid_ <= 0)
        throw std::runtime_error("the private server's pid file names no process");
    watchdogPid_ = fork();
    if (watchdogPid_ == 0) {
        setsid(); // a signal to the test's process group leaves the watchdog
        // Even if the test never ends the freeze, SIGCONT comes after watchdogSeconds.
        sleep(static_cast<unsigned>(watchdogSeconds));
        kill(serverPid_, SIGCONT);
        _exit(0);
    }
    // The watchdog is forked before the freeze, so the server is never stopped without it.
    if (watchdogPid_ < 0 || kill(serverPid_, SIGSTOP) != 0)
        throw std::runtime_error("cannot freeze the private server");
}

HungServer::~HungServer()
{
    // The server resumes first. Then the watchdog, no longer needed, is killed and reaped.
    kill(serverPid_, SIGCONT);
    kill(watchdogPid_, SIGKILL);
    waitpid(watchdogPid_, nullptr, 0);
}

LockedTable::LockedTable(const std::string &table, int watchdogSeconds, Waiter waiter)
{
    // Held by this object's own connection, for as long as that session lasts.
    locker_.Execute("LOCK TABLES " + table + " WRITE");
    const std::string locker = std::to_string(mysql_thread_id(locker_.Handle()));
    watchdog_ = std::thread([this, locker, watchdogSeconds, waiter] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(watchdogSeconds);
        std::unique_lock lock(mutex_);
        // Checks every 20 ms whether the destructor has set done_; if it has, the thread ends
        // without killing anything.
        while (!released_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; })) {
            if (std::chrono::steady_clock::now() < end) {
                // Waits leaves blocked sessions waiting until the time runs out. Otherwise, each
                // check kills the first session found waiting for a table lock.
                if (waiter == Waiter::Waits)
                    continue;
                const Rows waiting = Connection().Query("SELECT ID FROM information_schema.PROCESSLIST"
                                                        " WHERE STATE LIKE 'Waiting for table%'");
                if (waiting.empty())
                    continue;
                Connection().Execute("KILL CONNECTION " + waiting[0][0]);
            }
            // Once the time is up, a fresh connection kills the locker's session, and the thread
            // ends.
            Connection().Execute("KILL CONNECTION " + locker); // the lock goes with its session
            return;
        }
    });
}

LockedTable::~LockedTable()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the watchdog's predicate cannot miss it between checks.
        done_ = true;
    }
    released_.notify_one();
    // Joined before locker_ is destroyed, so the thread never runs against a connection that is
    // gone.
    watchdog_.join();
}

} // namespace testdb
