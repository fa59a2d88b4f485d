/*
 * Wraps the single optional playlists entry of a curator's relationships.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/playlist_relationship.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A curator's related resources.
struct CuratorRelationships {
    // When absent, toJson writes an empty object rather than a null entry.
    std::optional<PlaylistRelationship> playlists;

    LIRVA_API_MODEL(CuratorRelationships);
    static constexpr auto fields() {
        return std::tuple{field("playlists", &CuratorRelationships::playlists)};
    }
};

} // namespace lirva::api::models
