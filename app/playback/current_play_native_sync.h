#pragma once

#include "app/playback/current_play_model.h"
#include "app/playback/current_play_view_model.h"
#include "app/services/common/now_playing_item.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <vector>

namespace lirva::utils {
class Clock;
}

namespace lirva::app::services::common {
class AudioService;
}

namespace lirva::app::playback {

class CurrentPlayBloc;

// The rules the native sync, stations and endless playback share.
namespace native_sync {

// How long a play request waits for its target song before another song the
// host reports is accepted.
inline constexpr qint64 kLoadingGateMs = 6000;
// The delay before an unplayable current song is skipped.
inline constexpr qint64 kAutoSkipDelayMs = 240;
// Fewer handed-over songs than this after the current one asks for more.
inline constexpr int kReplenishThreshold = 20;
// `loadedSongsCount` as the trigger reads it when unset.
inline constexpr int kUnsetLoadedSongsCount = 100;

// The queue position of what the host reports: the current entry when its
// catalogue id matches, else the id's position, else the first song with
// the same title (and artist, when reported); -1 when none.
[[nodiscard]] int
findNowPlayingSongIndex(const std::optional<CurrentPlayModel> &model,
                        const std::optional<services::common::NowPlayingItem> &item);

// The wait for a play request's target song is over (6000 ms, or no start).
[[nodiscard]] bool loadingSongConfirmationExpired(const std::optional<CurrentPlayViewModel> &model,
                                                  const utils::Clock &clock);

// The state shows a queue that failed to start on the host.
[[nodiscard]] bool hasNativeQueueFailure(const CurrentPlayState &state);

// The listening filters for the current song (only usability for a
// session participant that is not its owner).
[[nodiscard]] bool canPlayCurrentSong(CurrentPlayBloc &bloc, const apple::SongPtr &song,
                                      const std::vector<apple::SongPtr> &songs);

// The first later song that is another recording than the current one and
// may play; none at the end.
[[nodiscard]] std::optional<int>
nextPlayableUniqueIndex(CurrentPlayBloc &bloc, const CurrentPlayModel &model, int startIndex);

// After 240 ms, asks for a guarded skip of `song` when it still may not play.
void scheduleForwardIfCurrentSongCannotPlay(
    CurrentPlayBloc &bloc, const apple::SongPtr &song, const std::vector<apple::SongPtr> &songs,
    const std::optional<services::common::NowPlayingItem> &item);

// Only-new on a station: remembers the entry as rejected and says so.
[[nodiscard]] bool shouldForwardPlayedStationSong(CurrentPlayBloc &bloc,
                                                  const services::common::NowPlayingItem &item,
                                                  const apple::SongPtr &song);

// The searching state while the host skips a station song; none when the
// search reached its bound (the song is then kept).
[[nodiscard]] std::optional<CurrentPlayState>
searchingStationSong(CurrentPlayBloc &bloc, const CurrentPlayState &state,
                     const services::common::NowPlayingItem &item);

// Where a follower's freshly loaded song should be: the session's pending
// position, plus the time since the session stood there while it plays
// (nothing when the position, its time or a plausible age is missing:
// under a minute, not in the future).
[[nodiscard]] std::optional<double> followerStartPosition(std::optional<double> pending,
                                                          std::optional<qint64> pendingAtMs,
                                                          bool playing, qint64 nowMs);
// A follower seeks to the session's position when its player is more than
// 40 ms away from it (or its position is unknown): closer than that, a seek
// costs more than it mends.
[[nodiscard]] bool followerShouldCatchUp(double sessionPosition,
                                         std::optional<double> playerPosition);

// The "showControlPanel" setting (true when unset).
[[nodiscard]] bool showControlPanelSetting(const CurrentPlayBloc &bloc);

// Pieces the sync's handlers share.
[[nodiscard]] QString textOrNull(const std::optional<QString> &text);
// The id the host plays a song by; none for a song without one.
[[nodiscard]] std::optional<QString> catalogIdOf(const apple::SongPtr &song);
[[nodiscard]] std::optional<QString> isrcKeyOf(const apple::SongPtr &song);
// A share link is active (the session decides what plays).
[[nodiscard]] bool hasShareLink(const CurrentPlayBloc &bloc);
// This device listens to a shared session.
[[nodiscard]] bool isListener(const CurrentPlayBloc &bloc);
// The state's view model (or a default one) with the changes.
[[nodiscard]] CurrentPlayViewModel nextViewModel(CurrentPlayBloc &bloc,
                                                 const CurrentPlayState &state,
                                                 const CurrentPlayViewModel::Changes &changes);
// The queue with no song current (the host plays one it lacks); none
// without a queue.
[[nodiscard]] std::optional<CurrentPlayModel> queueWithoutCurrent(const CurrentPlayViewModel &vm);
// One host command inside the bloc's transport accounting.
QCoro::Task<void> runHostCommand(CurrentPlayBloc &bloc, services::common::AudioService *audio,
                                 QCoro::Task<void> (services::common::AudioService::*command)());
// The notice of a station whose only-new search gave up.
[[nodiscard]] std::exception_ptr stationSearchExhaustedError();

} // namespace native_sync
} // namespace lirva::app::playback
