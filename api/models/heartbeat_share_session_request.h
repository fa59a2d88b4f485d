#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of the presence heartbeat of a connection.
struct HeartbeatShareSessionRequest {
    QString connectionId;

    LIRVA_API_MODEL(HeartbeatShareSessionRequest);
    static constexpr auto fields() {
        return std::tuple{field("connectionId", &HeartbeatShareSessionRequest::connectionId)};
    }
};

} // namespace lirva::api::models
