#pragma once

#include "app/auth/common/auth_fwd.h"
#include "app/catalogue/isrc_song.h"
#include "app/catalogue/song_lookup_progress.h"
#include "app/services/network/https/apis/https_apis_fwd.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::catalogue {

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

// What the lookups need of the personal ratings: every song they hand out
// carries the user's rating.
class SongRatingFill {
public:
    virtual ~SongRatingFill() = default;
    // The entry with the user's known rating: the entry itself when nothing
    // changes, else one holding a new song object (a song once handed out
    // never changes). Throws when the rating cannot be applied.
    [[nodiscard]] virtual IsrcSong withPersonalRating(IsrcSong entry) = 0;
    // The known rating applied to a song the caller fills in place.
    virtual void applyPersonalRating(apple::Song &song) = 0;
    // Reads the ratings the results lack; gives the results back with them.
    [[nodiscard]] virtual QCoro::Task<std::vector<IsrcSong>>
    processSongsAsync(std::vector<IsrcSong> results) = 0;
};

// Songs by catalogue id and by ISRC, through memory, the three song caches
// and batched catalogue requests. Every song is finally resolved through its
// ISRC in the user's own storefront, since a catalogue id is only valid where
// it came from.
class SongLookup {
public:
    static constexpr int kIsrcBatchSize = 17;
    static constexpr int kIdBatchSize = 300;

    SongLookup(SongStore &store, SongRepository &repository, const auth::AuthStoreReader &authStore,
               services::network::CatalogAppleHttpsService &catalog, utils::Logger &logger);
    ~SongLookup();
    SongLookup(const SongLookup &) = delete;
    SongLookup &operator=(const SongLookup &) = delete;

    // The personal ratings, which themselves look songs up; until attached,
    // songs come without ratings.
    void attachRatings(SongRatingFill &ratings) { m_ratings = &ratings; }

    // Cached songs first, then the fetched ones; ids whose ISRC has no song
    // in the user's storefront are left out. Without a storefront the ids are
    // asked in the one selected for browsing.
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
    // The lookup behind the one above, with every ISRC result; `progress`
    // hears how many keys the caches held.
    QCoro::Task<std::vector<IsrcSong>> getIsrcResultsAsync(QStringList isrcs, bool onlyCache,
                                                           bool processRating,
                                                           SongLookupProgress progress = {});

    // The song resolved through the caches and, when they miss, the
    // catalogue; concurrent calls for one song share one run.
    QCoro::Task<apple::SongPtr> refreshSongByCacheAsync(apple::SongPtr song);
    // Fills the given song from the song cache only; returns the same object.
    QCoro::Task<apple::SongPtr> getSongByCacheAsync(apple::SongPtr song);

    // Copy a resolved song into `song` in place (its listeners are told).
    void fillSong(const apple::SongPtr &song, const apple::SongPtr &resolved);
    void fillCachedSong(const apple::SongPtr &song, const QHash<QString, IsrcSong> &results);

    // Looks the songs up by their ISRC keys (with ratings; from the caches
    // only when `onlyCache`) and fills each in place; the same list.
    QCoro::Task<std::vector<apple::SongPtr>> fillSourceSongsAsync(std::vector<apple::SongPtr> songs,
                                                                  bool onlyCache,
                                                                  SongLookupProgress progress = {});

    [[nodiscard]] int refreshesInFlight() const { return static_cast<int>(m_refreshes.size()); }

private:
    struct RefreshRun;

    QCoro::Task<CacheIsrc> isrcFromCacheAsync(std::vector<QString> keys,
                                              SongLookupProgress progress);
    QCoro::Task<std::vector<IsrcSong>> songsByIsrcBatchAsync(QString joinedKeys);
    QCoro::Task<CacheSongs> songsByIdFromCacheAsync(QStringList ids);
    QCoro::Task<std::vector<IsrcSong>> songsByIdBatchAsync(QString joinedIds,
                                                           std::optional<QString> storefront);
    QCoro::Task<apple::SongPtr> runRefreshAsync(apple::SongPtr song, QString storefront);
    QCoro::Task<std::vector<IsrcSong>> processSongsAsync(std::vector<IsrcSong> results);
    [[nodiscard]] apple::SongPtr cachedSongForCatalogId(const apple::SongPtr &cached,
                                                        const QString &id) const;

    SongStore &m_store;
    SongRepository &m_repository;
    const auth::AuthStoreReader &m_authStore;
    services::network::CatalogAppleHttpsService &m_catalog;
    utils::Logger &m_logger;
    SongRatingFill *m_ratings = nullptr;
    QHash<QString, std::shared_ptr<RefreshRun>> m_refreshes;
    // Work resumed after the lookup went finds this expired.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lirva::app::catalogue
