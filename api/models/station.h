/*
 * Wraps a station's attributes in the same kind of envelope that Song uses, and pairs each part
 * with its JSON key.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/station_attributes.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A station resource of the catalogue mirror; it has no relationships.
struct Station {
    std::optional<QString> href;
    std::optional<QString> id;
    Json meta;
    // The name and address shown to a user sit inside, so both levels of optional need a check.
    std::optional<StationAttributes> attributes;
    std::optional<QString> type;

    LIRVA_API_MODEL(Station);
    static constexpr auto fields() {
        return std::tuple{field("href", &Station::href), field("id", &Station::id),
                          field("meta", &Station::meta), field("attributes", &Station::attributes),
                          field("type", &Station::type)};
    }
};

} // namespace lirva::api::models
