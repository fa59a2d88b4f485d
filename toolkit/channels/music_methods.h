#pragma once

#include "toolkit/value.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <optional>

// The "/music" channel: every method name the host dispatches, and the
// argument maps of the methods that take one. The host's dispatcher and the
// app's callers both use these, so a name or key cannot drift between them.
// Each `fromMap` reads what the host accepts: null when a required entry is
// missing or of the wrong kind; optional entries of the wrong kind read as
// missing.
namespace lirva::toolkit::channels::music {

inline constexpr auto kGetSongIds = "getSongIds";
inline constexpr auto kGetSongs = "getSongs";
inline constexpr auto kInitPlayer = "init_player";
inline constexpr auto kSeekTo = "seekTo";
inline constexpr auto kSetRepeat = "setRepeat";
inline constexpr auto kGetRepeatMode = "getRepeatMode";
inline constexpr auto kGoTo = "goTo";
inline constexpr auto kAddSong = "addSong";
inline constexpr auto kAddPlay = "addPlay";
inline constexpr auto kCancelPlaybackOperation = "cancelPlaybackOperation";
inline constexpr auto kPlayStation = "playStation";
inline constexpr auto kFetchUserToken = "fetchUserToken";
inline constexpr auto kFetchUserTokenSilently = "fetchUserTokenSilently";
inline constexpr auto kTryGetUserToken = "tryGetUserToken";
inline constexpr auto kCheckApp = "checkApp";
inline constexpr auto kOpenApp = "openapp";
inline constexpr auto kGetLoginRes = "getLoginRes";
inline constexpr auto kPlay = "play";
inline constexpr auto kNowPlayingInfo = "nowPlayingInfo";
inline constexpr auto kCurrentPlayerState = "currentPlayerState";
inline constexpr auto kCurrentPlaybackPosition = "currentPlaybackPosition";
inline constexpr auto kCurrentTrackDuration = "currentTrackDuration";
inline constexpr auto kCurrentAudioQuality = "currentAudioQuality";
inline constexpr auto kOpenAppleMusic = "openAppleMusic";
inline constexpr auto kResume = "resume";
inline constexpr auto kForward = "forward";
inline constexpr auto kPrevious = "previous";
inline constexpr auto kStop = "stop";
inline constexpr auto kPause = "pause";
inline constexpr auto kShowAppleMusicSubscription = "showAppleMusicSubscription";

inline constexpr std::size_t kMethodCount = 30;
// Every name above, in the host's dispatch order.
[[nodiscard]] const std::array<const char *, kMethodCount> &allMethods();

// The keys of the "addPlay" answer: the requested ids the host queued, and
// those it finished handling.
inline constexpr auto kAcceptedIdsKey = "acceptedIds";
inline constexpr auto kProcessedIdsKey = "processedIds";

// "play": {"operationId" (only with an operation), "ids", "play"}.
struct PlayArgs {
    std::optional<QString> operationId;
    QStringList ids;
    bool play = true;

    [[nodiscard]] Value toMap() const;
    // Needs "ids" (texts) and "play" (a flag).
    [[nodiscard]] static std::optional<PlayArgs> fromMap(const Value &map);
    bool operator==(const PlayArgs &) const = default;
};

// "addPlay": {"ids", "shouldPlay"}. The host looks the songs up by id
// itself; song data sent along would only be carried and dropped.
struct AddPlayArgs {
    QStringList ids;
    bool shouldPlay = false;

    [[nodiscard]] Value toMap() const;
    // Needs "ids" (texts); "shouldPlay" is false when missing.
    [[nodiscard]] static std::optional<AddPlayArgs> fromMap(const Value &map);
    bool operator==(const AddPlayArgs &) const = default;
};

// "cancelPlaybackOperation": {"operationId"}.
struct CancelPlaybackOperationArgs {
    std::optional<QString> operationId;

    [[nodiscard]] Value toMap() const;
    [[nodiscard]] static CancelPlaybackOperationArgs fromMap(const Value &map);
    bool operator==(const CancelPlaybackOperationArgs &) const = default;
};

// "seekTo": {"seconds"}.
struct SeekToArgs {
    double seconds = 0.0;

    [[nodiscard]] Value toMap() const;
    [[nodiscard]] static std::optional<SeekToArgs> fromMap(const Value &map);
    bool operator==(const SeekToArgs &) const = default;
};

// "goTo": {"moveIndex"}, an integer relative to the current item.
struct GoToArgs {
    int moveIndex = 0;

    [[nodiscard]] Value toMap() const;
    // Any finite number, cut to its whole part and to the range of int.
    [[nodiscard]] static std::optional<GoToArgs> fromMap(const Value &map);
    bool operator==(const GoToArgs &) const = default;
};

// "setRepeat": {"mode"}: "repeatstate.none", "repeatstate.one" or
// "repeatstate.all".
struct SetRepeatArgs {
    QString mode;

    [[nodiscard]] Value toMap() const;
    [[nodiscard]] static std::optional<SetRepeatArgs> fromMap(const Value &map);
    bool operator==(const SetRepeatArgs &) const = default;
};

// "playStation": {"id", "storefront", "url" (text or null), "play"}.
struct PlayStationArgs {
    QString id;
    QString storefront;
    std::optional<QString> url;
    bool play = true;

    [[nodiscard]] Value toMap() const;
    // Needs "id" and "storefront"; "play" is true when missing.
    [[nodiscard]] static std::optional<PlayStationArgs> fromMap(const Value &map);
    bool operator==(const PlayStationArgs &) const = default;
};

// "checkApp" and "openapp": {"appUrl"}.
struct AppUrlArgs {
    std::optional<QString> appUrl;

    [[nodiscard]] Value toMap() const;
    [[nodiscard]] static AppUrlArgs fromMap(const Value &map);
    bool operator==(const AppUrlArgs &) const = default;
};

// "fetchUserToken" and "fetchUserTokenSilently": {"developer"}.
struct FetchUserTokenArgs {
    std::optional<QString> developer;

    [[nodiscard]] Value toMap() const;
    [[nodiscard]] static FetchUserTokenArgs fromMap(const Value &map);
    bool operator==(const FetchUserTokenArgs &) const = default;
};

} // namespace lirva::toolkit::channels::music
