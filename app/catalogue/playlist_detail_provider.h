#pragma once

#include "app/apple/playlist/playlist.h"
#include "app/apple/song/song.h"
#include "app/auth/common/auth_fwd.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::catalogue {

class PlaylistCatalogSource;
class PlaylistDetailRepository;

// Catalogue playlists with their tracks, through the six-day
// "playlistDetail" cache: one for the playlist page (its first track page
// only), and batches by id for collections, recents and the playlist sync,
// whose tracks are paged to the end 100 at a time.
class PlaylistDetailProvider {
public:
    static constexpr int kBatchSize = 24;

    // Fills the personal ratings of a playlist's tracks in place.
    using RatingFill = std::function<QCoro::Task<void>(apple::Playlist)>;

    PlaylistDetailProvider(PlaylistDetailRepository &repository, PlaylistCatalogSource &source,
                           const auth::AuthStoreReader &authStore, utils::Logger &logger,
                           RatingFill ratings = {});

    // One playlist: the cached copy when `useCache`, else (or without one)
    // the catalogue's, stored without waiting. None when the catalogue has
    // none.
    QCoro::Task<std::optional<apple::Playlist>> fetchAsync(QString storeFront, QString id,
                                                           bool useCache = true);
    // The tracks' personal ratings, filled in place.
    QCoro::Task<void> fetchSongsAsync(apple::Playlist playlist);
    // Each distinct id once, in the order of first occurrence; ids the
    // catalogue does not answer are left out. Missing ids are asked for 24
    // at a time; with `includeTracks` every playlist's tracks are paged to
    // the end and stored again.
    QCoro::Task<std::vector<apple::Playlist>> getPlaylistsByIdAsync(QStringList ids,
                                                                    bool includeTracks = true);

    // Appends the following track pages to the playlist until there is no
    // `next`, a page is missing or empty; changes it in place and returns it.
    QCoro::Task<apple::Playlist> getPlaylistNextAsync(apple::Playlist playlist, QString storeFront);
    // The playlist with one more track page appended (and its `next`
    // replaced); none when there is no `next` or the page is missing or
    // empty. The page's songs are read in `storeFront`.
    QCoro::Task<std::optional<apple::Playlist>> nextTracksPageAsync(apple::Playlist playlist,
                                                                    QString storeFront);
    // Stores the playlist again (not awaited): a paged playlist is found
    // with all its pages loaded so far.
    void savePlaylist(const apple::Playlist &playlist, const QString &storeFront);

private:
    QCoro::Task<std::vector<apple::Playlist>> getPlaylistsIdsAsync(QString ids, bool includeTracks);

    PlaylistDetailRepository &m_repository;
    PlaylistCatalogSource &m_source;
    const auth::AuthStoreReader &m_authStore;
    utils::Logger &m_logger;
    RatingFill m_ratings;
};

// The `next` of a playlist's tracks, none when absent or the text "null".
[[nodiscard]] std::optional<QString> playlistTracksNext(const apple::Playlist &playlist);
// The playlist's tracks (the very song objects), empty without any.
[[nodiscard]] std::vector<apple::SongPtr> playlistTracks(const apple::Playlist &playlist);

} // namespace lirva::app::catalogue
