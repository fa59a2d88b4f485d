/*
 * Describes the playlist import calls as immutable values: a template base stores everything a
 * request consists of and answers the HttpsRequest interface from it. The derived classes add only
 * constructors, which choose those values and the result type. A new request therefore needs no
 * overrides unless it departs from the base, for instance in authorization.
 */
#pragma once

#include "app/base/config/api.h"
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify.h"
#include "app/services/network/https/apis/playlist_spotify/spotify_playlist_status.h"
#include "app/services/network/https/https_request.h"

#include <QtCore/QStringList>

#include <optional>

namespace lirva::app::services::network {

// The requests of the playlist import, below the backend's
// "spotify/playlists" segment, in anonymous mode (the account token).
template <typename T>
class PlaylistSpotifyRequest : public HttpsRequest<T> {
public:
    using Transform = typename HttpsRequest<T>::Transform;

    // Arguments are taken by value and moved into the fields, so the request owns its data and
    // does not depend on the caller's objects staying alive.
    PlaylistSpotifyRequest(QString className, QUrl uri, HttpsMethod method, RequestBody body,
                           bool refresh, Transform transform)
        : m_className(std::move(className))
        , m_uri(std::move(uri))
        , m_method(method)
        , m_body(std::move(body))
        , m_refresh(refresh)
        , m_transform(std::move(transform)) {}

    [[nodiscard]] QString className() const override { return m_className; }
    [[nodiscard]] QUrl uri() const override { return m_uri; }
    [[nodiscard]] HttpsMethod method() const override { return m_method; }
    [[nodiscard]] RequestBody data() const override { return m_body; }
    // Fixed for the whole family and not a constructor argument; a derived request that needs the
    // other mode has to override it.
    [[nodiscard]] bool authorized() const override { return false; }
    [[nodiscard]] bool refresh() const override { return m_refresh; }
    // Handed out as a copy, so the reader can be used after the request itself is gone.
    [[nodiscard]] Transform transform() const override { return m_transform; }

private:
    // The fields have no setters, so a request shared between retries or waiting calls keeps the
    // same content.
    QString m_className;
    QUrl m_uri;
    HttpsMethod m_method;
    RequestBody m_body;
    bool m_refresh;
    Transform m_transform;
};

// The playlist with its first 50 tracks; from the response cache unless
// `refresh`.
class GetPlaylistSpotifyRequest final
    : public PlaylistSpotifyRequest<std::optional<PlaylistSpotify>> {
public:
    // The id is expected in normalised form, as nothing here extracts it from a link.
    GetPlaylistSpotifyRequest(const base::config::Api &api, const QString &playlistId,
                              bool refresh);
};

// Where the import stands; always fresh.
class GetPlaylistStatusSpotifyRequest final
    : public PlaylistSpotifyRequest<std::optional<SpotifyPlaylistStatus>> {
public:
    GetPlaylistStatusSpotifyRequest(const base::config::Api &api, const QString &playlistId);
};

// Card metadata of several playlists: {"playlists": [ids]}.
class GetPlaylistsMetadataSpotifyRequest final : public PlaylistSpotifyRequest<PlaylistSpotify> {
public:
    // The result type describes one playlist, although the call asks for several: the reader is
    // applied to one object at a time.
    GetPlaylistsMetadataSpotifyRequest(const base::config::Api &api, const QStringList &ids);
};

} // namespace lirva::app::services::network
