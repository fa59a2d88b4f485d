/*
 * Groups an album's artist, genre and track pages, each optional, under their JSON keys.
 */
#pragma once

#include "api/models/artist_relationship.h"
#include "api/models/genre_relationship.h"
#include "api/models/model_codec.h"
#include "api/models/track_relationship.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// An album's related resources.
struct AlbumRelationships {
    // Part of a type cycle: this page holds a vector of Artist, and an Artist's relationships hold
    // an album page. The vector keeps its elements on the heap, so the sizes stay finite.
    std::optional<ArtistRelationship> artists;
    std::optional<GenreRelationship> genres;
    std::optional<TrackRelationship> tracks;

    LIRVA_API_MODEL(AlbumRelationships);
    static constexpr auto fields() {
        return std::tuple{field("artists", &AlbumRelationships::artists),
                          field("genres", &AlbumRelationships::genres),
                          field("tracks", &AlbumRelationships::tracks)};
    }
};

} // namespace lirva::api::models
