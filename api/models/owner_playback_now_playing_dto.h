/*
 * Records which track is playing and how far it has got. The track is named by two separate texts,
 * trackInstanceId and catalogId, and the two position numbers can be set independently of each
 * other. fields() names the keys of all seven members.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// The track a playback device plays now.
struct OwnerPlaybackNowPlayingDto {
    std::optional<QString> trackInstanceId;
    std::optional<QString> catalogId;
    std::optional<QString> name;
    std::optional<QString> artistName;
    std::optional<QString> playerState;
    // Whole milliseconds: 61000 is one minute and one second.
    std::optional<qint64> positionMs;
    // Needs the 64-bit type, as a signed 32-bit count of milliseconds runs out after about 24.8
    // days.
    std::optional<qint64> positionAtServerTimeMs;

    LIRVA_API_MODEL(OwnerPlaybackNowPlayingDto);
    static constexpr auto fields() {
        return std::tuple{
            field("trackInstanceId", &OwnerPlaybackNowPlayingDto::trackInstanceId),
            field("catalogId", &OwnerPlaybackNowPlayingDto::catalogId),
            field("name", &OwnerPlaybackNowPlayingDto::name),
            field("artistName", &OwnerPlaybackNowPlayingDto::artistName),
            field("playerState", &OwnerPlaybackNowPlayingDto::playerState),
            field("positionMs", &OwnerPlaybackNowPlayingDto::positionMs),
            field("positionAtServerTimeMs", &OwnerPlaybackNowPlayingDto::positionAtServerTimeMs)};
    }
};

} // namespace lirva::api::models
