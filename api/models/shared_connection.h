/*
 * Describes one connection record and the JSON keys its values go under. Every member is an
 * optional that starts empty, so a missing value stays distinct from false or from an empty text.
 * The tuple from fields() pairs each key with a pointer to its member.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/session_role.h"
#include "api/models/share_local_playback_mode.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One participant's connection to a shared session.
struct SharedConnection {
    std::optional<QString> id;
    std::optional<QString> linkId;
    std::optional<QString> sessionId;
    std::optional<QString> userId;
    std::optional<SessionRole> role;
    std::optional<ShareLocalPlaybackMode> localPlaybackMode;
    // An empty optional means unknown, not false, so test for a value before reading it.
    std::optional<bool> isActive;
    // None of the three times is registered with field_option::kUtc, unlike nextRefreshAfterUtc in
    // SpotifyPlaylistRefreshResponse.
    std::optional<Timestamp> connectedAt;
    std::optional<Timestamp> lastSeenAt;
    std::optional<Timestamp> disconnectedAt;
    std::optional<QString> disconnectReason;

    LIRVA_API_MODEL(SharedConnection);
    // A new member needs an entry here as well, or the tuple leaves it out.
    static constexpr auto fields() {
        return std::tuple{field("id", &SharedConnection::id),
                          field("linkId", &SharedConnection::linkId),
                          field("sessionId", &SharedConnection::sessionId),
                          field("userId", &SharedConnection::userId),
                          field("role", &SharedConnection::role),
                          field("localPlaybackMode", &SharedConnection::localPlaybackMode),
                          field("isActive", &SharedConnection::isActive),
                          field("connectedAt", &SharedConnection::connectedAt),
                          field("lastSeenAt", &SharedConnection::lastSeenAt),
                          field("disconnectedAt", &SharedConnection::disconnectedAt),
                          field("disconnectReason", &SharedConnection::disconnectReason)};
    }
};

} // namespace lirva::api::models
