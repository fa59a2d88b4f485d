/*
 * Joins a playlist to its curator and its tracks. It is kept out of playlist.h, which only
 * forward-declares the class, because the curator headers included here include playlist.h
 * themselves.
 */
#pragma once

#include "app/apple/curator/curator_lists.h"
#include "app/apple/song/song_lists.h"

#include <optional>

namespace lirva::app::apple {

class PlaylistRelationships {
public:
    std::optional<CuratorRelationship> curator;
    std::optional<TrackRelationship> tracks;

    [[nodiscard]] static PlaylistRelationships fromMap(const Json &map, const ReadContext &context);
    [[nodiscard]] Json toMap() const;
    [[nodiscard]] Json toSync() const;
    bool operator==(const PlaylistRelationships &other) const {
        return curator == other.curator && tracks == other.tracks;
    }
};

} // namespace lirva::app::apple
