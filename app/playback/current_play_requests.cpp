// Play and pause requests (only the newest acts), the re-read of the player
// after an interrupted session command, and the replay of a failed start.
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_continuity.h"
#include "app/playback/current_play_events.h"
#include "app/playback/current_play_handlers.h"
#include "app/playback/current_play_manager.h"
#include "app/services/common/audio_service.h"
#include "app/services/common/playback_operation.h"

namespace lirva::app::playback {

namespace {

// Returns a function that starts the forward when called. The lambda is a coroutine and reads
// `audio` from its closure, so the function object must live until the task has ended.
std::function<QCoro::Task<void>()> requestsForward(services::common::AudioService *audio) {
    return [audio]() -> QCoro::Task<void> { co_await audio->forwardAsync(); };
}

// `searchedStation`: the station whose song search is on, when the request
// is a play. Playback must not resume on a station song already rejected,
// so such a song is skipped first.
std::function<QCoro::Task<void>()> requestsCommand(CurrentPlayBloc *bloc,
                                                   services::common::AudioService *audio,
                                                   PlayerStateType state,
                                                   std::optional<QString> searchedStation) {
    return [bloc, audio, state, searchedStation]() -> QCoro::Task<void> {
        // Only a play during a station search looks at the player first; a pause goes straight to
        // its command. The forward is awaited before the resume, so playback does not start on the
        // rejected song.
        if (state == PlayerStateType::play && searchedStation) {
            const auto item = co_await audio->nowPlayingAsync();
            if (item &&
                bloc->continuity().wasRejectedStationPlaybackEntry(*item, *searchedStation)) {
                co_await bloc->runNativeTransportCommand<void>(requestsForward(audio));
            }
        }
        if (state == PlayerStateType::play) {
            co_await audio->resumeAsync();
        } else {
            // Every state other than play ends up here, stop and none included.
            co_await audio->pauseAsync();
        }
    };
}

// The index in the view model's queue of the first song the item names: by
// catalogue id, failing that by ISRC key; -1 when none.
int requestsIndexIn(const std::optional<CurrentPlayViewModel> &data,
                    const std::optional<NowPlayingItem> &item) {
    if (!data || !data->currentPlayModel || !data->currentPlayModel->songs() || !item) {
        return -1;
    }
    const auto &songs = *data->currentPlayModel->songs();
    // The whole queue is searched by id before any ISRC key is tried: an id match at index 5 wins
    // over an ISRC match at index 2.
    if (item->id) {
        for (std::size_t i = 0; i < songs.size(); ++i) {
            if (currentPlayCatalogId(songs[i]) == item->id) {
                return static_cast<int>(i);
            }
        }
    }
    const auto key = currentPlayIsrcKey(item->isrc);
    if (key) {
        for (std::size_t i = 0; i < songs.size(); ++i) {
            if (songs[i] && songs[i]->isrcKey() == key) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

} // namespace

QCoro::Task<void>
RequestPlaybackCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                             bloc::Emitter<CurrentPlayState> emitter) {
    // Lives as long as the handler, so the early returns need not complete the request themselves.
    const CurrentPlayCompletionGuard guard(completer);
    const auto state = emitter.state();
    // Only the newest request acts; an older one only completes.
    if (!state || !state->data() || sequence != bloc.playbackRequestSequence()) {
        co_return;
    }
    // Kept from before the awaits, as the fallback should the state have no data afterwards.
    const auto data = *state->data();
    CurrentPlayViewModel::Changes changes;
    changes.playerStateType = playerState;
    if (auto *manager = bloc.deps().manager) {
        // The manager is shown the model as it would look with the request applied. When it takes
        // the request over, neither the local player nor the state is touched here.
        if (co_await manager->requestListeningControllerIntent(
                data.copyWith(changes, bloc.scheduler()))) {
            co_return;
        }
    }
    // A request in remote-control mode only mirrors: the local player is
    // never commanded, whatever arrives on the way.
    auto *audio = bloc.deps().audio;
    if (!currentPlayRemoteControl(bloc) && audio) {
        const auto searchedStation =
            data.isSearchingStationSong() ? data.stationId : std::optional<QString>();
        co_await bloc.runPlaybackCommand<void>(
            requestsCommand(&bloc, audio, playerState, searchedStation));
    }
    // Read again because other events may have changed the state during the awaits. The change
    // goes onto the newest data, so only the player state is overwritten.
    const auto after = emitter.state();
    if (!after) {
        co_return;
    }
    const auto base = after->data().value_or(data);
    // While the station search runs, the state stays marked as loading after the command.
    const bool searching = base.isSearchingStationSong();
    emitter(after->copyWithoutError(base.copyWith(changes, bloc.scheduler()), searching));
    if (playerState == PlayerStateType::play && searching) {
        bloc.add(std::make_shared<RefreshNativeCurrentPlayEvent>());
    }
}

QCoro::Task<void>
ReconcileInterruptedPlaybackCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                          bloc::Emitter<CurrentPlayState> emitter) {
    const CurrentPlayCompletionGuard guard(completer);
    try {
        // Asked here and again after the reads, since the wish may lapse while the player answers.
        if (isStillWanted && !isStillWanted()) {
            co_return;
        }
        const auto state = emitter.state();
        auto *audio = bloc.deps().audio;
        if (!state || !audio) {
            co_return;
        }
        // Compared after the reads to notice a state that was emitted in between.
        const int keptVersion = state->version();
        const auto kept = state->data();
        // The three reads run together.
        auto itemTask = audio->nowPlayingAsync();
        auto stateTask = audio->currentPlayerStateAsync(true);
        auto positionTask = audio->currentPlaybackPositionAsync();
        const auto item = co_await std::move(itemTask);
        const auto playerStateNow = co_await std::move(stateTask);
        const double position = co_await std::move(positionTask);
        if (isStillWanted && !isStillWanted()) {
            co_return;
        }
        const auto now = emitter.state();
        // Another state came meanwhile: it is newer than what was read.
        if (!now || now->version() != keptVersion) {
            co_return;
        }
        const int currentIndex = requestsIndexIn(kept, item);
        const int previousIndex = requestsIndexIn(before, item);
        std::optional<CurrentPlayViewModel> base = kept;
        int index = currentIndex;
        // The queue shown now has priority; `before` is used only if it alone holds the player's
        // song. With indexes -1 and 2, the old queue comes back at position 2. With -1 and -1, the
        // present queue stays and its position is not moved.
        if (currentIndex < 0 && previousIndex >= 0) {
            base = before;
            index = previousIndex;
        }
        if (!base) {
            emitter(now->copyWithoutError(std::nullopt, false));
        } else {
            CurrentPlayViewModel::Changes changes;
            if (index >= 0 && base->currentPlayModel) {
                changes.currentPlayModel =
                    base->currentPlayModel->copyWith(CurrentPlayModel::Changes{index, {}, {}});
            }
            // From here the player's own answers count, so a load or seek still marked as pending
            // is dropped together with the replenishing mark.
            changes.playerStateType = playerStateNow;
            changes.playbackPosition = position;
            changes.clearLoadingSongCatalogId = true;
            changes.clearPendingSeekPosition = true;
            changes.isReplenishing = false;
            emitter(now->copyWithoutError(base->copyWith(changes, bloc.scheduler()), false));
        }
        // The player is on a song neither queue holds, so the item is handed to the native sync.
        if (index < 0 && item) {
            bloc.add(std::make_shared<SyncNativeCurrentPlayEvent>(*item));
        }
    } catch (const services::common::PlaybackOperationCancelled &) {
        // A cancelled operation is passed on as such and not reported to the completer as a
        // failure.
        throw;
    } catch (...) {
        // The caller learns of the failure; the state keeps its last value.
        if (completer) {
            completer->fail(std::current_exception());
        }
    }
}

QCoro::Task<void>
RetryNativePlaybackCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                 bloc::Emitter<CurrentPlayState> emitter) {
    const auto state = emitter.state();
    // Replays only after a failed start of the native queue, and not in remote-control mode.
    if (!state || !hasNativeQueueFailure(*state) || currentPlayRemoteControl(bloc)) {
        co_return;
    }
    const auto &data = state->data();
    if (!data || !data->currentPlayModel || !data->currentPlayModel->currentSong()) {
        co_return;
    }
    auto replay = std::make_shared<PlaySongsCurrentPlayEvent>();
    replay->song = data->currentPlayModel->currentSong();
    replay->currentPlayModel = *data->currentPlayModel;
    replay->preserveQueueOrder = true;
    // In a shared session the replay keeps the session's play state and position. Otherwise it
    // simply plays the song, with no position given.
    if (bloc.hasSharedSession()) {
        replay->sourceOfEvent = FromPlayState::ws;
        replay->initialPlayerStateType = data->playerStateType;
        // A pending seek comes before the last known position, and its time goes with it: a
        // position counts only together with the moment it was taken. Without a time for the seek,
        // the model's timestamp is used.
        replay->initialPlaybackPosition =
            data->pendingSeekPosition ? data->pendingSeekPosition : data->playbackPosition;
        replay->initialTimestamp = data->pendingSeekPosition && data->pendingSeekAtMs
                                       ? data->pendingSeekAtMs
                                       : data->timestamp;
    } else {
        replay->sourceOfEvent = FromPlayState::current;
        replay->initialPlayerStateType = PlayerStateType::play;
    }
    replay->initialWsEpoch = data->wsEpoch;
    replay->initialSharedTrackInstanceId = data->sharedTrackInstanceId;
    replay->initialShuffleState = data->shuffleState;
    // The replay is awaited inside this handler, and the local pointer keeps the event alive until
    // it is done.
    co_await replay->runInside(bloc, emitter);
}

} // namespace lirva::app::playback
