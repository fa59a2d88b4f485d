// Transport: next (plain or a guarded automatic skip), previous, a re-read of
// the system player, the filter check, shuffle, repeat and two settings.
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_events.h"
#include "app/playback/current_play_handlers.h"
#include "app/playback/current_play_manager.h"
#include "app/services/common/audio_service.h"
#include "app/services/common/playback_types.h"

#include <algorithm>

namespace lirva::app::playback {

namespace {

using services::common::RepeatState;

// Pause between reading the player's current item and posting the sync event that carries it.
constexpr qint64 kTransportRefreshDelayMs = 200;

// Gives the position of the first song with this key, skipping null entries; with duplicate keys
// the later ones are never reached. For keys A, B, B a search for B gives 1.
std::optional<int> transportIndexOfKey(const std::vector<apple::SongPtr> &songs,
                                       const std::optional<QString> &key) {
    // Two absent keys count as equal: the first song without one is taken.
    for (std::size_t i = 0; i < songs.size(); ++i) {
        if (songs[i] && songs[i]->isrcKey() == key) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// The player service decides (and logs) the next repeat mode when there is one.
RepeatState transportNextRepeat(services::common::AudioService *audio, RepeatState current) {
    return audio ? audio->getNewRepeat(current) : services::common::nextRepeat(current);
}

// The coroutine reads both captures from the closure, so the returned function must stay alive
// until its task has finished. The audio pointer is not checked here: the caller does that first.
std::function<QCoro::Task<void>()> transportAction(services::common::AudioService *audio,
                                                   bool forward) {
    return [audio, forward]() -> QCoro::Task<void> {
        if (forward) {
            co_await audio->forwardAsync();
        } else {
            co_await audio->previousAsync();
        }
    };
}

// The user moved the system player on while a new queue's first song was
// still unconfirmed: the player will not confirm that song now, and its next
// report is the song to show. Without this the loading gate would hold that
// report back for up to 6000 ms, and the skip would look ignored.
std::optional<CurrentPlayViewModel> transportEndLoadingWait(const CurrentPlayBloc &bloc,
                                                            const CurrentPlayState &state) {
    // No data or no pending loading id means there is no wait to end, and the caller then gets no
    // replacement data.
    const auto &data = state.data();
    if (!data || !data->loadingSongCatalogId) {
        return std::nullopt;
    }
    CurrentPlayViewModel::Changes changes;
    changes.clearLoadingSongCatalogId = true;
    return data->copyWith(changes, bloc.scheduler());
}

// Moves the system player one song on or back (when `move`) and tells the
// slider, then clears the error and, after a move, the loading wait.
QCoro::Task<void> transportStepNative(CurrentPlayBloc &bloc,
                                      bloc::Emitter<CurrentPlayState> emitter, bool forward,
                                      bool move) {
    // Set only once a command has really been sent to a player, so without an audio service the
    // loading wait stays as it is. The slider is told in both cases.
    bool movedNative = false;
    if (move) {
        if (auto *audio = bloc.deps().audio) {
            co_await bloc.runNativeTransportCommand<void>(transportAction(audio, forward));
            movedNative = true;
        }
        if (bloc.deps().playback.sliderChanged) {
            bloc.deps().playback.sliderChanged();
        }
    }
    // The state is read after the await, not before it, because other events may have changed it
    // while the player command ran.
    if (const auto after = emitter.state()) {
        emitter(after->copyWithoutError(
            movedNative ? transportEndLoadingWait(bloc, *after) : std::nullopt, false));
    }
}

} // namespace

// Picks the strictest rule that applies. Full filters count when there is no manager, no shared
// session, or this side owns the session; then the song rules decide, or the continuity hook if
// there are none. A session member who is not the owner skips both and is judged by isPlayable
// alone, so personal filters do not skip songs there. A null song that reaches the last line is
// not playable.
bool CurrentPlayBloc::canPlayCurrentSong(const apple::SongPtr &song,
                                         const std::vector<apple::SongPtr> &songs) const {
    const bool fullFilters = !deps_.manager || !deps_.manager->hasSharedSession() ||
                             deps_.manager->role() == SessionRole::Owner;
    if (fullFilters && deps_.playback.songs) {
        return deps_.playback.songs->canPlayCurrentSong(song, songs);
    }
    // Without the song rules the continuity hooks carry the listening filters.
    const auto &hooks = continuity_.deps();
    if (fullFilters && hooks.canPlaySong) {
        // A missing allLoved hook counts as "not all loved".
        const bool allLoved = hooks.allLoved ? hooks.allLoved(songs) : false;
        return hooks.canPlaySong(song, allLoved, true);
    }
    return song && song->isPlayable();
}

// Plans a delayed skip for a song the rules refuse. Nothing is sent now: the timer compares the
// state with what was noted here, and ForwardCurrentPlayEvent compares once more when it is
// handled.
void CurrentPlayBloc::scheduleForwardIfCurrentSongCannotPlay(
    apple::SongPtr song, std::vector<apple::SongPtr> songs,
    std::optional<services::common::NowPlayingItem> item) {
    if (!song || canPlayCurrentSong(song, songs)) {
        return;
    }
    // Both counters are noted at planning time. If the transport counter was 4 here and is 5 when
    // the timer fires, another command came in between and the skip is dropped.
    const int transport = nativeTransportGeneration_;
    const int projection = nativeQueueProjectionGeneration_;
    auto alive = aliveToken();
    scheduler().schedule(
        kAutoSkipDelayMs, &timerContext_,
        [this, alive, song, songs = std::move(songs), transport, projection,
         entry = item ? item->playbackEntryId : std::nullopt]() {
            // The alive token must be tested first: it is captured by value and can be read even
            // when the bloc is gone, while the tests after it touch members.
            if (!*alive || isClosing() || transport != nativeTransportGeneration_ ||
                projection != nativeQueueProjectionGeneration_ || continuity_.isResolvingAny()) {
                return;
            }
            const auto &data = state().data();
            // A paused player or a song still being resolved cancels the skip, as it would act on
            // a song that is not playing.
            if (!data || data->resolvingNativeSongId ||
                data->playerStateType != PlayerStateType::play) {
                return;
            }
            // The entry id tells two plays of the same song apart. When none was known at planning
            // time, this test is left out and the song comparison below has to do.
            if (entry &&
                (!data->nowPlayingItem || data->nowPlayingItem->playbackEntryId != entry)) {
                return;
            }
            if (!data->currentPlayModel || data->currentPlayModel->currentSong() != song) {
                return;
            }
            // The rules may have changed in the meantime (a like, a filter).
            if (canPlayCurrentSong(song, data->currentPlayModel->songs().value_or(songs))) {
                return;
            }
            // The event takes the noted values along, because the state can change again between
            // add and the moment the handler runs.
            auto forward = std::make_shared<ForwardCurrentPlayEvent>();
            forward->song = song;
            forward->transportGeneration = transport;
            forward->projectionGeneration = projection;
            forward->playbackEntryId = entry;
            add(std::move(forward));
        });
}

QCoro::Task<void> ForwardCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                       bloc::Emitter<CurrentPlayState> emitter) {
    const auto state = emitter.state();
    if (!state) {
        co_return;
    }
    const auto &data = state->data();
    // A set song marks an automatic skip. The user's own next has none and goes past these tests,
    // so it also leaves a song that the filters allow.
    if (song) {
        // An automatic skip acts only when nothing changed since it was planned.
        if (transportGeneration != bloc.nativeTransportGeneration() ||
            projectionGeneration != bloc.nativeQueueProjectionGeneration() || !data ||
            !data->currentPlayModel || data->currentPlayModel->currentSong() != song ||
            data->playerStateType != PlayerStateType::play) {
            co_return;
        }
        if (playbackEntryId &&
            (!data->nowPlayingItem || data->nowPlayingItem->playbackEntryId != playbackEntryId)) {
            co_return;
        }
        // Asked again with the queue as it is now: a song that has become playable since the timer
        // fired is kept.
        if (bloc.canPlayCurrentSong(song, currentPlaySongs(*data))) {
            co_return;
        }
    }
    auto *manager = bloc.deps().manager;
    if (currentPlayListeningController(bloc)) {
        co_await manager->requestRemoteForward();
        co_return;
    }
    if (data) {
        if (currentPlayRemoteControl(bloc)) {
            const auto &model = data->currentPlayModel;
            // A queue without songs counts as 0, which sends the request to the manager instead of
            // moving the index.
            const int count =
                model && model->songs() ? static_cast<int>(model->songs()->size()) : 0;
            // Inside the queue the index moves locally; at its end the manager is asked for more.
            // With 3 songs, current 1 passes (1 < 2) and becomes 2, while current 2 fails (2 < 2)
            // and leads to the remote request.
            if (count > 0 && model->current() && *model->current() < count - 1) {
                CurrentPlayViewModel::Changes changes;
                changes.currentPlayModel =
                    model->copyWith(CurrentPlayModel::Changes{*model->current() + 1, {}, {}});
                // The position goes back to 0 together with a fresh timestamp, so the new song
                // does not inherit the old song's sample.
                changes.playbackPosition = 0.0;
                changes.timestamp = currentPlayNow(bloc);
                emitter(state->copyWithoutError(data->copyWith(changes, bloc.scheduler())));
            } else if (manager) {
                co_await manager->requestRemoteForward();
            }
            co_return;
        }
    }
    // Without data no command is sent to the player; the step then only clears the error.
    co_await transportStepNative(bloc, emitter, true, data.has_value());
}

QCoro::Task<void> PreviousCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                        bloc::Emitter<CurrentPlayState> emitter) {
    const auto state = emitter.state();
    if (!state) {
        co_return;
    }
    const auto &data = state->data();
    // The conditional makes a temporary copy of the model, and the const reference keeps that copy
    // alive to the end of the handler, across the awaits too.
    const auto &model = data ? data->currentPlayModel : std::nullopt;
    if (currentPlayListeningController(bloc)) {
        // A missing index is read as 0, so it behaves like the first song: there is nothing before
        // it and no request goes out.
        const int current = model ? model->current().value_or(0) : 0;
        if (data && model && current > 0) {
            CurrentPlayViewModel::Changes changes;
            changes.currentPlayModel =
                model->copyWith(CurrentPlayModel::Changes{current - 1, {}, {}});
            changes.playbackPosition = 0.0;
            (void)co_await bloc.deps().manager->requestListeningControllerIntent(
                data->copyWith(changes, bloc.scheduler()));
        }
        co_return;
    }
    if (data) {
        if (currentPlayRemoteControl(bloc)) {
            // At index 0 or without an index nothing is emitted, and unlike next there is no
            // request to the manager. From index 2 the queue moves to 1.
            if (model && model->songs() && !model->songs()->empty() && model->current() &&
                *model->current() > 0) {
                CurrentPlayViewModel::Changes changes;
                changes.currentPlayModel =
                    model->copyWith(CurrentPlayModel::Changes{*model->current() - 1, {}, {}});
                changes.playbackPosition = 0.0;
                changes.timestamp = currentPlayNow(bloc);
                emitter(state->copyWithoutError(data->copyWith(changes, bloc.scheduler())));
            }
            co_return;
        }
    }
    // Awaited and counted like next: a refused previous reaches the
    // state, and an automatic skip planned before it gives up.
    co_await transportStepNative(bloc, emitter, false, data.has_value());
}

QCoro::Task<void>
RefreshNativeCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                           bloc::Emitter<CurrentPlayState> emitter) {
    bloc.logger().i(QStringLiteral("applyAsync"), QStringLiteral("RefreshNativeCurrentPlayEvent"));
    const auto state = emitter.state();
    // A recorded native queue failure stays in the state: going on would clear the error below.
    if (!state || hasNativeQueueFailure(*state)) {
        co_return;
    }
    auto *audio = bloc.deps().audio;
    if (!audio) {
        co_return;
    }
    const auto item = co_await audio->nowPlayingAsync();
    if (!item || !item->id) {
        // No usable item clears the error, yet the handler goes on. The state is fetched again
        // since the await may have let other events through, and a running station search is
        // passed on so that it still shows as under way.
        if (const auto now = emitter.state()) {
            const bool searching = now->data() && now->data()->isSearchingStationSong();
            emitter(now->copyWithoutError(std::nullopt, searching));
        }
    }
    // Taken before the sleep, because the bloc may be gone when the coroutine resumes. Afterwards
    // the token is read before any call on the bloc.
    const auto alive = bloc.aliveToken();
    co_await bloc.sleepWhileOpenAsync(bloc.scheduler(), kTransportRefreshDelayMs);
    if (!*alive || bloc.isClosing()) {
        co_return;
    }
    // The item read before the pause is the one posted. If there was none, an empty item goes out,
    // so the sync handler runs in either case.
    bloc.add(std::make_shared<SyncNativeCurrentPlayEvent>(item.value_or(NowPlayingItem{})));
}

QCoro::Task<void>
CheckCurrentSongCanPlayCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                     bloc::Emitter<CurrentPlayState> emitter) {
    const auto state = emitter.state();
    const CurrentPlayViewModel *queued = currentPlayQueued(state);
    if (!queued) {
        co_return;
    }
    const auto &model = *queued->currentPlayModel;
    const auto song = model.currentSong();
    if (!song || !model.songs() || model.songs()->empty()) {
        co_return;
    }
    // The event is posted without a song, so it is handled like a user's next: at once, and
    // without the comparisons an automatic skip goes through.
    if (!bloc.canPlayCurrentSong(song, *model.songs())) {
        bloc.add(std::make_shared<ForwardCurrentPlayEvent>());
    }
}

QCoro::Task<void> ShuffleCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                       bloc::Emitter<CurrentPlayState> emitter) {
    const auto state = emitter.state();
    if (!state || !state->data()) {
        co_return;
    }
    const auto data = *state->data();
    // Stations and empty queues have no order to shuffle, so even the mode stays unchanged for
    // them.
    if (data.isStationPlayback() || !data.currentPlayModel || !data.currentPlayModel->songs() ||
        data.currentPlayModel->songs()->empty()) {
        co_return;
    }
    const ShuffleState now = data.shuffleState.value_or(ShuffleState::none);
    auto *audio = bloc.deps().audio;
    const ShuffleState next =
        audio ? audio->getNewShuffle(now) : services::common::nextShuffle(now);
    auto *manager = bloc.deps().manager;
    if (manager) {
        CurrentPlayViewModel::Changes intent;
        intent.shuffleState = next;
        // When the manager takes the intent, the handler ends here: neither the stored setting nor
        // the local queue is touched.
        if (co_await manager->requestListeningControllerIntent(
                data.copyWith(intent, bloc.scheduler()))) {
            co_return;
        }
    }
    auto *settings = bloc.deps().playback.settings;
    if (settings) {
        settings->setShuffle(next == ShuffleState::shuffle ? 1 : 0);
    }
    CurrentPlayViewModel::Changes changes;
    changes.shuffleState = next;
    // Only turning shuffle on reorders the queue. For any other next mode the mode alone changes
    // and the songs stay in their present order.
    if (next == ShuffleState::shuffle) {
        const auto &model = *data.currentPlayModel;
        const auto current = model.currentSong();
        // The playing song is remembered by key, since its index means nothing once the list has
        // been shuffled.
        const auto key = current ? current->isrcKey() : std::nullopt;
        auto songs = model.copySongs();
        auto *rules = bloc.deps().playback.songs;
        if (rules) {
            songs = rules->shuffle(std::move(songs));
        }
        // Brings the playing song to the front, so that what follows it is the new order. Without
        // song rules a plain rotation does this: for C, A, B with A playing, found is 1 and the
        // result is A, B, C. If the key is not found, the shuffled order is left as it is.
        if (const auto found = transportIndexOfKey(songs, key)) {
            const auto start = songs[static_cast<std::size_t>(*found)];
            if (rules) {
                songs = co_await rules->sortSongsAudioAsync(std::move(songs), start);
            } else {
                std::rotate(songs.begin(), songs.begin() + *found, songs.end());
            }
        }
        // Only the local player gets a new id list; under remote control the queue is played
        // elsewhere. Songs without a catalog id are left out, so this list can be shorter than the
        // queue shown.
        if (!currentPlayRemoteControl(bloc) && audio) {
            std::vector<QString> ids;
            for (const auto &song : currentPlayGoodSongs(rules, songs)) {
                if (const auto id = currentPlayCatalogId(song)) {
                    ids.push_back(*id);
                }
            }
            audio->reloadIds = std::move(ids);
            audio->reloadIdsPending = true;
        }
        changes.repeatState = data.repeatState;
        // The index is looked up again in the final order. It is 0 after the rotation above, and
        // -1 when the playing song's key is no longer in the list.
        changes.currentPlayModel = model.copyWith(
            CurrentPlayModel::Changes{transportIndexOfKey(songs, key).value_or(-1), songs, {}});
    }
    const auto after = emitter.state();
    if (!after) {
        co_return;
    }
    // The changes are laid over the newest data, so updates made during the awaits are kept in the
    // fields not set here. The data from the start serves only if the state has none by now.
    emitter(after->copyWithoutError(
        after->data().value_or(data).copyWith(changes, bloc.scheduler()), false));
}

QCoro::Task<void> RepeatCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                      bloc::Emitter<CurrentPlayState> emitter) {
    const auto state = emitter.state();
    if (!state || !state->data() || state->data()->isStationPlayback()) {
        co_return;
    }
    const auto data = *state->data();
    auto *audio = bloc.deps().audio;
    // A listening controller sends the wanted mode as an intent and emits nothing itself, whatever
    // the answer is.
    if (currentPlayListeningController(bloc)) {
        CurrentPlayViewModel::Changes intent;
        intent.repeatState =
            transportNextRepeat(audio, data.repeatState.value_or(RepeatState::none));
        (void)co_await bloc.deps().manager->requestListeningControllerIntent(
            data.copyWith(intent, bloc.scheduler()));
        co_return;
    }
    const bool remote = currentPlayRemoteControl(bloc);
    RepeatState mode = data.repeatState.value_or(RepeatState::none);
    // The local player is asked for its mode, as it can differ from the one in the state; the next
    // mode follows from the player's answer. Under remote control the state's mode is the starting
    // point and the player is left alone.
    if (!remote && audio) {
        mode = co_await audio->getRepeatMode();
    }
    const RepeatState next = transportNextRepeat(audio, mode);
    if (!remote && audio) {
        co_await audio->setRepeat(next);
    }
    const auto after = emitter.state();
    if (!after) {
        co_return;
    }
    CurrentPlayViewModel::Changes changes;
    changes.repeatState = next;
    emitter(
        after->copyWithoutError(after->data().value_or(data).copyWith(changes, bloc.scheduler())));
}

QCoro::Task<void>
NativeRepeatChangedCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                 bloc::Emitter<CurrentPlayState> emitter) {
    const auto state = emitter.state();
    // An unchanged mode ends here, so a player report that repeats what the state already shows
    // causes no new emission.
    if (!state || !state->data() || state->data()->repeatState == repeat) {
        co_return;
    }
    CurrentPlayViewModel::Changes changes;
    changes.repeatState = repeat;
    emitter(state->copyWithoutError(state->data()->copyWith(changes, bloc.scheduler())));
}

QCoro::Task<void> SetHowPlayCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                          bloc::Emitter<CurrentPlayState> emitter) {
    // The setting is stored before the state is looked at, so the choice is kept even when there
    // is nothing to emit to.
    if (auto *settings = bloc.deps().playback.settings) {
        settings->setShowControlPanel(show);
    }
    const auto state = emitter.state();
    if (!state) {
        co_return;
    }
    CurrentPlayViewModel::Changes changes;
    changes.showControlPanel = show;
    // A state without data gets a default view model, so the panel choice has a place before
    // anything has played.
    emitter(state->copyWithoutError(
        state->data().value_or(CurrentPlayViewModel{}).copyWith(changes, bloc.scheduler()), false));
}

// Flips the stored rotation between two emissions: the flag passed to copyWithoutError goes up
// before the change and down after it. By the second emission the new setting can already be read.
QCoro::Task<void> RotateEvent::handleAsync(CurrentPlayBloc &bloc,
                                           bloc::Emitter<CurrentPlayState> emitter) {
    if (const auto state = emitter.state()) {
        emitter(state->copyWithoutError(std::nullopt, true));
    }
    if (auto *settings = bloc.deps().playback.settings) {
        settings->setIsRotated(!settings->isRotated());
    }
    if (const auto state = emitter.state()) {
        emitter(state->copyWithoutError(std::nullopt, false));
    }
    co_return;
}

} // namespace lirva::app::playback
