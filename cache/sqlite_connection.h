#pragma once

#include "cache/sqlite_statement.h"

#include <QtCore/QString>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;

namespace lirva::cache {

// One SQLite connection, owned by the thread that opened it. Closing happens
// in the destructor; the connection must be destroyed on the same thread that
// uses it.
class SqliteConnection {
public:
    // Opens (creating when missing) the database file at `path`.
    [[nodiscard]] static std::unique_ptr<SqliteConnection> open(const QString &path);

    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Runs SQL without parameters (pragmas, DDL, BEGIN/COMMIT). Never pass
    // outside input here: use prepare() and bind().
    void exec(std::string_view sql);
    // Runs a statement that returns one text value (e.g. a pragma query).
    [[nodiscard]] QString queryText(std::string_view sql);
    [[nodiscard]] std::int64_t queryInt(std::string_view sql);

    [[nodiscard]] SqliteStatement prepare(std::string_view sql);

    // A statement prepared once per connection and reused; reset and unbound
    // when the lease ends.
    class Lease {
    public:
        explicit Lease(SqliteStatement &statement) : m_statement(&statement) {}
        ~Lease() { m_statement->reset(); }
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        SqliteStatement *operator->() const { return m_statement; }
        SqliteStatement &operator*() const { return *m_statement; }

    private:
        SqliteStatement *m_statement;
    };
    [[nodiscard]] Lease cached(std::string_view sql);

    [[nodiscard]] const QString &path() const noexcept { return m_path; }
    [[nodiscard]] sqlite3 *handle() const noexcept { return m_db; }
    [[nodiscard]] int changes() const noexcept;

    // Connections open in this process right now (any thread).
    [[nodiscard]] static int openConnectionCount() noexcept;

private:
    SqliteConnection(sqlite3 *db, QString path);

    sqlite3 *m_db;
    QString m_path;
    std::unordered_map<std::string, SqliteStatement> m_cache;
};

} // namespace lirva::cache
