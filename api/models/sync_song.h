/*
 * Describes a song entirely through optional members, so a default-constructed one has nothing
 * set. Albums and playlists both embed it, so a change to its fields affects both.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/song_attributes.h"
#include "api/models/song_relationships.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One song as the backend stores it.
struct SyncSong {
    std::optional<SongAttributes> attributes;
    std::optional<SongRelationships> relationships;
    std::optional<QString> href;
    std::optional<QString> id;
    // Unset is distinct from 0, so test for presence rather than for a non-zero value.
    std::optional<qint64> order;

    LIRVA_API_MODEL(SyncSong);
    static constexpr auto fields() {
        return std::tuple{field("attributes", &SyncSong::attributes),
                          field("relationships", &SyncSong::relationships),
                          field("href", &SyncSong::href), field("id", &SyncSong::id),
                          field("order", &SyncSong::order)};
    }
};

} // namespace lirva::api::models
