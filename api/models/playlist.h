/*
 * Ties the members of a playlist resource to their JSON keys. The six keys are the same as those
 * of MusicVideo; the difference lies in the types behind attributes and relationships. Both nested
 * parts start unset, so check them before reading through them.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/playlist_attributes.h"
#include "api/models/playlist_relationships.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A playlist resource of the catalogue mirror.
struct Playlist {
    std::optional<QString> href;
    std::optional<QString> id;
    // Raw Json, so its contents have to be checked where they are read.
    Json meta;
    std::optional<PlaylistAttributes> attributes;
    std::optional<PlaylistRelationships> relationships;
    std::optional<QString> type;

    LIRVA_API_MODEL(Playlist);
    static constexpr auto fields() {
        return std::tuple{field("href", &Playlist::href),
                          field("id", &Playlist::id),
                          field("meta", &Playlist::meta),
                          field("attributes", &Playlist::attributes),
                          field("relationships", &Playlist::relationships),
                          field("type", &Playlist::type)};
    }
};

} // namespace lirva::api::models
