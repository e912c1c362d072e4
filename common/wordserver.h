// Talking to the server that holds the word database: the connect with its bounds, one
// statement with its answer and its result, the finder's one resend after a lost
// connection, the time rule, which refusals are a line's own, and the packet limit.
// Every wait is bounded by a value given here, so a hung server or a table another program
// holds locked ends in an outcome instead of a frozen window.
#pragma once

#include "worddb.h"

#include <mysql.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace wordserver {

using Bound = std::chrono::milliseconds;
// For a statement that may wait as long as the server takes.
inline constexpr Bound NoBound{0};

struct Bounds {
    // The connect: the greeting, the login and the session setting.
    Bound Connect = std::chrono::seconds(10);
    // A statement, from its sending to its last row: far above the longest search (the
    // whole list in well under a second), so only a server that stopped answering or a
    // table held locked runs into it.
    Bound Statement = std::chrono::seconds(60);
};

// This program's bounds; tests shorten them.
extern Bounds ProgramBounds;

// What came of one exchange with the server.
enum class Outcome {
    Answered,  // done, and a result set, if the statement gives one, is stored
    Refused,   // the server refused it; the connection stands
    Lost,      // the connection went while the statement was sent, answered or fetched
    OutOfTime, // no whole answer within the bound; the connection has been cut
};

// A lost connection or one cut for time: the server cannot be reached.
inline bool Unreachable(Outcome outcome)
{
    return outcome == Outcome::Lost || outcome == Outcome::OutOfTime;
}

// Connects a handle fresh from mysql_init, in latin1 (the server's cp1252, so every byte of
// a word comes back as stored), and makes the session's value conversion lenient so quoted
// numbers and the text "null" convert as the table expects. Answered when the handle is
// connected; a failed connect is Refused (no server there, the login refused), Lost or
// OutOfTime. A handle whose connect failed stays open: calls on it fail until it is closed.
Outcome Connect(MYSQL *conn, const std::string &host, const std::string &user, const std::string &password,
                Bound bound);

Outcome SelectDatabase(MYSQL *conn, const std::string &name, Bound bound);

// Sends one statement and takes its whole answer, all within the bound; the result set, if
// any, goes to result (or is freed when result is null).
Outcome Query(MYSQL *conn, const std::string &statement, Bound bound, StoredResult *result = nullptr);

// The finder's statement: built for the connection it is sent on, since the escaping
// depends on it. When the connection is lost, reconnect makes it again (false when it
// could not, having said so itself) and the statement is built and sent once more, under
// the same rules; a second loss is the outcome, there is no third send. A statement that
// ran out of time is not sent again: it would wait as long once more.
Outcome QueryWithOneResend(MYSQL *&conn, const std::function<std::string(MYSQL *)> &build,
                           const std::function<bool()> &reconnect, Bound bound, StoredResult *result);

// The installer's insert was refused for the line itself, and the next line may still be
// stored: its word is stored already, it does not hold seven values, or the table will not
// take one of its values. Every other refusal concerns the table, the user or the server.
bool RefusesThisLine(MYSQL *conn);

// The largest packet the server takes on this connection: a larger one makes the server
// end the connection instead of refusing the statement. Servers that do not say give the
// largest any server takes.
Outcome PacketLimit(MYSQL *conn, Bound bound, size_t &limit);

// A statement of that many bytes goes, with its command byte, in one packet.
inline bool FitsInOnePacket(size_t statementSize, size_t limit)
{
    return statementSize + 1 < limit;
}

} // namespace wordserver
