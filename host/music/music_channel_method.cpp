/*
 * Ties the channel's method names to the MusicChannelMethod values and says which of them need the
 * usage description. rawName holds the one mapping from value to name, and the lookup by name runs
 * it over kAll, so both directions agree. A new method therefore needs an entry in kAll as well as
 * a case in rawName.
 */
#include "host/music/music_channel_method.h"

#include "toolkit/channels/music_methods.h"

namespace lirva::host::music {

namespace {

using M = MusicChannelMethod;
namespace music = toolkit::channels::music;

// The length must match kMusicChannelMethodCount. Too many entries do not compile, but too few do:
// the rest of the array is filled with the enum's zero value. If pause were left out, methodName
// would still give its name, while musicChannelMethodFromName would no longer find it and the call
// would answer null.
constexpr std::array<MusicChannelMethod, kMusicChannelMethodCount> kAll{
    M::getSongIds,
    M::getSongs,
    M::init_player,
    M::seekTo,
    M::setRepeat,
    M::getRepeatMode,
    M::goTo,
    M::addSong,
    M::addPlay,
    M::cancelPlaybackOperation,
    M::playStation,
    M::fetchUserToken,
    M::fetchUserTokenSilently,
    M::tryGetUserToken,
    M::checkApp,
    M::openapp,
    M::getLoginRes,
    M::play,
    M::nowPlayingInfo,
    M::currentPlayerState,
    M::currentPlaybackPosition,
    M::currentTrackDuration,
    M::currentAudioQuality,
    M::openAppleMusic,
    M::resume,
    M::forward,
    M::previous,
    M::stop,
    M::pause,
    M::showAppleMusicSubscription,
};

const char *rawName(MusicChannelMethod method) {
    switch (method) {
    case M::getSongIds:
        return music::kGetSongIds;
    case M::getSongs:
        return music::kGetSongs;
    case M::init_player:
        return music::kInitPlayer;
    case M::seekTo:
        return music::kSeekTo;
    case M::setRepeat:
        return music::kSetRepeat;
    case M::getRepeatMode:
        return music::kGetRepeatMode;
    case M::goTo:
        return music::kGoTo;
    case M::addSong:
        return music::kAddSong;
    case M::addPlay:
        return music::kAddPlay;
    case M::cancelPlaybackOperation:
        return music::kCancelPlaybackOperation;
    case M::playStation:
        return music::kPlayStation;
    case M::fetchUserToken:
        return music::kFetchUserToken;
    case M::fetchUserTokenSilently:
        return music::kFetchUserTokenSilently;
    case M::tryGetUserToken:
        return music::kTryGetUserToken;
    case M::checkApp:
        return music::kCheckApp;
    case M::openapp:
        return music::kOpenApp;
    case M::getLoginRes:
        return music::kGetLoginRes;
    case M::play:
        return music::kPlay;
    case M::nowPlayingInfo:
        return music::kNowPlayingInfo;
    case M::currentPlayerState:
        return music::kCurrentPlayerState;
    case M::currentPlaybackPosition:
        return music::kCurrentPlaybackPosition;
    case M::currentTrackDuration:
        return music::kCurrentTrackDuration;
    case M::currentAudioQuality:
        return music::kCurrentAudioQuality;
    case M::openAppleMusic:
        return music::kOpenAppleMusic;
    case M::resume:
        return music::kResume;
    case M::forward:
        return music::kForward;
    case M::previous:
        return music::kPrevious;
    case M::stop:
        return music::kStop;
    case M::pause:
        return music::kPause;
    case M::showAppleMusicSubscription:
        return music::kShowAppleMusicSubscription;
    }
    // Returned for a value that no case names, so that methodName has a valid string to convert.
    return "";
}

} // namespace

const std::array<MusicChannelMethod, kMusicChannelMethodCount> &allMusicChannelMethods() {
    return kAll;
}

QString methodName(MusicChannelMethod method) {
    return QString::fromLatin1(rawName(method));
}

// Compares exactly, upper and lower case included, and returns the first match in kAll. An unknown
// name gives nullopt, which the call handler answers with null.
std::optional<MusicChannelMethod> musicChannelMethodFromName(const QString &name) {
    for (const auto method : kAll) {
        if (name == QLatin1String(rawName(method))) {
            return method;
        }
    }
    return std::nullopt;
}

// Lists the exceptions, so a new method is gated unless it is added here. Checking a link, opening
// one and opening the music app work without the usage description; showAppleMusicSubscription is
// gated although it, too, only opens an address.
bool isUsageGated(MusicChannelMethod method) {
    return method != M::checkApp && method != M::openapp && method != M::openAppleMusic;
}

} // namespace lirva::host::music
