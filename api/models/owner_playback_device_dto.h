/*
 * Describes one device and, when present, what it is playing. Texts and flags sit beside a nested
 * OwnerPlaybackNowPlayingDto, whose header is included because an optional stores its value
 * inline. fields() ties each member to a key of the same spelling.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/owner_playback_now_playing_dto.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One registered playback device of the user.
struct OwnerPlaybackDeviceDto {
    std::optional<QString> deviceId;
    std::optional<QString> name;
    std::optional<QString> platform;
    // This flag and the two after it have three states. A bare test of the optional accepts an
    // engaged false, so read them with value_or(false) or an explicit comparison.
    std::optional<bool> isCurrentDevice;
    std::optional<bool> isAvailable;
    std::optional<bool> requiresHostObservation;
    std::optional<QString> sessionId;
    // nullopt differs from an engaged value whose own members are all unset.
    std::optional<OwnerPlaybackNowPlayingDto> nowPlaying;

    LIRVA_API_MODEL(OwnerPlaybackDeviceDto);
    static constexpr auto fields() {
        return std::tuple{
            field("deviceId", &OwnerPlaybackDeviceDto::deviceId),
            field("name", &OwnerPlaybackDeviceDto::name),
            field("platform", &OwnerPlaybackDeviceDto::platform),
            field("isCurrentDevice", &OwnerPlaybackDeviceDto::isCurrentDevice),
            field("isAvailable", &OwnerPlaybackDeviceDto::isAvailable),
            field("requiresHostObservation", &OwnerPlaybackDeviceDto::requiresHostObservation),
            field("sessionId", &OwnerPlaybackDeviceDto::sessionId),
            field("nowPlaying", &OwnerPlaybackDeviceDto::nowPlaying)};
    }
};

} // namespace lirva::api::models
