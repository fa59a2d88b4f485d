/*
 * Runs the cache's SQL on two tables, "cache" for values and "cache_time" for expiries, inside one
 * SQLite transaction. The reads of a single key first pass readable(), which looks at the expiry
 * row and may delete the entry, so even a read can write. putString() clears both rows of a key
 * before it sets new ones. Expiry is judged against the one instant given at construction, so an
 * entry cannot be live at one step and expired at the next. Changes last only when commit() is
 * reached.
 */
#include "cache/cache_transaction.h"

namespace lirva::cache {
namespace {

// Builds a LIKE pattern that finds the fragment anywhere in a key. The wildcards and the escape
// character itself get a backslash, so "a_b" becomes "%a\_b%" and its underscore matches only an
// underscore. An empty fragment gives "%%", which matches every key.
QString likeEscaped(const QString &fragment) {
    QString escaped;
    escaped.reserve(fragment.size() + 2);
    escaped += QLatin1Char('%');
    for (const QChar c : fragment) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
            escaped += QLatin1Char('\\');
        }
        escaped += c;
    }
    escaped += QLatin1Char('%');
    return escaped;
}

} // namespace

CacheTransaction::CacheTransaction(SqliteConnection &connection, std::int64_t nowMs,
                                   Expiry defaultExpiry, ScopedTransaction::Mode mode)
    : m_connection(connection)
    , m_transaction(connection, mode)
    , m_nowMs(nowMs)
    , m_defaultExpiry(defaultExpiry) {}

// An expiry of 5 is still live at 5000 ms and expired at 5001 ms. An absent expiry never counts as
// expired.
bool CacheTransaction::isExpired(const std::optional<std::int64_t> &expireAt) const {
    // Stored at whole seconds; an entry is live through its expiry instant.
    return expireAt.has_value() && *expireAt * 1000 < m_nowMs;
}

// True does not mean that the entry exists: the value table is not looked at, so callers still
// have to handle a missing row.
bool CacheTransaction::readable(const QString &key, bool useExpire) {
    if (useExpire) {
        bool hasTimeRow = false;
        std::optional<std::int64_t> expireAt;
        {
            // The statement handle lives only in this scope, so the read is over before remove()
            // changes the same table.
            auto time =
                m_connection.cached("SELECT \"expire_at\" FROM \"cache_time\" WHERE \"key\" = ?1");
            time->bind(1, key);
            hasTimeRow = time->step();
            if (hasTimeRow) {
                expireAt = time->optionalInt64(0);
            }
        }
        if (hasTimeRow && isExpired(expireAt)) {
            remove(key);
            return false;
        }
        if (!hasTimeRow && m_defaultExpiry) {
            return false;
        }
    }
    return true;
}

std::optional<QString> CacheTransaction::getString(const QString &key, bool useExpire) {
    if (!readable(key, useExpire)) {
        return std::nullopt;
    }
    QString value;
    {
        auto select = m_connection.cached("SELECT \"value\" FROM \"cache\" WHERE \"key\" = ?1");
        select->bind(1, key);
        if (!select->step()) {
            return std::nullopt;
        }
        value = select->text(0);
    }
    // putString() stores an absent value as this text, so the caller cannot tell it from a missing
    // row.
    if (value == QLatin1String("null")) {
        return std::nullopt;
    }
    return value;
}

std::optional<QByteArray> CacheTransaction::getUtf8(const QString &key, bool useExpire) {
    if (!readable(key, useExpire)) {
        return std::nullopt;
    }
    QByteArray value;
    {
        auto select = m_connection.cached("SELECT \"value\" FROM \"cache\" WHERE \"key\" = ?1");
        select->bind(1, key);
        if (!select->step()) {
            return std::nullopt;
        }
        value = select->utf8(0);
    }
    if (value == "null") {
        return std::nullopt;
    }
    return value;
}

bool CacheTransaction::contains(const QString &key, bool useExpire) {
    if (!readable(key, useExpire)) {
        return false;
    }
    // Only whether the value is the absent one: a long value is not read.
    auto select =
        m_connection.cached("SELECT \"value\" = 'null' FROM \"cache\" WHERE \"key\" = ?1");
    select->bind(1, key);
    // The comparison yields 1 for the stored "null" and 0 for other text. With no row, step() is
    // false and the column is not read.
    return select->step() && select->int64(0) == 0;
}

void CacheTransaction::putString(const QString &key, const std::optional<QString> &value,
                                 Expiry expiry) {
    const Expiry applied = expiry ? expiry : m_defaultExpiry;
    // This also drops the old expiry row. Without it, a write that ends up with no expiry would
    // inherit the earlier one.
    remove(key);
    {
        auto insert = m_connection.cached(
            "INSERT INTO \"cache\" (\"key\", \"value\") VALUES (?1, ?2) "
            "ON CONFLICT(\"key\") DO UPDATE SET \"value\" = \"excluded\".\"value\"");
        insert->bind(1, key).bind(2, value.value_or(QStringLiteral("null")));
        insert->execute();
    }
    // With now at 10999 ms and a life of 2 seconds, 12999 / 1000 stores 12, and the entry counts
    // as expired from 12001 ms on.
    if (applied) {
        // Whole seconds, fraction dropped.
        const std::int64_t expireAt = (m_nowMs + applied->count() * 1000) / 1000;
        auto insert = m_connection.cached(
            "INSERT INTO \"cache_time\" (\"key\", \"expire_at\") VALUES (?1, ?2) "
            "ON CONFLICT(\"key\") DO UPDATE SET \"expire_at\" = \"excluded\".\"expire_at\"");
        insert->bind(1, key).bind(2, expireAt);
        insert->execute();
    }
}

void CacheTransaction::remove(const QString &key) {
    {
        auto del = m_connection.cached("DELETE FROM \"cache\" WHERE \"key\" = ?1");
        del->bind(1, key);
        del->execute();
    }
    auto del = m_connection.cached("DELETE FROM \"cache_time\" WHERE \"key\" = ?1");
    del->bind(1, key);
    del->execute();
}

std::vector<CacheEntryRow> CacheTransaction::allRows() {
    std::vector<CacheEntryRow> rows;
    // The third column tells a missing expiry row from one whose expire_at is NULL, as the fourth
    // column is NULL in both cases.
    auto select = m_connection.cached(
        "SELECT c.\"key\", c.\"value\", t.\"key\" IS NOT NULL, t.\"expire_at\" FROM \"cache\" c "
        "LEFT JOIN \"cache_time\" t ON t.\"key\" = c.\"key\"");
    while (select->step()) {
        rows.push_back(CacheEntryRow{select->text(0), select->text(1), select->int64(2) != 0,
                                     select->optionalInt64(3)});
    }
    return rows;
}

std::vector<CacheData> CacheTransaction::rowsContaining(const QString &fragment) {
    std::vector<CacheData> rows;
    auto select = m_connection.cached(
        "SELECT \"key\", \"value\" FROM \"cache\" WHERE \"key\" LIKE ?1 ESCAPE '\\'");
    select->bind(1, likeEscaped(fragment));
    while (select->step()) {
        rows.push_back(CacheData{select->text(0), select->text(1)});
    }
    return rows;
}

bool CacheTransaction::replaceIfUnchanged(const QString &key, const QString &expected,
                                          const QString &value) {
    auto update = m_connection.cached(
        "UPDATE \"cache\" SET \"value\" = ?3 WHERE \"key\" = ?1 AND \"value\" = ?2");
    update->bind(1, key).bind(2, expected).bind(3, value);
    update->execute();
    // The count belongs to the last statement that changed rows, so it is read before another one
    // runs. Zero means the key is gone or holds a different value.
    return m_connection.changes() > 0;
}

bool CacheTransaction::removeIfUnchanged(const QString &key, const QString &expected) {
    bool removed = false;
    {
        auto del =
            m_connection.cached("DELETE FROM \"cache\" WHERE \"key\" = ?1 AND \"value\" = ?2");
        del->bind(1, key).bind(2, expected);
        del->execute();
        removed = m_connection.changes() > 0;
    }
    // If the value had changed, the entry stays, and its expiry row must stay with it.
    if (removed) {
        auto del = m_connection.cached("DELETE FROM \"cache_time\" WHERE \"key\" = ?1");
        del->bind(1, key);
        del->execute();
    }
    return removed;
}

int CacheTransaction::sweepExpired() {
    // At 5500 ms the bound is 6, so an expiry of 5 is swept and 6 stays. At exactly 5000 ms the
    // bound is 5 and an expiry of 5 stays, which agrees with isExpired().
    const std::int64_t nowSeconds = m_nowMs / 1000;
    // expire_at * 1000 < now  <=>  expire_at < ceil(now / 1000)
    const std::int64_t bound = m_nowMs % 1000 == 0 ? nowSeconds : nowSeconds + 1;
    int swept = 0;
    {
        // Values go first because the subquery needs the expiry rows that the second DELETE takes
        // away. The count is read between the two, so it covers values only.
        auto del =
            m_connection.cached("DELETE FROM \"cache\" WHERE \"key\" IN "
                                "(SELECT \"key\" FROM \"cache_time\" WHERE \"expire_at\" < ?1)");
        del->bind(1, bound);
        del->execute();
        swept = m_connection.changes();
    }
    auto del = m_connection.cached("DELETE FROM \"cache_time\" WHERE \"expire_at\" < ?1");
    del->bind(1, bound);
    del->execute();
    return swept;
}

void CacheTransaction::commit() {
    m_transaction.commit();
}

} // namespace lirva::cache
