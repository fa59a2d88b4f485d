/*
 * Holds the optional relations of an album, so one can be absent without affecting the others. The
 * tracks are a plain list of strings, while the songs are whole SyncSong values.
 */
#pragma once

#include "api/models/artist_relationship.h"
#include "api/models/genre_relationship.h"
#include "api/models/model_codec.h"
#include "api/models/sync_song.h"
#include "api/models/sync_track_relationship.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A synced album's artists, genres, tracks and songs.
struct SyncAlbumRelationships {
    std::optional<ArtistRelationship> artists;
    std::optional<GenreRelationship> genres;
    std::optional<SyncTrackRelationship> tracks;
    // Unset and empty are different states here: no song list at all, or a list with no songs in
    // it.
    std::optional<std::vector<SyncSong>> songs;

    LIRVA_API_MODEL(SyncAlbumRelationships);
    static constexpr auto fields() {
        return std::tuple{field("artists", &SyncAlbumRelationships::artists),
                          field("genres", &SyncAlbumRelationships::genres),
                          field("tracks", &SyncAlbumRelationships::tracks),
                          field("songs", &SyncAlbumRelationships::songs)};
    }
};

} // namespace lirva::api::models
