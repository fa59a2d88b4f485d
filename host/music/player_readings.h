#pragma once

#include "host/platform/music_player.h"
#include "host/platform/music_service.h"
#include "toolkit/value.h"

#include <QtCore/QString>

#include <optional>

namespace lirva::host::music {

// How the host names what the player reports. A status outside the six
// named ones reads as stopped in "currentPlayerState" and in error details;
// on the "/player" stream it has a text of its own (below), on which the
// app only re-reads the player instead of believing playback stopped.
[[nodiscard]] platform::PlaybackStatus knownStatus(platform::PlaybackStatus status);

// "currentPlayerState": 0 stopped, 1 playing, 2 paused, 3 interrupted,
// 4 seeking forward, 5 seeking backward.
[[nodiscard]] int playbackStateCode(platform::PlaybackStatus status);
// "MPMusicPlaybackState…" names of error details ("playbackState" of
// "resume_failed"); an unnamed status is "MPMusicPlaybackStateStopped".
[[nodiscard]] QString playbackStateName(platform::PlaybackStatus status);
// The event text of the "/player" stream: the six names above, and
// "appleMusicPluginPlaying" for any other status.
[[nodiscard]] QString playerStreamStateName(platform::PlaybackStatus status);

[[nodiscard]] QString repeatModeName(std::optional<platform::RepeatMode> mode);
// "repeatstate.one" and "repeatstate.all" set those modes; any other text
// clears the mode.
[[nodiscard]] std::optional<platform::RepeatMode> repeatModeFromState(const QString &mode);

[[nodiscard]] QString readAudioQuality(const platform::MusicPlayer &player,
                                       const platform::MusicAuthorization &authorization);
// The map of the current entry when it holds a song; null otherwise. It
// has "isPreview" true while the player plays the songs' preview clips.
[[nodiscard]] toolkit::Value readNowPlayingInfo(const platform::MusicPlayer &player);
[[nodiscard]] double readTrackDuration(const platform::MusicPlayer &player);

} // namespace lirva::host::music
