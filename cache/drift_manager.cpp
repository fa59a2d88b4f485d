/*
 * Offers the cache as asynchronous typed reads and writes by key. Each database operation packs
 * its arguments into a job that works through a CacheTransaction, and CacheValueCodec translates
 * between stored text and typed values. The single-key and multi-key reads open a deferred
 * transaction themselves and commit it, while writes and listings go through transactAsync(). JSON
 * is parsed inside the job, so the caller receives finished values. A periodic sweep removes
 * expired entries until close() stops it.
 */
#include "cache/drift_manager.h"

#include "cache/cache_logging.h"

#include "utils/spawn.h"

#include <QtCore/QSet>
#include <QtCore/QThreadPool>

namespace lirva::cache {
namespace {

using Json = DriftManager::Json;
using Shape = CacheValueCodec::JsonShape;
using Status = CacheValueCodec::DecodeStatus;

// The one place where cache reads parse JSON. A value that is not JSON is
// skipped, never removed: the text `put` stores any text, and a JSON read of
// the same key (or a listing of the database) must not destroy it.
std::optional<Json> decodedOrSkipped(const QString &key, CacheValueCodec::Decoded decoded) {
    // The caller gets the same empty result for the three failures; only the log tells them apart.
    // Another shape is a debug message, while text that is not JSON is a warning.
    switch (decoded.status) {
    case Status::ok:
        return std::move(decoded.value);
    case Status::empty:
        return std::nullopt;
    case Status::wrongShape:
        qCDebug(lcCache) << "cache entry" << key << "holds JSON of another shape";
        return std::nullopt;
    case Status::invalid:
        qCWarning(lcCache) << "cache entry" << key << "is not JSON; skipped";
        return std::nullopt;
    }
    return std::nullopt;
}

// Text is QString for rows from a listing and QByteArray for single reads; it selects the matching
// decode overload.
template <class Text>
std::optional<Json> decodeOrSkip(const QString &key, const Text &text, Shape shape) {
    return decodedOrSkipped(key, CacheValueCodec::decode(text, shape));
}

// The rows a listing returns: live, not the stored "null", JSON objects; an
// expired row is removed on the way.
std::vector<DriftManager::Entry> liveObjects(CacheTransaction &t, const QSet<QString> &skip) {
    std::vector<DriftManager::Entry> result;
    // allRows() has copied the rows out before the loop starts, so removing one here does not
    // disturb a running SELECT.
    for (const CacheEntryRow &row : t.allRows()) {
        // A skipped key is left entirely alone, even when it has expired.
        if (skip.contains(row.key)) {
            continue;
        }
        // Checked before the "null" test, so an expired entry that holds "null" is removed as
        // well.
        if (row.hasTimeRow && t.isExpired(row.expireAt)) {
            t.remove(row.key);
            continue;
        }
        // An entry without an expiry row is absent where a default expiry is set, the same rule
        // that single reads follow.
        if ((!row.hasTimeRow && t.hasDefaultExpiry()) || row.value == QLatin1String("null")) {
            continue;
        }
        if (std::optional<Json> item = decodeOrSkip(row.key, row.value, Shape::object)) {
            result.push_back({row.key, std::move(*item)});
        }
    }
    return result;
}

} // namespace

DriftManager::DriftManager(std::unique_ptr<CacheDatabase> database, Expiry defaultExpiry,
                           utils::Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_database(std::move(database))
    , m_defaultExpiry(defaultExpiry)
    , m_now(DateConstants::shared(scheduler))
    , m_expiredItemsCleanupSubscription(scheduler) {
    // The timer callback cannot await, so the sweep's task is handed to utils::spawn and its count
    // of removed entries is not used here.
    m_expiredItemsCleanupSubscription.startPeriodic(
        kSweepIntervalMs, this, [this]() { utils::spawn(clearExpiredItemsAsync()); });
}

DriftManager::~DriftManager() = default;

QCoro::Task<void> DriftManager::putStringItemAsync(QString key, std::optional<QString> value,
                                                   Expiry expireDuration) {
    // An absent value is still written, as the text "null", and replaces what was there. The JSON,
    // bool and integer writers delete the entry instead.
    return transactAsync([key = std::move(key), value = std::move(value), expireDuration](
                             CacheTransaction &t) { t.putString(key, value, expireDuration); });
}

QCoro::Task<void> DriftManager::putItemAsync(QString key, Json value, Expiry expireDuration) {
    // A JSON null would be stored as the text "null", which reads as absent anyway, so the entry
    // is deleted and no row is left behind.
    if (value.is_null()) {
        return deleteItemAsync(std::move(key));
    }
    return transactAsync(
        [key = std::move(key), value = std::move(value), expireDuration](CacheTransaction &t) {
            // Encoded before anything is written: a value that cannot be encoded
            // throws and leaves the entry as it was.
            const QString text = CacheValueCodec::encode(value);
            t.putString(key, text, expireDuration);
        });
}

QCoro::Task<void> DriftManager::putBoolItemAsync(QString key, std::optional<bool> value) {
    if (!value) {
        return deleteItemAsync(std::move(key));
    }
    return putStringItemAsync(std::move(key), CacheValueCodec::encodeBool(*value));
}

QCoro::Task<void> DriftManager::putIntItemAsync(QString key, std::optional<qint64> value) {
    if (!value) {
        return deleteItemAsync(std::move(key));
    }
    return putStringItemAsync(std::move(key), CacheValueCodec::encodeInt(*value));
}

// There is no absent form here. NaN and the infinities are stored as words that decodeDouble()
// recognises.
QCoro::Task<void> DriftManager::putDoubleItemAsync(QString key, double value) {
    return putStringItemAsync(std::move(key), CacheValueCodec::encodeDouble(value));
}

QCoro::Task<std::optional<QString>> DriftManager::getStringItemAsync(QString key, bool useExpire) {
    // The time and the default expiry are taken before the job is posted and captured by value.
    // The job then does not touch the manager or its clock memo, which has no lock.
    const std::int64_t now = m_now->nowFast();
    const Expiry defaultExpiry = m_defaultExpiry;
    return m_database->run(
        [key = std::move(key), useExpire, now, defaultExpiry](SqliteConnection &c) {
            // A deferred transaction takes no write lock at its start, so a plain read does not
            // hold up writers.
            CacheTransaction transaction(c, now, defaultExpiry, ScopedTransaction::Mode::deferred);
            std::optional<QString> value = transaction.getString(key, useExpire);
            // Needed although this is a read: getString() may have deleted an expired entry, and
            // without the commit that deletion would be undone.
            transaction.commit();
            return value;
        });
}

// The common path of getItemAsync() and getListItemAsync(), which differ in the shape they ask
// for. An absent entry, JSON of the other shape and text that is not JSON all come back as an
// empty optional.
QCoro::Task<std::optional<Json>> DriftManager::getJsonAsync(QString key, bool useExpire,
                                                            Shape shape) {
    const std::int64_t now = m_now->nowFast();
    const Expiry defaultExpiry = m_defaultExpiry;
    return m_database->run([key = std::move(key), useExpire, now, defaultExpiry,
                            shape](SqliteConnection &c) -> std::optional<Json> {
        CacheTransaction transaction(c, now, defaultExpiry, ScopedTransaction::Mode::deferred);
        std::optional<Json> result;
        // The stored bytes go to the parser as they are: a long value is
        // not turned into UTF-16 and back first.
        if (const std::optional<QByteArray> text = transaction.getUtf8(key, useExpire)) {
            result = decodeOrSkip(key, *text, shape);
        }
        transaction.commit();
        return result;
    });
}

// For code that is already inside a transaction. It does not commit, so the deletion of an expired
// entry lasts only if the caller commits.
std::optional<Json> DriftManager::readObject(CacheTransaction &transaction, const QString &key,
                                             bool useExpire) {
    if (const std::optional<QByteArray> text = transaction.getUtf8(key, useExpire)) {
        return decodeOrSkip(key, *text, Shape::object);
    }
    return std::nullopt;
}

// An empty result does not mean that the taker received nothing, because elements ahead of a
// syntax error have already been handed over. A returned value does not mean that all went well
// either: what `take` threw is left in `taker.error`, which the caller has to check.
std::optional<Json> DriftManager::decodeObjectOrSkip(const QString &key, const QByteArray &text,
                                                     CacheJsonReader::ListTaker &taker) {
    return decodedOrSkipped(key, CacheValueCodec::decode(text, Shape::object, taker));
}

// Frees a large JSON tree on a pool thread, so the calling thread does not spend the time. The
// value sits behind a shared pointer, so a copy of the closure copies a pointer and not the tree.
void DriftManager::releaseElsewhere(Json value) {
    auto held = std::make_shared<Json>(std::move(value));
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

QCoro::Task<std::optional<Json>> DriftManager::getItemAsync(QString key, bool useExpire) {
    return getJsonAsync(std::move(key), useExpire, Shape::object);
}

QCoro::Task<std::optional<Json>> DriftManager::getListItemAsync(QString key) {
    // Lists are read with expiry applied; the caller has no choice here.
    return getJsonAsync(std::move(key), true, Shape::list);
}

// The result has one element per key, in the order of the keys, with an empty optional where
// nothing usable was found. A key given twice is read twice. All keys are read in one transaction
// against one instant, so they show the same state of the database.
QCoro::Task<std::vector<std::optional<Json>>> DriftManager::getItemsAsync(QStringList keys,
                                                                          bool useExpire) {
    const std::int64_t now = m_now->nowFast();
    const Expiry defaultExpiry = m_defaultExpiry;
    return m_database->run(
        [keys = std::move(keys), useExpire, now, defaultExpiry](SqliteConnection &c) {
            CacheTransaction transaction(c, now, defaultExpiry, ScopedTransaction::Mode::deferred);
            std::vector<std::optional<Json>> result;
            result.reserve(keys.size());
            for (const QString &key : keys) {
                std::optional<Json> item;
                if (const std::optional<QByteArray> text = transaction.getUtf8(key, useExpire)) {
                    item = decodeOrSkip(key, *text, Shape::object);
                }
                result.push_back(std::move(item));
            }
            transaction.commit();
            return result;
        });
}

// A stored text always gives a value here, since whatever is not "true" decodes as false. The
// integer and double readers return an empty optional for text they cannot parse, just as for a
// missing key.
QCoro::Task<std::optional<bool>> DriftManager::getBoolItemAsync(QString key) {
    const std::optional<QString> text = co_await getStringItemAsync(std::move(key));
    co_return text ? std::optional<bool>(CacheValueCodec::decodeBool(*text)) : std::nullopt;
}

QCoro::Task<std::optional<qint64>> DriftManager::getIntItemAsync(QString key) {
    const std::optional<QString> text = co_await getStringItemAsync(std::move(key));
    co_return text ? CacheValueCodec::decodeInt(*text) : std::nullopt;
}

QCoro::Task<std::optional<double>> DriftManager::getDoubleItemAsync(QString key) {
    const std::optional<QString> text = co_await getStringItemAsync(std::move(key));
    co_return text ? CacheValueCodec::decodeDouble(*text) : std::nullopt;
}

QCoro::Task<bool> DriftManager::containsKeyAsync(QString key, bool useExpire) {
    const std::int64_t now = m_now->nowFast();
    const Expiry defaultExpiry = m_defaultExpiry;
    // Asked before a read of the same key: the value itself is not read.
    return m_database->run(
        [key = std::move(key), useExpire, now, defaultExpiry](SqliteConnection &c) {
            CacheTransaction transaction(c, now, defaultExpiry, ScopedTransaction::Mode::deferred);
            // True promises stored text, not usable JSON: for an entry holding "abc" this is true
            // while getItemAsync() returns nothing.
            const bool found = transaction.contains(key, useExpire);
            transaction.commit();
            return found;
        });
}

// The keys become a set so that the test made for each row does not walk the whole list. Expired
// rows met on the way are deleted in the same transaction.
QCoro::Task<std::vector<Json>> DriftManager::getAllAsync(QStringList keysToSkip) {
    return transactAsync(
        [skip = QSet<QString>(keysToSkip.begin(), keysToSkip.end())](CacheTransaction &t) {
            std::vector<Json> result;
            for (Entry &entry : liveObjects(t, skip)) {
                result.push_back(std::move(entry.value));
            }
            return result;
        });
}

QCoro::Task<std::vector<DriftManager::Entry>>
DriftManager::getAllEntriesAsync(QStringList keysToSkip) {
    // As getAllAsync(), but each value keeps its key.
    return transactAsync([skip = QSet<QString>(keysToSkip.begin(), keysToSkip.end())](
                             CacheTransaction &t) { return liveObjects(t, skip); });
}

// An empty optional means that no key matched. If keys matched but none held a JSON object, the
// result is an empty vector: a single match holding "[1]" gives that. A stored "null" is dropped
// by the shape check.
QCoro::Task<std::optional<std::vector<Json>>> DriftManager::getContainsAsync(QString fragment) {
    return transactAsync([fragment = std::move(fragment)](CacheTransaction &t) {
        const std::vector<CacheData> rows = t.rowsContaining(fragment);
        if (rows.empty()) {
            return std::optional<std::vector<Json>>();
        }
        std::vector<Json> result;
        for (const CacheData &row : rows) {
            if (std::optional<Json> item = decodeOrSkip(row.key, row.value, Shape::object)) {
                result.push_back(std::move(*item));
            }
        }
        return std::optional<std::vector<Json>>(std::move(result));
    });
}

QCoro::Task<void> DriftManager::deleteItemAsync(std::optional<QString> key) {
    if (!key) {
        // This function is not a coroutine itself, so it has to return a task even when there is
        // nothing to do. The lambda captures nothing, so the task does not depend on the temporary
        // closure, which is gone after this statement.
        return []() -> QCoro::Task<void> { co_return; }();
    }
    return transactAsync([key = std::move(*key)](CacheTransaction &t) { t.remove(key); });
}

// Yields the number of values deleted. It is the periodic sweep's work and can also be awaited
// directly.
QCoro::Task<int> DriftManager::clearExpiredItemsAsync() {
    return transactAsync([](CacheTransaction &t) { return t.sweepExpired(); });
}

QCoro::Task<void> DriftManager::close() {
    // The timer stops first, so that it starts no new sweep while the database is closing.
    m_expiredItemsCleanupSubscription.stop();
    co_await m_database->close();
}

} // namespace lirva::cache
