/*
 * Describes a curator as a resource with optional attributes and optional playlists. The playlists
 * are held by value, so the complete playlist list type must be included here. The opposite
 * direction, from a playlist to its curator, goes through a pointer to a forward-declared class,
 * and that keeps the two headers from needing each other.
 */
#pragma once

#include "app/apple/common/resource.h"
#include "app/apple/playlist/playlist_lists.h"

#include <optional>

namespace lirva::app::apple {

struct CuratorAttributes {
    std::optional<Artwork> artwork;
    std::optional<EditorialNotes> editorialNotes;
    std::optional<QString> name;
    std::optional<QString> url;

    [[nodiscard]] static CuratorAttributes fromMap(const Json &map);
    [[nodiscard]] Json toMap() const;
    bool operator==(const CuratorAttributes &) const = default;
};

struct CuratorRelationships {
    std::optional<PlaylistRelationship> playlists;

    [[nodiscard]] static CuratorRelationships fromMap(const Json &map, const ReadContext &context);
    [[nodiscard]] Json toMap() const;
    bool operator==(const CuratorRelationships &) const = default;
};

// The curator of a playlist, with the curator's own playlists.
class Curator final : public Resource {
public:
    std::optional<CuratorAttributes> attributes;
    std::optional<CuratorRelationships> relationships;

    [[nodiscard]] static std::optional<Curator> fromMap(const Json &map,
                                                        const ReadContext &context);
    [[nodiscard]] Json toMap() const override;
    // Goes further than Playlist's equality, which ends at sameResource: two curators with the
    // same resource fields but different names are unequal.
    bool operator==(const Curator &other) const {
        return sameResource(other) && attributes == other.attributes &&
               relationships == other.relationships;
    }
};

} // namespace lirva::app::apple
