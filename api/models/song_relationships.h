/*
 * Groups the pages of resources linked to a song, each optional and paired with its JSON key.
 */
#pragma once

#include "api/models/album_relationship.h"
#include "api/models/artist_relationship.h"
#include "api/models/genre_relationship.h"
#include "api/models/model_codec.h"
#include "api/models/station_relationship.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A song's related resources.
struct SongRelationships {
    std::optional<AlbumRelationship> albums;
    std::optional<ArtistRelationship> artists;
    std::optional<GenreRelationship> genres;
    // The key is singular, but the value is still a page whose data is a vector. Its header only
    // declares Station, so code that reads the elements must include station.h.
    std::optional<StationRelationship> station;

    LIRVA_API_MODEL(SongRelationships);
    static constexpr auto fields() {
        return std::tuple{field("albums", &SongRelationships::albums),
                          field("artists", &SongRelationships::artists),
                          field("genres", &SongRelationships::genres),
                          field("station", &SongRelationships::station)};
    }
};

} // namespace lirva::api::models
