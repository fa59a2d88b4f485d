/*
 * Reads and plants cache rows through a connection opened for the call, past the store under test.
 * A value lives in table cache, its expiry in cache_time under the same key.
 */
#pragma once

#include "cache/sqlite_connection.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>

namespace lirva::cache::testing {

// Direct look at a cache file, outside the pool, for assertions.
struct RawRow {
    QString value;
    // Tells a missing time row from one whose expire_at is NULL; expireAt is empty for both.
    bool hasTimeRow = false;
    std::optional<std::int64_t> expireAt;
};

inline std::optional<RawRow> rawRow(const QString &file, const QString &key) {
    auto connection = SqliteConnection::open(file);
    // The left join keeps a value that has no time row.
    auto select = connection->prepare("SELECT c.value, t.key IS NOT NULL, t.expire_at FROM cache c "
                                      "LEFT JOIN cache_time t ON t.key = c.key "
                                      "WHERE c.key = ?1");
    select.bind(1, key);
    if (!select.step()) {
        return std::nullopt;
    }
    return RawRow{select.text(0), select.int64(1) != 0, select.optionalInt64(2)};
}

// The stored text of `key`, absent when there is no row.
inline std::optional<QString> rawValue(const QString &file, const QString &key) {
    const std::optional<RawRow> row = rawRow(file, key);
    return row ? std::optional<QString>(row->value) : std::nullopt;
}

// The table name is joined into the statement, because SQL cannot bind one.
inline std::int64_t rawCount(const QString &file, const char *table) {
    auto connection = SqliteConnection::open(file);
    return connection->queryInt(std::string("SELECT count(*) FROM ") + table);
}

inline void rawPut(const QString &file, const QString &key, const QString &value,
                   std::optional<std::int64_t> expireAt = std::nullopt, bool timeRow = false) {
    auto connection = SqliteConnection::open(file);
    auto insert = connection->prepare("INSERT OR REPLACE INTO cache(key, value) VALUES (?1, ?2)");
    insert.bind(1, key).bind(2, value);
    insert.execute();
    // With timeRow set and no expireAt, the row is written with a NULL expiry.
    if (timeRow || expireAt) {
        auto time = connection->prepare(
            "INSERT OR REPLACE INTO cache_time(key, expire_at) VALUES (?1, ?2)");
        time.bind(1, key).bind(2, expireAt);
        time.execute();
    }
}

} // namespace lirva::cache::testing
