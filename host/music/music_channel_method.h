#pragma once

#include <QtCore/QString>

#include <array>
#include <optional>

namespace lirva::host::music {

// Every operation of the "/music" channel. The method name of a case is its
// name written exactly as below (see `methodName`), the name that
// toolkit/channels/music_methods.h declares for both sides.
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

} // namespace lirva::host::music
