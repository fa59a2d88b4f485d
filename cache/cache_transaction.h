#pragma once

#include "cache/cache_rows.h"
#include "cache/scoped_transaction.h"
#include "cache/sqlite_connection.h"

#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace lirva::cache {

// A row of "cache" with its expiry row, when there is one.
struct CacheEntryRow {
    QString key;
    QString value;
    bool hasTimeRow = false;
    std::optional<std::int64_t> expireAt;
};

// The key-value operations of one database inside one SQLite transaction.
// Lives only inside a job on the connection's worker; commit() makes the
// changes durable, destruction without commit() undoes them.
//
// `nowMs` is the instant every expiry decision of the transaction uses;
// `defaultExpiry` applies to writes that give none.
class CacheTransaction {
public:
    using Expiry = std::optional<std::chrono::seconds>;

    CacheTransaction(SqliteConnection &connection, std::int64_t nowMs, Expiry defaultExpiry,
                     ScopedTransaction::Mode mode = ScopedTransaction::Mode::immediate);

    // The stored text. With `useExpire`, an entry past its expiry is deleted
    // and reads as absent, and so does (without deletion) an entry lacking an
    // expiry row in a database that has a default expiry. The stored text
    // "null" reads as absent.
    [[nodiscard]] std::optional<QString> getString(const QString &key, bool useExpire);
    // The same text as SQLite holds it (UTF-8), for a reader that wants
    // bytes: a long JSON value is not converted twice.
    [[nodiscard]] std::optional<QByteArray> getUtf8(const QString &key, bool useExpire);
    // Whether `getString` would find a value, without reading it.
    [[nodiscard]] bool contains(const QString &key, bool useExpire);
    // Replaces the value; sets a fresh expiry (the given one, else the
    // default) or none. An absent value is stored as the text "null".
    void putString(const QString &key, const std::optional<QString> &value,
                   Expiry expiry = std::nullopt);
    void remove(const QString &key);

    // Every row, with its expiry row joined (SQLite order).
    [[nodiscard]] std::vector<CacheEntryRow> allRows();
    // Rows whose key contains `fragment` (case-insensitive for ASCII, no
    // wildcards), expiry not consulted.
    [[nodiscard]] std::vector<CacheData> rowsContaining(const QString &fragment);
    // Compare-and-swap on the value only (the expiry row is kept): true when
    // the row still held `expected` and was changed.
    bool replaceIfUnchanged(const QString &key, const QString &expected, const QString &value);
    bool removeIfUnchanged(const QString &key, const QString &expected);

    // Deletes every entry whose expiry has passed; returns how many.
    int sweepExpired();

    // Whether an entry with this expiry row counts as expired now.
    [[nodiscard]] bool isExpired(const std::optional<std::int64_t> &expireAt) const;
    [[nodiscard]] bool hasDefaultExpiry() const { return m_defaultExpiry.has_value(); }

    void commit();

private:
    // With `useExpire`: whether the entry may be read (an expired one is
    // deleted).
    [[nodiscard]] bool readable(const QString &key, bool useExpire);

    SqliteConnection &m_connection;
    ScopedTransaction m_transaction;
    std::int64_t m_nowMs;
    Expiry m_defaultExpiry;
};

} // namespace lirva::cache
