/*
 * Groups the links from one music video to its albums, artists and genres. Each link sits in its
 * own optional, so one can be unset while the others hold a value. fields() names the three keys.
 */
#pragma once

#include "api/models/album_relationship.h"
#include "api/models/artist_relationship.h"
#include "api/models/genre_relationship.h"
#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A music video's related resources.
struct MusicVideoRelationships {
    // Held by value, so the relationship headers must be included; a forward declaration would not
    // be enough.
    std::optional<AlbumRelationship> albums;
    std::optional<ArtistRelationship> artists;
    std::optional<GenreRelationship> genres;

    LIRVA_API_MODEL(MusicVideoRelationships);
    static constexpr auto fields() {
        return std::tuple{field("albums", &MusicVideoRelationships::albums),
                          field("artists", &MusicVideoRelationships::artists),
                          field("genres", &MusicVideoRelationships::genres)};
    }
};

} // namespace lirva::api::models
