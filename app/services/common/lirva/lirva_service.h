#pragma once

#include "api/models/push_update.h"
#include "api/models/recent_album_user.h"
#include "api/models/recent_playlist_user.h"
#include "app/apple/playlist/playlist.h"
#include "app/apple/rating/artist_rating.h"
#include "app/apple/rating/rating_song.h"
#include "app/apple/song/song.h"
#include "app/catalogue/artist_rating_sync.h"
#include "app/services/common/lirva/lirva_answers.h"
#include "app/services/common/lirva/playlist_share_links.h"
#include "utils/json_sync.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::auth::lirva {
class AuthLirvaHttpsService;
struct VersionResponse;
} // namespace lirva::app::auth::lirva

namespace lirva::app::services::http_service_base {
class HttpService;
}

namespace lirva::app::services::common::lirva {

class PlaylistShareCache;

// Where the playlist sync finds the playlists and songs it sends; each may be
// empty (nothing found).
struct LirvaPlaylistSources {
    std::function<QCoro::Task<std::optional<apple::Playlist>>(QString id)> libraryPlaylist;
    std::function<QCoro::Task<std::vector<apple::Playlist>>(QStringList ids)> catalogPlaylists;
    std::function<QCoro::Task<std::vector<apple::SongPtr>>(std::vector<apple::SongPtr> songs)>
        songsBySongId;
};

struct LirvaServiceDeps {
    http_service_base::HttpService *http = nullptr;
    utils::Logger *logger = nullptr;
    PlaylistShareCache *shareCache = nullptr;
    // The backend's authentication service (push token, version check).
    std::shared_ptr<auth::lirva::AuthLirvaHttpsService> auth;
    // Reports a failed fire-and-forget write to analytics (not the crash
    // reporter).
    std::function<QCoro::Task<void>(std::exception_ptr error, QString stackTrace)> reportError;
    // The user's own storefront; empty while unknown.
    std::function<QString()> userStorefront;
    // Remembers that the push token reached the backend.
    std::function<void()> pushSent;
    // The catalogue copy of a song, for shares of songs not fully known.
    PlaylistShareRefresh refreshSong;
    // The product site, "https://host"; share links are built on it.
    QString siteOrigin;
    LirvaPlaylistSources playlists;
};

// The one facade of the product backend's legacy endpoints: recents,
// listening statistics, song ratings, favourites, notifications, shared
// playlists and their links, artist-rating privacy and sync, push token,
// version check and playlist sync. Loud reads throw the network error for
// the screen to show; quiet ones give none; fire-and-forget writes log and
// report their failure and never throw. Ids and storefronts put into a path
// are checked and encoded as one segment (LirvaPathError for a loud read,
// none for a quiet one). Lives on the UI loop for the whole process.
class LirvaService {
public:
    static constexpr const char *kTag = "LirvaService";

    explicit LirvaService(LirvaServiceDeps deps);

    [[nodiscard]] QCoro::Task<std::vector<RecentSongUser>> getRecentSongs();
    [[nodiscard]] QCoro::Task<std::vector<RecentSongUser>> getAllRecentSongs();
    QCoro::Task<void> addRecentSongs(apple::SongPtr song, std::optional<QString> storefront);
    QCoro::Task<void> addStatisticSongs(apple::SongPtr song, std::optional<QString> storefront,
                                        std::optional<QString> playlistId);
    // True only when the backend answered: a caller that keeps the rows
    // queued until then loses none.
    QCoro::Task<bool> addRatingSongs(apple::RatingResponseDto body);
    [[nodiscard]] QCoro::Task<std::optional<std::vector<RecentSongUser>>>
    getRatingSongs(bool liked);
    [[nodiscard]] QCoro::Task<std::optional<std::vector<api::models::RecentAlbumUser>>>
    getRecentAlbums();
    QCoro::Task<void> addRecentAlbums(QString albumId);
    [[nodiscard]] QCoro::Task<std::optional<std::vector<api::models::RecentPlaylistUser>>>
    getRecentPlaylists();
    QCoro::Task<void> addRecentPlaylists(QString playlistId);
    [[nodiscard]] QCoro::Task<std::vector<utils::Json>> getFavoritePlaylists();
    QCoro::Task<bool> saveFavoritePlaylist(std::optional<QString> imageUrl,
                                           std::optional<QString> name,
                                           std::optional<QString> playlistId,
                                           std::optional<QString> storeFront);
    QCoro::Task<bool> removeFavoritePlaylist(QString playlistId, QString storeFront);
    [[nodiscard]] QCoro::Task<std::optional<std::vector<api::models::PushUpdate>>>
    getNotifications();
    // The shared playlist's object; with `useCache`, the copy fetched before.
    [[nodiscard]] QCoro::Task<std::optional<utils::Json>> getSharedPlaylist(QString id,
                                                                            bool useCache);
    // The id of the account's shared stream of liked (or disliked) songs;
    // none on failure or when the answer carries no id.
    [[nodiscard]] QCoro::Task<std::optional<QString>> getShare(bool liked);
    // The web link of a list (see resolvePlaylistShareUrl); every failure
    // reaches the caller.
    [[nodiscard]] QCoro::Task<QString> getPlaylistShareUrl(QString name,
                                                           std::vector<apple::SongPtr> songs,
                                                           std::optional<QString> playlistId,
                                                           QString storefront,
                                                           bool composite = false);
    [[nodiscard]] QCoro::Task<std::optional<utils::Json>> getArtistPrivacy();
    QCoro::Task<bool> setArtistPrivacy(bool hideLikes, bool hideDislikes);
    [[nodiscard]] QCoro::Task<std::optional<utils::Json>>
    getPlaylistAuthorArtists(QString storefront, QString playlistId, bool likes, int offset);
    [[nodiscard]] QCoro::Task<std::optional<utils::Json>>
    getPlaylistAuthorRatingsSummary(QString storefront, QString playlistId);
    [[nodiscard]] QCoro::Task<std::optional<catalogue::ArtistRatingSyncResponse>>
    syncArtistRatingsAsync(std::vector<apple::ArtistRatingChange> changes,
                           std::vector<apple::ArtistRating> ratings);
    QCoro::Task<void> addPushAsync(QString token);
    [[nodiscard]] QCoro::Task<auth::lirva::VersionResponse>
    check(std::optional<QString> languageCode);
    QCoro::Task<void> checkAndSyncPlaylistsAsync(std::optional<apple::Playlist> playlist,
                                                 QString storefront);
    // The version of the curated list of all playlists; throws on failure.
    [[nodiscard]] QCoro::Task<int> getAllPlaylistsVersion();
    // The curated list of that version in the storefront, as answered;
    // throws on failure.
    [[nodiscard]] QCoro::Task<utils::Json> getAllPlaylists(int version, QString storefront);

    // Shared playlists fetched so far, by id.
    [[nodiscard]] const std::map<QString, utils::Json> &cacheLirvaMap() const {
        return m_cacheLirvaMap;
    }

private:
    [[nodiscard]] QCoro::Task<utils::Json> getJson(QString path, bool loud);
    [[nodiscard]] QCoro::Task<std::optional<utils::Json>> postJson(QString path, utils::Json body,
                                                                   bool loud);
    // Runs a fire-and-forget write; its failure is logged and reported.
    QCoro::Task<void> report(QString operation, std::function<QCoro::Task<void>()> write);
    // Tells the backend that the album or playlist `id` was opened: a body of
    // the id under `idKey`, with the user's storefront when one is known.
    QCoro::Task<void> addRecent(QString operation, QString path, const char *idKey, QString id);
    [[nodiscard]] QCoro::Task<QString> publishCustomPlaylist(QString name, QString storefront,
                                                             std::vector<apple::SongPtr> songs);
    [[nodiscard]] QCoro::Task<QString> createCustomPlaylist(QString name, QString storefront,
                                                            std::vector<apple::SongPtr> songs);
    [[nodiscard]] QCoro::Task<std::optional<utils::Json>> playlistAuthorGet(QString path);
    QCoro::Task<void> syncPlaylists(apple::Playlist playlist, QString storefront);
    [[nodiscard]] QString userStorefront() const;

    LirvaServiceDeps m_deps;
    std::map<QString, utils::Json> m_cacheLirvaMap;
};

} // namespace lirva::app::services::common::lirva
