#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// What the player needs to play a resource.
struct PlayParameters {
    std::optional<QString> id;
    std::optional<QString> kind{};

    LIRVA_API_MODEL(PlayParameters);
    static constexpr auto fields() {
        return std::tuple{field("id", &PlayParameters::id), field("kind", &PlayParameters::kind)};
    }
};

} // namespace lirva::api::models
