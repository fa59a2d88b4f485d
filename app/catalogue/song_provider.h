#pragma once

#include "app/catalogue/isrc_song.h"
#include "app/catalogue/update_rating_song.h"
#include "app/services/cache_base/rating_sender.h"
#include "utils/rating_type.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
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
class RatingAppleHttpsService;
} // namespace lirva::app::services::network
namespace lirva::app::services::cache_base {
class TaskSaver;
}
namespace lirva::app::apple {
struct RatingData;
class SongRatingBackend;
class Album;
class Playlist;
} // namespace lirva::app::apple
namespace lirva::app::catalogue {

class ArtistProvider;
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
//
// Personal ratings belong to a recording (its ISRC key), not to a catalogue
// id: every id of the recording is written when the user rates one of them.
class SongProvider final : public services::cache_base::RatingSender {
public:
    static constexpr int kIsrcBatchSize = 17;
    static constexpr int kIdBatchSize = 300;
    static constexpr int kRatingReadBatchSize = 90;
    // The per-id and per-recording rating memory holds at most this many
    // entries each; past it the memory starts over and ratings are read
    // again when needed.
    static constexpr int kRatingMemoryLimit = 20000;

    // The collaborators the personal ratings need.
    struct RatingDeps {
        services::network::RatingAppleHttpsService &ratingService;
        services::cache_base::TaskSaver &taskSaver;
        apple::SongRatingBackend &backend;
        // The ratings of songs' artists; without it a song's artist counts
        // as unrated and cannot be rated.
        catalogue::ArtistProvider *artists = nullptr;
        // Whether a liked song also goes into the library; unset means yes.
        std::function<bool()> loveToLibrary{};
    };

    SongProvider(SongStore &store, SongRepository &repository,
                 const auth::AuthStoreReader &authStore,
                 services::network::CatalogAppleHttpsService &catalog, RatingDeps ratings,
                 utils::Logger &logger);
    ~SongProvider() override;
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

    // Optimistic: the new value is published at once, written to every
    // catalogue id of the recording, then confirmed and queued for the
    // backend, or restored when the write fails. Throws std::logic_error
    // when the song's ISRC cannot be resolved.
    QCoro::Task<void> setLikeAsync(QString id, std::optional<QString> isrc);
    QCoro::Task<void> setDisLikeAsync(QString id, std::optional<QString> isrc);
    QCoro::Task<void> deleteRatingAsync(QString id, std::optional<QString> isrc);
    // Looks the songs up in the caches with their ratings and publishes each
    // song's rating.
    QCoro::Task<void> refreshSongRatingsAsync(std::vector<apple::SongPtr> songs);

    // The song's artist takes `value`, or loses its rating when it already
    // has that value; then the change is announced for the song.
    QCoro::Task<void> setArtistRating(apple::SongPtr song, int value);
    // 0 for no song or an unrated artist.
    [[nodiscard]] int artistRating(const apple::SongPtr &song) const;
    // Announces the song's artist rating on the store.
    void updateArtist(const apple::SongPtr &song);

    // The songs looked up by ISRC with their personal ratings and filled in
    // place; the same list.
    QCoro::Task<std::vector<apple::SongPtr>>
    getSongsWithRatingAsync(std::vector<apple::SongPtr> songs, bool onlyCache = true);
    // The album's tracks, likewise (the network is allowed); none without
    // tracks.
    QCoro::Task<std::optional<std::vector<apple::SongPtr>>>
    getSongsWithRatingAlbumAsync(apple::Album album);
    QCoro::Task<std::optional<std::vector<apple::SongPtr>>>
    getSongsWithRatingPlAsync(apple::Playlist playlist);

    // Library songs by id: unknown (none) until the first load.
    [[nodiscard]] const std::optional<QSet<QString>> &librarySong();
    QCoro::Task<void> loadLibrary();
    QCoro::Task<void> addSongToLibrary(QString id);

    // The rating queue's send: only values the backend does not have yet
    // go out, and they count as sent only once the backend accepted them.
    [[nodiscard]] QCoro::Task<bool> sendRatingForLirva(QStringList isrcs, int value) override;

    // Saves of ratings running or waiting (tests wait for them).
    [[nodiscard]] int ratingSavesInFlight() const {
        return static_cast<int>(m_savesInFlight.size()) + m_detachedRatingWork;
    }

private:
    struct RefreshRun;
    struct SaveLink;
    struct RatingRead;
    using RatingUpdates = std::vector<std::pair<QString, std::vector<UpdateRatingSong>>>;

    QCoro::Task<std::vector<apple::SongPtr>> fillSourceSongsAsync(std::vector<apple::SongPtr> songs,
                                                                  bool onlyCache);
    QCoro::Task<void> addSongToLibraryDetached(QString id);
    void ensurePersonalRatingIdentity();
    void boundRatingMemory();
    QCoro::Task<void> rateAsync(QString id, std::optional<QString> isrc, utils::RatingType type);
    QCoro::Task<void> savePersonalRatingAsync(QString id, QString key, utils::RatingType type);
    QCoro::Task<void> saveBodyAsync(QString id, QString key, utils::RatingType type,
                                    std::optional<QString> token, int generation, int before);
    void publishPersonalRating(const QString &id, const QString &key, int value,
                               const std::vector<QString> &furtherIds);
    QCoro::Task<void> fillSongRatingAsync(std::vector<IsrcSong> results, RatingUpdates *out);
    QCoro::Task<std::vector<apple::RatingData>> ratingsByIdsAsync(std::vector<QString> ids);
    QCoro::Task<std::vector<apple::RatingData>> ratingBatchAsync(QString joinedIds);
    QCoro::Task<void> updateFromIsrcRatingAsync(RatingUpdates updates);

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
    RatingDeps m_ratings;
    utils::Logger &m_logger;
    QHash<QString, std::shared_ptr<RefreshRun>> m_refreshes;

    std::optional<QString> m_ratingUserToken;
    bool m_hasRatingUserToken = false;
    QHash<QString, int> m_saveGenerations;
    QHash<QString, std::shared_ptr<SaveLink>> m_savesInFlight;
    QHash<QString, int> m_ratingsBeforeSave;
    QHash<QString, std::shared_ptr<RatingRead>> m_ratingReadsInFlight;
    int m_detachedRatingWork = 0;
    std::optional<QSet<QString>> m_librarySongs;
    bool m_libraryLoaded = false;
};

} // namespace lirva::app::catalogue
