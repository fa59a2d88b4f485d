#pragma once

// The steps of a play-songs handler that more than one file of it uses.

#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_events.h"
#include "app/services/common/playback_operation.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace lirva::app::playback {

inline const QString &playSongsTag() {
    static const QString tag = QStringLiteral("PlaySongsCurrentPlayEvent");
    return tag;
}

inline void playSongsCheck(const std::shared_ptr<services::common::PlaybackOperation> &operation) {
    if (operation) {
        operation->checkActive();
    }
}

// The songs from `index` to the end, then those before it.
inline std::vector<apple::SongPtr> playSongsRotate(std::vector<apple::SongPtr> songs, int index) {
    if (index <= 0 || index >= static_cast<int>(songs.size())) {
        return songs;
    }
    std::rotate(songs.begin(), songs.begin() + index, songs.end());
    return songs;
}

// Everything one play needs while it runs, so the steps stay small.
struct PlaySongsRun {
    bloc::Emitter<CurrentPlayState> emitter;
    CurrentPlayBloc &bloc;
    const PlaySongsCurrentPlayEvent &event;
    bool remote = false;
    bool infinite = false;
    RepeatState repeat = RepeatState::none;
    ShuffleState shuffle = ShuffleState::none;

    [[nodiscard]] utils::Logger &log() const { return bloc.logger(); }
    [[nodiscard]] services::common::AudioService *audio() const { return bloc.deps().audio; }
    [[nodiscard]] CurrentPlaySongRules *rules() const { return bloc.deps().playback.songs; }
    void check() const { playSongsCheck(event.operation); }

    // Emits only while the work is still wanted.
    void publish(const CurrentPlayState &state) const {
        check();
        emitter(state);
    }
    [[nodiscard]] CurrentPlayState current() const {
        auto state = emitter.state();
        if (!state) {
            throw services::common::PlaybackOperationCancelled();
        }
        return *state;
    }
    // Emits the current view model with `changes`; without one, only clears
    // the error and the loading mark.
    void publishChanges(const CurrentPlayViewModel::Changes &changes) const {
        const auto state = current();
        if (!state.data()) {
            publish(state.copyWithoutError(std::nullopt, false));
            return;
        }
        publish(state.copyWithoutError(state.data()->copyWith(changes, bloc.scheduler()), false));
    }
    [[nodiscard]] CurrentPlayModel ordered(const std::vector<apple::SongPtr> &songs) const {
        return event.currentPlayModel.copyWith(CurrentPlayModel::Changes{0, songs, std::nullopt});
    }
};

QCoro::Task<int> playSongsNativeAsync(PlaySongsRun *run, std::vector<apple::SongPtr> songs,
                                      bool play);
void playSongsBeginProjection(PlaySongsRun *run);
QCoro::Task<void> playSongsRestoreAsync(PlaySongsRun *run);

} // namespace lirva::app::playback
