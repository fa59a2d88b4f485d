#pragma once

#include "api/models/model_codec.h"
#include "api/models/share_local_playback_mode.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of joining a shared session through a link.
struct JoinShareSessionRequest {
    std::optional<ShareLocalPlaybackMode> localPlaybackMode;

    LIRVA_API_MODEL(JoinShareSessionRequest);
    static constexpr auto fields() {
        return std::tuple{field("localPlaybackMode", &JoinShareSessionRequest::localPlaybackMode)};
    }
};

} // namespace lirva::api::models
