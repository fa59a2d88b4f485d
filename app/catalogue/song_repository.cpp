/*
 * Keeps song lookup results in a bounded memory map and in three persistent caches: results by
 * storefront and ISRC, catalogue ids by ISRC, and the ISRC by catalogue id. Saving fills the
 * memory at once and leaves the slower cache writes to a detached task. Reading tries memory
 * first, then the stored row, which is then remembered. A caller holding only a catalogue id first
 * gets its ISRC from the id cache.
 */
#include "app/catalogue/song_repository.h"

#include "app/auth/common/auth_store_reader.h"
#include "cache/drift_manager.h"
#include "utils/logger.h"
#include "utils/scheduler.h"
#include "utils/spawn.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace lirva::app::catalogue {
namespace {

const QString kSongRepositoryTag = QStringLiteral("SongRepository");

// Incomplete songs are looked up again sooner than complete ones.
bool songRepositoryIsComplete(const apple::Song &song) {
    return song.attributes && song.attributes->durationInMillis && song.attributes->playParams &&
           song.attributes->releaseDate;
}

} // namespace

SongRepository::SongRepository(const auth::AuthStoreReader &authStore, utils::Logger &logger,
                               cache::DriftManager &songCache, cache::DriftManager &songIdCache,
                               cache::DriftManager &songIsrcCache, utils::Scheduler &scheduler)
    : m_authStore(authStore)
    , m_logger(logger)
    , m_songCache(songCache)
    , m_songIdCache(songIdCache)
    , m_songIsrcCache(songIsrcCache)
    , m_scheduler(scheduler) {}

// Eviction follows first insertion, not last use: storing a known key again replaces its value but
// keeps its place in the queue. Each key must be in both the map and the queue exactly once, or
// the limit would no longer bound the map.
void SongRepository::remember(const QString &key, IsrcSong result) {
    if (!m_isrcMemory.contains(key)) {
        m_memoryOrder.push_back(key);
    }
    m_isrcMemory.insert(key, std::move(result));
    while (static_cast<int>(m_memoryOrder.size()) > kMemoryLimit) {
        m_isrcMemory.remove(m_memoryOrder.front());
        m_memoryOrder.pop_front();
    }
}

void SongRepository::saveIsrcCacheAsync(IsrcSong result, bool force) {
    try {
        // A result without a loaded song is neither remembered nor written, so it cannot displace
        // a usable one.
        if (!result.song || !result.song->loaded()) {
            return;
        }
        // Storefront "us" and ISRC "X" give the key "us-X"; without a storefront it is "-X".
        // Readers must build the key the same way.
        const QString key = result.storeFront.value_or(QString()) + u'-' + result.isrc;
        const auto known = m_isrcMemory.constFind(key);
        // A loaded song already in memory makes a repeated save do nothing, disk writes included,
        // unless the caller forces it.
        if (known != m_isrcMemory.constEnd() && known->song && known->song->loaded() && !force) {
            return;
        }
        // The write gets its own copy first, because the next line moves the result into memory.
        utils::spawn(runSaveAsync(result));
        remember(key, std::move(result));
    } catch (const std::exception &error) {
        m_logger.e(QString::fromUtf8(error.what()), error, kSongRepositoryTag);
    }
}

std::optional<IsrcSong> SongRepository::fromMemory(const QString &key) const {
    const auto known = m_isrcMemory.constFind(key);
    if (known == m_isrcMemory.constEnd() || !known->song) {
        return std::nullopt;
    }
    return *known;
}

// Updates only a key that is already remembered. Inserting a new one here would bypass the
// eviction queue, and the entry would never be counted against the limit.
void SongRepository::replaceInMemory(const IsrcSong &result) {
    const QString key = result.storeFront.value_or(QString()) + u'-' + result.isrc;
    const auto known = m_isrcMemory.find(key);
    if (known != m_isrcMemory.end()) {
        *known = result;
    }
}

QCoro::Task<void> SongRepository::runSaveAsync(IsrcSong result) {
    // A write still pausing between its rows when the repository goes (a
    // test's teardown, the user's scope closing) must not touch it on its way
    // out: everything it needs afterwards is taken before the first pause.
    const std::shared_ptr<int> writes = m_pendingWrites;
    utils::Logger *const logger = &m_logger;
    // The counter is shared, so it can still be lowered after the repository has gone. The catch
    // below lets a failed write reach that step too.
    ++*writes;
    try {
        co_await writeIdsCacheAsync(std::move(result), m_songCache, m_songIdCache, m_songIsrcCache,
                                    m_scheduler);
    } catch (const std::exception &error) {
        logger->e(QStringLiteral("Unable to save song cache: ") + QString::fromUtf8(error.what()),
                  error, kSongRepositoryTag);
    }
    --*writes;
}

// Unlike the detached save, this one leaves memory alone, is not counted as pending, and passes
// write errors to its caller.
QCoro::Task<void> SongRepository::saveIdsCacheAsync(IsrcSong result) {
    co_await writeIdsCacheAsync(std::move(result), m_songCache, m_songIdCache, m_songIsrcCache,
                                m_scheduler);
}

QCoro::Task<void> SongRepository::writeIdsCacheAsync(IsrcSong result,
                                                     cache::DriftManager &songCache,
                                                     cache::DriftManager &songIdCache,
                                                     cache::DriftManager &songIsrcCache,
                                                     utils::Scheduler &scheduler) {
    if (!result.song || !result.song->loaded() || result.isrc.trimmed().isEmpty()) {
        co_return;
    }
    cache::DriftManager::Expiry expiry;
    if (!songRepositoryIsComplete(*result.song)) {
        if (const auto full = songCache.defaultExpiry()) {
            // A default of 7 days, 604800 seconds, becomes 432000 seconds, or 5 days. Multiplying
            // before dividing keeps the integer division from losing more than a fraction of a
            // second.
            expiry = std::chrono::seconds(full->count() * 5 / 7);
        }
    }
    const QString isrc = result.isrc;
    const QString key = result.storeFront.value_or(QString()) + u'-' + isrc;
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (const QString &id : result.songsIds) {
        ids.push_back(id.toStdString());
    }
    // One pause per write spreads a large lookup's writes over many turns
    // of the event loop.
    co_await scheduler.sleepAsync(1);
    // The song row goes first and the id rows last, so an id leads to this ISRC only after its
    // song was stored. A result with 3 ids makes five writes, each after its own pause.
    co_await songCache.putItemAsync(key, result.toJson(), expiry);
    co_await scheduler.sleepAsync(1);
    // This key leaves out the storefront, so results for different storefronts share one row of
    // ids.
    co_await songIsrcCache.putItemAsync(isrc, std::move(ids));
    for (const QString &id : result.songsIds) {
        co_await scheduler.sleepAsync(1);
        co_await songIdCache.putStringItemAsync(id, isrc);
    }
}

// Progress is reported before memory is checked, so the caller hears of the step even when the
// answer is immediate.
QCoro::Task<std::optional<IsrcSong>>
SongRepository::getFromCacheAsync(QString key, SongLookupProgress progress, QString progressText) {
    if (progress) {
        progress(std::move(progressText));
    }
    const auto known = m_isrcMemory.constFind(key);
    if (known != m_isrcMemory.constEnd() && known->song) {
        // The entry is copied out before anything is awaited; the iterator would not survive a
        // change to the map during a pause.
        co_return *known;
    }
    std::optional<IsrcSong> stored = co_await getIsrcCacheAsync(key);
    if (stored) {
        remember(key, *stored);
    }
    co_return stored;
}

QCoro::Task<std::optional<IsrcSong>> SongRepository::getIsrcCacheAsync(QString key) {
    std::optional<nlohmann::ordered_json> row = co_await m_songCache.getItemAsync(key);
    if (!row) {
        co_return std::nullopt;
    }
    // A damaged row counts as a miss: the catalogue answers again and the
    // row is overwritten.
    try {
        IsrcSong result = IsrcSong::fromMap(*row, m_authStore.storeFront());
        if (!result.song) {
            co_return std::nullopt;
        }
        co_return result;
    } catch (const std::exception &error) {
        m_logger.w(QStringLiteral("Unreadable song cache entry ") + key + QStringLiteral(": ") +
                       QString::fromUtf8(error.what()),
                   kSongRepositoryTag);
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> SongRepository::getIdFromCacheAsync(QString id) {
    // This id is answered as unknown without reading the cache.
    if (id == QStringLiteral("0")) {
        co_return std::nullopt;
    }
    std::optional<QString> isrc = co_await m_songIdCache.getStringItemAsync(id);
    // An empty value or the literal text "null" counts as a miss, so callers never get either as
    // an ISRC.
    if (isrc && (isrc->isEmpty() || *isrc == QStringLiteral("null"))) {
        co_return std::nullopt;
    }
    co_return isrc;
}

} // namespace lirva::app::catalogue
