#pragma once

#include "app/apple/artist/artist.h"

#include <optional>
#include <vector>

namespace lirva::app::apple {

// The artists of a song or an album, or an artist's similar artists.
struct ArtistRelationship : Relationship {
    std::optional<std::vector<Artist>> data;

    // "data" must be a list of objects when present.
    [[nodiscard]] static ArtistRelationship fromMap(const Json &map, const ReadContext &context);
    // Only "data".
    [[nodiscard]] Json toMap() const;
    bool operator==(const ArtistRelationship &other) const {
        return href == other.href && next == other.next && data == other.data &&
               lastPageLoaded == other.lastPageLoaded;
    }
};

struct ArtistResponse : ResponseRoot {
    std::optional<std::vector<Artist>> data;

    [[nodiscard]] static std::optional<ArtistResponse> fromMap(const Json &map,
                                                               const ReadContext &context);
    [[nodiscard]] Json toMap() const;
    bool operator==(const ArtistResponse &other) const {
        return href == other.href && next == other.next && data == other.data &&
               errors == other.errors;
    }
};

} // namespace lirva::app::apple
