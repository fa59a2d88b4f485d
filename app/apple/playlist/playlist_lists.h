#pragma once

#include "app/apple/playlist/playlist.h"

#include <optional>
#include <vector>

namespace lirva::app::apple {

// The playlists of an artist or a curator.
struct PlaylistRelationship : Relationship {
    std::vector<Playlist> data;

    // "data" absent is empty; present, a list of objects.
    [[nodiscard]] static PlaylistRelationship fromMap(const Json &map, const ReadContext &context);
    // "href" and "data".
    [[nodiscard]] Json toMap() const;
    bool operator==(const PlaylistRelationship &other) const { return sameRelationship(other); }
};

struct PlaylistResponse : ResponseRoot {
    std::optional<std::vector<Playlist>> data;

    [[nodiscard]] static std::optional<PlaylistResponse> fromMap(const Json &map,
                                                                 const ReadContext &context);
    [[nodiscard]] Json toMap() const;
    bool operator==(const PlaylistResponse &other) const {
        return href == other.href && next == other.next && data == other.data &&
               errors == other.errors;
    }
};

} // namespace lirva::app::apple
