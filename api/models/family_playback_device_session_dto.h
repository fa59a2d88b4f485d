/*
 * Pairs a device with a session context, both nested models read by their own codecs.
 */
#pragma once

#include "api/models/family_playback_device_dto.h"
#include "api/models/model_codec.h"
#include "api/models/share_session_context_dto.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A family member's device with the granted session connection.
struct FamilyPlaybackDeviceSessionDto {
    std::optional<FamilyPlaybackDeviceDto> device;
    // The text form includes the context's own toString, so its secrets are hidden by the options
    // in its field list, not by this one.
    std::optional<ShareSessionContextDto> context;

    LIRVA_API_MODEL(FamilyPlaybackDeviceSessionDto);
    static constexpr auto fields() {
        return std::tuple{field("device", &FamilyPlaybackDeviceSessionDto::device),
                          field("context", &FamilyPlaybackDeviceSessionDto::context)};
    }
};

} // namespace lirva::api::models
