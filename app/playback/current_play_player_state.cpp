// The two reports that follow a sync: a host song the queue lacked comes
// back resolved, and the player's state (from the host or the session),
// which also tells the natural end of a queue.
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_continuity.h"
#include "app/playback/current_play_native_sync.h"
#include "app/services/common/audio_service.h"
#include "utils/logger.h"

#include <stdexcept>

namespace lirva::app::playback {

namespace {

using services::common::AudioService;
using services::common::NowPlayingItem;

// Brings the view model in line with what the player or a session reports. The first handler takes
// the outcome of resolving a song the player named: it drops an outdated result, and otherwise
// writes the song into the station's record or the queue, or passes over it with a forward
// command. The second applies a reported player state; for a session's report it first moves the
// local player, and at the natural end of a queue it adds the event that starts endless play. Both
// read the state again after awaits before they emit, since it can change or vanish meanwhile.
const QString kLoadedTag = QStringLiteral("NativeSongLoaded");
const QString kStateTag = QStringLiteral("SetPlayerStateTypeCurrentEvent");

} // namespace

QCoro::Task<void>
NativeSongLoadedCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                              bloc::Emitter<CurrentPlayState> emitter) {
    auto &continuity = bloc.continuity();
    const QString id = item.id.value_or(QString());
    // Runs before any of the returns below, so the load is closed in the continuity even when its
    // result turns out to be unwanted.
    continuity.finishNativeSongLoad(id, transportGeneration, projectionGeneration);
    auto state = emitter.state();
    if (!state || bloc.isRemoteControlMode()) {
        co_return;
    }
    const auto vm = state->data().value_or(CurrentPlayViewModel{});
    // The result counts only while the same item is both being resolved and now playing, and
    // neither generation has moved on. An event made under projection 4 is dropped once projection
    // 5 has begun, so it can't write into the newer queue.
    if (vm.resolvingNativeSongId != item.id || !vm.nowPlayingItem ||
        vm.nowPlayingItem->id != item.id ||
        bloc.nativeTransportGeneration() != transportGeneration ||
        bloc.nativeQueueProjectionGeneration() != projectionGeneration) {
        co_return;
    }
    if (vm.isSearchingStationSong() && vm.playerStateType != PlayerStateType::play) {
        co_return;
    }
    AudioService *audio = bloc.deps().audio;
    if (error || !song) {
        bloc.logger().e(QStringLiteral("Unable to resolve native song ") + id,
                        utils::LogError(error), kLoadedTag, stackTrace);
        // Only the resolving mark is cleared; queue and position are left to the existing view
        // model. An event with neither song nor error gets an error of its own, so the emitted
        // state carries one in both cases.
        CurrentPlayViewModel::Changes changes;
        changes.clearResolvingNativeSong = true;
        emitter(state->copy({.data = native_sync::nextViewModel(bloc, *state, changes),
                             .error = error ? error
                                            : std::make_exception_ptr(std::runtime_error(
                                                  "Unable to resolve native song")),
                             .isLoading = false}));
        co_return;
    }
    const bool station = vm.isStationPlayback();
    std::exception_ptr exhausted;
    if (station) {
        const NowPlayingItem &reported = vm.nowPlayingItem ? *vm.nowPlayingItem : item;
        // A station song to be passed over leads to one of two ends. While a search state is
        // returned, that state is emitted before the forward command and the song is never
        // recorded. Once none is returned, the song is accepted after all, and the error kept in
        // exhausted is attached to the final state.
        if (native_sync::shouldForwardPlayedStationSong(bloc, reported, song)) {
            if (auto search = native_sync::searchingStationSong(bloc, *state, reported)) {
                emitter(std::move(*search));
                if (audio != nullptr) {
                    co_await native_sync::runHostCommand(bloc, audio, &AudioService::forwardAsync);
                }
                co_return;
            }
            exhausted = native_sync::stationSearchExhaustedError();
        }
        continuity.acceptStationPlaybackEntry(reported, vm.stationId);
    }

    CurrentPlayModel model(std::nullopt);
    int index = -1;
    if (station) {
        const CurrentPlayModel base =
            vm.currentPlayModel ? *vm.currentPlayModel : CurrentPlayModel(std::nullopt);
        model = base.recordStationSong(song, placeholder);
        index = model.current().value_or(-1);
    } else {
        // A new model, so the filled song is saved and redrawn with it.
        std::vector<apple::SongPtr> songs =
            vm.currentPlayModel ? vm.currentPlayModel->copySongs() : std::vector<apple::SongPtr>{};
        // A song found in the queue is replaced in place, otherwise the resolved one goes to the
        // end: with three songs and no match it gets index 3.
        const int at = native_sync::findNowPlayingSongIndex(vm.currentPlayModel, item);
        if (at >= 0 && at < static_cast<int>(songs.size())) {
            songs[static_cast<std::size_t>(at)] = song;
        } else {
            songs.push_back(song);
        }
        const CurrentPlayModel &old =
            vm.currentPlayModel ? *vm.currentPlayModel : CurrentPlayModel(std::nullopt);
        model = CurrentPlayModel(old.name(), CurrentPlayModel::Args{old.current(), std::move(songs),
                                                                    old.sourceId(), old.resources(),
                                                                    old.preserveDuplicateTracks()});
        // The index is looked up again in the rebuilt model, by catalog id first and by ISRC only
        // if that fails. With neither known it stays -1.
        const auto catalogId = native_sync::catalogIdOf(song);
        const auto isrc = native_sync::isrcKeyOf(song);
        if (catalogId && model.indexByCatalogId().contains(*catalogId)) {
            index = model.indexByCatalogId().value(*catalogId);
        } else if (isrc && model.indexByIsrc().contains(*isrc)) {
            index = model.indexByIsrc().value(*isrc);
        }
    }
    // Reached only for a song that is kept: outdated, failed and passed-over results have returned
    // by now.
    if (audio != nullptr) {
        audio->confirmCurrentNativeQueueItem(item.id);
    }
    if (continuity.deps().publishNowPlaying) {
        continuity.deps().publishNowPlaying(item.id);
    }
    std::optional<RepeatState> repeat = vm.repeatState;
    if (!repeat && audio != nullptr) {
        repeat = co_await audio->getRepeatMode();
        // The emit below builds on this state, so it must be the one that holds after the wait;
        // without one there is nothing left to update.
        state = emitter.state();
        if (!state) {
            co_return;
        }
    }
    std::optional<ShuffleState> shuffle = vm.shuffleState;
    if (!shuffle && continuity.deps().shuffle) {
        // A local copy of the function, so that the callable lives until its task has finished.
        const auto stored = continuity.deps().shuffle;
        shuffle = co_await stored();
        state = emitter.state();
        if (!state) {
            co_return;
        }
    }
    CurrentPlayModel::Changes modelChanges;
    modelChanges.current = index;
    CurrentPlayViewModel::Changes changes;
    changes.currentPlayModel = model.copyWith(modelChanges);
    changes.clearStationSongSearch = true;
    changes.repeatState = repeat;
    changes.shuffleState = shuffle;
    changes.showControlPanel = native_sync::showControlPanelSetting(bloc);
    changes.clearLoadingSongCatalogId = true;
    changes.clearPendingSeekPosition = true;
    changes.clearResolvingNativeSong = true;
    // copyWithoutError removes any error, which is why the exhausted search is added afterwards
    // and not before.
    auto next = state->copyWithoutError(native_sync::nextViewModel(bloc, *state, changes), false);
    if (exhausted) {
        next = next.copy({.error = exhausted});
    }
    emitter(std::move(next));
    if (emitter.isDone()) {
        co_return;
    }
    // The check runs on the list just emitted, with the resolved song in it, and only while the
    // emitter still accepts work.
    const auto &songs = changes.currentPlayModel->songs();
    native_sync::scheduleForwardIfCurrentSongCannotPlay(
        bloc, song, songs.value_or(std::vector<apple::SongPtr>{}), vm.nowPlayingItem);
}

namespace {

// The time since `atMs`, in seconds: none for a time in the future or a
// minute and more ago (a clock that cannot be trusted).
double sessionElapsedSeconds(const CurrentPlayBloc &bloc, std::optional<qint64> atMs) {
    if (!atMs) {
        return 0.0;
    }
    // A report 2500 ms old gives 2.5; one of exactly 60000 ms already gives 0.
    const qint64 elapsed = bloc.scheduler().nowMs() - *atMs;
    return elapsed > 0 && elapsed < 60'000 ? static_cast<double>(elapsed) / 1000.0 : 0.0;
}

// Where a session's pause or resume puts the player: none without a
// position, and none within 2 s of the current song's end, where a seek
// would start the next song.
std::optional<double> sessionSeekTarget(const CurrentPlayState &state,
                                        std::optional<double> position, double elapsed) {
    if (!position) {
        return std::nullopt;
    }
    // For a song of 200000 ms the limit is 198 s: position 197 with 2.5 s elapsed makes 199.5 and
    // gives no target, while 198.0 itself is still allowed. A song without a known duration has no
    // limit.
    const double at = *position + elapsed;
    const auto &data = state.data();
    const auto song =
        data && data->currentPlayModel ? data->currentPlayModel->currentSong() : apple::SongPtr{};
    if (song && song->attributes && song->attributes->durationInMillis &&
        at > static_cast<double>(*song->attributes->durationInMillis) / 1000.0 - 2.0) {
        return std::nullopt;
    }
    return at;
}

} // namespace

QCoro::Task<void>
SetPlayerStateTypeCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                bloc::Emitter<CurrentPlayState> emitter) {
    if (guard && !guard()) {
        co_return;
    }
    // A report tied to an older playback command is dropped; one without a generation passes.
    if (commandGeneration && *commandGeneration != bloc.playbackCommandGeneration()) {
        co_return;
    }
    auto state = emitter.state();
    if (!state || !state->data()) {
        co_return;
    }
    // An origin other than the session's is neither of these two: it moves no player here and also
    // skips the checks meant for untagged reports.
    const bool fromSession = origin == sessionOrigin();
    const bool untagged = !origin.has_value();
    const bool remote = bloc.isRemoteControlMode();
    if (remote && untagged) {
        bloc.logger().d(QStringLiteral("Ignored untagged native ") +
                            services::common::toString(playerState) +
                            QStringLiteral(" while in remote-only control mode"),
                        kStateTag);
        co_return;
    }
    // Going on would emit through copyWithoutError and so wipe out the failure the user should
    // see.
    if (native_sync::hasNativeQueueFailure(*state)) {
        co_return;
    }
    AudioService *audio = bloc.deps().audio;
    if (fromSession && !remote && audio != nullptr) {
        if (playerState == PlayerStateType::play) {
            // The seek comes before the resume, so playback starts at the target. Without a target
            // the player resumes where it stands.
            if (const auto at = sessionSeekTarget(
                    *state, sessionPosition,
                    sessionPosition ? sessionElapsedSeconds(bloc, sessionPositionAtMs) : 0.0);
                at && (!guard || guard())) {
                // The session's player has run on since: the follower starts
                // where it is now, not where it was when the resume came.
                co_await audio->seekToAsync(*at);
            }
            co_await audio->resumeAsync();
        } else if (playerState == PlayerStateType::pause || playerState == PlayerStateType::stop) {
            // A session that stopped (its host's player ran off the end of
            // its queue) is followed paused where it stopped.
            co_await audio->pauseAsync();
            // The guard is asked again because the wait for the pause may have outlasted it.
            // Elapsed time is 0 here, as a paused session does not run on.
            if (const auto at = sessionSeekTarget(*state, sessionPosition, 0.0);
                at && (!guard || guard())) {
                // Paused, the follower's player keeps the host's very
                // position, not the one it had reached when the pause came.
                co_await audio->seekToAsync(*at);
            }
        }
        state = emitter.state();
        if (!state || !state->data()) {
            co_return;
        }
    }
    // This refers into state, so state must not be assigned again below.
    const auto &vm = *state->data();
    // A pause or stop the player reports by itself during a load does not replace the state shown.
    // Tagged reports still pass.
    if (vm.loadingSongCatalogId && untagged &&
        (playerState == PlayerStateType::pause || playerState == PlayerStateType::stop)) {
        bloc.logger().i(QStringLiteral("Ignored native state ") +
                            services::common::toString(playerState) +
                            QStringLiteral(" while loading ") + *vm.loadingSongCatalogId,
                        kStateTag);
        co_return;
    }
    bool naturalEnd = false;
    // A stop counts as the natural end only if the view model still says play, endless play is on
    // and allowed, no station plays, and no playable song follows the current one. The allowance
    // is asked for last, so a stop that fails an earlier condition does not consume it.
    if (playerState == PlayerStateType::stop && untagged &&
        vm.playerStateType == PlayerStateType::play && vm.infinitePlayback &&
        !vm.isStationPlayback() &&
        CurrentPlayStationPolicy(bloc.deps().manager).canPlayLocalStation() &&
        vm.currentPlayModel && vm.currentPlayModel->current() &&
        *vm.currentPlayModel->current() >= 0 &&
        !native_sync::nextPlayableUniqueIndex(bloc, *vm.currentPlayModel,
                                              *vm.currentPlayModel->current())) {
        naturalEnd = audio == nullptr || audio->consumeNaturalQueueEndAllowance();
    }
    // Keeps the loading mark up while a song is still being resolved or searched for, which this
    // emit would otherwise clear.
    const bool loading = vm.resolvingNativeSongId.has_value() || vm.isSearchingStationSong();
    CurrentPlayViewModel::Changes changes;
    changes.playerStateType = playerState;
    emitter(state->copyWithoutError(native_sync::nextViewModel(bloc, *state, changes), loading));
    // Added after the emit, so the stop is already in the state when endless play begins.
    if (naturalEnd && !emitter.isDone()) {
        bloc.add(std::make_shared<StartInfinitePlaybackCurrentPlayEvent>());
    }
}

} // namespace lirva::app::playback
