#pragma once

#include "app/apple/album/album.h"
#include "app/apple/playlist/playlist.h"
#include "app/services/network/https/apis/https_apis_fwd.h"
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify.h"
#include "app/services/network/https/apis/spotify_models.h"
#include "app/spotify_import/spotify_input.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::spotify_import {

using services::network::PlaylistSpotify;
using services::network::spotify::AlbumSpotify;
using services::network::spotify::TrackSpotify;

struct SpotifyLoadResult {
    std::optional<PlaylistSpotify> playlist;
    std::optional<AlbumSpotify> album;
    QString id;
};

// The data access of the import: what a pasted text names, loading it,
// completing an album's tracks, the metadata of many playlists at once.
// It keeps nothing: the services cache and wait.
class SpotifyProvider {
public:
    struct Deps {
        services::network::PlaylistSpotifyHttpsService &playlists;
        services::network::AlbumSpotifyHttpsService &albums;
        services::network::TrackSpotifyHttpsService &tracks;
        utils::Logger &logger;
        // A user token of the streaming service is held.
        std::function<bool()> hasUserAuthorization;
        // The service's short-link hosts, compared with a link's host in
        // lower case.
        QStringList shortLinkHosts;
        // The page behind a short link (fetchShortLinkPage when empty).
        std::function<QCoro::Task<QByteArray>(QUrl url)> fetchPage;
    };

    static constexpr qint64 kAlbumTracksPage = 50;

    explicit SpotifyProvider(Deps deps);

    // None for blank input.
    [[nodiscard]] QCoro::Task<std::optional<SpotifyResolvedInput>> resolveInputAsync(QString input);
    [[nodiscard]] QCoro::Task<std::optional<SpotifyLoadResult>> loadByInputAsync(QString input);
    // Playlist and album ids let every HTTP failure through; for an unknown
    // kind the album is tried, then the playlist, 400 and 404 meaning "not
    // that kind".
    [[nodiscard]] QCoro::Task<SpotifyLoadResult>
    loadByResolvedInputAsync(SpotifyResolvedInput input);
    [[nodiscard]] QCoro::Task<std::optional<PlaylistSpotify>> fetchPlaylistByIdAsync(QString id);
    [[nodiscard]] QCoro::Task<std::optional<AlbumSpotify>> fetchAlbumByIdAsync(QString id);
    // The album's full tracks (with ISRCs): every track page, then the
    // distinct ids 50 at a time; none for an album without tracks.
    [[nodiscard]] QCoro::Task<std::optional<std::vector<TrackSpotify>>>
    fetchTracks(AlbumSpotify album);
    // By playlist id; no request for no ids.
    [[nodiscard]] QCoro::Task<std::map<QString, PlaylistSpotify>>
    fetchPlaylistsMetadataAsync(QStringList linksOrIds, bool forced = false);

    [[nodiscard]] static std::optional<QString> extractPlaylistId(const QString &text);
    [[nodiscard]] bool hasUserAuthorization() const;

private:
    [[nodiscard]] QCoro::Task<QString> expandShortLinkIfNeeded(QString text);
    [[nodiscard]] QCoro::Task<std::optional<PlaylistSpotify>>
    fetchPlaylistSuppressingUnknownTypeErrors(QString id);
    [[nodiscard]] QCoro::Task<std::optional<AlbumSpotify>>
    fetchAlbumSuppressingUnknownTypeErrors(QString id);

    Deps m_deps;
};

// The album of an imported album id ("sp.a-" + the service's id) with all
// its tracks, as the album page shows it; none for another id or an album
// the service does not know (400, 404). Other failures are thrown.
[[nodiscard]] QCoro::Task<std::optional<apple::Album>> importedAlbumAsync(SpotifyProvider &provider,
                                                                          QString id);

// The imported playlists among recent ids ("sp.p-" + the service's id, or a
// link or bare id of one), by the full recent id, from one metadata request
// for all of them; ids the service has no metadata for are left out. No
// request for none. Failures are thrown.
[[nodiscard]] QCoro::Task<QHash<QString, apple::Playlist>>
importedPlaylistsAsync(SpotifyProvider &provider, QStringList recentIds);

// The HTTP status of a failed request, when a response came.
[[nodiscard]] std::optional<int> spotifyHttpStatus(const std::exception_ptr &error);

} // namespace lirva::app::spotify_import
