/*
 * Wraps one sqlite3_stmt: the constructor compiles the SQL, the bind calls fill its parameters,
 * step() walks the rows, the column readers take values from the current row, and reset() readies
 * it for the next run. Failures from prepare, bind and step surface as SqliteError. Columns must
 * be read before the next step() or reset(), which ends the row.
 */
#include "cache/sqlite_statement.h"

#include "cache/sqlite_error.h"

#include <sqlite3.h>

#include <utility>

namespace lirva::cache {

SqliteStatement::SqliteStatement(sqlite3 *db, std::string_view sql) : m_db(db) {
    const int rc =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite leaves m_stmt null when compiling fails, so this throw, which skips the
        // destructor, leaks nothing.
        const int code = sqlite3_extended_errcode(db);
        throw SqliteError(code, std::string("prepare failed: ") + sqlite3_errmsg(db));
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_stmt);
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr)) {}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept {
    if (this != &other) {
        // The old statement is finalised first or its handle would be lost; finalising a null one
        // does nothing.
        sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

void SqliteStatement::check(int rc) const {
    if (rc != SQLITE_OK) {
        throw SqliteError(sqlite3_extended_errcode(m_db), sqlite3_errmsg(m_db));
    }
}

SqliteStatement &SqliteStatement::bind(int index, const QString &value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 dies on return.
    check(sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                            SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(m_stmt, index, static_cast<sqlite3_int64>(value)));
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, double value) {
    check(sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

SqliteStatement &SqliteStatement::bindNull(int index) {
    check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const std::optional<std::int64_t> &value) {
    return value ? bind(index, *value) : bindNull(index);
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    // Code and message are copied before the reset, because a later call on the connection may
    // overwrite them.
    const int code = sqlite3_extended_errcode(m_db);
    std::string message = sqlite3_errmsg(m_db);
    sqlite3_reset(m_stmt);
    throw SqliteError(code, message);
}

void SqliteStatement::execute() {
    while (step()) {
    }
}

void SqliteStatement::reset() noexcept {
    sqlite3_reset(m_stmt);
    // sqlite3_reset() keeps the bound values; without this line the next run would start with the
    // old ones.
    sqlite3_clear_bindings(m_stmt);
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString SqliteStatement::text(int column) const {
    // The text call must precede the size call: it may convert the value to UTF-8, and the size
    // then counts those bytes.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? QString::fromUtf8(data, size) : QString();
}

QByteArray SqliteStatement::utf8(int column) const {
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? QByteArray(data, size) : QByteArray();
}

std::int64_t SqliteStatement::int64(int column) const {
    return static_cast<std::int64_t>(sqlite3_column_int64(m_stmt, column));
}

std::optional<std::int64_t> SqliteStatement::optionalInt64(int column) const {
    // SQLite reads NULL as integer 0, so this test is what tells it from a stored 0.
    if (isNull(column)) {
        return std::nullopt;
    }
    return int64(column);
}

} // namespace lirva::cache
