/*
 * Gathers what one connection needs to know about a shared session: its ids, channel, token, role,
 * capabilities and status. The members are all optional, and the key table marks the subscription
 * token and the host lease id as secret.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/session_role.h"
#include "api/models/share_local_playback_mode.h"
#include "api/models/share_session_capabilities_dto.h"
#include "api/models/share_session_status.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A shared session as one connection of one participant sees it; handed out when a session is
// started, joined or resumed.
struct ShareSessionContextDto {
    std::optional<qint64> protocolVersion;
    std::optional<QString> sessionId;
    // RenewHostLeaseRequest has a generation of the same optional type, so an empty one can be
    // copied there unchanged.
    std::optional<qint64> generation;
    std::optional<QString> connectionId;
    std::optional<QString> channel;
    std::optional<QString> subscriptionToken;
    std::optional<SessionRole> role;
    // A nested model whose flags are optional as well, so a set capabilities can still leave
    // canControl empty.
    std::optional<ShareSessionCapabilitiesDto> capabilities;
    std::optional<ShareLocalPlaybackMode> localPlaybackMode;
    std::optional<ShareSessionStatus> status;
    // Check it before filling a RenewHostLeaseRequest, where hostLeaseId is a plain text and
    // cannot express a missing value.
    std::optional<QString> hostLeaseId;

    LIRVA_API_MODEL(ShareSessionContextDto);
    static constexpr auto fields() {
        return std::tuple{
            field("protocolVersion", &ShareSessionContextDto::protocolVersion),
            field("sessionId", &ShareSessionContextDto::sessionId),
            field("generation", &ShareSessionContextDto::generation),
            field("connectionId", &ShareSessionContextDto::connectionId),
            field("channel", &ShareSessionContextDto::channel),
            field("subscriptionToken", &ShareSessionContextDto::subscriptionToken,
                  field_option::kSecret),
            field("role", &ShareSessionContextDto::role),
            field("capabilities", &ShareSessionContextDto::capabilities),
            field("localPlaybackMode", &ShareSessionContextDto::localPlaybackMode),
            field("status", &ShareSessionContextDto::status),
            field("hostLeaseId", &ShareSessionContextDto::hostLeaseId, field_option::kSecret)};
    }
};

} // namespace lirva::api::models
