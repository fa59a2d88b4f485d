#pragma once

#include <QtCore/QString>

#include <optional>

namespace lirva::app::services::common {

// What the system player does.
enum class PlayerStateType {
    none,
    play,
    pause,
    stop
};

// Repeat mode; the order matters where an index is stored.
enum class RepeatState {
    none,
    one,
    all
};

// Shuffle mode; the setting "shuffle" stores the index.
enum class ShuffleState {
    none,
    shuffle
};

enum class MediaType {
    none,
    audio,
    video
};

enum class PlaybackAudioQuality {
    unknown,
    notPlaying,
    lossyStereo,
    lossless,
    highResolutionLossless,
    dolbyAtmos,
    dolbyAudio,
    spatialAudio
};

// The "/music" methods the app sends; the value name is the method name.
enum class CallType {
    play,
    addPlay,
    cancelPlaybackOperation,
    pause,
    stop,
    resume,
    forward,
    previous,
    seekTo,
    goTo,
    setRepeat,
    getRepeatMode,
    currentPlayerState,
    currentPlaybackPosition,
    currentTrackDuration,
    nowPlayingInfo,
    currentAudioQuality,
    playStation,
    checkApp,
    openapp,
    init_player
};

// Bare value names ("play", "all").
[[nodiscard]] QString valueName(PlayerStateType value);
[[nodiscard]] QString valueName(RepeatState value);
[[nodiscard]] QString valueName(ShuffleState value);
[[nodiscard]] QString valueName(MediaType value);
[[nodiscard]] QString valueName(PlaybackAudioQuality value);
[[nodiscard]] QString valueName(CallType value);

// Text forms: the enum's name, a dot and the value name ("RepeatState.all").
[[nodiscard]] QString toString(PlayerStateType value);
[[nodiscard]] QString toString(RepeatState value);
[[nodiscard]] QString toString(ShuffleState value);
[[nodiscard]] QString toString(MediaType value);
[[nodiscard]] QString toString(PlaybackAudioQuality value);
[[nodiscard]] QString toString(CallType value);

// The first quality whose name equals `text` exactly; unknown otherwise.
[[nodiscard]] PlaybackAudioQuality audioQualityFromNative(const std::optional<QString> &text);

// none -> all -> one -> none.
[[nodiscard]] RepeatState nextRepeat(RepeatState current);
[[nodiscard]] ShuffleState nextShuffle(ShuffleState current);

} // namespace lirva::app::services::common
