/*
 * Describes a playback device and, where given, what it is playing, all as optional entries.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/owner_playback_now_playing_dto.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One playback device of a family member.
struct FamilyPlaybackDeviceDto {
    std::optional<QString> deviceId;
    std::optional<QString> name;
    std::optional<QString> platform;
    // Has three states: only a JSON true or false fills it, so 1 or "true" reads as absent, which
    // is not equal to false.
    std::optional<bool> isAvailable;
    // Null or a missing entry leaves this empty, and toJson then omits the key.
    std::optional<OwnerPlaybackNowPlayingDto> nowPlaying;

    LIRVA_API_MODEL(FamilyPlaybackDeviceDto);
    static constexpr auto fields() {
        return std::tuple{field("deviceId", &FamilyPlaybackDeviceDto::deviceId),
                          field("name", &FamilyPlaybackDeviceDto::name),
                          field("platform", &FamilyPlaybackDeviceDto::platform),
                          field("isAvailable", &FamilyPlaybackDeviceDto::isAvailable),
                          field("nowPlaying", &FamilyPlaybackDeviceDto::nowPlaying)};
    }
};

} // namespace lirva::api::models
