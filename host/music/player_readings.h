#pragma once

#include "host/platform/music_player.h"
#include "host/platform/music_service.h"
#include "toolkit/value.h"

#include <QtCore/QString>

#include <optional>

namespace lirva::host::music {

// How the host names what the player reports. A status outside the six
// named ones is reported as stopped everywhere: by "currentPlayerState",
// on the "/player" stream and in error details. The host does not know what
// such a player is doing, and "stopped" is the one reading that makes the
// application neither show playback nor wait for it to end.
[[nodiscard]] platform::PlaybackStatus knownStatus(platform::PlaybackStatus status);

// "currentPlayerState": 0 stopped, 1 playing, 2 paused, 3 interrupted,
// 4 seeking forward, 5 seeking backward.
[[nodiscard]] int playbackStateCode(platform::PlaybackStatus status);
// "MPMusicPlaybackState…" names of the "/player" stream and error details.
[[nodiscard]] QString playbackStateName(platform::PlaybackStatus status);

[[nodiscard]] QString repeatModeName(std::optional<platform::RepeatMode> mode);
// "repeatstate.one" and "repeatstate.all" set those modes; any other text
// clears the mode.
[[nodiscard]] std::optional<platform::RepeatMode> repeatModeFromState(const QString &mode);

[[nodiscard]] QString readAudioQuality(const platform::MusicPlayer &player,
                                       const platform::MusicAuthorization &authorization);
// The map of the current entry when it holds a song; null otherwise.
[[nodiscard]] toolkit::Value readNowPlayingInfo(const platform::MusicPlayer &player);
[[nodiscard]] double readTrackDuration(const platform::MusicPlayer &player);

} // namespace lirva::host::music
