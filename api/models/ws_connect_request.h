#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of a realtime connect; without a channel it asks for a connection token, with one for a
// subscription token.
struct WSConnectRequest {
    std::optional<QString> channel;

    LIRVA_API_MODEL(WSConnectRequest);
    static constexpr auto fields() {
        return std::tuple{field("channel", &WSConnectRequest::channel)};
    }
};

} // namespace lirva::api::models
