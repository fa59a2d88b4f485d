/*
 * Declares an answer body with one token that may be absent and whose field entry carries
 * field_option::kSecret.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// The realtime connection or subscription token.
struct WSConnectResponse {
    std::optional<QString> token;

    LIRVA_API_MODEL(WSConnectResponse);
    static constexpr auto fields() {
        return std::tuple{field("token", &WSConnectResponse::token, field_option::kSecret)};
    }
};

} // namespace lirva::api::models
