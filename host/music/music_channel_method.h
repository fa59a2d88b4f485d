#pragma once

#include "toolkit/value.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <optional>

namespace lirva::host::music {

// Every operation of the "/music" channel. The method name of a case is its
// name written exactly as below (see `methodName`).
enum class MusicChannelMethod {
    getSongIds,
    getSongs,
    init_player,
    seekTo,
    setRepeat,
    getRepeatMode,
    goTo,
    addSong,
    addPlay,
    cancelPlaybackOperation,
    playStation,
    fetchUserToken,
    fetchUserTokenSilently,
    tryGetUserToken,
    checkApp,
    openapp,
    getLoginRes,
    play,
    nowPlayingInfo,
    currentPlayerState,
    currentPlaybackPosition,
    currentTrackDuration,
    currentAudioQuality,
    openAppleMusic,
    resume,
    forward,
    previous,
    stop,
    pause,
    showAppleMusicSubscription,
};

inline constexpr std::size_t kMusicChannelMethodCount = 30;

[[nodiscard]] const std::array<MusicChannelMethod, kMusicChannelMethodCount> &
allMusicChannelMethods();
[[nodiscard]] QString methodName(MusicChannelMethod method);
// Exact, case-sensitive match; any other text is no method.
[[nodiscard]] std::optional<MusicChannelMethod> musicChannelMethodFromName(const QString &name);

// Every method but "checkApp", "openapp" and "openAppleMusic" needs the
// music usage description to be declared before it runs.
[[nodiscard]] bool isUsageGated(MusicChannelMethod method);

// Readers of the argument map. A value of the wrong kind reads as missing.
namespace arguments {
[[nodiscard]] std::optional<QString> text(const toolkit::Value &map, const char *key);
// A list whose every element is a text.
[[nodiscard]] std::optional<QStringList> textList(const toolkit::Value &map, const char *key);
// A boolean, or a number that counts as true when it is not zero.
[[nodiscard]] std::optional<bool> flag(const toolkit::Value &map, const char *key);
[[nodiscard]] std::optional<double> number(const toolkit::Value &map, const char *key);
} // namespace arguments

} // namespace lirva::host::music
