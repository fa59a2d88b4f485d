/*
 * Holds what a song links to, where each link can be missing without the others.
 */
#pragma once

#include "app/apple/album/album_lists.h"
#include "app/apple/artist/artist_lists.h"
#include "app/apple/genre/genre.h"
#include "app/apple/station/station.h"

#include <optional>

namespace lirva::app::apple {

class SongRelationships {
public:
    std::optional<AlbumRelationship> albums;
    // Copies of the relationships share this one const object, so changing the artists means
    // setting a new pointer. It may be null.
    std::shared_ptr<const ArtistRelationship> artists;
    std::optional<GenreRelationship> genres;
    std::optional<StationRelationship> station;

    [[nodiscard]] static SongRelationships fromMap(const Json &map, const ReadContext &context);
    [[nodiscard]] Json toMap() const;
    bool operator==(const SongRelationships &other) const;
};

} // namespace lirva::app::apple
