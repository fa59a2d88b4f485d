#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of resuming the hosting of a shared session.
struct ResumeShareSessionRequest {
    QString connectionId;

    LIRVA_API_MODEL(ResumeShareSessionRequest);
    static constexpr auto fields() {
        return std::tuple{field("connectionId", &ResumeShareSessionRequest::connectionId)};
    }
};

} // namespace lirva::api::models
