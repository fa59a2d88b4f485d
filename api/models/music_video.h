/*
 * Ties the members of a music-video resource to their JSON keys. fields() pairs each key with a
 * pointer to a member, so the table holds no values and is the same for all instances. Attributes
 * and relationships are nested models with tables of their own.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/music_video_attributes.h"
#include "api/models/music_video_relationships.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A music-video resource of the catalogue mirror.
struct MusicVideo {
    std::optional<QString> href;
    std::optional<QString> id;
    // Raw Json with no model behind it, so its shape is not fixed by a type.
    Json meta;
    std::optional<MusicVideoAttributes> attributes;
    std::optional<MusicVideoRelationships> relationships;
    std::optional<QString> type;

    LIRVA_API_MODEL(MusicVideo);
    static constexpr auto fields() {
        return std::tuple{field("href", &MusicVideo::href),
                          field("id", &MusicVideo::id),
                          field("meta", &MusicVideo::meta),
                          field("attributes", &MusicVideo::attributes),
                          field("relationships", &MusicVideo::relationships),
                          field("type", &MusicVideo::type)};
    }
};

} // namespace lirva::api::models
