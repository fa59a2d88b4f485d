#include "host/music/music_channel_method.h"

namespace lirva::host::music {

namespace {

using M = MusicChannelMethod;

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
        return "getSongIds";
    case M::getSongs:
        return "getSongs";
    case M::init_player:
        return "init_player";
    case M::seekTo:
        return "seekTo";
    case M::setRepeat:
        return "setRepeat";
    case M::getRepeatMode:
        return "getRepeatMode";
    case M::goTo:
        return "goTo";
    case M::addSong:
        return "addSong";
    case M::addPlay:
        return "addPlay";
    case M::cancelPlaybackOperation:
        return "cancelPlaybackOperation";
    case M::playStation:
        return "playStation";
    case M::fetchUserToken:
        return "fetchUserToken";
    case M::fetchUserTokenSilently:
        return "fetchUserTokenSilently";
    case M::tryGetUserToken:
        return "tryGetUserToken";
    case M::checkApp:
        return "checkApp";
    case M::openapp:
        return "openapp";
    case M::getLoginRes:
        return "getLoginRes";
    case M::play:
        return "play";
    case M::nowPlayingInfo:
        return "nowPlayingInfo";
    case M::currentPlayerState:
        return "currentPlayerState";
    case M::currentPlaybackPosition:
        return "currentPlaybackPosition";
    case M::currentTrackDuration:
        return "currentTrackDuration";
    case M::currentAudioQuality:
        return "currentAudioQuality";
    case M::openAppleMusic:
        return "openAppleMusic";
    case M::resume:
        return "resume";
    case M::forward:
        return "forward";
    case M::previous:
        return "previous";
    case M::stop:
        return "stop";
    case M::pause:
        return "pause";
    case M::showAppleMusicSubscription:
        return "showAppleMusicSubscription";
    }
    return "";
}

const toolkit::Value *member(const toolkit::Value &map, const char *key) {
    if (!map.is_object()) {
        return nullptr;
    }
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

} // namespace

const std::array<MusicChannelMethod, kMusicChannelMethodCount> &allMusicChannelMethods() {
    return kAll;
}

QString methodName(MusicChannelMethod method) {
    return QString::fromLatin1(rawName(method));
}

std::optional<MusicChannelMethod> musicChannelMethodFromName(const QString &name) {
    for (const auto method : kAll) {
        if (name == QLatin1String(rawName(method))) {
            return method;
        }
    }
    return std::nullopt;
}

bool isUsageGated(MusicChannelMethod method) {
    return method != M::checkApp && method != M::openapp && method != M::openAppleMusic;
}

namespace arguments {

std::optional<QString> text(const toolkit::Value &map, const char *key) {
    const auto *value = member(map, key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return toolkit::toQString(value->get<std::string>());
}

std::optional<QStringList> textList(const toolkit::Value &map, const char *key) {
    const auto *value = member(map, key);
    if (value == nullptr || !value->is_array()) {
        return std::nullopt;
    }
    QStringList list;
    list.reserve(static_cast<qsizetype>(value->size()));
    for (const auto &element : *value) {
        if (!element.is_string()) {
            return std::nullopt;
        }
        list << toolkit::toQString(element.get<std::string>());
    }
    return list;
}

std::optional<bool> flag(const toolkit::Value &map, const char *key) {
    const auto *value = member(map, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    if (value->is_number_float()) {
        return value->get<double>() != 0.0;
    }
    if (value->is_number_integer()) {
        return value->get<std::int64_t>() != 0;
    }
    return std::nullopt;
}

std::optional<double> number(const toolkit::Value &map, const char *key) {
    const auto *value = member(map, key);
    if (value == nullptr || !value->is_number()) {
        return std::nullopt;
    }
    return value->get<double>();
}

} // namespace arguments

} // namespace lirva::host::music
