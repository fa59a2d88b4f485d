#pragma once

// Helpers shared by the play, request, transport and rating handlers of the
// current-play events (inside this module only).

#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_events.h"
#include "app/playback/current_play_view_model.h"

#include <optional>
#include <vector>

namespace lirva::app::playback {

// Completes a caller's completion however its handler ends.
class CurrentPlayCompletionGuard {
public:
    explicit CurrentPlayCompletionGuard(std::optional<PlaybackCompletion> completion)
        : completion_(std::move(completion)) {}
    ~CurrentPlayCompletionGuard() {
        if (completion_) {
            completion_->complete(true);
        }
    }
    CurrentPlayCompletionGuard(const CurrentPlayCompletionGuard &) = delete;
    CurrentPlayCompletionGuard &operator=(const CurrentPlayCompletionGuard &) = delete;

private:
    std::optional<PlaybackCompletion> completion_;
};

// The state shows that the native queue failed to start: an error while a
// target song was still loading.
[[nodiscard]] bool hasNativeQueueFailure(const CurrentPlayState &state);

// The id the system player knows the song by.
[[nodiscard]] std::optional<QString> currentPlayCatalogId(const apple::SongPtr &song);

// Remote-control mode of the bloc's manager (false without one).
[[nodiscard]] bool currentPlayRemoteControl(const CurrentPlayBloc &bloc);
[[nodiscard]] bool currentPlayListeningController(const CurrentPlayBloc &bloc);

// The first song (the chosen one) whatever the filters say, then the later
// songs the listening filters let through; the songs unchanged without rules.
[[nodiscard]] std::vector<apple::SongPtr>
currentPlayGoodSongs(CurrentPlaySongRules *rules, const std::vector<apple::SongPtr> &songs);

// The view model of a state that holds a queue; null when there is no
// state, no data or no queue.
[[nodiscard]] const CurrentPlayViewModel *
currentPlayQueued(const std::optional<CurrentPlayState> &state);

// The model's songs, empty when it has none.
[[nodiscard]] std::vector<apple::SongPtr> currentPlaySongs(const CurrentPlayViewModel &data);

// Now on the wall clock, in milliseconds since the epoch.
[[nodiscard]] qint64 currentPlayNow(const CurrentPlayBloc &bloc);

} // namespace lirva::app::playback
