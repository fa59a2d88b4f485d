/*
 * Describes a playlist through members that, apart from the JSON metadata, are optional, and lists
 * them by name in fields().
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/playlist_attributes.h"
#include "api/models/sync_playlist_relationships.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One playlist as the backend stores it.
struct SyncPlaylist {
    std::optional<SyncPlaylistRelationships> relationships;
    // Optional here, whereas SyncArtist has a plain id, so code that reads it must handle a
    // playlist without one.
    std::optional<QString> id;
    std::optional<PlaylistAttributes> attributes;
    std::optional<QString> href;
    Json meta;
    std::optional<QString> type;

    LIRVA_API_MODEL(SyncPlaylist);
    static constexpr auto fields() {
        return std::tuple{field("relationships", &SyncPlaylist::relationships),
                          field("id", &SyncPlaylist::id),
                          field("attributes", &SyncPlaylist::attributes),
                          field("href", &SyncPlaylist::href),
                          field("meta", &SyncPlaylist::meta),
                          field("type", &SyncPlaylist::type)};
    }
};

} // namespace lirva::api::models
