#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace lirva::cache {

// One prepared statement. Values only ever reach SQL through bind(); the
// statement text is fixed at prepare time. Parameter and column indexes are
// 1-based for bind and 0-based for columns, as in SQLite.
class SqliteStatement {
public:
    SqliteStatement(sqlite3 *db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    SqliteStatement &bind(int index, const QString &value);
    SqliteStatement &bind(int index, std::int64_t value);
    SqliteStatement &bind(int index, double value);
    SqliteStatement &bindNull(int index);
    SqliteStatement &bind(int index, const std::optional<std::int64_t> &value);

    // Advances to the next row; false once the statement is done.
    [[nodiscard]] bool step();
    // Runs a statement that returns no rows of interest.
    void execute();
    // Makes the statement ready to run again with fresh bindings.
    void reset() noexcept;

    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] QString text(int column) const;
    // The column's text as SQLite holds it (UTF-8), not converted.
    [[nodiscard]] QByteArray utf8(int column) const;
    [[nodiscard]] std::int64_t int64(int column) const;
    [[nodiscard]] std::optional<std::int64_t> optionalInt64(int column) const;

private:
    void check(int rc) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace lirva::cache
