// The word database that the finder and the installer share: the word table's
// definition, and how both connect to the server holding it.
#pragma once

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <string>

inline constexpr const char *WordDatabaseName = "tl";

// One row per word; the unique key wrd keeps a word (in any case) from being stored twice.
inline constexpr const char *CreateWordTableStatement =
    "CREATE TABLE tlbank ("
    "woord varchar(255) default NULL, "
    "lengte int(11) default NULL, "
    "categorie varchar(255) default NULL, "
    "reserve1 varchar(255) default NULL, "
    "reserve2 varchar(255) default NULL, "
    "reserve3 int(11) default NULL, "
    "reserve4 int(11) default NULL, "
    "UNIQUE KEY wrd (woord)"
    ") ENGINE=MyISAM";

// How long a connect waits for a server that does not answer, its greeting included.
inline constexpr unsigned ConnectTimeoutSeconds = 10;

// Connects a handle fresh from mysql_init; false when there is none, the server cannot
// be reached, does not answer in time or refuses the login. A handle whose connect failed
// stays open: calls on it fail with the client library's status until it is closed.
// A statement waits for its answer as long as statementTimeoutSeconds, 0 for as long as
// the server takes.
// latin1 is the server's cp1252, so every byte of a word comes back as stored; the
// session is lenient so quoted numbers and the text "null" convert as the table expects.
inline bool ConnectWordServer(MYSQL *conn, const std::string &host, const std::string &user,
                              const std::string &password, unsigned statementTimeoutSeconds = 0)
{
    if (!conn)
        return false;
    mysql_options(conn, MYSQL_SET_CHARSET_NAME, "latin1");
    mysql_options(conn, MYSQL_OPT_CONNECT_TIMEOUT, &ConnectTimeoutSeconds);
    if (statementTimeoutSeconds != 0) {
        mysql_options(conn, MYSQL_OPT_READ_TIMEOUT, &statementTimeoutSeconds);
        mysql_options(conn, MYSQL_OPT_WRITE_TIMEOUT, &statementTimeoutSeconds);
    }
    if (!mysql_real_connect(conn, host.c_str(), user.c_str(), password.c_str(), nullptr, 0, nullptr, 0))
        return false;
    // Only the connect tells success; a server that keeps its own mode converts strictly.
    mysql_query(conn, "SET SESSION sql_mode=''");
    return true;
}

// The last statement failed because the connection is gone (the server dropped it, ended
// the session or is shutting down), not because the server refused the statement.
inline bool ConnectionLost(MYSQL *conn)
{
    switch (mysql_errno(conn)) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case ER_CONNECTION_KILLED:
    case ER_SERVER_SHUTDOWN:
        return true;
    default:
        return false;
    }
}

// A text value escaped for the connection, to be placed between single quotes.
inline std::string EscapeString(MYSQL *conn, const std::string &text)
{
    std::string escaped(text.size() * 2 + 1, '\0');
    escaped.resize(mysql_real_escape_string(conn, escaped.data(), text.data(), text.size()));
    return escaped;
}

// Frees a stored result on every path; the client library accepts none.
class StoredResult {
public:
    explicit StoredResult(MYSQL *conn) : result_(mysql_store_result(conn)) {}
    ~StoredResult() { mysql_free_result(result_); }
    StoredResult(const StoredResult &) = delete;
    StoredResult &operator=(const StoredResult &) = delete;
    MYSQL_RES *get() const { return result_; }

private:
    MYSQL_RES *result_;
};
