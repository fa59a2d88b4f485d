/*
 * Holds a playlist's curator and tracks in two independent optionals, each under its own key in
 * fields().
 */
#pragma once

#include "api/models/curator_relationship.h"
#include "api/models/model_codec.h"
#include "api/models/track_relationship.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A playlist's related resources.
struct PlaylistRelationships {
    // The key is singular, unlike tracks and the keys of MusicVideoRelationships.
    std::optional<CuratorRelationship> curator;
    std::optional<TrackRelationship> tracks;

    LIRVA_API_MODEL(PlaylistRelationships);
    static constexpr auto fields() {
        return std::tuple{field("curator", &PlaylistRelationships::curator),
                          field("tracks", &PlaylistRelationships::tracks)};
    }
};

} // namespace lirva::api::models
