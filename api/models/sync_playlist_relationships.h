/*
 * Holds the optional relations of a playlist, reusing the track and song types that albums use.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/sync_curator_relationship.h"
#include "api/models/sync_song.h"
#include "api/models/sync_track_relationship.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A synced playlist's curator, tracks and songs.
struct SyncPlaylistRelationships {
    // Two levels can be empty: the relation may be unset, or it may be set with no ids in its
    // list.
    std::optional<SyncCuratorRelationship> curator;
    std::optional<SyncTrackRelationship> tracks;
    std::optional<std::vector<SyncSong>> songs;

    LIRVA_API_MODEL(SyncPlaylistRelationships);
    static constexpr auto fields() {
        return std::tuple{field("curator", &SyncPlaylistRelationships::curator),
                          field("tracks", &SyncPlaylistRelationships::tracks),
                          field("songs", &SyncPlaylistRelationships::songs)};
    }
};

} // namespace lirva::api::models
