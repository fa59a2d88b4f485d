#pragma once

#include "app/auth/common/auth_fwd.h"
#include "app/catalogue/isrc_song.h"
#include "app/catalogue/song_lookup_progress.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>
#include <optional>

namespace lirva::cache {
class DriftManager;
}
namespace lirva::utils {
class Logger;
class Scheduler;
} // namespace lirva::utils

namespace lirva::app::catalogue {

// The three song caches: "song" (storefront-ISRC key -> the resolved ISRC),
// "songId" (catalogue id -> ISRC key) and "songIsrc" (ISRC key -> its ids),
// with an in-memory copy of the song cache entries read or written.
class SongRepository {
public:
    // The memory keeps at most this many entries; the oldest go first (the
    // database still holds them).
    static constexpr int kMemoryLimit = 5000;

    SongRepository(const auth::AuthStoreReader &authStore, utils::Logger &logger,
                   cache::DriftManager &songCache, cache::DriftManager &songIdCache,
                   cache::DriftManager &songIsrcCache, utils::Scheduler &scheduler);

    // Remembers a loaded result and starts its database writes without
    // waiting. A result already remembered with a loaded song is kept unless
    // `force`.
    void saveIsrcCacheAsync(IsrcSong result, bool force = false);
    // The result remembered under `key` (storefront "-" ISRC key), without
    // reading the database.
    [[nodiscard]] std::optional<IsrcSong> fromMemory(const QString &key) const;
    // Puts a result in place of the one remembered under its key, without
    // writing: a re-rated song replaces the object lookups hand out.
    // Nothing when no result is remembered there.
    void replaceInMemory(const IsrcSong &result);
    // Writes the three databases for a loaded result, each write awaited.
    QCoro::Task<void> saveIdsCacheAsync(IsrcSong result);

    // Memory, then the song cache. With `progress`, `progressText` is
    // reported first.
    QCoro::Task<std::optional<IsrcSong>>
    getFromCacheAsync(QString key, SongLookupProgress progress = {}, QString progressText = {});
    // The song cache alone; a damaged row reads as none.
    QCoro::Task<std::optional<IsrcSong>> getIsrcCacheAsync(QString key);
    // The ISRC key stored for a catalogue id; never reads the id "0".
    QCoro::Task<std::optional<QString>> getIdFromCacheAsync(QString id);

    // Writes started and not yet finished (tests wait for them).
    [[nodiscard]] int pendingWrites() const { return *m_pendingWrites; }
    // The same count, readable after the repository is gone.
    [[nodiscard]] std::shared_ptr<const int> pendingWritesCount() const { return m_pendingWrites; }
    [[nodiscard]] int memorySize() const { return static_cast<int>(m_isrcMemory.size()); }

private:
    QCoro::Task<void> runSaveAsync(IsrcSong result);
    // Touches only what it is handed, so a write started without waiting
    // can outlive the repository.
    static QCoro::Task<void> writeIdsCacheAsync(IsrcSong result, cache::DriftManager &songCache,
                                                cache::DriftManager &songIdCache,
                                                cache::DriftManager &songIsrcCache,
                                                utils::Scheduler &scheduler);
    void remember(const QString &key, IsrcSong result);

    const auth::AuthStoreReader &m_authStore;
    utils::Logger &m_logger;
    cache::DriftManager &m_songCache;
    cache::DriftManager &m_songIdCache;
    cache::DriftManager &m_songIsrcCache;
    utils::Scheduler &m_scheduler;
    QHash<QString, IsrcSong> m_isrcMemory;
    std::deque<QString> m_memoryOrder;
    // Shared with the writes under way, which may end after the repository.
    std::shared_ptr<int> m_pendingWrites = std::make_shared<int>(0);
};

} // namespace lirva::app::catalogue
