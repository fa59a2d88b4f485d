#include "toolkit/channels/call_limits.h"

#include "toolkit/channel_names.h"
#include "toolkit/channels/identity_methods.h"
#include "toolkit/channels/music_methods.h"
#include "toolkit/channels/volume_methods.h"

#include <array>
#include <cstring>

namespace lirva::toolkit::channels {

namespace {

using toolkit::channel_suffix::kIdentity;
using toolkit::channel_suffix::kMusic;
using toolkit::channel_suffix::kVolume;

// A limit is not the time a call should take: it is the point past which the
// host has plainly lost the call, chosen above the longest wait the host
// itself may legitimately make before it answers. A call past its limit
// fails like a host error, and whoever waits on it (the current-play bloc
// among them) moves on.
constexpr std::array kLimits{
    // When the host has not answered "play" by then, the app takes it that
    // the music service is not set up and offers the subscription; the call
    // ends at the same moment.
    CallLimit{kMusic, music::kPlay, 19'000},
    // The host paces an append: up to 3 s for a running queue build, 2 s of
    // settling, then 1.5 s between inserts of at most 25 songs (about 43 s
    // in all), besides its catalogue lookup.
    CallLimit{kMusic, music::kAddPlay, 60'000},
    // Answered once the cancelled build stops at its next step; the steps
    // are a few seconds apart at most.
    CallLimit{kMusic, music::kCancelPlaybackOperation, 10'000},
    // Answered at once from the player's state; 5 s leaves room for a main
    // thread busy with something else.
    CallLimit{kMusic, music::kPause, 5'000},
    CallLimit{kMusic, music::kStop, 5'000},
    CallLimit{kMusic, music::kPrevious, 5'000},
    CallLimit{kMusic, music::kSeekTo, 5'000},
    CallLimit{kMusic, music::kGoTo, 5'000},
    CallLimit{kMusic, music::kSetRepeat, 5'000},
    CallLimit{kMusic, music::kCurrentPlayerState, 5'000},
    CallLimit{kMusic, music::kCurrentPlaybackPosition, 5'000},
    CallLimit{kMusic, music::kCurrentTrackDuration, 5'000},
    CallLimit{kMusic, music::kNowPlayingInfo, 5'000},
    CallLimit{kMusic, music::kCheckApp, 5'000},
    CallLimit{kMusic, music::kInitPlayer, 5'000},
    // The host waits up to 10 s for a queue that is still starting, then
    // restarts the player.
    CallLimit{kMusic, music::kResume, 15'000},
    // A skip, and a restart when the player stopped on the way.
    CallLimit{kMusic, music::kForward, 10'000},
    // The same moment as the subscription offer of an unanswered
    // "getRepeatMode".
    CallLimit{kMusic, music::kGetRepeatMode, 9'000},
    // The host may be busy rebuilding its queue; the quality can wait for
    // the next look.
    CallLimit{kMusic, music::kCurrentAudioQuality, 3'000},
    // Authorisation, the station's catalogue lookup, stopping the old queue
    // (up to 2.5 s) and the start with its retries.
    CallLimit{kMusic, music::kPlayStation, 30'000},
    // Both start another application.
    CallLimit{kMusic, music::kOpenAppleMusic, 10'000},
    CallLimit{kMusic, music::kOpenApp, 10'000},
    // The host gives the companion volume app 3 s to answer a refresh or a
    // change, and a device list read a moment more.
    CallLimit{kVolume, volume::kGet, 5'000},
    CallLimit{kVolume, volume::kSet, 5'000},
    // The host gives each keychain job 15 s (the user may be asked to unlock
    // the keyring): "read" is one job, "setToken" a read and an update,
    // "initialize" a read, an add and a second read when another item
    // appeared meanwhile.
    CallLimit{kIdentity, identity::kRead, 20'000},
    CallLimit{kIdentity, identity::kSetToken, 35'000},
    CallLimit{kIdentity, identity::kInitialize, 50'000},
};

} // namespace

std::span<const CallLimit> callLimits() {
    return kLimits;
}

std::optional<qint64> callLimitMs(const char *channelSuffix, const QString &method) {
    for (const CallLimit &limit : kLimits) {
        if (std::strcmp(limit.channelSuffix, channelSuffix) == 0 &&
            method == QLatin1String(limit.method)) {
            return limit.limitMs;
        }
    }
    return std::nullopt;
}

} // namespace lirva::toolkit::channels
