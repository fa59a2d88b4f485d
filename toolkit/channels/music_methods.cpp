/*
 * Converts the argument structs of the music calls to maps and back, using the same key constants
 * in both directions. The shared args readers already sort out wrong kinds, so each fromMap only
 * decides whether a missing entry fails the whole read, takes a default or stays empty. Structs
 * whose entries are all optional have a fromMap that returns the struct itself, with no way to
 * report a bad map.
 */
#include "toolkit/channels/music_methods.h"

#include "toolkit/channels/argument_readers.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace lirva::toolkit::channels::music {

namespace {

constexpr auto kOperationIdKey = "operationId";
constexpr auto kIdsKey = "ids";
constexpr auto kPlayKey = "play";
constexpr auto kShouldPlayKey = "shouldPlay";
constexpr auto kSecondsKey = "seconds";
constexpr auto kMoveIndexKey = "moveIndex";
constexpr auto kModeKey = "mode";
constexpr auto kIdKey = "id";
constexpr auto kStorefrontKey = "storefront";
constexpr auto kUrlKey = "url";
constexpr auto kAppUrlKey = "appUrl";
constexpr auto kDeveloperKey = "developer";

// The entries and kMethodCount must change together: a longer list does not compile, but a shorter
// one would compile and leave null pointers at the end.
constexpr std::array<const char *, kMethodCount> kAll{
    kGetSongIds,
    kGetSongs,
    kInitPlayer,
    kSeekTo,
    kSetRepeat,
    kGetRepeatMode,
    kGoTo,
    kAddSong,
    kAddPlay,
    kCancelPlaybackOperation,
    kPlayStation,
    kFetchUserToken,
    kFetchUserTokenSilently,
    kTryGetUserToken,
    kCheckApp,
    kOpenApp,
    kGetLoginRes,
    kPlay,
    kNowPlayingInfo,
    kCurrentPlayerState,
    kCurrentPlaybackPosition,
    kCurrentTrackDuration,
    kCurrentAudioQuality,
    kOpenAppleMusic,
    kResume,
    kForward,
    kPrevious,
    kStop,
    kPause,
    kShowAppleMusicSubscription,
};

} // namespace

const std::array<const char *, kMethodCount> &allMethods() {
    return kAll;
}

Value PlayArgs::toMap() const {
    Value map = Value::object();
    // Without an operation the key is left out, not written as null.
    if (operationId) {
        map[kOperationIdKey] = toStdString(*operationId);
    }
    map[kIdsKey] = args::textListValue(ids);
    map[kPlayKey] = play;
    return map;
}

std::optional<PlayArgs> PlayArgs::fromMap(const Value &map) {
    auto ids = args::textList(map, kIdsKey);
    const auto play = args::flag(map, kPlayKey);
    // An empty "ids" list passes; a missing list, or one with an element that is no text, does
    // not. The struct's default for `play` is no fallback here, so {"ids": ["1"]} alone is
    // refused.
    if (!ids || !play) {
        return std::nullopt;
    }
    return PlayArgs{args::text(map, kOperationIdKey), std::move(*ids), *play};
}

Value AddPlayArgs::toMap() const {
    Value map = Value::object();
    map[kIdsKey] = args::textListValue(ids);
    map[kShouldPlayKey] = shouldPlay;
    return map;
}

std::optional<AddPlayArgs> AddPlayArgs::fromMap(const Value &map) {
    auto ids = args::textList(map, kIdsKey);
    if (!ids) {
        return std::nullopt;
    }
    AddPlayArgs read;
    read.ids = std::move(*ids);
    // A value of the wrong kind, such as the text "true", also ends up as false.
    read.shouldPlay = args::flag(map, kShouldPlayKey).value_or(false);
    return read;
}

Value CancelPlaybackOperationArgs::toMap() const {
    Value map = Value::object();
    if (operationId) {
        map[kOperationIdKey] = toStdString(*operationId);
    }
    return map;
}

CancelPlaybackOperationArgs CancelPlaybackOperationArgs::fromMap(const Value &map) {
    // A value that is no map gives an empty operationId, the same as a map without the key.
    return {args::text(map, kOperationIdKey)};
}

Value SeekToArgs::toMap() const {
    // The inner pair of a key and a value makes this an object with one entry, such as {"seconds":
    // 12.5}, not an array.
    return Value{{kSecondsKey, seconds}};
}

std::optional<SeekToArgs> SeekToArgs::fromMap(const Value &map) {
    const auto seconds = args::number(map, kSecondsKey);
    if (!seconds) {
        return std::nullopt;
    }
    return SeekToArgs{*seconds};
}

Value GoToArgs::toMap() const {
    return Value{{kMoveIndexKey, moveIndex}};
}

std::optional<GoToArgs> GoToArgs::fromMap(const Value &map) {
    const auto moveIndex = args::number(map, kMoveIndexKey);
    // NaN has to stop here, since clamp cannot order it and converting it to int is undefined.
    // Infinity is refused along with it and is not clamped.
    if (!moveIndex || !std::isfinite(*moveIndex)) {
        return std::nullopt;
    }
    // No queue is anywhere near as long; a bigger count means "to the end".
    const double bounded = std::clamp(std::trunc(*moveIndex), static_cast<double>(INT_MIN),
                                      static_cast<double>(INT_MAX));
    // The cast is defined only because the clamp came first. Truncation goes toward zero, so -1.7
    // gives -1, and 3e9 becomes 2147483647.
    return GoToArgs{static_cast<int>(bounded)};
}

Value SetRepeatArgs::toMap() const {
    return Value{{kModeKey, toStdString(mode)}};
}

std::optional<SetRepeatArgs> SetRepeatArgs::fromMap(const Value &map) {
    auto mode = args::text(map, kModeKey);
    if (!mode) {
        return std::nullopt;
    }
    return SetRepeatArgs{std::move(*mode)};
}

Value PlayStationArgs::toMap() const {
    Value map = Value::object();
    map[kIdKey] = toStdString(id);
    map[kStorefrontKey] = toStdString(storefront);
    // Unlike the operation id of "play", a missing url is still written, as null.
    map[kUrlKey] = args::optionalTextValue(url);
    map[kPlayKey] = play;
    return map;
}

std::optional<PlayStationArgs> PlayStationArgs::fromMap(const Value &map) {
    auto id = args::text(map, kIdKey);
    auto storefront = args::text(map, kStorefrontKey);
    // Only absence or a wrong kind is refused; an empty text passes for either entry.
    if (!id || !storefront) {
        return std::nullopt;
    }
    // A bad "url" does not fail the call but reads as none. The fallback for "play" is true, the
    // opposite of "shouldPlay" in AddPlayArgs.
    return PlayStationArgs{std::move(*id), std::move(*storefront), args::text(map, kUrlKey),
                           args::flag(map, kPlayKey).value_or(true)};
}

Value AppUrlArgs::toMap() const {
    Value map = Value::object();
    if (appUrl) {
        map[kAppUrlKey] = toStdString(*appUrl);
    }
    return map;
}

AppUrlArgs AppUrlArgs::fromMap(const Value &map) {
    // Missing, null and non-text entries all give an empty appUrl, so the receiver has to check it
    // before use.
    return {args::text(map, kAppUrlKey)};
}

Value FetchUserTokenArgs::toMap() const {
    Value map = Value::object();
    if (developer) {
        map[kDeveloperKey] = toStdString(*developer);
    }
    return map;
}

FetchUserTokenArgs FetchUserTokenArgs::fromMap(const Value &map) {
    return {args::text(map, kDeveloperKey)};
}

} // namespace lirva::toolkit::channels::music
