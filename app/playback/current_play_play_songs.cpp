// Starting a queue: recents, ordering, the restore at start, shared-session
// states, the same-queue shortcut and the native start.
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_errors.h"
#include "app/playback/current_play_events.h"
#include "app/playback/current_play_handlers.h"
#include "app/playback/current_play_manager.h"
#include "app/playback/current_play_play_songs_run.h"
#include "app/services/common/audio_service.h"
#include "app/services/common/playback_operation.h"
#include "utils/spawn.h"
#include "utils/x_string.h"

#include <algorithm>
#include <cmath>

namespace lirva::app::playback {

namespace {

using services::common::PlaybackOperation;
using services::common::PlaybackOperationCancelled;
using services::common::RepeatState;

// The first limit bounds a cache lookup that playSongsPrepareSongsAsync waits for before playback.
// The second bounds the later warm-up, which holds up nothing and can therefore reach further down
// the queue.
constexpr int kPlaySongsCachedLookup = 25;
constexpr int kPlaySongsWarmLookup = 100;
constexpr qint64 kPlaySongsWarmDelayMs = 100;
// Greatest distance, forwards or backwards, covered by a skip inside the loaded queue. From index
// 5, a target at 8 is a move of 3 and is skipped to, while one at 9 goes through
// playSongsNativeAsync.
constexpr int kPlaySongsGoToReach = 3;
// The comparison is strict: without a session timestamp, a position of exactly 0.5 is dropped and
// 0.6 becomes a pending seek.
constexpr double kPlaySongsMinPendingSeek = 0.5;

// The limit counts collected keys, not songs. Null songs and songs without a key are passed over,
// so with a limit of 2 the songs A, keyless, B, C give A and B. Queue order and duplicates are
// kept.
QStringList playSongsIsrcKeys(const std::vector<apple::SongPtr> &songs, int limit) {
    QStringList keys;
    for (const auto &song : songs) {
        if (keys.size() >= limit) {
            break;
        }
        if (const auto key = song ? song->isrcKey() : std::nullopt) {
            keys << *key;
        }
    }
    return keys;
}

} // namespace

namespace {

// The song-cache warm-up 100 ms after the start: resolves the songs further
// down the queue before they are needed.
void playSongsScheduleWarmUp(CurrentPlayBloc &bloc, std::shared_ptr<PlaybackOperation> operation,
                             QStringList keys) {
    auto *rules = bloc.deps().playback.songs;
    if (!rules || keys.isEmpty()) {
        return;
    }
    // The task may run after the bloc is gone, so the callback holds the alive token and its own
    // share of the operation besides the raw pointers.
    auto alive = bloc.aliveToken();
    CurrentPlayBloc *target = &bloc;
    bloc.scheduler().schedule(
        kPlaySongsWarmDelayMs, nullptr, [alive, target, operation, rules, keys]() {
            // The order of the tests matters: target may be dereferenced only once the token says
            // the bloc still exists. A missing operation counts as one that was not cancelled.
            if (!*alive || target->isClosing() || (operation && !operation->isActive())) {
                return;
            }
            rules->warmSongsByIsrc(keys);
        });
}

// H: the queue already loaded, in any order; nothing when it is another one.
QCoro::Task<std::optional<CurrentPlayViewModel>>
playSongsSameQueueAsync(PlaySongsRun *run, CurrentPlayViewModel previous,
                        std::vector<apple::SongPtr> songs) {
    if (previous.isStationPlayback() || !previous.currentPlayModel) {
        co_return std::nullopt;
    }
    const auto &before = *previous.currentPlayModel;
    const auto eventSongs = run->event.currentPlayModel.copySongs();
    // Sizes are compared before keys, so a queue that is merely a subset of the loaded one is
    // turned down. The loop below then tests membership by key and ignores order, which lets a
    // reshuffled queue still match.
    if (!before.songs() || eventSongs.size() != before.songs()->size()) {
        co_return std::nullopt;
    }
    for (const auto &song : eventSongs) {
        const auto key = song->isrcKey();
        // One song without a key is enough to give up the shortcut, since it can't be matched
        // against the loaded queue.
        if (!key || !before.songsByIsrc().contains(*key)) {
            co_return std::nullopt;
        }
    }
    CurrentPlayViewModel::Changes changes;
    changes.playerStateType = PlayerStateType::play;
    changes.currentPlayModel = run->ordered(songs);
    // Ordering has already brought the tapped song to the front, so the first song is the one to
    // play. An empty list or a missing key becomes constEnd, which leads to the native start
    // below.
    const auto firstKey = songs.empty() ? std::nullopt : songs.front()->isrcKey();
    const auto found =
        firstKey ? before.indexByIsrc().constFind(*firstKey) : before.indexByIsrc().constEnd();
    if (found != before.indexByIsrc().constEnd()) {
        // A signed offset from the current index of the loaded queue: current 5 and target 3 give
        // -2. A queue with no current index is counted from 0.
        const int move = *found - before.current().value_or(0);
        if (std::abs(move) <= kPlaySongsGoToReach &&
            run->event.sourceOfEvent != FromPlayState::current &&
            previous.shuffleState == ShuffleState::shuffle && !run->remote) {
            if (auto *audio = run->audio()) {
                co_await audio->goToAsync(move);
                run->check();
            }
            co_return previous.copyWith(changes, run->bloc.scheduler());
        }
    }
    // Reached when the target is too far away, the source is the current queue, the previous state
    // was not shuffled, or a remote device plays. The songs are then started in their new order.
    changes.loadedSongsCount = co_await playSongsNativeAsync(run, songs, true);
    if (run->remote) {
        changes.playbackPosition = 0.0;
        changes.timestamp = currentPlayNow(run->bloc);
    }
    co_return previous.copyWith(changes, run->bloc.scheduler());
}

// The catalogue id the loading state waits for: the first song's.
std::optional<QString> playSongsLoadingId(const std::vector<apple::SongPtr> &songs) {
    // The empty test must come first, because front() on an empty vector is undefined.
    return songs.empty() ? std::nullopt : currentPlayCatalogId(songs.front());
}

// D: the event's songs in play order: shuffled when asked, then from the
// tapped song.
QCoro::Task<std::vector<apple::SongPtr>> playSongsOrderAsync(PlaySongsRun *run) {
    const auto &event = run->event;
    auto songs = event.currentPlayModel.copySongs();
    // preserveQueueOrder wins over the shuffle state: such a queue keeps its order even while
    // run->shuffle says shuffle.
    if (!event.preserveQueueOrder && run->shuffle == ShuffleState::shuffle && run->rules()) {
        songs = run->rules()->shuffle(std::move(songs));
    }
    if (!event.song) {
        co_return songs;
    }
    if (event.preserveQueueOrder) {
        int index = -1;
        // The model's own index is preferred to a search, because a search stops at the first
        // match. In A, B, A with current 2, the search would give 0 and start from the wrong A.
        if (event.currentPlayModel.current()) {
            index = *event.currentPlayModel.current();
        } else {
            const auto found = std::find(songs.begin(), songs.end(), event.song);
            index = found == songs.end() ? -1 : static_cast<int>(found - songs.begin());
        }
        songs = playSongsRotate(std::move(songs), index);
    } else if (run->rules()) {
        songs = co_await run->rules()->sortSongsAudioAsync(std::move(songs), event.song);
    } else {
        const auto found = std::find(songs.begin(), songs.end(), event.song);
        songs = playSongsRotate(std::move(songs), static_cast<int>(found - songs.begin()));
    }
    run->check();
    co_return songs;
}

// True when the session's listening controller took the queue: this device
// then plays nothing itself.
QCoro::Task<bool> playSongsHandedToControllerAsync(PlaySongsRun *run,
                                                   std::vector<apple::SongPtr> songs) {
    const auto &event = run->event;
    // A queue that came from the session is not offered back to its controller, which would send
    // the same change round again. Without a manager there is nobody to ask.
    if (event.sourceOfEvent == FromPlayState::ws || !run->bloc.deps().manager) {
        co_return false;
    }
    CurrentPlayViewModel::Changes proposal;
    proposal.currentPlayModel = run->ordered(songs);
    proposal.playerStateType = event.initialPlayerStateType.value_or(PlayerStateType::play);
    proposal.playbackPosition = event.initialPlaybackPosition.value_or(0.0);
    proposal.shuffleState = run->shuffle;
    proposal.clearStationPlayback = true;
    // The proposal is laid over the current state, or over a default model when there is no data
    // yet. Nothing is published here, so a refusal leaves the state as it was.
    const auto base = run->current().data().value_or(CurrentPlayViewModel{});
    const bool taken = co_await run->bloc.deps().manager->requestListeningControllerIntent(
        base.copyWith(proposal, run->bloc.scheduler()));
    // When the queue was taken, the caller returns at once and no further local step needs the
    // check.
    if (!taken) {
        run->check();
    }
    co_return taken;
}

// E: the new queue shown at once, loading its first song.
void playSongsPublishLoading(PlaySongsRun *run, const std::vector<apple::SongPtr> &songs,
                             const CurrentPlayState &stateBefore) {
    const auto &event = run->event;
    const bool fromSession = event.sourceOfEvent == FromPlayState::ws;
    CurrentPlayViewModel::Changes loading;
    // A session's queue shows the session's state straight away. A local one is shown paused until
    // its start has finished, when playSongsReuseQueueAsync or playSongsStartNewQueueAsync
    // publishes play.
    loading.playerStateType = fromSession
                                  ? event.initialPlayerStateType.value_or(PlayerStateType::play)
                                  : PlayerStateType::pause;
    loading.shuffleState = run->shuffle;
    loading.repeatState = run->repeat;
    loading.playbackPosition = event.initialPlaybackPosition;
    loading.timestamp = event.initialTimestamp;
    loading.wsEpoch = event.initialWsEpoch;
    loading.sharedTrackInstanceId = event.initialSharedTrackInstanceId;
    loading.currentPlayModel = run->ordered(songs);
    // In remote mode this device loads no song of its own, so there is no catalogue id to wait
    // for.
    if (run->remote) {
        loading.clearLoadingSongCatalogId = true;
    } else {
        loading.loadingSongCatalogId = playSongsLoadingId(songs);
    }
    loading.isReplenishing = false;
    loading.infinitePlayback = run->infinite;
    loading.clearStationPlayback = true;
    run->publish(stateBefore.copyWithoutError(stateBefore.data()
                                                  .value_or(CurrentPlayViewModel{})
                                                  .copyWith(loading, run->bloc.scheduler()),
                                              true));
}

// The songs as the song cache knows them (the first 25), the first one
// refreshed when a shared queue must start on it, and the cache warmed for
// the rest. Pauses the host's player first unless a session or a remote
// device plays.
QCoro::Task<std::vector<apple::SongPtr>>
playSongsPrepareSongsAsync(PlaySongsRun *run, std::vector<apple::SongPtr> songs) {
    const auto &event = run->event;
    auto *audio = run->audio();
    if (event.sourceOfEvent != FromPlayState::ws && !run->remote && audio) {
        co_await audio->pauseAsync();
        // The operation can be cancelled while the coroutine is suspended, so it is checked before
        // the next step changes anything. The other awaits in this function are followed by the
        // same check.
        run->check();
    }
    if (auto *rules = run->rules()) {
        const auto keys = playSongsIsrcKeys(songs, static_cast<int>(songs.size()));
        // mid() stops at the end of the list, so a queue shorter than 25 needs no test of its own.
        const auto cached =
            co_await rules->cachedSongsByIsrcAsync(keys.mid(0, kPlaySongsCachedLookup));
        run->check();
        if (!cached.empty()) {
            // Cached songs are matched by key, not by position, so the cache may leave some out or
            // return them in another order. If a key comes back twice, the later song replaces the
            // earlier one.
            QHash<QString, apple::SongPtr> byKey;
            for (const auto &song : cached) {
                if (const auto key = song ? song->isrcKey() : std::nullopt) {
                    byKey.insert(*key, song);
                }
            }
            // Bounds the loop for short queues: 3 songs give 3, 40 songs give 25. Positions from
            // 25 on keep the songs they came with.
            const std::size_t limit = std::min<std::size_t>(
                songs.size(), static_cast<std::size_t>(kPlaySongsCachedLookup));
            for (std::size_t i = 0; i < limit; ++i) {
                if (const auto key = songs[i]->isrcKey(); key && byKey.contains(*key)) {
                    songs[i] = byKey.value(*key);
                }
            }
        }
    }
    // Only the first song is tested, since playback begins there. Later unplayable songs don't
    // stop the start.
    if (event.preserveQueueOrder && !run->remote && !songs.empty() &&
        (!songs.front() || !songs.front()->isPlayable())) {
        if (auto *rules = run->rules()) {
            auto refreshed = co_await rules->refreshSongByCacheAsync(songs.front());
            run->check();
            // An empty refresh result keeps the old song in place, and the test below then decides
            // whether the start can go on.
            if (refreshed) {
                songs.front() = std::move(refreshed);
            }
        }
        if (!songs.front() || !songs.front()->isPlayable()) {
            // The loading state has already been published by now. The exception ends the start
            // before any native call and reaches handleAsync, which passes it to the event's
            // completion.
            throw CurrentPlayStateError(
                QStringLiteral("Shared playback target is unavailable on this device: ") +
                currentPlayCatalogId(songs.front()).value_or(QString()));
        }
    }
    // Scheduled after the cached songs are in place but before the native start, so the delay runs
    // from here and not from the moment playback begins. The 100 keys include those already looked
    // up.
    playSongsScheduleWarmUp(run->bloc, event.operation,
                            playSongsIsrcKeys(songs, kPlaySongsWarmLookup));
    co_return songs;
}

// F for a session's queue: played (or only shown on a remote device) in the
// state and at the position the session has.
QCoro::Task<void> playSongsApplySessionAsync(PlaySongsRun *run, std::vector<apple::SongPtr> songs) {
    const auto &event = run->event;
    // A stopped session (its host's player ran off the end of its queue) is
    // followed paused where it stopped: only a playing one plays here.
    const bool wantPlay =
        !event.initialPlayerStateType || *event.initialPlayerStateType == PlayerStateType::play;
    // Stays 0 in remote mode, where nothing is loaded natively, and is published as such in
    // loadedSongsCount.
    int loaded = 0;
    if (run->remote) {
        run->log().i(QStringLiteral("Apply WS state without native playback: Remote Control "
                                    "mode"),
                     playSongsTag());
    } else {
        loaded = co_await playSongsNativeAsync(run, songs, wantPlay);
    }
    run->check();
    CurrentPlayViewModel::Changes changes;
    changes.playerStateType = wantPlay ? PlayerStateType::play : PlayerStateType::pause;
    changes.shuffleState = run->shuffle;
    changes.repeatState = run->repeat;
    changes.currentPlayModel = run->ordered(songs);
    changes.loadedSongsCount = loaded;
    if (run->remote) {
        changes.clearLoadingSongCatalogId = true;
    } else {
        changes.loadingSongCatalogId = playSongsLoadingId(songs);
    }
    // A session's position is kept however near the start: with its time a
    // follower can start where the session is by then, not where it was.
    const bool sessionPosition =
        event.sourceOfEvent == FromPlayState::ws && event.initialTimestamp.has_value();
    // With a timestamp, a position of 0.2 is kept as a pending seek. Without one, 0.2 is cleared
    // and 3.0 is kept. In remote mode there is no local player to seek, so an earlier pending seek
    // is cleared.
    if (!run->remote && event.initialPlaybackPosition &&
        (sessionPosition || *event.initialPlaybackPosition > kPlaySongsMinPendingSeek)) {
        changes.pendingSeekPosition = event.initialPlaybackPosition;
        changes.pendingSeekAtMs = event.initialTimestamp;
    } else {
        changes.clearPendingSeekPosition = true;
    }
    changes.playbackPosition = event.initialPlaybackPosition;
    changes.timestamp = event.initialTimestamp;
    changes.wsEpoch = event.initialWsEpoch;
    run->publishChanges(changes);
}

// F for the queue already loaded: true when it was played as that queue.
QCoro::Task<bool> playSongsReuseQueueAsync(PlaySongsRun *run, CurrentPlayViewModel previous,
                                           std::vector<apple::SongPtr> songs) {
    auto same = co_await playSongsSameQueueAsync(run, previous, songs);
    // An empty result comes back before any skip or native start was made, so the caller can start
    // the queue as a new one without playing it twice.
    if (!same) {
        co_return false;
    }
    CurrentPlayViewModel::Changes changes;
    changes.shuffleState = run->shuffle;
    changes.repeatState = run->repeat;
    if (run->remote) {
        changes.clearLoadingSongCatalogId = true;
        changes.playbackPosition = 0.0;
        changes.timestamp = currentPlayNow(run->bloc);
        changes.clearPendingSeekPosition = true;
    } else {
        changes.loadingSongCatalogId = playSongsLoadingId(songs);
    }
    // The view model grows out of the state from before the loading one, while the surrounding
    // state is read afresh, because it may have changed during the awaits.
    run->publish(
        run->current().copyWithoutError(same->copyWith(changes, run->bloc.scheduler()), false));
    co_return true;
}

// F for a new queue: handed to the host, playing from its first song.
QCoro::Task<void> playSongsStartNewQueueAsync(PlaySongsRun *run,
                                              std::vector<apple::SongPtr> songs) {
    const int loaded = co_await playSongsNativeAsync(run, songs, true);
    run->check();
    // Read after the native start, not before, so that whatever was published while it was pending
    // is kept under these changes.
    const auto state = run->current();
    CurrentPlayViewModel::Changes changes;
    changes.currentPlayModel = run->ordered(songs);
    changes.shuffleState = run->shuffle;
    changes.repeatState = run->repeat;
    changes.playerStateType = PlayerStateType::play;
    changes.loadedSongsCount = loaded;
    changes.infinitePlayback = run->infinite;
    changes.clearStationPlayback = true;
    changes.isReplenishing = false;
    // The remote start is described by position 0 together with the current time, and any seek
    // left over from an earlier queue is dropped.
    if (run->remote) {
        changes.playbackPosition = 0.0;
        changes.timestamp = currentPlayNow(run->bloc);
        changes.clearLoadingSongCatalogId = true;
        changes.clearPendingSeekPosition = true;
    } else {
        changes.loadingSongCatalogId = playSongsLoadingId(songs);
    }
    const auto base = state.data().value_or(CurrentPlayViewModel{});
    run->publish(state.copyWithoutError(base.copyWith(changes, run->bloc.scheduler()), false));
}

// D to F: every source but the restore.
QCoro::Task<void> playSongsStartAsync(PlaySongsRun *run) {
    auto songs = co_await playSongsOrderAsync(run);
    // Asked before anything is published or paused, so a queue the controller takes leaves no
    // loading state behind on this device.
    if (co_await playSongsHandedToControllerAsync(run, songs)) {
        co_return;
    }
    // Has to be captured before playSongsPublishLoading replaces the state: the new queue would
    // otherwise be compared with itself and always look already loaded.
    const auto stateBefore = run->current();
    const std::optional<CurrentPlayViewModel> previous = stateBefore.data();
    const bool failedBefore = hasNativeQueueFailure(stateBefore);
    playSongsBeginProjection(run);
    playSongsPublishLoading(run, songs, stateBefore);
    songs = co_await playSongsPrepareSongsAsync(run, std::move(songs));

    if (run->event.sourceOfEvent == FromPlayState::ws) {
        co_await playSongsApplySessionAsync(run, std::move(songs));
        co_return;
    }
    // After a native queue failure the loaded queue can't be relied on, so even an identical one
    // goes through the full start. The same holds when there was no queue or an empty one.
    if (!failedBefore && previous && previous->currentPlayModel &&
        previous->currentPlayModel->songs() && !previous->currentPlayModel->songs()->empty()) {
        if (co_await playSongsReuseQueueAsync(run, *previous, songs)) {
            co_return;
        }
    }
    co_await playSongsStartNewQueueAsync(run, std::move(songs));
}

// Fills the run's remote, infinite, repeat and shuffle values first, because the restore or start
// at the end works from them.
QCoro::Task<void> playSongsBodyAsync(PlaySongsRun *run) {
    auto &bloc = run->bloc;
    const auto &event = run->event;
    const auto &deps = bloc.deps();
    run->remote = currentPlayRemoteControl(bloc);

    std::optional<bool> infinite =
        deps.boolSetting ? deps.boolSetting(QStringLiteral("infinitePlayback")) : std::nullopt;
    // The stored setting is asked only when the callback gave no answer. An explicit false is an
    // answer and stands; if neither source has a value, the result is false.
    if (!infinite && deps.playback.settings) {
        infinite = co_await deps.playback.settings->infinitePlaybackAsync();
    }
    run->infinite = infinite.value_or(false);
    run->check();
    if (auto *audio = run->audio()) {
        // The policy limits what the player is told, not run->infinite itself, so the published
        // state still carries the setting as chosen.
        audio->setInfinitePlaybackEnabled(
            run->infinite && CurrentPlayStationPolicy(deps.manager).canPlayLocalStation());
        run->check();
    }

    // Recents are recorded before playback is attempted, so a start that later fails or is
    // cancelled has already been recorded.
    const auto &sourceId = event.currentPlayModel.sourceId();
    if (utils::XNAppleString::isPlaylist(sourceId) && deps.playback.playlistRecent) {
        deps.playback.playlistRecent(*sourceId);
    } else if (utils::XNAppleString::isAlbum(sourceId) && deps.playback.albumRecent) {
        deps.playback.albumRecent(*sourceId);
    }

    if (auto *audio = run->audio()) {
        run->repeat = co_await audio->getRepeatMode();
        run->check();
    }
    int shuffleIndex = 0;
    if (auto *settings = deps.playback.settings) {
        shuffleIndex = co_await settings->shuffleAsync();
        run->check();
    }
    // Index 1 means shuffle and any other value means none. Without settings the index stays 0.
    run->shuffle = shuffleIndex == 1 ? ShuffleState::shuffle : ShuffleState::none;
    // The event's own shuffle state overrides the stored one, which is written back only if it
    // differs: stored 0 with an event asking for shuffle stores 1, while stored 1 is left alone.
    if (event.initialShuffleState) {
        run->shuffle = *event.initialShuffleState;
        const int index = run->shuffle == ShuffleState::shuffle ? 1 : 0;
        if (index != shuffleIndex && deps.playback.settings) {
            deps.playback.settings->setShuffle(index);
        }
    }
    if (event.sourceOfEvent == FromPlayState::cacheLoad) {
        co_await playSongsRestoreAsync(run);
    } else {
        co_await playSongsStartAsync(run);
    }
}

} // namespace

QCoro::Task<void> PlaySongsCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                         bloc::Emitter<CurrentPlayState> emitter) {
    // Declared before run, so it is destroyed after it on every way out, including the
    // cancellation check on the next line.
    const CurrentPlayCompletionGuard guard(completed);
    playSongsCheck(operation);
    // The run lives in this coroutine's frame and the helpers hold only a pointer to it. They must
    // therefore be awaited here, and delayed work such as the warm-up must capture its own values
    // instead.
    PlaySongsRun run{emitter, bloc, *this};
    try {
        co_await playSongsBodyAsync(&run);
    } catch (const PlaybackOperationCancelled &) {
        // A cancellation is passed on without being reported to the completion as a failure. It
        // needs its own handler ahead of the general one, which would otherwise catch it.
        throw;
    } catch (...) {
        if (completed) {
            // The completion receives the original exception, and the rethrow below lets the
            // caller of the handler see it too.
            completed->fail(std::current_exception());
        }
        throw;
    }
}

} // namespace lirva::app::playback
