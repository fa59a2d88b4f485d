/*
 * Bundles a device, a share link and a session context into one result. The three are nested
 * models in separate optionals, so the type can also represent a device without a link or a
 * context. fields() gives each its key.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/owner_playback_device_dto.h"
#include "api/models/share_link.h"
#include "api/models/share_session_context_dto.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A playback device with the session connection the call granted.
struct OwnerPlaybackDeviceSessionDto {
    std::optional<OwnerPlaybackDeviceDto> device;
    // Check for a value first: reading an unset optional through the arrow operator is undefined
    // behaviour.
    std::optional<ShareLink> link;
    std::optional<ShareSessionContextDto> context;

    LIRVA_API_MODEL(OwnerPlaybackDeviceSessionDto);
    static constexpr auto fields() {
        return std::tuple{field("device", &OwnerPlaybackDeviceSessionDto::device),
                          field("link", &OwnerPlaybackDeviceSessionDto::link),
                          field("context", &OwnerPlaybackDeviceSessionDto::context)};
    }
};

} // namespace lirva::api::models
