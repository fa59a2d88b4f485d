/*
 * Models an artist with the same six keys as Album, but with artist-specific attributes and
 * relationships. The descriptive data sits in the nested attributes, while this level holds
 * identity, metadata and links to other resources.
 */
#pragma once

#include "api/models/artist_attributes.h"
#include "api/models/artist_relationships.h"
#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// An artist resource of the catalogue mirror.
struct Artist {
    std::optional<QString> href;
    std::optional<QString> id;
    // Raw JSON and not wrapped in an optional, unlike the members around it, so the has_value()
    // test used for them does not apply.
    Json meta;
    std::optional<ArtistAttributes> attributes;
    // Unset as a whole, or set with single pages unset inside, so both levels need a test.
    std::optional<ArtistRelationships> relationships;
    std::optional<QString> type;

    LIRVA_API_MODEL(Artist);
    static constexpr auto fields() {
        return std::tuple{field("href", &Artist::href),
                          field("id", &Artist::id),
                          field("meta", &Artist::meta),
                          field("attributes", &Artist::attributes),
                          field("relationships", &Artist::relationships),
                          field("type", &Artist::type)};
    }
};

} // namespace lirva::api::models
