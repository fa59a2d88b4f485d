#pragma once

#include "app/auth/common/auth_fwd.h"
#include "app/catalogue/isrc_song.h"
#include "app/catalogue/song_lookup.h"
#include "app/catalogue/update_rating_song.h"
#include "app/services/network/https/apis/https_apis_fwd.h"
#include "utils/rating_type.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::utils {
class Logger;
}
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
class SongLibrary;
class SongRepository;
class SongStore;

// The user's personal song ratings. A rating belongs to a recording (its
// ISRC key), not to a catalogue id: every id of the recording is written
// when the user rates one of them.
//
// A rating never changes a song someone holds: it publishes a new song
// object (on the store's `songRating`, and to later lookups), so views and
// queues only ever see songs that stay as they were handed out.
class SongRatings final : public SongRatingFill {
public:
    static constexpr int kRatingReadBatchSize = 90;

    // The collaborators the personal ratings need.
    struct Deps {
        services::network::RatingAppleHttpsService &ratingService;
        services::cache_base::TaskSaver &taskSaver;
        apple::SongRatingBackend &backend;
        // The ratings of songs' artists; without it a song's artist counts
        // as unrated and cannot be rated.
        catalogue::ArtistProvider *artists = nullptr;
        // Whether a liked song also goes into the library; unset means yes.
        std::function<bool()> loveToLibrary{};
        // Told of every rating written (like, dislike or unrated) with the
        // recording's ISRC key, before it is saved; for analytics.
        std::function<void(utils::RatingType, const QString &)> reportRating{};
        // The per-id and per-recording rating memory holds at most this many
        // entries each; past it the memory starts over and ratings are read
        // again when needed.
        int memoryLimit = 20000;
    };

    SongRatings(SongStore &store, SongRepository &repository,
                const auth::AuthStoreReader &authStore, SongLookup &lookup, SongLibrary &library,
                Deps deps, utils::Logger &logger);
    ~SongRatings() override;
    SongRatings(const SongRatings &) = delete;
    SongRatings &operator=(const SongRatings &) = delete;

    // The known personal rating of a recording: by ISRC key, else by the
    // rating read for the catalogue id; none while unknown.
    [[nodiscard]] std::optional<int> personalRating(const std::optional<QString> &isrc,
                                                    const std::optional<QString> &id);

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
    getSongsWithRatingAsync(std::vector<apple::SongPtr> songs, bool onlyCache = true,
                            SongLookupProgress progress = {});
    // The album's tracks, likewise (the network is allowed); none without
    // tracks.
    QCoro::Task<std::optional<std::vector<apple::SongPtr>>>
    getSongsWithRatingAlbumAsync(apple::Album album);
    QCoro::Task<std::optional<std::vector<apple::SongPtr>>>
    getSongsWithRatingPlAsync(apple::Playlist playlist);

    // The rating queue's send: only values the backend does not have yet
    // go out, and they count as sent only once the backend accepted them.
    [[nodiscard]] QCoro::Task<bool> sendRatingForLirva(QStringList isrcs, int value);

    // Saves again the ratings whose save had not ended when the program last
    // stopped (each is shown at once, as when it was given). The app starts
    // it once the provider is made; nothing while signed out.
    QCoro::Task<void> resumeUnsavedRatingsAsync();

    // Saves of ratings running or waiting (tests wait for them).
    [[nodiscard]] int ratingSavesInFlight() const {
        return static_cast<int>(m_savesInFlight.size()) + m_detachedWork;
    }

    [[nodiscard]] IsrcSong withPersonalRating(IsrcSong entry) override;
    void applyPersonalRating(apple::Song &song) override;
    [[nodiscard]] QCoro::Task<std::vector<IsrcSong>>
    processSongsAsync(std::vector<IsrcSong> results) override;

private:
    struct SaveLink;
    struct RatingRead;
    using RatingUpdates = std::vector<std::pair<QString, std::vector<UpdateRatingSong>>>;

    QCoro::Task<void> addSongToLibraryDetached(QString id);
    void ensurePersonalRatingIdentity();
    void boundRatingMemory();
    // The rating `applyPersonalRating` gives the song; none when it leaves
    // the song as it is.
    [[nodiscard]] std::optional<qint64> ratingToApply(const apple::Song &song);
    QCoro::Task<void> rateAsync(QString id, std::optional<QString> isrc, utils::RatingType type);
    QCoro::Task<void> savePersonalRatingAsync(QString id, QString key, utils::RatingType type);
    QCoro::Task<void> saveBodyAsync(QString id, QString key, utils::RatingType type,
                                    std::optional<QString> token, int generation, int before);
    void publishPersonalRating(const QString &id, const QString &key, int value,
                               const std::vector<QString> &furtherIds);
    QCoro::Task<std::vector<IsrcSong>> fillSongRatingAsync(std::vector<IsrcSong> results,
                                                           RatingUpdates *out);
    QCoro::Task<std::vector<apple::RatingData>> ratingsByIdsAsync(std::vector<QString> ids);
    QCoro::Task<std::vector<apple::RatingData>> ratingBatchAsync(QString joinedIds);
    QCoro::Task<void> updateFromIsrcRatingAsync(RatingUpdates updates);
    // The reconciliation a lookup starts and does not wait for.
    QCoro::Task<void> reconcileDetachedAsync(RatingUpdates updates);
    void rememberPersonalRating(const std::optional<QString> &isrc, int value);

    SongStore &m_store;
    SongRepository &m_repository;
    const auth::AuthStoreReader &m_authStore;
    SongLookup &m_lookup;
    SongLibrary &m_library;
    Deps m_deps;
    utils::Logger &m_logger;

    std::optional<QString> m_ratingUserToken;
    bool m_hasRatingUserToken = false;
    QHash<QString, int> m_saveGenerations;
    QHash<QString, std::shared_ptr<SaveLink>> m_savesInFlight;
    QHash<QString, int> m_ratingsBeforeSave;
    QHash<QString, std::shared_ptr<RatingRead>> m_ratingReadsInFlight;
    int m_detachedWork = 0;
    // Tells the rows of two saves of one recording apart.
    int m_unsavedRatingWrites = 0;
    // Gone with this object: the start's replay of unsaved ratings is spawned
    // when the provider is made and may still wait on the task store when
    // its owner is torn down.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lirva::app::catalogue
