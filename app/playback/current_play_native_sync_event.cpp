// The sync of what the host reports as playing: the listener's rules, the
// loading gate, station entries, repeated recordings, queue songs and songs
// the queue lacks.
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_continuity.h"
#include "app/playback/current_play_manager.h"
#include "app/playback/current_play_native_sync.h"
#include "app/playback/current_play_playback_deps.h"
#include "app/services/common/audio_service.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <cmath>
#include <stdexcept>

namespace lirva::app::playback {

namespace {

using services::common::AudioService;
using services::common::NowPlayingItem;

// Turns one report of the playing item into the bloc's next state and, where needed, a host
// command. The handler sends the report through the gates, reads player state and position, lets a
// session follower catch up, and then picks a path: no id, station song, queue song after a check
// for a repeated recording, or a song to resolve in the background. Awaits let other events change
// the state, so the handler reads it again from the emitter after them and ends when there is
// none. The background load touches no state itself; it reports back with an event.
const QString kSyncTag = QStringLiteral("SyncNativeCurrentPlayEvent");
const QString kSyncEventOnlyNewTag = QStringLiteral("StationOnlyNew");

// With none the sync goes on as for an ordinary queue song. Skip and stop both end it there: skip
// when a later playable song exists, stop when the queue has none left.
enum class NativeSyncRepeatedIsrc {
    none,
    skip,
    stop
};

QString nativeSyncNumber(const std::optional<double> &value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}

bool nativeSyncSameKnownIsrc(const apple::SongPtr &first, const apple::SongPtr &second) {
    const auto key = native_sync::isrcKeyOf(first);
    // The first key is tested on its own because two songs without an ISRC would otherwise compare
    // as equal.
    return key && native_sync::isrcKeyOf(second) == key;
}

std::optional<double> nativeSyncHostPosition(const CurrentPlayBloc &bloc) {
    const auto *manager = bloc.deps().manager;
    if (manager == nullptr || !manager->lastHostState) {
        return std::nullopt;
    }
    // This is the position as last received, without the time passed since; the drift check in
    // nativeSyncListenerRules adds that time itself.
    return manager->lastHostState->playbackPosition;
}

// The player is on the same recording again: a second entry of it, another
// id of it, or the same entry restarted from its end.
QCoro::Task<bool> nativeSyncLooksRestarted(AudioService *audio, apple::SongPtr song,
                                           std::optional<double> previous,
                                           std::optional<double> position,
                                           std::optional<double> reportedDuration) {
    // A restart shows only in the first three seconds, and only against an earlier position to
    // compare with.
    if (!position || *position > 3.0 || !previous) {
        co_return false;
    }
    std::optional<double> duration;
    // The song's own length comes first, in milliseconds and so divided by 1000, then the length
    // in the report. The host is asked only when both are missing.
    if (song && song->attributes && song->attributes->durationInMillis) {
        duration = static_cast<double>(*song->attributes->durationInMillis) / 1000.0;
    } else if (reportedDuration) {
        duration = reportedDuration;
    } else if (audio != nullptr) {
        duration = co_await audio->currentTrackDurationAsync();
    }
    if (!duration || *duration <= 0.0) {
        co_return false;
    }
    // For a 200 second song, going from 195 to 1 passes both tests (195 is at least 192 and more
    // than 11). Going from 150 to 1 fails the first, so a seek back from mid-song is no restart.
    // The second test protects short songs: at 12 seconds long, 6 to 1 is near the end by the
    // first test but is no jump of more than 10.
    co_return *previous >= *duration - 8.0 && *previous > *position + 10.0;
}

QCoro::Task<NativeSyncRepeatedIsrc>
nativeSyncRepeatedIsrcAction(CurrentPlayBloc &bloc, NowPlayingItem item,
                             PlayerStateType playerState, std::optional<double> position,
                             std::optional<double> reportedDuration) {
    AudioService *audio = bloc.deps().audio;
    // Stations have their own path for repeats, and in a shared session the session decides what
    // plays, so neither may be skipped from here.
    if ((audio != nullptr && audio->isNativeStation) || playerState != PlayerStateType::play ||
        native_sync::hasShareLink(bloc) || native_sync::isListener(bloc)) {
        co_return NativeSyncRepeatedIsrc::none;
    }
    const auto vm = bloc.state().data();
    // While a song is awaited, a change on the player is the result of a play request and not a
    // repeat.
    if (!vm || vm->loadingSongCatalogId || !vm->currentPlayModel ||
        !vm->currentPlayModel->songs() || vm->currentPlayModel->songs()->empty()) {
        co_return NativeSyncRepeatedIsrc::none;
    }
    // A copy, because the songs reference and the indexes taken from it are used after awaits
    // during which the bloc's state may change.
    const CurrentPlayModel model = *vm->currentPlayModel;
    const auto current = model.currentSong();
    if (!native_sync::isrcKeyOf(current) || !model.current()) {
        co_return NativeSyncRepeatedIsrc::none;
    }
    const auto &songs = *model.songs();
    const int index = native_sync::findNowPlayingSongIndex(model, item);
    // A report the queue cannot place, or one of another recording, is an ordinary song change and
    // is left to the normal path.
    if (index < 0 || index >= static_cast<int>(songs.size()) ||
        !nativeSyncSameKnownIsrc(current, songs[static_cast<std::size_t>(index)])) {
        co_return NativeSyncRepeatedIsrc::none;
    }
    const int currentIndex = *model.current();
    const auto previousId = vm->nowPlayingItem ? vm->nowPlayingItem->id : std::nullopt;
    // Another position with the same ISRC is a repeat by itself: with 3 current and the report
    // found at 5, no further test is needed.
    bool sign = index != currentIndex;
    // The same position under a different id also counts, for the host may play one recording by
    // several ids.
    if (!sign && previousId && item.id && *previousId != *item.id) {
        sign = true;
    }
    // Same position and same id is also what every routine report of the playing song looks like,
    // so only a jump from the end to the start tells a replay apart.
    if (!sign && previousId && item.id && *previousId == *item.id && index == currentIndex) {
        sign = co_await nativeSyncLooksRestarted(audio, current, vm->playbackPosition, position,
                                                 reportedDuration);
    }
    if (!sign) {
        co_return NativeSyncRepeatedIsrc::none;
    }
    std::optional<RepeatState> repeat = vm->repeatState;
    // The host is asked only when the view model does not know the repeat mode.
    if (!repeat && audio != nullptr) {
        repeat = co_await audio->getRepeatMode();
    }
    // With repeat one the replay is what the listener asked for.
    if (repeat == RepeatState::one) {
        co_return NativeSyncRepeatedIsrc::none;
    }
    // The search runs from the current song's position and not from where the report was found, so
    // songs between the two are still considered.
    co_return native_sync::nextPlayableUniqueIndex(bloc, model, currentIndex)
        ? NativeSyncRepeatedIsrc::skip
        : NativeSyncRepeatedIsrc::stop;
}

// Resolves a song the host plays but the queue lacks. The resolver gets a
// new placeholder built from the report, never a queue song: what it fills
// must reach the queue as a new model (saved and redrawn), not in place.
QCoro::Task<void> nativeSyncLoadSong(CurrentPlayBloc *bloc, std::shared_ptr<const bool> alive,
                                     NowPlayingItem item, apple::SongPtr queueSong,
                                     int transportGeneration, int projectionGeneration) {
    apple::SongPtr resolved;
    std::exception_ptr error;
    const QString id = item.id.value_or(QString());
    try {
        // Copied into a local so that the callable lives through the await below even if the
        // bloc's dependencies change.
        auto refresh = bloc->continuity().deps().refreshSong;
        // The song rules resolve through the same song cache when no
        // continuity resolver was given.
        CurrentPlaySongRules *rules = bloc->deps().playback.songs;
        if (!refresh && rules == nullptr) {
            throw std::runtime_error("No song resolver for native song " + id.toStdString());
        }
        auto placeholder = apple::Song::fromNowPlaying(item.id, item.title, item.artist,
                                                       item.albumTitle, item.isrc);
        if (refresh) {
            resolved = co_await refresh(std::move(placeholder));
        } else {
            resolved = co_await rules->refreshSongByCacheAsync(std::move(placeholder));
        }
        // The result must have what the handler demands of a known song, an ISRC key and loaded
        // data. Without that check an incomplete song would be sent back and resolved again on the
        // next report.
        if (!resolved || !resolved->isPlayable() || !native_sync::isrcKeyOf(resolved) ||
            !resolved->loaded()) {
            // Cleared so that the event carries either a complete song or an error, not both.
            resolved.reset();
            throw std::runtime_error("Catalog metadata is incomplete for native song " +
                                     id.toStdString());
        }
    } catch (...) {
        // The task is spawned and nobody awaits it, so a failure is kept here and travels in the
        // event.
        error = std::current_exception();
    }
    // The bloc may be gone after the await. The token has to be tested first, since it does not
    // live in the bloc; only when it is true may the pointer be used.
    if (!*alive || bloc->isClosing()) {
        co_return;
    }
    auto event = std::make_shared<NativeSongLoadedCurrentPlayEvent>();
    event->item = std::move(item);
    event->song = std::move(resolved);
    // This is the queue's own entry, or null when the queue had none, and not the placeholder
    // given to the resolver.
    event->placeholder = std::move(queueSong);
    // Both counters are the values from the start of the load, not the present ones, so the result
    // can be tied to the queue and transport it was meant for.
    event->transportGeneration = transportGeneration;
    event->projectionGeneration = projectionGeneration;
    event->error = error;
    if (error) {
        event->stackTrace = bloc::stackTraceOf(error);
    }
    bloc->add(std::move(event));
}

// True when the sync ends here (the listener waits for the session).
QCoro::Task<bool> nativeSyncListenerRules(CurrentPlayBloc &bloc,
                                          bloc::Emitter<CurrentPlayState> emitter,
                                          NowPlayingItem item) {
    AudioService *audio = bloc.deps().audio;
    CurrentPlayManager *manager = bloc.deps().manager;
    auto &log = bloc.logger();
    const auto state = emitter.state();
    // Without a state or a player there is nothing to hold back, so the remaining gates decide.
    if (!state || audio == nullptr) {
        co_return false;
    }
    const auto &vm = state->data();
    const auto currentId = vm && vm->currentPlayModel
                               ? native_sync::catalogIdOf(vm->currentPlayModel->currentSong())
                               : std::nullopt;
    const auto hostPosition = nativeSyncHostPosition(bloc);
    // Both ids must be known to speak of a mismatch. With one missing, the code goes on to the
    // drift check.
    if (item.id && currentId && *item.id != *currentId) {
        const double position = co_await audio->currentPlaybackPositionAsync();
        const double duration = co_await audio->currentTrackDurationAsync();
        // Near the end means less than 10 seconds left: 193 of 200 qualifies. An unknown length of
        // 0 does not.
        const bool nearEnd = duration > 0.0 && std::abs(duration - position) < 10.0;
        const bool smallDiff = hostPosition && std::abs(*hostPosition - position) < 5.0;
        // Said once per pair of songs: the player reports often while the
        // listener waits for the session to move it.
        const bool firstReport =
            bloc.noteListenerMismatch(*currentId + QLatin1Char(' ') + *item.id);
        // The two flags only choose the log text. In both cases the listener's current song stays
        // and the sync ends.
        if (firstReport && (nearEnd || smallDiff)) {
            log.i(QStringLiteral("Skip native song change: listener mode, near end or small "
                                 "diff. Position: ") +
                      QString::number(position) + QStringLiteral(", Duration: ") +
                      QString::number(duration) + QStringLiteral(", HostPos: ") +
                      nativeSyncNumber(hostPosition),
                  kSyncTag);
        } else if (firstReport) {
            log.i(QStringLiteral("Native song change detected but waiting for host. Current: ") +
                      *currentId + QStringLiteral(", Native: ") + *item.id +
                      QStringLiteral(", Pos: ") + QString::number(position) +
                      QStringLiteral(", HostPos: ") + nativeSyncNumber(hostPosition),
                  kSyncTag);
        }
        const PlayerStateType playerState = co_await audio->currentPlayerStateAsync();
        // Read again after the awaits, so the change is applied to the newest state.
        const auto latest = emitter.state();
        // Only the player state is taken over, and only when it differs, because reports come
        // often and each emit would redraw for nothing.
        if (latest && latest->data() && latest->data()->playerStateType != playerState) {
            CurrentPlayViewModel::Changes changes;
            changes.playerStateType = playerState;
            emitter(latest->copyWithoutError(native_sync::nextViewModel(bloc, *latest, changes)));
        }
        co_return true;
    }
    // Here the songs agree or an id is missing, so the noted pair is replaced and a later mismatch
    // can be logged anew.
    bloc.noteListenerMismatch(QString());
    // The conditional yields a copy, so host updates during the await below do not change it. A
    // value here also proves that the manager is not null, which the drift check relies on.
    const auto &host = manager != nullptr ? manager->lastHostState : std::nullopt;
    if (!host || !host->playbackPosition || !host->timestamp) {
        co_return false;
    }
    const double position = co_await audio->currentPlaybackPositionAsync();
    double expected = *host->playbackPosition;
    const qint64 age = bloc.scheduler().nowMs() - *host->timestamp;
    // The host's position moves on only while it plays. A position of 50.0 sent 2000 ms ago is
    // expected at 52.0 now. A time stamp in the future or a minute old adds nothing.
    if (host->playerStateType == PlayerStateType::play && age > 0 && age < 60000) {
        expected += static_cast<double>(age) / 1000.0;
    }
    const double difference = std::abs(expected - position);
    // With a share link the manager decides which drift is worth a seek; otherwise more than 3
    // seconds is. In the example above, a player at 48.5 is off by 3.5 and is moved to 52.0.
    const bool correct = native_sync::hasShareLink(bloc)
                             ? manager->shouldCorrectSharedDrift(difference)
                             : difference > 3.0;
    if (correct) {
        log.i(QStringLiteral("Time sync: seeking from ") + QString::number(position) +
                  QStringLiteral(" to ") + QString::number(expected) + QStringLiteral(" (diff: ") +
                  QString::number(difference) + QLatin1Char(')'),
              kSyncTag);
        co_await audio->seekToAsync(expected);
    }
    // A seek does not end the sync: the same report goes on to the other gates.
    co_return false;
}

// The loading gate: true when the report is held back.
bool nativeSyncHeldByLoadingGate(CurrentPlayBloc &bloc, const CurrentPlayState &state,
                                 const NowPlayingItem &item) {
    const auto &vm = state.data();
    if (!vm || !vm->loadingSongCatalogId) {
        return false;
    }
    auto &log = bloc.logger();
    const QString awaited = *vm->loadingSongCatalogId;
    const auto &model = vm->currentPlayModel;
    const bool inQueue = item.id && model && model->indexByCatalogId().contains(*item.id);
    // A report also confirms the target when its id sits at the queue's current position, even if
    // the awaited id is a different one.
    const bool atCurrent = inQueue && model->current() &&
                           model->indexByCatalogId().value(*item.id) == *model->current();
    // The wait ends after 6000 ms also in a shared session: a target the host
    // never plays must not freeze the queue for good.
    const bool expired = native_sync::loadingSongConfirmationExpired(vm, bloc.scheduler());
    const QString id = native_sync::textOrNull(item.id);
    if ((item.id && *item.id == awaited) || atCurrent) {
        log.i(QStringLiteral("Target song confirmed by native player: ") + id, kSyncTag);
        // The gate only reads. The awaited id stays set here and is cleared by the step that later
        // emits the synced state.
        return false;
    }
    // A different queue song within the wait is most likely the player still on its old entry;
    // taking it over would move the current song away from the requested one.
    if (inQueue) {
        if (!expired) {
            log.i(QStringLiteral("Ignored different song from playlist: ") + id +
                      QStringLiteral(" (waiting for: ") + awaited + QLatin1Char(')'),
                  kSyncTag);
            return true;
        }
        log.i(QStringLiteral("Accept different playlist song after loading timeout: ") + id +
                  QStringLiteral(" (was waiting for: ") + awaited + QLatin1Char(')'),
              kSyncTag);
        return false;
    }
    // Songs outside the queue pass only with an id and after the wait. A report without an id is
    // held even then, so it cannot clear the awaited song. With A awaited, an unknown X is held at
    // 3000 ms and accepted at 6001 ms.
    if (!item.id || item.id->isEmpty() || !expired) {
        log.i(QStringLiteral("Skip sync: waiting for loadingSongCatalogId=") + awaited +
                  QStringLiteral(", got nativeId=") + id,
              kSyncTag);
        return true;
    }
    log.i(QStringLiteral("Accept different native song after loading timeout: ") + id +
              QStringLiteral(" (was waiting for: ") + awaited + QLatin1Char(')'),
          kSyncTag);
    return false;
}

void nativeSyncRequestReplenish(CurrentPlayBloc &bloc, int index) {
    if (bloc.isRemoteControlMode()) {
        return;
    }
    const auto &vm = bloc.state().data();
    if (!vm) {
        return;
    }
    const int loaded = vm->loadedSongsCount.value_or(native_sync::kUnsetLoadedSongsCount);
    // With 50 loaded songs, index 30 leaves 20 and asks for nothing, while index 31 leaves 19 and
    // asks. An unset count reads as 100, so the request starts at index 81.
    if (loaded - index < native_sync::kReplenishThreshold) {
        bloc.add(std::make_shared<ReplenishQueueCurrentPlayEvent>());
    }
}

// What the sync read of the player for one report.
struct NativeSyncReading {
    // The position and its time stamp belong together: the follower's catch-up advances the
    // position by the time passed since the stamp. Without a player both stay empty.
    PlayerStateType playerState = PlayerStateType::pause;
    std::optional<double> position;
    std::optional<qint64> timestamp;
};

// The player state the sync records: the host's own when a shared session
// waits for this very song, else the state the bloc has, else the host's.
QCoro::Task<PlayerStateType> nativeSyncPlayerStateAsync(CurrentPlayBloc *bloc,
                                                        std::optional<CurrentPlayViewModel> before,
                                                        NowPlayingItem item) {
    AudioService *audio = bloc->deps().audio;
    // For a follower the view model holds the state the session wants. The player's real state is
    // needed here so that nativeSyncQueueSongAsync can see a difference and correct it.
    if (before && before->loadingSongCatalogId && before->loadingSongCatalogId == item.id &&
        native_sync::hasShareLink(*bloc) && audio != nullptr) {
        co_return co_await audio->currentPlayerStateAsync(true);
    }
    if (before && before->playerStateType) {
        co_return *before->playerStateType;
    }
    if (audio != nullptr) {
        co_return co_await audio->currentPlayerStateAsync();
    }
    co_return PlayerStateType::pause;
}

// The report of a player event, or the host asked.
QCoro::Task<NativeSyncReading>
nativeSyncPositionAsync(CurrentPlayBloc *bloc, PlayerStateType playerState,
                        std::optional<services::common::NativePositionReport> report) {
    NativeSyncReading reading;
    reading.playerState = playerState;
    AudioService *audio = bloc->deps().audio;
    // A report brings its own time stamp, which must be kept with its position: stamping it with
    // the present time would make an old position look fresh.
    if (report) {
        reading.position = report->position;
        reading.timestamp = report->timestamp;
    } else if (audio != nullptr) {
        reading.position = co_await audio->currentPlaybackPositionAsync();
        // Taken after the await, so it fits the moment the answer arrived.
        reading.timestamp = bloc->scheduler().nowMs();
    }
    co_return reading;
}

// A station's song the queue knows: recorded as the station's next entry,
// or skipped while searching for a song not heard before.
QCoro::Task<void> nativeSyncStationSongAsync(CurrentPlayBloc *bloc,
                                             bloc::Emitter<CurrentPlayState> emitter,
                                             CurrentPlayState state, NowPlayingItem item,
                                             apple::SongPtr song, int index,
                                             NativeSyncReading reading) {
    AudioService *audio = bloc->deps().audio;
    auto &continuity = bloc->continuity();
    const auto vm = state.data().value_or(CurrentPlayViewModel{});
    const QString id = item.id.value_or(QString());
    const auto &previous = vm.nowPlayingItem;
    // The model can be used without a check because the handler comes here only with a song found
    // in it.
    bool sameEntry = vm.currentPlayModel->current() == index;
    // A station can play the same song as a new entry, so an equal position is not enough: two
    // known entry ids that differ make it a new one.
    if (sameEntry && previous && previous->playbackEntryId && item.playbackEntryId &&
        *previous->playbackEntryId != *item.playbackEntryId) {
        sameEntry = false;
    }
    if (sameEntry && previous && previous->id && *previous->id != id) {
        sameEntry = false;
    }
    std::exception_ptr exhausted;
    // Only a new entry is judged. Repeated reports of the current song would be tested against a
    // history that already contains it.
    if (!sameEntry && native_sync::shouldForwardPlayedStationSong(*bloc, item, song)) {
        if (auto search = native_sync::searchingStationSong(*bloc, state, item)) {
            // Emitted before the forward command, so that reports arriving while the host moves on
            // find the searching state and the raised count.
            emitter(std::move(*search));
            if (audio != nullptr) {
                co_await native_sync::runHostCommand(*bloc, audio, &AudioService::forwardAsync);
            }
            co_return;
        }
        // The search has reached its limit: the song is kept and recorded like any other, and the
        // notice goes out with it.
        exhausted = native_sync::stationSearchExhaustedError();
    }
    // This also runs for a song kept at the search limit, after shouldForwardPlayedStationSong had
    // noted its entry as rejected, so it must come after that call.
    continuity.acceptStationPlaybackEntry(item, vm.stationId);
    // The same entry keeps the model as it is. Recording on each report would add the playing song
    // to the history again and again.
    const CurrentPlayModel model =
        sameEntry ? *vm.currentPlayModel : vm.currentPlayModel->recordStationSong(song);
    if (audio != nullptr) {
        audio->confirmCurrentNativeQueueItem(item.id);
    }
    // Published once per entry and not for each report of it.
    if (!sameEntry && continuity.deps().publishNowPlaying) {
        continuity.deps().publishNowPlaying(item.id);
    }
    native_sync::scheduleForwardIfCurrentSongCannotPlay(
        *bloc, song, model.songs().value_or(std::vector<apple::SongPtr>{}), item);
    CurrentPlayViewModel::Changes changes;
    changes.currentPlayModel = model;
    changes.clearStationSongSearch = true;
    changes.nowPlayingItem = item;
    changes.playbackPosition = reading.position;
    changes.timestamp = reading.timestamp;
    changes.playerStateType = reading.playerState;
    changes.showControlPanel = native_sync::showControlPanelSetting(*bloc);
    changes.clearLoadingSongCatalogId = true;
    changes.clearPendingSeekPosition = true;
    changes.clearResolvingNativeSong = true;
    auto next = state.copyWithoutError(native_sync::nextViewModel(*bloc, state, changes), false);
    // copyWithoutError drops an earlier error first; the notice is then put on the same state, so
    // the view gets the song and the message in one emit.
    if (exhausted) {
        next = next.copy({.error = exhausted});
    }
    emitter(std::move(next));
}

// The same recording again where the queue has it once: the player moves to
// the next unique song, or stops at the queue's end. True when it did.
QCoro::Task<bool>
nativeSyncRepeatedRecordingAsync(CurrentPlayBloc *bloc, bloc::Emitter<CurrentPlayState> emitter,
                                 NowPlayingItem item, NativeSyncReading reading,
                                 std::optional<services::common::NativePositionReport> report) {
    AudioService *audio = bloc->deps().audio;
    auto &log = bloc->logger();
    const auto action = co_await nativeSyncRepeatedIsrcAction(
        *bloc, item, reading.playerState, reading.position,
        report && report->duration > 0.0 ? std::optional<double>(report->duration) : std::nullopt);
    if (!emitter.state() || action == NativeSyncRepeatedIsrc::none) {
        // True ends the sync when the emitter has no state left; with a state and no repeat the
        // answer is false and the queue path follows.
        co_return !emitter.state();
    }
    if (action == NativeSyncRepeatedIsrc::skip) {
        log.i(QStringLiteral("Repeated ISRC from native player, skipping to next unique song"),
              kSyncTag);
        if (audio != nullptr) {
            co_await native_sync::runHostCommand(*bloc, audio, &AudioService::forwardAsync);
        }
        // No state is emitted for a skip: the host's report of the next song brings the change.
        co_return true;
    }
    log.i(QStringLiteral("Repeated ISRC from native player at playlist end, stopping "
                         "playback"),
          kSyncTag);
    if (audio != nullptr) {
        co_await native_sync::runHostCommand(*bloc, audio, &AudioService::stopAsync);
    }
    // Read again because the stop command was awaited.
    const auto state = emitter.state();
    if (!state) {
        co_return true;
    }
    CurrentPlayViewModel::Changes changes;
    // The stop is written into the state here, while the queue keeps its current song.
    changes.playerStateType = PlayerStateType::stop;
    changes.nowPlayingItem = item;
    changes.playbackPosition = reading.position;
    changes.timestamp = reading.timestamp;
    changes.showControlPanel = native_sync::showControlPanelSetting(*bloc);
    changes.clearLoadingSongCatalogId = true;
    changes.clearPendingSeekPosition = true;
    emitter(state->copyWithoutError(native_sync::nextViewModel(*bloc, *state, changes), false));
    co_return true;
}

// A song of the queue plays: it becomes the current one, a seek a shared
// session asked for is made, and the queue is topped up when it runs short.
QCoro::Task<void> nativeSyncQueueSongAsync(CurrentPlayBloc *bloc,
                                           bloc::Emitter<CurrentPlayState> emitter,
                                           NowPlayingItem item, NativeSyncReading reading) {
    AudioService *audio = bloc->deps().audio;
    auto &log = bloc->logger();
    log.i(QStringLiteral("InCurrentPlayState"), kSyncTag);
    const auto state = emitter.state();
    if (!state) {
        co_return;
    }
    const auto &latest = state->data();
    if (!latest) {
        emitter(state->copyWithoutError(std::nullopt, false));
        co_return;
    }
    // Looked up afresh, since the queue may have changed during the awaits of the repeat check. A
    // song no longer found ends the sync without an emit.
    const int at = native_sync::findNowPlayingSongIndex(latest->currentPlayModel, item);
    if (at < 0) {
        co_return;
    }
    const auto &songs = *latest->currentPlayModel->songs();
    if (audio != nullptr) {
        audio->confirmCurrentNativeQueueItem(item.id);
    }
    native_sync::scheduleForwardIfCurrentSongCannotPlay(*bloc, songs[static_cast<std::size_t>(at)],
                                                        songs, item);
    // The handler has already turned away reports without an id, so an unset awaited id cannot
    // pass as a match here.
    const bool confirmed = latest->loadingSongCatalogId == item.id;
    // Copied before the emit below clears it from the state. A follower's catch-up may have spent
    // it already, and then it is empty.
    const auto pendingSeek = latest->pendingSeekPosition;
    std::optional<PlayerStateType> wanted;
    // A follower's player is brought to the session's state. The host's is
    // the session's state: a pause its user made while the song loaded
    // stands, or the song would start again under their hands.
    const auto *manager = bloc->deps().manager;
    if (confirmed && native_sync::hasShareLink(*bloc) &&
        !(manager != nullptr && manager->hostsSharedSession())) {
        wanted = latest->playerStateType;
    }
    CurrentPlayViewModel::Changes changes;
    // The state shows the session's wish at once; the event at the end of this method brings the
    // player itself in line.
    changes.playerStateType = wanted.value_or(reading.playerState);
    changes.nowPlayingItem = item;
    changes.playbackPosition = reading.position;
    changes.timestamp = reading.timestamp;
    changes.showControlPanel = native_sync::showControlPanelSetting(*bloc);
    CurrentPlayModel::Changes modelChanges;
    modelChanges.current = at;
    changes.currentPlayModel = latest->currentPlayModel->copyWith(modelChanges);
    changes.clearLoadingSongCatalogId = true;
    changes.clearPendingSeekPosition = true;
    changes.clearResolvingNativeSong = true;
    emitter(state->copyWithoutError(native_sync::nextViewModel(*bloc, *state, changes), false));

    if (confirmed && pendingSeek) {
        // A pending seek of 42 is made. One of 3 is only logged, because jumping that near the
        // start gains little, and 0.5 or less is dropped without a word.
        if (*pendingSeek >= 5.0) {
            if (audio != nullptr) {
                co_await audio->seekToAsync(*pendingSeek);
            }
        } else if (*pendingSeek > 0.5) {
            log.i(QStringLiteral("Skip pending seek: near start (") +
                      QString::number(*pendingSeek) + QStringLiteral(" < 5.0s)"),
                  kSyncTag);
        }
    }
    // The seek was awaited, so the emitter may be finished by now, and then no further events are
    // sent.
    if (emitter.isDone()) {
        co_return;
    }
    // Only play and pause are passed on as commands, and only when the player differs from what
    // the session wants.
    if (wanted && wanted != reading.playerState &&
        (*wanted == PlayerStateType::play || *wanted == PlayerStateType::pause)) {
        auto event = std::make_shared<SetPlayerStateTypeCurrentPlayEvent>(*wanted, std::nullopt);
        event->origin = SetPlayerStateTypeCurrentPlayEvent::sessionOrigin();
        bloc->add(std::move(event));
    }
    nativeSyncRequestReplenish(*bloc, at);
}

// The queue lacks the song: it is resolved in the background while the
// view shows that something else plays.
void nativeSyncUnknownSong(CurrentPlayBloc &bloc, bloc::Emitter<CurrentPlayState> emitter,
                           const CurrentPlayState &state, const NowPlayingItem &item,
                           const apple::SongPtr &song, const NativeSyncReading &reading) {
    auto &continuity = bloc.continuity();
    const auto vm = state.data().value_or(CurrentPlayViewModel{});
    const QString id = item.id.value_or(QString());
    // Both counters are read before the load starts, so the result carries the generation it
    // belongs to.
    const int transport = bloc.nativeTransportGeneration();
    const int projection = bloc.nativeQueueProjectionGeneration();
    // The host repeats its reports while the song is resolved. This check keeps them from starting
    // a second load, while the state below is still emitted for each.
    if (continuity.beginNativeSongLoad(id, transport, projection)) {
        // The alive token lets the task find out after its awaits whether the bloc still exists.
        // The song passed on may be null, or a queue entry that lacks data.
        utils::spawn(
            nativeSyncLoadSong(&bloc, bloc.aliveToken(), item, song, transport, projection));
    }
    CurrentPlayViewModel::Changes changes;
    changes.nowPlayingItem = item;
    changes.playbackPosition = reading.position;
    changes.timestamp = reading.timestamp;
    changes.playerStateType = reading.playerState;
    changes.currentPlayModel = native_sync::queueWithoutCurrent(vm);
    changes.showControlPanel = false;
    changes.resolvingNativeSongId = id;
    if (vm.isStationPlayback() && continuity.onlyNew()) {
        // The count is carried over, from 0 when unset, but not raised: only searchingStationSong
        // counts a skip.
        changes.stationSearchSkippedCount = vm.stationSearchSkippedCount.value_or(0);
    }
    changes.clearLoadingSongCatalogId = true;
    changes.clearPendingSeekPosition = true;
    emitter(state.copyWithoutError(native_sync::nextViewModel(bloc, state, changes), true));
}

// A follower starts the song it loaded where the session is now, not where
// it was when the load began: the load takes the best part of a second, and
// drift correction would take many seconds more to notice. Made once, when
// the player confirms the awaited song; the pending seek is then spent.
QCoro::Task<void> nativeSyncFollowerCatchUpAsync(CurrentPlayBloc *bloc,
                                                 bloc::Emitter<CurrentPlayState> emitter,
                                                 NowPlayingItem item, NativeSyncReading reading) {
    const auto *manager = bloc->deps().manager;
    AudioService *audio = bloc->deps().audio;
    const auto state = emitter.state();
    // The session's owner is its host, also before the coordinator has said
    // so: its own player is the session's position.
    if (!state || !state->data() || audio == nullptr || !native_sync::hasShareLink(*bloc) ||
        (manager != nullptr &&
         (manager->hostsSharedSession() || manager->role() == SessionRole::Owner))) {
        co_return;
    }
    const CurrentPlayViewModel &vm = *state->data();
    // Only the report that confirms the awaited song may trigger the catch-up; later reports find
    // the awaited id cleared.
    if (!vm.loadingSongCatalogId || !item.id || *item.id != *vm.loadingSongCatalogId) {
        co_return;
    }
    const bool playing = vm.playerStateType == PlayerStateType::play;
    // Other player states give no place to start from.
    if (!playing && vm.playerStateType != PlayerStateType::pause) {
        co_return;
    }
    // One clock reading serves both the session's and the player's position, so the two are
    // compared for the same moment.
    const qint64 now = bloc->scheduler().nowMs();
    const std::optional<double> sessionNow = native_sync::followerStartPosition(
        vm.pendingSeekPosition, vm.pendingSeekAtMs, playing, now);
    // The pending seek is left unspent here, so nativeSyncQueueSongAsync can still apply its own
    // rule to it.
    if (!sessionNow) {
        co_return;
    }
    std::optional<double> playerNow = reading.position;
    // A playing player has moved on since it was read: 10.0 read 200 ms ago counts as 10.2.
    if (playerNow && reading.timestamp && reading.playerState == PlayerStateType::play) {
        *playerNow += static_cast<double>(now - *reading.timestamp) / 1000.0;
    }
    // Spent before the seek: the seek's own report may start the next sync
    // while this one waits, and it must not seek again.
    CurrentPlayViewModel::Changes spent;
    spent.clearPendingSeekPosition = true;
    emitter(state->copy({.data = native_sync::nextViewModel(*bloc, *state, spent)}));
    if (native_sync::followerShouldCatchUp(*sessionNow, playerNow)) {
        bloc->logger().i(QStringLiteral("Follower starts at the session position ") +
                             QString::number(*sessionNow, 'f', 3),
                         kSyncTag);
        co_await audio->seekToAsync(*sessionNow);
    }
}

// The gates before a report is synced: a failed queue, a remote device, a
// listener waiting for the session, a song still loading. The state to sync
// against, or none when the report ends here.
QCoro::Task<std::optional<CurrentPlayState>>
nativeSyncGatesAsync(CurrentPlayBloc *bloc, bloc::Emitter<CurrentPlayState> emitter,
                     NowPlayingItem item) {
    auto &log = bloc->logger();
    auto state = emitter.state();
    if (!state) {
        co_return std::nullopt;
    }
    // A failed queue still has its awaited id and its error. Syncing would clear both and hide the
    // failure from the view.
    if (native_sync::hasNativeQueueFailure(*state)) {
        log.i(QStringLiteral("Skip native sync: playback queue failed while loading"), kSyncTag);
        co_return std::nullopt;
    }
    if (bloc->isRemoteControlMode()) {
        log.i(QStringLiteral("Skip native sync: Remote Control mode"), kSyncTag);
        co_return std::nullopt;
    }
    if (native_sync::isListener(*bloc)) {
        if (co_await nativeSyncListenerRules(*bloc, emitter, item)) {
            co_return std::nullopt;
        }
        // The listener rules await the player and may emit, so the loading gate must not judge the
        // state read before them.
        state = emitter.state();
        if (!state) {
            co_return std::nullopt;
        }
    }
    if (nativeSyncHeldByLoadingGate(*bloc, *state, item)) {
        co_return std::nullopt;
    }
    co_return state;
}

} // namespace

QCoro::Task<void> SyncNativeCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                          bloc::Emitter<CurrentPlayState> emitter) {
    auto &log = bloc.logger();
    log.i(QStringLiteral("------songId = ") + item.toString() + QStringLiteral(" ----"), kSyncTag);
    auto state = co_await nativeSyncGatesAsync(&bloc, emitter, item);
    if (!state) {
        co_return;
    }
    // The state's view model is handed over by value, so it stays valid through the awaits even
    // when the bloc moves on.
    const PlayerStateType playerState =
        co_await nativeSyncPlayerStateAsync(&bloc, state->data(), item);
    state = emitter.state();
    if (!state) {
        co_return;
    }
    const bool searching = state->data() && state->data()->isSearchingStationSong();
    // While the host skips to another station song it may briefly report a pause or stop. Such
    // reports must not replace the searching state.
    if (searching && playerState != PlayerStateType::play) {
        co_return;
    }
    const NativeSyncReading reading = co_await nativeSyncPositionAsync(&bloc, playerState, report);
    // This must come before the paths below, because they clear the awaited id and the pending
    // seek it works from.
    co_await nativeSyncFollowerCatchUpAsync(&bloc, emitter, item, reading);
    state = emitter.state();
    if (!state) {
        co_return;
    }

    // Nothing identifiable plays.
    if (!item.id || item.id->isEmpty()) {
        // During a station search a report without an id is expected between songs and leaves the
        // searching state alone.
        if (!searching) {
            CurrentPlayViewModel::Changes changes;
            changes.showControlPanel = false;
            changes.clearResolvingNativeSong = true;
            emitter(
                state->copyWithoutError(native_sync::nextViewModel(bloc, *state, changes), false));
        }
        co_return;
    }
    const auto vm = state->data().value_or(CurrentPlayViewModel{});
    const bool station = vm.isStationPlayback();
    // The host can go on reporting a skipped entry until the forward takes effect. Without this
    // check each of those reports would go through the sync again and could ask for another skip.
    if (station && bloc.continuity().wasRejectedStationPlaybackEntry(item, vm.stationId)) {
        log.i(QStringLiteral("Ignored repeated polling for a rejected station entry: id=") +
                  *item.id + QStringLiteral(", entry=") +
                  native_sync::textOrNull(item.playbackEntryId),
              kSyncEventOnlyNewTag);
        co_return;
    }
    const int index = native_sync::findNowPlayingSongIndex(vm.currentPlayModel, item);
    apple::SongPtr song;
    if (index >= 0) {
        song = (*vm.currentPlayModel->songs())[static_cast<std::size_t>(index)];
    }
    // A queue song that lacks its ISRC key, its loaded data or a usable id counts as unknown and
    // is resolved first, since the repeat and station checks depend on that data.
    const bool known =
        song && native_sync::isrcKeyOf(song) && song->loaded() && song->canUseSongId();
    // Stations branch off before the repeat check, because a repeated recording there is a matter
    // for the station's own history.
    if (known && station) {
        co_await nativeSyncStationSongAsync(&bloc, emitter, *state, item, song, index, reading);
        co_return;
    }
    if (known) {
        if (co_await nativeSyncRepeatedRecordingAsync(&bloc, emitter, item, reading, report)) {
            co_return;
        }
        co_await nativeSyncQueueSongAsync(&bloc, emitter, item, reading);
        co_return;
    }
    // The song is either null or an incomplete queue entry here; the load event hands it back as
    // its placeholder.
    nativeSyncUnknownSong(bloc, emitter, *state, item, song, reading);
}

} // namespace lirva::app::playback
