// The word database that the finder and the installer share: the word table's definition,
// the escaping of a value and the holder of a result. How both talk to the server holding
// it is wordserver.h.
#pragma once

#include <mysql.h>

#include <string>
#include <utility>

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
    StoredResult() = default;
    explicit StoredResult(MYSQL_RES *result) : result_(result) {}
    // The result of the last statement on a connection, taken by a blocking call.
    explicit StoredResult(MYSQL *conn) : result_(mysql_store_result(conn)) {}
    ~StoredResult() { mysql_free_result(result_); }
    StoredResult(StoredResult &&other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
    StoredResult &operator=(StoredResult &&other) noexcept
    {
        std::swap(result_, other.result_);
        return *this;
    }
    MYSQL_RES *get() const { return result_; }

private:
    MYSQL_RES *result_ = nullptr;
};
