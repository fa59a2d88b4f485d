/*
 * Groups the pages of resources linked to an artist, each optional and each under its own JSON
 * key. The page types are held by value, so their headers are included in full and not
 * forward-declared.
 */
#pragma once

#include "api/models/album_relationship.h"
#include "api/models/genre_relationship.h"
#include "api/models/model_codec.h"
#include "api/models/music_video_relationship.h"
#include "api/models/playlist_relationship.h"
#include "api/models/station_relationship.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// An artist's related resources.
struct ArtistRelationships {
    // Leads back to Artist through Album and its relationships; code that walks these pages
    // recursively needs its own stopping rule.
    std::optional<AlbumRelationship> albums;
    std::optional<GenreRelationship> genres;
    std::optional<MusicVideoRelationship> musicVideos;
    std::optional<PlaylistRelationship> playlists;
    // The key and the member are singular, unlike the four others, yet the type is still a
    // relationship like theirs.
    std::optional<StationRelationship> station;

    LIRVA_API_MODEL(ArtistRelationships);
    static constexpr auto fields() {
        return std::tuple{field("albums", &ArtistRelationships::albums),
                          field("genres", &ArtistRelationships::genres),
                          field("musicVideos", &ArtistRelationships::musicVideos),
                          field("playlists", &ArtistRelationships::playlists),
                          field("station", &ArtistRelationships::station)};
    }
};

} // namespace lirva::api::models
