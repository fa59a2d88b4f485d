#include "app/services/common/playback_types.h"

#include "toolkit/channels/music_methods.h"

#include <array>

namespace lirva::app::services::common {

namespace {

constexpr std::array<const char *, 4> kPlayerStateNames{"none", "play", "pause", "stop"};
constexpr std::array<const char *, 3> kRepeatNames{"none", "one", "all"};
constexpr std::array<const char *, 2> kShuffleNames{"none", "shuffle"};
constexpr std::array<const char *, 3> kMediaTypeNames{"none", "audio", "video"};
constexpr std::array<const char *, 8> kQualityNames{
    "unknown",    "notPlaying", "lossyStereo", "lossless", "highResolutionLossless",
    "dolbyAtmos", "dolbyAudio", "spatialAudio"};
namespace music = toolkit::channels::music;
// The names the host dispatches, in the order of CallType.
constexpr std::array<const char *, 21> kCallNames{music::kPlay,
                                                  music::kAddPlay,
                                                  music::kCancelPlaybackOperation,
                                                  music::kPause,
                                                  music::kStop,
                                                  music::kResume,
                                                  music::kForward,
                                                  music::kPrevious,
                                                  music::kSeekTo,
                                                  music::kGoTo,
                                                  music::kSetRepeat,
                                                  music::kGetRepeatMode,
                                                  music::kCurrentPlayerState,
                                                  music::kCurrentPlaybackPosition,
                                                  music::kCurrentTrackDuration,
                                                  music::kNowPlayingInfo,
                                                  music::kCurrentAudioQuality,
                                                  music::kPlayStation,
                                                  music::kCheckApp,
                                                  music::kOpenApp,
                                                  music::kInitPlayer};

template <typename E, std::size_t N>
QString nameOf(E value, const std::array<const char *, N> &names) {
    return QString::fromLatin1(names.at(static_cast<std::size_t>(value)));
}

} // namespace

QString valueName(PlayerStateType value) {
    return nameOf(value, kPlayerStateNames);
}
QString valueName(RepeatState value) {
    return nameOf(value, kRepeatNames);
}
QString valueName(ShuffleState value) {
    return nameOf(value, kShuffleNames);
}
QString valueName(MediaType value) {
    return nameOf(value, kMediaTypeNames);
}
QString valueName(PlaybackAudioQuality value) {
    return nameOf(value, kQualityNames);
}
QString valueName(CallType value) {
    return nameOf(value, kCallNames);
}

QString toString(PlayerStateType value) {
    return QStringLiteral("PlayerStateType.") + valueName(value);
}
QString toString(RepeatState value) {
    return QStringLiteral("RepeatState.") + valueName(value);
}
QString toString(ShuffleState value) {
    return QStringLiteral("ShuffleState.") + valueName(value);
}
QString toString(MediaType value) {
    return QStringLiteral("MediaType.") + valueName(value);
}
QString toString(PlaybackAudioQuality value) {
    return QStringLiteral("PlaybackAudioQuality.") + valueName(value);
}
QString toString(CallType value) {
    return QStringLiteral("CallType.") + valueName(value);
}

PlaybackAudioQuality audioQualityFromNative(const std::optional<QString> &text) {
    if (!text) {
        return PlaybackAudioQuality::unknown;
    }
    for (std::size_t i = 0; i < kQualityNames.size(); ++i) {
        if (*text == QLatin1String(kQualityNames.at(i))) {
            return static_cast<PlaybackAudioQuality>(i);
        }
    }
    return PlaybackAudioQuality::unknown;
}

RepeatState nextRepeat(RepeatState current) {
    switch (current) {
    case RepeatState::none:
        return RepeatState::all;
    case RepeatState::all:
        return RepeatState::one;
    case RepeatState::one:
        return RepeatState::none;
    }
    return RepeatState::none;
}

ShuffleState nextShuffle(ShuffleState current) {
    return current == ShuffleState::shuffle ? ShuffleState::none : ShuffleState::shuffle;
}

} // namespace lirva::app::services::common
