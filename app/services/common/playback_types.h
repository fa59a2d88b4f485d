#pragma once

#include <QtCore/QString>

#include <optional>
#include <variant>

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

// A value of any of the enums above, each of which has a name per value.
using PlaybackValue = std::variant<PlayerStateType, RepeatState, ShuffleState, MediaType,
                                   PlaybackAudioQuality, CallType>;

// The bare value name ("play", "all").
[[nodiscard]] QString valueName(PlaybackValue value);
// The text form: the enum's name, a dot and the value name ("RepeatState.all").
[[nodiscard]] QString toString(PlaybackValue value);

// The first quality whose name equals `text` exactly; unknown otherwise.
[[nodiscard]] PlaybackAudioQuality audioQualityFromNative(const std::optional<QString> &text);

// none -> all -> one -> none.
[[nodiscard]] RepeatState nextRepeat(RepeatState current);
[[nodiscard]] ShuffleState nextShuffle(ShuffleState current);

} // namespace lirva::app::services::common
