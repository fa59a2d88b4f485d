#pragma once

#include "app/apple/album/album.h"
#include "app/apple/playlist/playlist.h"
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify.h"
#include "app/services/network/https/apis/spotify_models.h"

#include <optional>
#include <vector>

namespace lirva::app::spotify_import {

// An imported playlist as the playlist page shows it: id "sp.p-" + its id,
// type "spotifyPlaylist", its name, owner, description and first image, and
// one song per track known by its ISRC (with the track's name, artist,
// album and length until the catalogue's song fills it in). Tracks without
// an ISRC cannot be found in the catalogue and are left out.
[[nodiscard]] apple::Playlist
playlistFromSpotify(const QString &id, const services::network::PlaylistSpotify &playlist);

// An imported album as the album page shows it: id "sp.a-" + its id, type
// "spotifyAlbum", its name and first image, and one placeholder song per
// track known by its ISRC (with the track's name until the catalogue's song
// fills it in): the given full tracks, else those of the album's own first
// track page. Tracks without an ISRC cannot be found and are left out.
[[nodiscard]] apple::Album albumFromSpotify(
    const services::network::spotify::AlbumSpotify &album,
    const std::optional<std::vector<services::network::spotify::TrackSpotify>> &tracks);

} // namespace lirva::app::spotify_import
