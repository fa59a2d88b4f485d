/*
 * Wraps a song's attributes and relationships in a resource envelope of id, type and link, and
 * pairs each part with its JSON key.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/rating.h"
#include "api/models/song_attributes.h"
#include "api/models/song_relationships.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A song resource of the catalogue mirror (distinct from the application's song).
struct Song {
    std::optional<QString> href;
    std::optional<QString> id;
    // Raw JSON with no optional around it, so its content has no fixed shape in this struct.
    Json meta;
    // Attributes and relationships can each be missing on their own, so check both before reading
    // through them.
    std::optional<SongAttributes> attributes;
    std::optional<SongRelationships> relationships;
    std::optional<QString> type;
    std::optional<Rating> rating;

    LIRVA_API_MODEL(Song);
    static constexpr auto fields() {
        return std::tuple{field("href", &Song::href),
                          field("id", &Song::id),
                          field("meta", &Song::meta),
                          field("attributes", &Song::attributes),
                          field("relationships", &Song::relationships),
                          field("type", &Song::type),
                          field("rating", &Song::rating)};
    }
};

} // namespace lirva::api::models
