/*
 * Turns playback enum values into text, and audio quality names back into values, by position: a
 * value's number is the index of its name in a table laid out in the enum's order. PlaybackValue
 * also carries which enum it holds, and its variant index picks the row of kPlaybackNames that
 * both text functions read. The two cycling functions at the end use no table.
 */
#include "app/services/common/playback_types.h"

#include "toolkit/channels/music_methods.h"

#include <array>
#include <span>
#include <stdexcept>

namespace lirva::app::services::common {

namespace {

// Names are found by number, so each table must keep its enum's order; an enumerator inserted in
// the middle without its name here would shift the names of those after it.
constexpr std::array<const char *, 4> kPlayerStateNames{"none", "play", "pause", "stop"};
// This is not the cycling order: index 1 is one and index 2 is all, while nextRepeat goes from
// none to all first.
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

// An enum's name and the names of its values, by index.
struct PlaybackNames {
    const char *type;
    std::span<const char *const> values;
};

// In the order of PlaybackValue's alternatives.
constexpr std::array<PlaybackNames, std::variant_size_v<PlaybackValue>> kPlaybackNames{{
    {"PlayerStateType", kPlayerStateNames},
    {"RepeatState", kRepeatNames},
    {"ShuffleState", kShuffleNames},
    {"MediaType", kMediaTypeNames},
    {"PlaybackAudioQuality", kQualityNames},
    {"CallType", kCallNames},
}};

// The variant's index counts alternatives from 0: a RepeatState is the second one and gives row 1,
// so a new alternative needs its row at the same place.
const PlaybackNames &namesOf(const PlaybackValue &value) {
    return kPlaybackNames.at(value.index());
}

// For RepeatState::all the number is 2 and the row holds kRepeatNames, which gives "all".
const char *nameOf(const PlaybackValue &value) {
    const auto index =
        std::visit([](auto named) { return static_cast<std::size_t>(named); }, value);
    const std::span<const char *const> values = namesOf(value).values;
    // A cast can give an enum a number that has no enumerator, and the span's own indexing is
    // unchecked.
    if (index >= values.size()) {
        throw std::out_of_range("no name for this playback value");
    }
    return values[index];
}

} // namespace

QString valueName(PlaybackValue value) {
    return QString::fromLatin1(nameOf(value));
}

QString toString(PlaybackValue value) {
    return QString::fromLatin1(namesOf(value).type) + QLatin1Char('.') +
           QString::fromLatin1(nameOf(value));
}

PlaybackAudioQuality audioQualityFromNative(const std::optional<QString> &text) {
    if (!text) {
        return PlaybackAudioQuality::unknown;
    }
    // The index found is cast straight to the enum: "lossless" matches at 3 and becomes the value
    // numbered 3, while "Lossless" matches nothing because the comparison is case-sensitive.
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
    // Reached only by a number outside the enumerators. Without a default case the compiler can
    // warn when a new enumerator is not handled.
    return RepeatState::none;
}

ShuffleState nextShuffle(ShuffleState current) {
    return current == ShuffleState::shuffle ? ShuffleState::none : ShuffleState::shuffle;
}

} // namespace lirva::app::services::common
