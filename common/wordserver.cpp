#include "wordserver.h"

#include <errmsg.h>
#include <mysqld_error.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <poll.h>
#include <sys/socket.h>

namespace wordserver {

Bounds ProgramBounds;

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point DeadlineOf(Bound bound)
{
    return bound == NoBound ? Clock::time_point::max() : Clock::now() + bound;
}

// The milliseconds left until the deadline, for poll: -1 for none.
int MillisecondsLeft(Clock::time_point deadline)
{
    if (deadline == Clock::time_point::max())
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// The call failed because the connection is gone (the server dropped it, ended the session
// or is shutting down), not because the server refused the statement.
bool ConnectionLost(MYSQL *conn)
{
    switch (mysql_errno(conn)) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case ER_CONNECTION_KILLED:
    case ER_SERVER_SHUTDOWN:
        return true;
    default:
        return false;
    }
}

Outcome FailureOf(MYSQL *conn)
{
    return ConnectionLost(conn) ? Outcome::Lost : Outcome::Refused;
}

// Runs one of the client library's non-blocking calls to its end, waiting on the socket with
// a poll of our own. At the deadline the socket is shut, so the call ends at once as on a
// lost connection, and the handle can be closed without waiting; false then.
bool RunUntil(MYSQL *conn, Clock::time_point deadline, const std::function<int()> &start,
              const std::function<int(int)> &resume)
{
    constexpr int AllWaits = MYSQL_WAIT_READ | MYSQL_WAIT_WRITE | MYSQL_WAIT_EXCEPT | MYSQL_WAIT_TIMEOUT;
    bool inTime = true;
    for (int status = start(); status != 0;) {
        const int socket = mysql_get_socket(conn);
        int ready = 0;
        // The deadline is looked at before every wait, so an answer that keeps trickling in
        // does not stretch it.
        if (inTime && socket >= 0 && Clock::now() < deadline) {
            pollfd wanted{socket, 0, 0};
            if (status & MYSQL_WAIT_READ)
                wanted.events |= POLLIN;
            if (status & MYSQL_WAIT_WRITE)
                wanted.events |= POLLOUT;
            if (status & MYSQL_WAIT_EXCEPT)
                wanted.events |= POLLPRI;
            int wait = MillisecondsLeft(deadline);
            if (status & MYSQL_WAIT_TIMEOUT) {
                const int library = static_cast<int>(std::min<unsigned>(mysql_get_timeout_value_ms(conn), INT_MAX));
                wait = wait < 0 ? library : std::min(wait, library);
            }
            ready = poll(&wanted, 1, wait);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready > 0) {
                int events = 0;
                if (wanted.revents & (POLLIN | POLLHUP | POLLERR))
                    events |= MYSQL_WAIT_READ;
                if (wanted.revents & (POLLOUT | POLLHUP | POLLERR))
                    events |= MYSQL_WAIT_WRITE;
                if (wanted.revents & POLLPRI)
                    events |= MYSQL_WAIT_EXCEPT;
                status = resume(events & status);
                continue;
            }
            if (ready == 0 && Clock::now() < deadline) {
                if (status & MYSQL_WAIT_TIMEOUT)
                    status = resume(MYSQL_WAIT_TIMEOUT); // the library's own timer ran out
                continue;
            }
        }
        // Out of time (or nothing left to wait on): every read and write on the shut socket
        // fails at once, so the call ends within a few resumes, as on a lost connection.
        if (inTime && socket >= 0)
            shutdown(socket, SHUT_RDWR);
        inTime = false;
        status = resume(status & AllWaits);
    }
    return inTime;
}

// One statement and its whole answer before the deadline.
Outcome Exchange(MYSQL *conn, const std::string &statement, Clock::time_point deadline, StoredResult *result)
{
    int status = 0;
    if (!RunUntil(
            conn, deadline,
            [&] { return mysql_real_query_start(&status, conn, statement.data(), statement.size()); },
            [&](int events) { return mysql_real_query_cont(&status, conn, events); }))
        return Outcome::OutOfTime;
    if (status != 0)
        return FailureOf(conn);
    MYSQL_RES *rows = nullptr;
    const bool inTime = RunUntil(
        conn, deadline, [&] { return mysql_store_result_start(&rows, conn); },
        [&](int events) { return mysql_store_result_cont(&rows, conn, events); });
    StoredResult taken(rows);
    if (!inTime)
        return Outcome::OutOfTime;
    // No rows and no error: the statement gives no result set.
    if (!rows && mysql_errno(conn) != 0)
        return FailureOf(conn);
    if (result)
        *result = std::move(taken);
    return Outcome::Answered;
}

} // namespace

Outcome Connect(MYSQL *conn, const std::string &host, const std::string &user, const std::string &password,
                Bound bound)
{
    if (!conn)
        return Outcome::Refused;
    if (mysql_options(conn, MYSQL_OPT_NONBLOCK, nullptr) != 0)
        return Outcome::Refused;
    mysql_options(conn, MYSQL_SET_CHARSET_NAME, "latin1");
    // The library's own timer for reaching the host; the deadline holds for the whole connect.
    const unsigned connectSeconds = static_cast<unsigned>(std::chrono::ceil<std::chrono::seconds>(bound).count());
    if (connectSeconds != 0)
        mysql_options(conn, MYSQL_OPT_CONNECT_TIMEOUT, &connectSeconds);
    const auto deadline = DeadlineOf(bound);
    MYSQL *connected = nullptr;
    if (!RunUntil(
            conn, deadline,
            [&] {
                return mysql_real_connect_start(&connected, conn, host.c_str(), user.c_str(), password.c_str(),
                                                nullptr, 0, nullptr, 0);
            },
            [&](int events) { return mysql_real_connect_cont(&connected, conn, events); }))
        return Outcome::OutOfTime;
    if (!connected)
        return FailureOf(conn);
    // Only the value conversion is relaxed: a table that the server cannot make as defined,
    // with the engine it names, is still refused. A server that refuses the setting keeps
    // its own mode; only a connection lost or out of time fails the connect.
    const Outcome lenient = Exchange(conn, "SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'", deadline, nullptr);
    return Unreachable(lenient) ? lenient : Outcome::Answered;
}

Outcome SelectDatabase(MYSQL *conn, const std::string &name, Bound bound)
{
    int status = 0;
    if (!RunUntil(
            conn, DeadlineOf(bound), [&] { return mysql_select_db_start(&status, conn, name.c_str()); },
            [&](int events) { return mysql_select_db_cont(&status, conn, events); }))
        return Outcome::OutOfTime;
    return status == 0 ? Outcome::Answered : FailureOf(conn);
}

Outcome Query(MYSQL *conn, const std::string &statement, Bound bound, StoredResult *result)
{
    return Exchange(conn, statement, DeadlineOf(bound), result);
}

Outcome QueryWithOneResend(MYSQL *&conn, const std::function<std::string(MYSQL *)> &build,
                           const std::function<bool()> &reconnect, Bound bound, StoredResult *result)
{
    const Outcome first = Query(conn, build(conn), bound, result);
    if (first != Outcome::Lost)
        return first;
    if (!reconnect())
        return Outcome::Lost;
    return Query(conn, build(conn), bound, result);
}

bool RefusesThisLine(MYSQL *conn)
{
    switch (mysql_errno(conn)) {
    case ER_DUP_ENTRY:
    case ER_WRONG_VALUE_COUNT_ON_ROW:
    case ER_CONSTRAINT_FAILED: // a check of the table on the row's values
    // Strict conversion, in a session whose lenient mode did not take or in a trigger made
    // in a strict one: a value that does not convert, a number out of range, a number with
    // more after it, a text too long for its column, a text that is no number in a sum.
    case ER_TRUNCATED_WRONG_VALUE_FOR_FIELD:
    case ER_TRUNCATED_WRONG_VALUE:
    case ER_WARN_DATA_OUT_OF_RANGE:
    case WARN_DATA_TRUNCATED:
    case ER_DATA_TOO_LONG:
        return true;
    default:
        return false;
    }
}

Outcome PacketLimit(MYSQL *conn, Bound bound, size_t &limit)
{
    constexpr size_t LargestPacket = size_t{1} << 30; // no server takes more
    limit = LargestPacket;
    StoredResult result;
    const Outcome outcome = Query(conn, "SELECT @@max_allowed_packet", bound, &result);
    const MYSQL_ROW row = result.get() ? mysql_fetch_row(result.get()) : nullptr;
    if (row && row[0])
        limit = std::strtoull(row[0], nullptr, 10);
    return outcome;
}

} // namespace wordserver
