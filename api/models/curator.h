/*
 * Models a curator with the same six keys as Album and Artist, so the three differ in their
 * attribute and relationship types. The nested models are held by value and are copied along with
 * the curator.
 */
#pragma once

#include "api/models/curator_attributes.h"
#include "api/models/curator_relationships.h"
#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A curator resource of the catalogue mirror.
struct Curator {
    std::optional<QString> href;
    std::optional<QString> id;
    // Raw JSON outside any optional, so look at the JSON value itself to learn whether it holds
    // something.
    Json meta;
    std::optional<CuratorAttributes> attributes;
    std::optional<CuratorRelationships> relationships;
    std::optional<QString> type;

    LIRVA_API_MODEL(Curator);
    static constexpr auto fields() {
        // Each entry ties a JSON key to a member; a member added above needs an entry here as well
        // to get a key.
        return std::tuple{field("href", &Curator::href),
                          field("id", &Curator::id),
                          field("meta", &Curator::meta),
                          field("attributes", &Curator::attributes),
                          field("relationships", &Curator::relationships),
                          field("type", &Curator::type)};
    }
};

} // namespace lirva::api::models
