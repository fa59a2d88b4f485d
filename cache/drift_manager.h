#pragma once

#include "cache/cache_database.h"
#include "cache/cache_transaction.h"
#include "cache/cache_value_codec.h"
#include "cache/date_constants.h"

#include "utils/scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace lirva::cache {

// Key-value persistence of one feature: texts, JSON objects and lists,
// booleans, integers and doubles with an optional expiry per entry, in one
// cache database. Every operation runs as one job (one transaction where it
// writes) on the database's worker; JSON is encoded and decoded there too.
//
// A stored value that is not JSON (a text stored with the text put, or a
// damaged entry) reads as absent to the JSON reads and listings, which log
// and skip it; a read never removes it, so the text read still finds it.
class DriftManager : public QObject {
    Q_OBJECT

public:
    using Expiry = std::optional<std::chrono::seconds>;
    using Json = nlohmann::ordered_json;

    static constexpr qint64 kSweepIntervalMs = 30 * 60 * 1000;

    // Starts the periodic sweep; the database opens with the first statement.
    DriftManager(std::unique_ptr<CacheDatabase> database, Expiry defaultExpiry,
                 utils::Scheduler &scheduler, QObject *parent = nullptr);
    ~DriftManager() override;

    [[nodiscard]] CacheDatabase &database() { return *m_database; }
    [[nodiscard]] Expiry defaultExpiry() const { return m_defaultExpiry; }

    // An absent value is stored as the text "null" (which reads as absent).
    QCoro::Task<void> putStringItemAsync(QString key, std::optional<QString> value,
                                         Expiry expireDuration = {});
    // A null value deletes the entry.
    QCoro::Task<void> putItemAsync(QString key, Json value, Expiry expireDuration = {});
    QCoro::Task<void> putBoolItemAsync(QString key, std::optional<bool> value);
    QCoro::Task<void> putIntItemAsync(QString key, std::optional<qint64> value);
    QCoro::Task<void> putDoubleItemAsync(QString key, double value);

    QCoro::Task<std::optional<QString>> getStringItemAsync(QString key, bool useExpire = true);
    // A JSON object, or absent (also for valid JSON that is not an object).
    QCoro::Task<std::optional<Json>> getItemAsync(QString key, bool useExpire = true);
    // Objects of several keys in one job, in the order of `keys`.
    QCoro::Task<std::vector<std::optional<Json>>> getItemsAsync(QStringList keys,
                                                                bool useExpire = true);
    // The object under `key` as `decode(const Json &)` turns it into a value,
    // in the same job on the database's worker that reads and parses it: a
    // large value (an album of hundreds of songs) reaches the caller built,
    // without a second hop to another thread, and the result does not wait
    // for the parsed JSON to be freed (the thread pool frees it).
    // `decode` runs on the worker, so it must not touch the caller's objects;
    // what it throws is rethrown to the caller. A value that is absent or no
    // object reads as `R{}`.
    template <typename F>
    QCoro::Task<std::invoke_result_t<F, const Json &>> getDecodedItemAsync(QString key, F decode,
                                                                           bool useExpire = true) {
        using R = std::invoke_result_t<F, const Json &>;
        const std::int64_t now = m_now->nowFast();
        const Expiry defaultExpiry = m_defaultExpiry;
        return m_database->run([key = std::move(key), decode = std::move(decode), useExpire, now,
                                defaultExpiry](SqliteConnection &c) -> R {
            CacheTransaction transaction(c, now, defaultExpiry, ScopedTransaction::Mode::deferred);
            std::optional<Json> map = readObject(transaction, key, useExpire);
            transaction.commit();
            if (!map) {
                return R{};
            }
            R value = decode(static_cast<const Json &>(*map));
            releaseElsewhere(std::move(*map));
            return value;
        });
    }
    // The object under `key` read as `getDecodedItemAsync` reads it, with the
    // list at `listPath` (member names from the object down) handed to the
    // decoder one element at a time while the text is read, instead of built
    // into the parsed value first: a stored playlist of a thousand songs was
    // most of its open in building and freeing that value.
    // `makeDecoder()` gives a decoder with `element(Json &)`, called for each
    // element in turn, and `finish(const Json &rest, bool listTaken)`, which
    // makes the value from the rest (the list left empty in it when
    // `listTaken`, else the whole object as stored, where there was no such
    // list). A text that must be read again (a member on the path written
    // twice) gets a new decoder. What either throws is rethrown to the
    // caller, an element's once the text has read as an object; a value
    // that is absent or no object reads as `R{}`.
    template <typename MakeDecoder>
    auto getListDecodedItemAsync(QString key, std::vector<std::string> listPath,
                                 MakeDecoder makeDecoder, bool useExpire = true)
        -> QCoro::Task<decltype(makeDecoder().finish(std::declval<const Json &>(), false))> {
        using Decoder = decltype(makeDecoder());
        using R = decltype(makeDecoder().finish(std::declval<const Json &>(), false));
        const std::int64_t now = m_now->nowFast();
        const Expiry defaultExpiry = m_defaultExpiry;
        return m_database->run([key = std::move(key), listPath = std::move(listPath),
                                makeDecoder = std::move(makeDecoder), useExpire, now,
                                defaultExpiry](SqliteConnection &c) -> R {
            CacheTransaction transaction(c, now, defaultExpiry, ScopedTransaction::Mode::deferred);
            std::optional<QByteArray> text = transaction.getUtf8(key, useExpire);
            transaction.commit();
            if (!text) {
                return R{};
            }
            auto decoder = std::make_unique<Decoder>(makeDecoder());
            CacheJsonReader::ListTaker taker;
            taker.path = listPath;
            taker.take = [&decoder](Json &element) { decoder->element(element); };
            std::optional<Json> rest = decodeObjectOrSkip(key, *text, taker);
            text.reset();
            if (!rest) {
                return R{};
            }
            if (taker.error) {
                std::rethrow_exception(taker.error);
            }
            if (taker.restarted) {
                decoder = std::make_unique<Decoder>(makeDecoder());
            }
            R value = decoder->finish(static_cast<const Json &>(*rest), taker.taken);
            if (!taker.taken) {
                releaseElsewhere(std::move(*rest));
            }
            return value;
        });
    }
    QCoro::Task<std::optional<Json>> getListItemAsync(QString key);
    QCoro::Task<std::optional<bool>> getBoolItemAsync(QString key);
    QCoro::Task<std::optional<qint64>> getIntItemAsync(QString key);
    QCoro::Task<std::optional<double>> getDoubleItemAsync(QString key);
    QCoro::Task<bool> containsKeyAsync(QString key, bool useExpire = true);

    // A live JSON object with the key it is stored under.
    struct Entry {
        QString key;
        Json value;
    };

    // Every live JSON object whose key is not in `keysToSkip`.
    QCoro::Task<std::vector<Json>> getAllAsync(QStringList keysToSkip);
    // The same with their keys, for readers whose values do not name their
    // own key unambiguously.
    QCoro::Task<std::vector<Entry>> getAllEntriesAsync(QStringList keysToSkip);
    // The objects of the rows whose key contains `fragment` (expiry not
    // consulted); absent when no row matches.
    QCoro::Task<std::optional<std::vector<Json>>>
    getContainsAsync(QString fragment = QStringLiteral("sync_rating_songs"));

    QCoro::Task<void> deleteItemAsync(std::optional<QString> key);
    // Removes the entries whose expiry has passed; returns how many.
    QCoro::Task<int> clearExpiredItemsAsync();
    // Stops the sweep and releases the database.
    QCoro::Task<void> close();

    // Runs `job(CacheTransaction &)` in one transaction on the worker and
    // commits when it returns normally. For callers that need several
    // reads and writes to be atomic.
    template <typename F>
    QCoro::Task<std::invoke_result_t<F, CacheTransaction &>> transactAsync(F job) {
        using R = std::invoke_result_t<F, CacheTransaction &>;
        const std::int64_t now = m_now->nowFast();
        const Expiry defaultExpiry = m_defaultExpiry;
        return m_database->run(
            [job = std::move(job), now, defaultExpiry](SqliteConnection &c) mutable {
                CacheTransaction transaction(c, now, defaultExpiry);
                if constexpr (std::is_void_v<R>) {
                    job(transaction);
                    transaction.commit();
                } else {
                    R result = job(transaction);
                    transaction.commit();
                    return result;
                }
            });
    }

private:
    // The stored object under `key` in `transaction`, parsed; none when it is
    // absent, expired or not a JSON object. On the worker only.
    [[nodiscard]] static std::optional<Json> readObject(CacheTransaction &transaction,
                                                        const QString &key, bool useExpire);
    // The stored text of an object parsed with `taker` (see
    // getListDecodedItemAsync); none when it is not a JSON object.
    [[nodiscard]] static std::optional<Json> decodeObjectOrSkip(const QString &key,
                                                                const QByteArray &text,
                                                                CacheJsonReader::ListTaker &taker);
    // Frees a large parsed value on the thread pool, so the job's result
    // does not wait for it.
    static void releaseElsewhere(Json value);
    QCoro::Task<std::optional<Json>> getJsonAsync(QString key, bool useExpire,
                                                  CacheValueCodec::JsonShape shape);

    std::unique_ptr<CacheDatabase> m_database;
    Expiry m_defaultExpiry;
    std::shared_ptr<DateConstants> m_now;
    utils::Timer m_expiredItemsCleanupSubscription;
};

} // namespace lirva::cache
