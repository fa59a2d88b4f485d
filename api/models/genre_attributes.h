/*
 * Holds the optional name nested in a genre resource.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A genre's attributes.
struct GenreAttributes {
    // An empty text counts as present and is written back.
    std::optional<QString> name;

    LIRVA_API_MODEL(GenreAttributes);
    static constexpr auto fields() { return std::tuple{field("name", &GenreAttributes::name)}; }
};

} // namespace lirva::api::models
