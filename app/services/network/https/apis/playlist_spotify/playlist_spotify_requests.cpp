/*
 * Turns playlist ids into ready requests: each constructor works out the URL, verb, body and JSON
 * reader and hands them to the shared base, which only stores them. Nothing is sent here. The
 * single-playlist requests put the id in the path, while the metadata request carries its ids in a
 * JSON body.
 */
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify_requests.h"

namespace lirva::app::services::network {

namespace {

using base::config::EndPoint;
using base::config::QueryParameters;

} // namespace

// The reader yields none when the answer cannot be read as a playlist, so the caller has to check
// the optional even after a successful response.
GetPlaylistSpotifyRequest::GetPlaylistSpotifyRequest(const base::config::Api &api,
                                                     const QString &playlistId, bool refresh)
    : PlaylistSpotifyRequest(
          QStringLiteral("GetPlaylistSpotifyRequest"),
          api.getUrl(EndPoint::withoutParams(HttpsRequestBase::pathSegment(playlistId)),
                     QueryParameters{{QStringLiteral("limit"), "50"}}),
          HttpsMethod::get, std::nullopt, refresh,
          [](const utils::Json &map) { return PlaylistSpotify::fromMap(map); }) {}

// Refresh is fixed to true because the status is polled: a cached answer would keep repeating an
// old state. The "/status" suffix is added after pathSegment has handled the id, so its slash
// stays a path separator.
GetPlaylistStatusSpotifyRequest::GetPlaylistStatusSpotifyRequest(const base::config::Api &api,
                                                                 const QString &playlistId)
    : PlaylistSpotifyRequest(
          QStringLiteral("GetPlaylistStatusSpotifyRequest"),
          api.getUrl(EndPoint::withoutParams(HttpsRequestBase::pathSegment(playlistId) +
                                             QStringLiteral("/status"))),
          HttpsMethod::get, std::nullopt, true,
          [](const utils::Json &map) { return SpotifyPlaylistStatus::fromMap(map); }) {}

namespace {

// Two ids "a" and "b" give {"playlists":["a","b"]}. The list starts as an explicit array so that
// no ids give [] and not null.
utils::Json playlistSpotifyMetadataBody(const QStringList &ids) {
    utils::Json list = utils::Json::array();
    for (const QString &id : ids) {
        list.push_back(id.toStdString());
    }
    utils::Json body = utils::Json::object();
    body["playlists"] = std::move(list);
    return body;
}

} // namespace

// The result type is a plain playlist, not an optional, so a failed read becomes a
// default-constructed playlist.
GetPlaylistsMetadataSpotifyRequest::GetPlaylistsMetadataSpotifyRequest(const base::config::Api &api,
                                                                       const QStringList &ids)
    : PlaylistSpotifyRequest(QStringLiteral("GetPlaylistsMetadataSpotifyRequest"),
                             api.getUrl(EndPoint::withoutParams(QStringLiteral("metadata"))),
                             HttpsMethod::post, playlistSpotifyMetadataBody(ids), false,
                             [](const utils::Json &map) {
                                 // The service's multi-response reader hands over objects only.
                                 return PlaylistSpotify::fromMap(map).value_or(PlaylistSpotify{});
                             }) {}

} // namespace lirva::app::services::network
