/*
 * Answers small questions about the bloc, its state and its songs for the current-play handlers. A
 * missing song, state, queue or manager gives an empty or false answer.
 */
#include "app/playback/current_play_handlers.h"

#include "app/playback/current_play_manager.h"

namespace lirva::app::playback {

bool hasNativeQueueFailure(const CurrentPlayState &state) {
    if (!state.error()) {
        return false;
    }
    return state.data() && state.data()->loadingSongCatalogId.has_value();
}

std::optional<QString> currentPlayCatalogId(const apple::SongPtr &song) {
    return song ? song->catalogueKey() : std::nullopt;
}

bool currentPlayRemoteControl(const CurrentPlayBloc &bloc) {
    return bloc.isRemoteControlMode();
}

bool currentPlayListeningController(const CurrentPlayBloc &bloc) {
    return bloc.deps().manager && bloc.deps().manager->isListeningController();
}

std::vector<apple::SongPtr> currentPlayGoodSongs(CurrentPlaySongRules *rules,
                                                 const std::vector<apple::SongPtr> &songs) {
    // Also keeps front() below from being called on an empty list.
    if (rules == nullptr || songs.size() <= 1) {
        return songs;
    }
    std::vector<apple::SongPtr> good{songs.front()};
    for (apple::SongPtr &song : rules->goodSongs(songs)) {
        // Compares pointers, so the first song's object is not added twice. From A, B, C, rules
        // that pass A and C give A, C, and rules that pass only C give the same.
        if (song != songs.front()) {
            good.push_back(std::move(song));
        }
    }
    return good;
}

const CurrentPlayViewModel *currentPlayQueued(const std::optional<CurrentPlayState> &state) {
    if (!state || !state->data() || !state->data()->currentPlayModel) {
        return nullptr;
    }
    // Points into the caller's state, so it must not be used once that state is replaced or
    // destroyed.
    return &*state->data();
}

std::vector<apple::SongPtr> currentPlaySongs(const CurrentPlayViewModel &data) {
    return data.currentPlayModel ? data.currentPlayModel->copySongs()
                                 : std::vector<apple::SongPtr>{};
}

qint64 currentPlayNow(const CurrentPlayBloc &bloc) {
    return bloc.scheduler().nowMs();
}

} // namespace lirva::app::playback
