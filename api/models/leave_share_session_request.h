/*
 * Carries the one connection id needed to leave a session.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of leaving a shared session.
struct LeaveShareSessionRequest {
    // Required: fromJson throws without it, yet an empty text passes.
    QString connectionId;

    LIRVA_API_MODEL(LeaveShareSessionRequest);
    static constexpr auto fields() {
        return std::tuple{field("connectionId", &LeaveShareSessionRequest::connectionId)};
    }
};

} // namespace lirva::api::models
