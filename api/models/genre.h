/*
 * Represents a genre resource, with its identifying texts beside free-form meta data and nested
 * attributes.
 */
#pragma once

#include "api/models/genre_attributes.h"
#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A genre resource of the catalogue mirror.
struct Genre {
    std::optional<QString> href;
    std::optional<QString> id;
    // Keeps any JSON value, with null meaning absent, so toJson drops it. One nested too deeply
    // throws and fails the whole genre.
    Json meta;
    std::optional<GenreAttributes> attributes;
    std::optional<QString> type;

    LIRVA_API_MODEL(Genre);
    static constexpr auto fields() {
        return std::tuple{field("href", &Genre::href), field("id", &Genre::id),
                          field("meta", &Genre::meta), field("attributes", &Genre::attributes),
                          field("type", &Genre::type)};
    }
};

} // namespace lirva::api::models
