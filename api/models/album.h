/*
 * Models an album as identity texts, free-form metadata and two nested models, with fields() as
 * the key table. Through relationships an album can hold artists, whose own relationships can hold
 * albums again.
 */
#pragma once

#include "api/models/album_attributes.h"
#include "api/models/album_relationships.h"
#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// An album resource of the catalogue mirror.
struct Album {
    std::optional<QString> href;
    std::optional<QString> id;
    // Kept as raw JSON with no model of its own, so its content has to be inspected before use.
    Json meta;
    // Can be unset even when id is present, so test it before reading the album's name or artwork.
    std::optional<AlbumAttributes> attributes;
    std::optional<AlbumRelationships> relationships;
    std::optional<QString> type;

    LIRVA_API_MODEL(Album);
    static constexpr auto fields() {
        return std::tuple{field("href", &Album::href),
                          field("id", &Album::id),
                          field("meta", &Album::meta),
                          field("attributes", &Album::attributes),
                          field("relationships", &Album::relationships),
                          field("type", &Album::type)};
    }
};

} // namespace lirva::api::models
