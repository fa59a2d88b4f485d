/*
 * Carries a single optional name, so an unset name and an empty string remain different values.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of a link rename.
struct UpdateShareLinkRequest {
    std::optional<QString> name;

    LIRVA_API_MODEL(UpdateShareLinkRequest);
    static constexpr auto fields() {
        return std::tuple{field("name", &UpdateShareLinkRequest::name)};
    }
};

} // namespace lirva::api::models
