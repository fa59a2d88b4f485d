#pragma once

#include "app/apple/common/resource.h"
#include "app/apple/song/song.h"

#include <optional>
#include <vector>

namespace lirva::app::apple {

// A list of songs answered by the service.
struct SongResponse : ResponseRoot {
    std::optional<std::vector<SongPtr>> data;

    // None for null. "data" must be a list when present; elements that are
    // no object are logged and skipped.
    [[nodiscard]] static std::optional<SongResponse> fromMap(const Json &map,
                                                             const ReadContext &context);
    [[nodiscard]] Json toMap() const;
    bool operator==(const SongResponse &other) const;
};

// The "tracks" of an album or playlist. A text element is a bare ISRC and
// becomes a placeholder song.
struct TrackRelationship : Relationship {
    std::optional<std::vector<SongPtr>> data;

    [[nodiscard]] static TrackRelationship fromMap(const Json &map, const ReadContext &context);
    // One element of "data" as `fromMap` reads it, added to `songs` (none
    // for an element that is neither an ISRC nor a song).
    static void readElement(const Json &element, const ReadContext &context,
                            std::vector<SongPtr> &songs);
    [[nodiscard]] Json toMap() const;
    // The ISRCs as delivered of the songs that can be played (attributes, a
    // duration, play parameters, not unavailable).
    [[nodiscard]] Json toSync() const;
    // Its data takes no part.
    bool operator==(const TrackRelationship &other) const { return sameRelationship(other); }
};

} // namespace lirva::app::apple
