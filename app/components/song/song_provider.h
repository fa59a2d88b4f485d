#pragma once

#include "app/components/song/isrc_song.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::utils {
class Logger;
template <typename T>
class SharedCompletion;
} // namespace lirva::utils
namespace lirva::app::auth {
class AuthStoreReader;
}
namespace lirva::app::services::network {
class CatalogAppleHttpsService;
}

namespace lirva::app::components::song {

class SongRepository;
class SongStore;

// Results of the ISRC cache step, both in key order.
struct CacheIsrc {
    std::vector<IsrcSong> songs;
    std::vector<QString> missingIsrcs;
};

// Results of the id cache step.
struct CacheSongs {
    std::vector<apple::SongPtr> songs;
    std::vector<QString> missingIds;
};

// The app-wide owner of songs: finds them by catalogue id and by ISRC
// through memory, the three song caches and batched catalogue requests.
// Every song is finally resolved through its ISRC in the user's own
// storefront, since a catalogue id is only valid where it came from.
class SongProvider {
public:
    static constexpr int kIsrcBatchSize = 17;
    static constexpr int kIdBatchSize = 300;

    SongProvider(SongStore &store, SongRepository &repository,
                 const auth::AuthStoreReader &authStore,
                 services::network::CatalogAppleHttpsService &catalog, utils::Logger &logger);
    ~SongProvider();
    SongProvider(const SongProvider &) = delete;
    SongProvider &operator=(const SongProvider &) = delete;

    // Cached songs first, then the fetched ones; ids whose ISRC has no song
    // in the user's storefront are left out.
    QCoro::Task<std::vector<apple::SongPtr>>
    getSongsByIdAsync(QStringList ids, std::optional<QString> storefront = std::nullopt);
    QCoro::Task<std::vector<apple::SongPtr>>
    getSongsBySongIdAsync(std::vector<apple::SongPtr> songs);
    // None (not an empty list) when no id is cached.
    QCoro::Task<std::optional<std::vector<apple::SongPtr>>>
    getSongsByIdCacheOnlyAsync(QStringList ids);
    // ISRCs in any case with any whitespace around; the main song of each.
    QCoro::Task<std::vector<apple::SongPtr>>
    getSongsByIsrcAsync(QStringList isrcs, bool onlyCache = false, bool processRating = true);
    // The lookup behind the one above, with every ISRC result.
    QCoro::Task<std::vector<IsrcSong>> getIsrcResultsAsync(QStringList isrcs, bool onlyCache,
                                                           bool processRating);

    // The song resolved through the caches and, when they miss, the
    // catalogue; concurrent calls for one song share one run.
    QCoro::Task<apple::SongPtr> refreshSongByCacheAsync(apple::SongPtr song);
    // Fills the given song from the song cache only; returns the same object.
    QCoro::Task<apple::SongPtr> getSongByCacheAsync(apple::SongPtr song);

    // Copy a resolved song into `song` in place (its listeners are told).
    void fillSong(const apple::SongPtr &song, const apple::SongPtr &resolved);
    void fillCachedSong(const apple::SongPtr &song, const QHash<QString, IsrcSong> &results);

    // The known personal rating of a recording: by ISRC key, else by the
    // rating read for the catalogue id; none while unknown.
    [[nodiscard]] std::optional<int> personalRating(const std::optional<QString> &isrc,
                                                    const std::optional<QString> &id);

    [[nodiscard]] int refreshesInFlight() const { return static_cast<int>(m_refreshes.size()); }

private:
    struct RefreshRun;

    QCoro::Task<CacheIsrc> isrcFromCacheAsync(std::vector<QString> keys);
    QCoro::Task<std::vector<IsrcSong>> songsByIsrcBatchAsync(QString joinedKeys);
    QCoro::Task<CacheSongs> songsByIdFromCacheAsync(QStringList ids);
    QCoro::Task<std::vector<IsrcSong>> songsByIdBatchAsync(QString joinedIds,
                                                           std::optional<QString> storefront);
    QCoro::Task<apple::SongPtr> runRefreshAsync(apple::SongPtr song, QString storefront);
    // The rating fill of a lookup step.
    QCoro::Task<void> processSongsAsync(std::vector<IsrcSong> results);
    [[nodiscard]] apple::SongPtr cachedSongForCatalogId(const apple::SongPtr &cached,
                                                        const QString &id) const;
    void applyPersonalRating(apple::Song &song);
    void rememberPersonalRating(const std::optional<QString> &isrc, int value);

    SongStore &m_store;
    SongRepository &m_repository;
    const auth::AuthStoreReader &m_authStore;
    services::network::CatalogAppleHttpsService &m_catalog;
    utils::Logger &m_logger;
    QHash<QString, std::shared_ptr<RefreshRun>> m_refreshes;
};

} // namespace lirva::app::components::song
