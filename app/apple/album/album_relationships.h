#pragma once

#include "app/apple/album/album.h"
#include "app/apple/artist/artist_lists.h"
#include "app/apple/genre/genre.h"
#include "app/apple/song/song_lists.h"

#include <memory>
#include <optional>

namespace lirva::app::apple {

class AlbumRelationships {
public:
    // Shared with every track of the album.
    std::shared_ptr<const ArtistRelationship> artists;
    std::optional<GenreRelationship> genres;
    std::optional<TrackRelationship> tracks;

    // Every track's own relationships are replaced by the album's artists.
    [[nodiscard]] static AlbumRelationships fromMap(const Json &map, const ReadContext &context);
    [[nodiscard]] Json toMap() const;
    bool operator==(const AlbumRelationships &other) const;
};

} // namespace lirva::app::apple
