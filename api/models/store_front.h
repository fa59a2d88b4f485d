/*
 * Describes a storefront as an id, type, link and nested attributes, each optional and bound to
 * its JSON key.
 */
#pragma once

#include "api/models/attributes.h"
#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A music-service storefront.
struct StoreFront {
    std::optional<QString> id;
    std::optional<QString> type;
    std::optional<QString> href;
    // Uses the general Attributes model, whereas Song and Station each have an attributes type of
    // their own.
    std::optional<Attributes> attributes;

    LIRVA_API_MODEL(StoreFront);
    static constexpr auto fields() {
        return std::tuple{field("id", &StoreFront::id), field("type", &StoreFront::type),
                          field("href", &StoreFront::href),
                          field("attributes", &StoreFront::attributes)};
    }
};

} // namespace lirva::api::models
