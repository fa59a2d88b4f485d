#pragma once

#include "app/apple/playlist/playlist.h"
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify.h"

namespace lirva::app::spotify_import {

// An imported playlist as the playlist page shows it: id "sp.p-" + its id,
// type "spotifyPlaylist", its name, owner, description and first image, and
// one song per track known by its ISRC (with the track's name, artist,
// album and length until the catalogue's song fills it in). Tracks without
// an ISRC cannot be found in the catalogue and are left out.
[[nodiscard]] apple::Playlist
playlistFromSpotify(const QString &id, const services::network::PlaylistSpotify &playlist);

} // namespace lirva::app::spotify_import
