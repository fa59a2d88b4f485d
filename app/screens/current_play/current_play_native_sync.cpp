// The bloc's side of what the host's player reports: which queue song plays,
// whether it is the one a play request waits for, songs the queue lacks,
// repeated recordings, songs that may no longer play and the player state.
#include "app/screens/current_play/current_play_native_sync.h"

#include "app/screens/current_play/current_play_bloc.h"
#include "app/screens/current_play/current_play_continuity.h"
#include "app/screens/current_play/current_play_manager.h"
#include "app/services/common/audio_service.h"
#include "utils/base_exception.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <cmath>
#include <stdexcept>

namespace lirva::app::screens::current_play {

namespace {

using services::common::AudioService;
using services::common::NowPlayingItem;

const QString kSyncTag = QStringLiteral("SyncNativeCurrentPlayEvent");
const QString kLoadedTag = QStringLiteral("NativeSongLoaded");
const QString kStateTag = QStringLiteral("SetPlayerStateTypeCurrentEvent");
const QString kOnlyNewTag = QStringLiteral("StationOnlyNew");
// The tag of a player state that the shared session sent.
const QString kWsOrigin = QStringLiteral("ws");

// What to do when the host's player lands on the recording that is already current: go on as
// usual, move the host forward, or stop because nothing else in the queue can follow.
enum class NativeSyncRepeatedIsrc {
    none,
    skip,
    stop
};

QString nativeSyncText(const std::optional<QString> &text) {
    return text ? *text : QStringLiteral("null");
}

QString nativeSyncNumber(const std::optional<double> &value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}

// An empty key counts as no key, so songs without an id can't match each other or a report through
// an empty string.
std::optional<QString> nativeSyncCatalogId(const apple::SongPtr &song) {
    if (!song) {
        return std::nullopt;
    }
    auto key = song->catalogueKey();
    return key && !key->isEmpty() ? key : std::nullopt;
}

std::optional<QString> nativeSyncIsrcKey(const apple::SongPtr &song) {
    if (!song || !song->attributes) {
        return std::nullopt;
    }
    return currentPlayIsrcKey(song->attributes->isrc);
}

// The first key must exist before the two are compared; otherwise two songs that both lack an ISRC
// would pass as the same recording.
bool nativeSyncSameKnownIsrc(const apple::SongPtr &first, const apple::SongPtr &second) {
    const auto key = nativeSyncIsrcKey(first);
    return key && nativeSyncIsrcKey(second) == key;
}

bool nativeSyncHasLink(const CurrentPlayBloc &bloc) {
    const auto *manager = bloc.deps().manager;
    return manager != nullptr && manager->activeShareLink().has_value();
}

bool nativeSyncIsListener(const CurrentPlayBloc &bloc) {
    const auto *manager = bloc.deps().manager;
    return manager != nullptr && manager->hasSharedSession() &&
           manager->role() == SessionRole::Listener;
}

// None covers three cases alike: no manager, no host state received yet, and a host state without
// a position.
std::optional<double> nativeSyncHostPosition(const CurrentPlayBloc &bloc) {
    const auto *manager = bloc.deps().manager;
    if (manager == nullptr || !manager->lastHostState) {
        return std::nullopt;
    }
    return manager->lastHostState->playbackPosition;
}

// The next state's view model: the current one (or a default) with changes.
CurrentPlayViewModel nativeSyncModel(CurrentPlayBloc &bloc, const CurrentPlayState &state,
                                     const CurrentPlayViewModel::Changes &changes) {
    return state.data().value_or(CurrentPlayViewModel{}).copyWith(changes, bloc.scheduler());
}

// The player is on the same recording again: a second entry of it, another
// id of it, or the same entry restarted from its end.
QCoro::Task<bool> nativeSyncLooksRestarted(AudioService *audio, apple::SongPtr song,
                                           std::optional<double> previous,
                                           std::optional<double> position) {
    // A restart shows as a jump back to the first three seconds, so a later position, or no
    // earlier one to compare with, rules it out.
    if (!position || *position > 3.0 || !previous) {
        co_return false;
    }
    std::optional<double> duration;
    if (song && song->attributes && song->attributes->durationInMillis) {
        // The song's own length is in milliseconds while player positions are in seconds. The
        // player is asked only if the song has no length.
        duration = static_cast<double>(*song->attributes->durationInMillis) / 1000.0;
    } else if (audio != nullptr) {
        duration = co_await audio->currentTrackDurationAsync();
    }
    if (!duration || *duration <= 0.0) {
        co_return false;
    }
    // For a 200 s song, going from 195 to 1 counts: 195 is at least 192 and more than 11. Going
    // from 100 to 1 doesn't, as that is a seek and not an end. The second test also keeps very
    // short songs out, where "8 s before the end" would be true from the start.
    co_return *previous >= *duration - 8.0 && *previous > *position + 10.0;
}

// Decides whether the report means the queue is repeating a recording. It first rules out cases
// where skipping isn't this client's business, then looks for a sign that playback moved to the
// same ISRC again, and at last asks whether anything else can follow.
QCoro::Task<NativeSyncRepeatedIsrc> nativeSyncRepeatedIsrcAction(CurrentPlayBloc &bloc,
                                                                 NowPlayingItem item,
                                                                 PlayerStateType playerState,
                                                                 std::optional<double> position) {
    AudioService *audio = bloc.deps().audio;
    // Stations choose their own songs, and in a shared session the queue is moved by others, so
    // neither is skipped here.
    if ((audio != nullptr && audio->isNativeStation) || playerState != PlayerStateType::play ||
        nativeSyncHasLink(bloc) || nativeSyncIsListener(bloc)) {
        co_return NativeSyncRepeatedIsrc::none;
    }
    // A copy, not a reference, because the awaits below let the bloc's state change while this
    // decision is being made.
    const auto vm = bloc.state().data();
    if (!vm || vm->loadingSongCatalogId || !vm->currentPlayModel ||
        !vm->currentPlayModel->songs() || vm->currentPlayModel->songs()->empty()) {
        co_return NativeSyncRepeatedIsrc::none;
    }
    const CurrentPlayModel model = *vm->currentPlayModel;
    const auto current = model.currentSong();
    if (!nativeSyncIsrcKey(current) || !model.current()) {
        co_return NativeSyncRepeatedIsrc::none;
    }
    const auto &songs = *model.songs();
    const int index = native_sync::findNowPlayingSongIndex(model, item);
    if (index < 0 || index >= static_cast<int>(songs.size()) ||
        !nativeSyncSameKnownIsrc(current, songs[static_cast<std::size_t>(index)])) {
        co_return NativeSyncRepeatedIsrc::none;
    }
    const int currentIndex = *model.current();
    const auto previousId = vm->nowPlayingItem ? vm->nowPlayingItem->id : std::nullopt;
    // Another position with the same ISRC is sign enough: with current 2 and the report at 5,
    // playback has moved to a duplicate. At the same position, a changed id means another release
    // of the recording, and an unchanged id needs the restart test on the playback positions.
    bool sign = index != currentIndex;
    if (!sign && previousId && item.id && *previousId != *item.id) {
        sign = true;
    }
    if (!sign && previousId && item.id && *previousId == *item.id && index == currentIndex) {
        sign = co_await nativeSyncLooksRestarted(audio, current, vm->playbackPosition, position);
    }
    if (!sign) {
        co_return NativeSyncRepeatedIsrc::none;
    }
    std::optional<RepeatState> repeat = vm->repeatState;
    if (!repeat && audio != nullptr) {
        repeat = co_await audio->getRepeatMode();
    }
    // With repeat-one the same recording coming round again is what was asked for.
    if (repeat == RepeatState::one) {
        co_return NativeSyncRepeatedIsrc::none;
    }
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
    // All arguments but the bloc pointer are held by value, since this coroutine is spawned and
    // goes on after the handler that started it has returned.
    apple::SongPtr resolved;
    std::exception_ptr error;
    const QString id = item.id.value_or(QString());
    try {
        // Copied out of the dependencies, so the function object stays alive in this frame while
        // its task is awaited.
        auto refresh = bloc->continuity().deps().refreshSong;
        if (!refresh) {
            throw std::runtime_error("No song resolver for native song " + id.toStdString());
        }
        auto placeholder = apple::Song::fromNowPlaying(item.id, item.title, item.artist,
                                                       item.albumTitle, item.isrc);
        resolved = co_await refresh(std::move(placeholder));
        // A half-filled song is treated as a failure. Letting it into the queue would make the
        // next report find it incomplete and start resolving again.
        if (!native_sync::isUsableSong(resolved) || !nativeSyncIsrcKey(resolved) ||
            !resolved->loaded()) {
            // Cleared before throwing so that the event carries the error without a song.
            resolved.reset();
            throw std::runtime_error("Catalog metadata is incomplete for native song " +
                                     id.toStdString());
        }
    } catch (...) {
        error = std::current_exception();
    }
    // The flag has to be read before isClosing, because the bloc pointer may dangle after the
    // await. Until this check nothing may touch the bloc again.
    if (!*alive || bloc->isClosing()) {
        co_return;
    }
    auto event = std::make_shared<NativeSongLoadedCurrentPlayEvent>();
    event->item = std::move(item);
    event->song = std::move(resolved);
    event->placeholder = std::move(queueSong);
    event->transportGeneration = transportGeneration;
    event->projectionGeneration = projectionGeneration;
    event->error = error;
    if (error) {
        event->stackTrace = bloc::stackTraceOf(error);
    }
    bloc->add(std::move(event));
}

// Runs one host command inside the bloc's transport accounting. The action
// is a named local: a temporary built inside the co_await expression would be
// destroyed twice by our compiler.
QCoro::Task<void> nativeSyncTransport(CurrentPlayBloc &bloc, AudioService *audio,
                                      QCoro::Task<void> (AudioService::*command)()) {
    std::function<QCoro::Task<void>()> action = [audio, command]() { return (audio->*command)(); };
    co_await bloc.runNativeTransportCommand<void>(std::move(action));
}

// An error the view shows once the only-new search on a station gave up.
std::exception_ptr nativeSyncSearchExhausted() {
    return std::make_exception_ptr(utils::BaseException(
        utils::L10NMessage(QStringLiteral("No new songs found on this station."),
                           QStringLiteral("stationOnlyNewExhausted"))));
}

} // namespace

namespace native_sync {

// Finds the queue index of a reported item, or -1. The tries run from exact to loose: the current
// song by id, then the id index, then the title with the artist.
int findNowPlayingSongIndex(const std::optional<CurrentPlayModel> &model,
                            const std::optional<NowPlayingItem> &item) {
    if (!model || !item || !model->songs() || model->songs()->empty()) {
        return -1;
    }
    const auto &songs = *model->songs();
    const auto &id = item->id;
    // The current position wins over the index, which gives a single position per id. If an id
    // sits at 2 and 5 and 5 is current, the answer is 5 and playback doesn't seem to jump.
    if (id && model->current() && *model->current() >= 0 &&
        *model->current() < static_cast<int>(songs.size()) &&
        nativeSyncCatalogId(songs[static_cast<std::size_t>(*model->current())]) == id) {
        return *model->current();
    }
    if (id && model->indexByCatalogId().contains(*id)) {
        return model->indexByCatalogId().value(*id);
    }
    // The title is tried also when the report has an id that the queue doesn't know, since the
    // host may play another release of the same song.
    if (!item->title || item->title->isEmpty()) {
        return -1;
    }
    // Without an artist in the report, the first song with that title is taken.
    const bool withArtist = item->artist && !item->artist->isEmpty();
    for (std::size_t i = 0; i < songs.size(); ++i) {
        const auto &song = songs[i];
        if (!song || !song->attributes || song->attributes->name != item->title) {
            continue;
        }
        if (withArtist && song->attributes->artistName != item->artist) {
            continue;
        }
        return static_cast<int>(i);
    }
    return -1;
}

// Tells whether a play request has waited too long for its song. With a gate of 6000 ms, a wait of
// exactly 6000 still holds and 6001 has expired. A wait without a start time counts as expired, so
// it can't block for ever; no awaited song means there is nothing to expire.
bool loadingSongConfirmationExpired(const std::optional<CurrentPlayViewModel> &model,
                                    const utils::Clock &clock) {
    if (!model || !model->loadingSongCatalogId) {
        return false;
    }
    if (model->loadingSongStartedAt &&
        clock.nowMs() - *model->loadingSongStartedAt <= kLoadingGateMs) {
        return false;
    }
    return true;
}

// An error alone isn't a queue failure; a song must still be awaited. The error set after an
// exhausted station search comes with that wait cleared, so native sync goes on after it.
bool hasNativeQueueFailure(const CurrentPlayState &state) {
    return state.error() && state.data() && state.data()->loadingSongCatalogId.has_value();
}

bool isUsableSong(const apple::SongPtr &song) {
    return song && song->canUseSongId() && song->attributes && song->attributes->durationInMillis &&
           song->attributes->playParams && song->loadedIsrc != apple::LoadedState::unavailable;
}

// A participant of a shared session who isn't its owner doesn't choose the songs, so only the
// song's own data is tested there. Otherwise the injected rule decides, given whether the whole
// queue is loved.
bool canPlayCurrentSong(CurrentPlayBloc &bloc, const apple::SongPtr &song,
                        const std::vector<apple::SongPtr> &songs) {
    const auto *manager = bloc.deps().manager;
    const bool participant =
        manager != nullptr && manager->hasSharedSession() && manager->role() != SessionRole::Owner;
    const auto &deps = bloc.continuity().deps();
    if (participant || !deps.canPlaySong) {
        return isUsableSong(song);
    }
    const bool allLoved = deps.allLoved ? deps.allLoved(songs) : false;
    return deps.canPlaySong(song, allLoved, true);
}

// Searches forward only, without wrapping round, for a playable song that isn't the current
// recording. With ISRCs A, B, B, C and B at 1 current, index 2 is passed over and 3 is returned if
// C can play; none means the queue ends here.
std::optional<int> nextPlayableUniqueIndex(CurrentPlayBloc &bloc, const CurrentPlayModel &model,
                                           int startIndex) {
    if (!model.songs() || model.songs()->empty()) {
        return std::nullopt;
    }
    const auto &songs = *model.songs();
    const auto currentKey = nativeSyncIsrcKey(model.currentSong());
    const auto &deps = bloc.continuity().deps();
    const bool allLoved = deps.allLoved ? deps.allLoved(songs) : false;
    // A start of -1, used when no entry is selected, begins the search at 0; the lower bound
    // covers anything smaller.
    for (int i = std::max(0, startIndex + 1); i < static_cast<int>(songs.size()); ++i) {
        const auto &song = songs[static_cast<std::size_t>(i)];
        const auto key = nativeSyncIsrcKey(song);
        if (key && currentKey && key == currentKey) {
            continue;
        }
        const bool playable =
            deps.canPlaySong ? deps.canPlaySong(song, allLoved, false) : isUsableSong(song);
        if (playable) {
            return i;
        }
    }
    return std::nullopt;
}

// Arranges a delayed skip of a song that can't play. Everything that identifies the playback is
// captured now and compared again when the timer fires, so a user's own change in the meantime
// wins. Some callers schedule before they emit their new state, which works because the state is
// read only after the delay.
void scheduleForwardIfCurrentSongCannotPlay(CurrentPlayBloc &bloc, const apple::SongPtr &song,
                                            const std::vector<apple::SongPtr> &songs,
                                            const std::optional<NowPlayingItem> &item) {
    if (canPlayCurrentSong(bloc, song, songs)) {
        return;
    }
    const int transport = bloc.nativeTransportGeneration();
    const int projection = bloc.nativeQueueProjectionGeneration();
    const auto alive = bloc.aliveToken();
    CurrentPlayBloc *target = &bloc;
    const auto entryId = item ? item->playbackEntryId : std::nullopt;
    bloc.scheduler().schedule(
        kAutoSkipDelayMs, nullptr, [target, alive, song, songs, entryId, transport, projection]() {
            // The flag comes first, as the raw bloc pointer may be used only while it is true. A
            // changed generation means a newer transport command or queue, and a running
            // resolution may still replace the song.
            if (!*alive || target->isClosing() ||
                target->nativeTransportGeneration() != transport ||
                target->nativeQueueProjectionGeneration() != projection ||
                target->continuity().isResolvingAny()) {
                return;
            }
            const auto &vm = target->state().data();
            if (!vm || vm->resolvingNativeSongId || vm->playerStateType != PlayerStateType::play) {
                return;
            }
            const auto stateEntry =
                vm->nowPlayingItem ? vm->nowPlayingItem->playbackEntryId : std::nullopt;
            // A report without an entry id can't be told apart from another entry, so this test is
            // passed over and the song comparison below has to do.
            if (entryId && entryId != stateEntry) {
                return;
            }
            if (!vm->currentPlayModel || vm->currentPlayModel->currentSong() != song) {
                return;
            }
            const auto &queue =
                vm->currentPlayModel->songs() ? *vm->currentPlayModel->songs() : songs;
            // Asked again with the queue as it is now, because ratings or song data may have
            // changed during the delay.
            if (canPlayCurrentSong(*target, song, queue)) {
                return;
            }
            auto forward = std::make_shared<ForwardCurrentPlayEvent>();
            forward->song = song;
            forward->transportGeneration = transport;
            forward->projectionGeneration = projection;
            forward->playbackEntryId = entryId;
            target->add(std::move(forward));
        });
}

// Has a side effect: a true answer also marks the entry as rejected, so later reports of it are
// ignored. Call it once per new entry, and follow it with searchingStationSong to count the skip.
bool shouldForwardPlayedStationSong(CurrentPlayBloc &bloc, const NowPlayingItem &item,
                                    const apple::SongPtr &song) {
    const auto &vm = bloc.state().data();
    const auto stationId = vm ? vm->stationId : std::nullopt;
    const CurrentPlayModel *history = vm && vm->currentPlayModel ? &*vm->currentPlayModel : nullptr;
    auto &continuity = bloc.continuity();
    if (!continuity.shouldForwardPlayedStationSong(song, history, stationId)) {
        return false;
    }
    continuity.rejectStationPlaybackEntry(item, stationId);
    bloc.logger().i(QStringLiteral("Station generated an already played song, forwarding: id=") +
                        nativeSyncText(item.id) + QStringLiteral(", entry=") +
                        nativeSyncText(item.playbackEntryId) + QStringLiteral(", isrc=") +
                        nativeSyncText(nativeSyncIsrcKey(song)),
                    kOnlyNewTag);
    return true;
}

// Builds the state shown while the station is moved past an already played song, or returns none
// when the limit of skips is used up. It only builds; the caller emits the state and sends the
// forward command.
std::optional<CurrentPlayState> searchingStationSong(CurrentPlayBloc &bloc,
                                                     const CurrentPlayState &state,
                                                     const NowPlayingItem &item) {
    const auto vm = state.data().value_or(CurrentPlayViewModel{});
    // The first skip counts as 1. A count equal to the limit is still allowed and the one after it
    // gives up, after which the caller keeps the song and shows an error.
    const int skipped = vm.stationSearchSkippedCount.value_or(0) + 1;
    if (skipped > CurrentPlayContinuity::kStationSearchLimit) {
        bloc.logger().w(QStringLiteral("Station search stopped after ") +
                            QString::number(CurrentPlayContinuity::kStationSearchLimit) +
                            QStringLiteral(" skipped songs; keeping id=") + nativeSyncText(item.id),
                        kOnlyNewTag);
        return std::nullopt;
    }
    CurrentPlayViewModel::Changes changes;
    if (vm.currentPlayModel) {
        CurrentPlayModel::Changes modelChanges;
        // No entry is selected while searching: the rejected song must not appear as the current
        // one, yet the history stays in the model.
        modelChanges.current = -1;
        changes.currentPlayModel = vm.currentPlayModel->copyWith(modelChanges);
    }
    changes.nowPlayingItem = item;
    changes.stationSearchSkippedCount = skipped;
    changes.showControlPanel = false;
    changes.playbackPosition = 0.0;
    changes.clearLoadingSongCatalogId = true;
    changes.clearPendingSeekPosition = true;
    changes.clearResolvingNativeSong = true;
    return state.copyWithoutError(nativeSyncModel(bloc, state, changes), true);
}

// A missing setting, or no settings callback at all, shows the panel.
bool showControlPanelSetting(const CurrentPlayBloc &bloc) {
    const auto &setting = bloc.deps().boolSetting;
    return (setting ? setting(QStringLiteral("showControlPanel")) : std::nullopt).value_or(true);
}

} // namespace native_sync

// Listener of a shared session: keeps its own song until the session moves
// it, and stays near the host's position.
namespace {

// True when the sync ends here (the listener waits for the session).
QCoro::Task<bool> nativeSyncListenerRules(CurrentPlayBloc &bloc,
                                          bloc::Emitter<CurrentPlayState> emitter,
                                          NowPlayingItem item) {
    AudioService *audio = bloc.deps().audio;
    CurrentPlayManager *manager = bloc.deps().manager;
    auto &log = bloc.logger();
    const auto state = emitter.state();
    // False lets the normal sync go on, which copes with a missing state or player itself.
    if (!state || audio == nullptr) {
        co_return false;
    }
    const auto &vm = state->data();
    const auto currentId = vm && vm->currentPlayModel
                               ? nativeSyncCatalogId(vm->currentPlayModel->currentSong())
                               : std::nullopt;
    const auto hostPosition = nativeSyncHostPosition(bloc);
    // The player has left the listener's song. The report is held back in every case here; the
    // position tests below only choose the log text, and just the player state is taken over.
    if (item.id && currentId && *item.id != *currentId) {
        const double position = co_await audio->currentPlaybackPositionAsync();
        const double duration = co_await audio->currentTrackDurationAsync();
        // At 193 s of 200 the remaining 7 s count as near the end. An unknown length of 0 doesn't.
        const bool nearEnd = duration > 0.0 && std::abs(duration - position) < 10.0;
        const bool smallDiff = hostPosition && std::abs(*hostPosition - position) < 5.0;
        if (nearEnd || smallDiff) {
            log.i(QStringLiteral("Skip native song change: listener mode, near end or small "
                                 "diff. Position: ") +
                      QString::number(position) + QStringLiteral(", Duration: ") +
                      QString::number(duration) + QStringLiteral(", HostPos: ") +
                      nativeSyncNumber(hostPosition),
                  kSyncTag);
        } else {
            log.i(QStringLiteral("Native song change detected but waiting for host. Current: ") +
                      *currentId + QStringLiteral(", Native: ") + *item.id +
                      QStringLiteral(", Pos: ") + QString::number(position) +
                      QStringLiteral(", HostPos: ") + nativeSyncNumber(hostPosition),
                  kSyncTag);
        }
        const PlayerStateType playerState = co_await audio->currentPlayerStateAsync();
        // Read again, since three awaits have passed and the state from the top may be outdated.
        // It emits only on a real change, to avoid needless redraws.
        const auto latest = emitter.state();
        if (latest && latest->data() && latest->data()->playerStateType != playerState) {
            CurrentPlayViewModel::Changes changes;
            changes.playerStateType = playerState;
            emitter(latest->copyWithoutError(nativeSyncModel(bloc, *latest, changes)));
        }
        co_return true;
    }
    // The conditional makes a copy whose life is extended by the reference, so a new host state
    // arriving during the await below doesn't change the figures halfway.
    const auto &host = manager != nullptr ? manager->lastHostState : std::nullopt;
    if (!host || !host->playbackPosition || !host->timestamp) {
        co_return false;
    }
    const double position = co_await audio->currentPlaybackPositionAsync();
    double expected = *host->playbackPosition;
    // The host's position is as old as its timestamp. If it was playing at 40 s some 2500 ms ago,
    // it should be at 42.5 now. An age below zero (clocks that disagree) or of a minute and more
    // isn't added.
    const qint64 age = bloc.scheduler().nowMs() - *host->timestamp;
    if (host->playerStateType == PlayerStateType::play && age > 0 && age < 60000) {
        expected += static_cast<double>(age) / 1000.0;
    }
    const double difference = std::abs(expected - position);
    // Through a share link the manager decides what drift matters; otherwise more than 3 s does.
    // Against 42.5, a local position of 38 is 4.5 off and gets a seek, while 40 is left alone. The
    // manager can't be null here, since a host state was found.
    const bool correct =
        nativeSyncHasLink(bloc) ? manager->shouldCorrectSharedDrift(difference) : difference > 3.0;
    if (correct) {
        log.i(QStringLiteral("Time sync: seeking from ") + QString::number(position) +
                  QStringLiteral(" to ") + QString::number(expected) + QStringLiteral(" (diff: ") +
                  QString::number(difference) + QLatin1Char(')'),
              kSyncTag);
        co_await audio->seekToAsync(expected);
    }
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
    // The report may carry an id other than the awaited one and still sit at the position the
    // queue has selected; that confirms the request too.
    const bool atCurrent = inQueue && model->current() &&
                           model->indexByCatalogId().value(*item.id) == *model->current();
    // The wait ends after 6000 ms also in a shared session: a target the host
    // never plays must not freeze the queue for good.
    const bool expired = native_sync::loadingSongConfirmationExpired(vm, bloc.scheduler());
    const QString id = nativeSyncText(item.id);
    if ((item.id && *item.id == awaited) || atCurrent) {
        log.i(QStringLiteral("Target song confirmed by native player: ") + id, kSyncTag);
        return false;
    }
    // Another song of the queue is most likely left over from before the request, so it is held
    // until the wait is over and then believed.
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
    // Outside the queue an id is required as well: a report without one stays held even after the
    // wait has expired, because there is nothing to resolve.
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

// Asks for more songs when few loaded ones are left. With 30 loaded and index 27 the difference is
// 3, which counts the current song itself. The state is read from the bloc, so call this after
// emitting.
void nativeSyncRequestReplenish(CurrentPlayBloc &bloc, int index) {
    if (bloc.isRemoteControlMode()) {
        return;
    }
    const auto &vm = bloc.state().data();
    if (!vm) {
        return;
    }
    const int loaded = vm->loadedSongsCount.value_or(native_sync::kUnsetLoadedSongsCount);
    if (loaded - index < native_sync::kReplenishThreshold) {
        bloc.add(std::make_shared<ReplenishQueueCurrentPlayEvent>());
    }
}

} // namespace

// Works in stages: reasons to ignore the report, the rules for a listener, the loading gate,
// reading the player, and then one of three ends for a station song, a queue song or an unknown
// song. Awaits let other events change the state, so it is fetched again after them, and an empty
// state ends the handler.
QCoro::Task<void> SyncNativeCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                          bloc::Emitter<CurrentPlayState> emitter) {
    auto &log = bloc.logger();
    AudioService *audio = bloc.deps().audio;
    log.i(QStringLiteral("------songId = ") + item.toString() + QStringLiteral(" ----"), kSyncTag);
    auto state = emitter.state();
    if (!state) {
        co_return;
    }
    // Going on would emit a state without the error and hide the failure from the view.
    if (native_sync::hasNativeQueueFailure(*state)) {
        log.i(QStringLiteral("Skip native sync: playback queue failed while loading"), kSyncTag);
        co_return;
    }
    if (bloc.isRemoteControlMode()) {
        log.i(QStringLiteral("Skip native sync: Remote Control mode"), kSyncTag);
        co_return;
    }
    if (nativeSyncIsListener(bloc)) {
        if (co_await nativeSyncListenerRules(bloc, emitter, item)) {
            co_return;
        }
        state = emitter.state();
        if (!state) {
            co_return;
        }
    }
    // Must come before the player is read and any state is emitted, because the emissions below
    // clear the awaited song and so end the wait.
    if (nativeSyncHeldByLoadingGate(bloc, *state, item)) {
        co_return;
    }

    // The player state.
    PlayerStateType playerState = PlayerStateType::pause;
    const auto &before = state->data();
    // When the awaited song arrives through a share link, the player itself is asked. Otherwise
    // the state already known is kept, and the player is asked only if there is none; without a
    // player it stays at pause.
    if (before && before->loadingSongCatalogId && before->loadingSongCatalogId == item.id &&
        nativeSyncHasLink(bloc) && audio != nullptr) {
        playerState = co_await audio->currentPlayerStateAsync(true);
    } else if (before && before->playerStateType) {
        playerState = *before->playerStateType;
    } else if (audio != nullptr) {
        playerState = co_await audio->currentPlayerStateAsync();
    }
    state = emitter.state();
    if (!state) {
        co_return;
    }
    const bool searching = state->data() && state->data()->isSearchingStationSong();
    // A pause during a station search is respected: nothing is skipped or resolved until the
    // player plays again.
    if (searching && playerState != PlayerStateType::play) {
        co_return;
    }
    std::optional<double> position;
    if (audio != nullptr) {
        position = co_await audio->currentPlaybackPositionAsync();
    }
    // The time belongs to the position just read, so both are set or both are missing.
    const std::optional<qint64> timestamp =
        position ? std::optional<qint64>(bloc.scheduler().nowMs()) : std::nullopt;
    state = emitter.state();
    if (!state) {
        co_return;
    }

    // Nothing identifiable plays.
    if (!item.id || item.id->isEmpty()) {
        // During a search a gap between songs is expected, so the searching state is left as it
        // is.
        if (!searching) {
            CurrentPlayViewModel::Changes changes;
            changes.showControlPanel = false;
            changes.clearResolvingNativeSong = true;
            emitter(state->copyWithoutError(nativeSyncModel(bloc, *state, changes), false));
        }
        co_return;
    }
    const QString id = *item.id;
    const auto vm = state->data().value_or(CurrentPlayViewModel{});
    const bool station = vm.isStationPlayback();
    auto &continuity = bloc.continuity();
    // The player goes on reporting the rejected song until it has moved. Without this return each
    // of those reports would count as another skip and send another forward.
    if (station && continuity.wasRejectedStationPlaybackEntry(item, vm.stationId)) {
        log.i(QStringLiteral("Ignored repeated polling for a rejected station entry: id=") + id +
                  QStringLiteral(", entry=") + nativeSyncText(item.playbackEntryId),
              kOnlyNewTag);
        co_return;
    }
    const int index = native_sync::findNowPlayingSongIndex(vm.currentPlayModel, item);
    apple::SongPtr song;
    if (index >= 0) {
        song = (*vm.currentPlayModel->songs())[static_cast<std::size_t>(index)];
    }
    // Being in the queue isn't enough: a song without ISRC, not yet loaded or without a usable id
    // goes through the resolver below, like one the queue lacks.
    const bool known = song && nativeSyncIsrcKey(song) && song->loaded() && song->canUseSongId();

    if (known && station) {
        const auto &previous = vm.nowPlayingItem;
        // Starts from the position and is then refuted by a different entry id or song id. Ids
        // missing on either side refute nothing, so a sparse report counts as the same entry.
        bool sameEntry = vm.currentPlayModel->current() == index;
        if (sameEntry && previous && previous->playbackEntryId && item.playbackEntryId &&
            *previous->playbackEntryId != *item.playbackEntryId) {
            sameEntry = false;
        }
        if (sameEntry && previous && previous->id && *previous->id != id) {
            sameEntry = false;
        }
        std::exception_ptr exhausted;
        // The check is limited to a new entry, because it marks the entry as rejected and because
        // the song now playing is itself part of the history.
        if (!sameEntry && native_sync::shouldForwardPlayedStationSong(bloc, item, song)) {
            if (auto search = native_sync::searchingStationSong(bloc, *state, item)) {
                // The state goes out before the command, so the skip is already counted when the
                // host reports its next song.
                emitter(std::move(*search));
                if (audio != nullptr) {
                    co_await nativeSyncTransport(bloc, audio, &AudioService::forwardAsync);
                }
                co_return;
            }
            exhausted = nativeSyncSearchExhausted();
        }
        continuity.acceptStationPlaybackEntry(item, vm.stationId);
        // Recording the song again on every poll of one entry would repeat it in the history, so
        // the model is kept as it is then.
        const CurrentPlayModel model =
            sameEntry ? *vm.currentPlayModel : vm.currentPlayModel->recordStationSong(song);
        if (audio != nullptr) {
            audio->confirmCurrentNativeQueueItem(item.id);
        }
        if (!sameEntry && continuity.deps().publishNowPlaying) {
            continuity.deps().publishNowPlaying(item.id);
        }
        native_sync::scheduleForwardIfCurrentSongCannotPlay(
            bloc, song, model.songs().value_or(std::vector<apple::SongPtr>{}), item);
        CurrentPlayViewModel::Changes changes;
        changes.currentPlayModel = model;
        changes.clearStationSongSearch = true;
        changes.nowPlayingItem = item;
        changes.playbackPosition = position;
        changes.timestamp = timestamp;
        changes.playerStateType = playerState;
        changes.showControlPanel = native_sync::showControlPanelSetting(bloc);
        changes.clearLoadingSongCatalogId = true;
        changes.clearPendingSeekPosition = true;
        changes.clearResolvingNativeSong = true;
        auto next = state->copyWithoutError(nativeSyncModel(bloc, *state, changes), false);
        // The error is added last, as copyWithoutError has just removed whatever error was there.
        // The song stays and plays on.
        if (exhausted) {
            next = next.copy({.error = exhausted});
        }
        emitter(std::move(next));
        co_return;
    }

    if (known) {
        const auto action =
            co_await nativeSyncRepeatedIsrcAction(bloc, item, playerState, position);
        state = emitter.state();
        if (!state) {
            co_return;
        }
        // Nothing is emitted for a skip: the state keeps the present song until the host reports
        // the next one.
        if (action == NativeSyncRepeatedIsrc::skip) {
            log.i(QStringLiteral("Repeated ISRC from native player, skipping to next unique song"),
                  kSyncTag);
            if (audio != nullptr) {
                co_await nativeSyncTransport(bloc, audio, &AudioService::forwardAsync);
            }
            co_return;
        }
        if (action == NativeSyncRepeatedIsrc::stop) {
            log.i(QStringLiteral("Repeated ISRC from native player at playlist end, stopping "
                                 "playback"),
                  kSyncTag);
            // The host is stopped first and the state is fetched again afterwards. The emission
            // leaves the queue's current index alone, so the view stays on the entry that had
            // played.
            if (audio != nullptr) {
                co_await nativeSyncTransport(bloc, audio, &AudioService::stopAsync);
            }
            state = emitter.state();
            if (!state) {
                co_return;
            }
            CurrentPlayViewModel::Changes changes;
            changes.playerStateType = PlayerStateType::stop;
            changes.nowPlayingItem = item;
            changes.playbackPosition = position;
            changes.timestamp = timestamp;
            changes.showControlPanel = native_sync::showControlPanelSetting(bloc);
            changes.clearLoadingSongCatalogId = true;
            changes.clearPendingSeekPosition = true;
            emitter(state->copyWithoutError(nativeSyncModel(bloc, *state, changes), false));
            co_return;
        }
        log.i(QStringLiteral("InCurrentPlayState"), kSyncTag);
        const auto &latest = state->data();
        if (!latest) {
            emitter(state->copyWithoutError(std::nullopt, false));
            co_return;
        }
        // Looked up once more in the fresh state, since the awaits above may have let a new queue
        // in. A song that is no longer there ends the sync silently.
        const int at = native_sync::findNowPlayingSongIndex(latest->currentPlayModel, item);
        if (at < 0) {
            co_return;
        }
        const auto &songs = *latest->currentPlayModel->songs();
        if (audio != nullptr) {
            audio->confirmCurrentNativeQueueItem(item.id);
        }
        native_sync::scheduleForwardIfCurrentSongCannotPlay(
            bloc, songs[static_cast<std::size_t>(at)], songs, item);
        // True only for the awaited id itself. A report accepted because the wait expired doesn't
        // trigger the seek or the wanted player state below.
        const bool confirmed = latest->loadingSongCatalogId == item.id;
        const auto pendingSeek = latest->pendingSeekPosition;
        std::optional<PlayerStateType> wanted;
        // In a linked session the state asked for while loading outranks what the player reports
        // at this moment. If play was wanted and the player is still paused, play is shown and the
        // player is brought in line further down.
        if (confirmed && nativeSyncHasLink(bloc)) {
            wanted = latest->playerStateType;
        }
        CurrentPlayViewModel::Changes changes;
        changes.playerStateType = wanted.value_or(playerState);
        changes.nowPlayingItem = item;
        changes.playbackPosition = position;
        changes.timestamp = timestamp;
        changes.showControlPanel = native_sync::showControlPanelSetting(bloc);
        CurrentPlayModel::Changes modelChanges;
        modelChanges.current = at;
        changes.currentPlayModel = latest->currentPlayModel->copyWith(modelChanges);
        changes.clearLoadingSongCatalogId = true;
        changes.clearPendingSeekPosition = true;
        changes.clearResolvingNativeSong = true;
        emitter(state->copyWithoutError(nativeSyncModel(bloc, *state, changes), false));

        if (confirmed && pendingSeek) {
            // A pending seek to 42 s is carried out, one to 3 s is only logged, and one of up to
            // 0.5 s is dropped without a word. The seek waits until here because the player must
            // be on the right song first.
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
        if (emitter.isDone()) {
            co_return;
        }
        if (wanted && wanted != playerState &&
            (*wanted == PlayerStateType::play || *wanted == PlayerStateType::pause)) {
            auto event =
                std::make_shared<SetPlayerStateTypeCurrentPlayEvent>(*wanted, std::nullopt);
            // With this tag the handler also resumes or pauses the local player; an untagged event
            // would only be recorded as a state.
            event->origin = kWsOrigin;
            bloc.add(std::move(event));
        }
        nativeSyncRequestReplenish(bloc, at);
        co_return;
    }

    // The queue lacks the song: resolve it in the background.
    const int transport = bloc.nativeTransportGeneration();
    const int projection = bloc.nativeQueueProjectionGeneration();
    // The same id and generations are given back to finishNativeSongLoad when the result arrives.
    // A refused start means that no second load is spawned, while the state below is still
    // emitted.
    if (continuity.beginNativeSongLoad(id, transport, projection)) {
        utils::spawn(
            nativeSyncLoadSong(&bloc, bloc.aliveToken(), item, song, transport, projection));
    }
    CurrentPlayViewModel::Changes changes;
    changes.nowPlayingItem = item;
    changes.playbackPosition = position;
    changes.timestamp = timestamp;
    changes.playerStateType = playerState;
    if (vm.currentPlayModel) {
        CurrentPlayModel::Changes modelChanges;
        // No entry is selected while the song is unknown, so the old one doesn't pass as the song
        // now playing.
        modelChanges.current = -1;
        changes.currentPlayModel = vm.currentPlayModel->copyWith(modelChanges);
    }
    changes.showControlPanel = false;
    // The load's result is accepted only while this id is still set, which makes it the link
    // between this state and the event to come.
    changes.resolvingNativeSongId = id;
    // Keeps the count of skips running across the load, so songs that must first be resolved can't
    // lengthen a search past its limit.
    if (station && continuity.onlyNew()) {
        changes.stationSearchSkippedCount = vm.stationSearchSkippedCount.value_or(0);
    }
    changes.clearLoadingSongCatalogId = true;
    changes.clearPendingSeekPosition = true;
    emitter(state->copyWithoutError(nativeSyncModel(bloc, *state, changes), true));
}

QCoro::Task<void>
NativeSongLoadedCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                              bloc::Emitter<CurrentPlayState> emitter) {
    auto &continuity = bloc.continuity();
    const QString id = item.id.value_or(QString());
    // Done before any early return, so even an outdated result closes its load and the song can be
    // resolved again.
    continuity.finishNativeSongLoad(id, transportGeneration, projectionGeneration);
    auto state = emitter.state();
    if (!state || bloc.isRemoteControlMode()) {
        co_return;
    }
    const auto vm = state->data().value_or(CurrentPlayViewModel{});
    // The result counts only if its song is still the one being resolved and reported, within the
    // same transport and queue generations. If the user skipped meanwhile, it is dropped here.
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
        CurrentPlayViewModel::Changes changes;
        // Ends the resolving state also on failure; the data is kept and the error is shown beside
        // it.
        changes.clearResolvingNativeSong = true;
        emitter(state->copy({.data = nativeSyncModel(bloc, *state, changes),
                             .error = error ? error
                                            : std::make_exception_ptr(std::runtime_error(
                                                  "Unable to resolve native song")),
                             .isLoading = false}));
        co_return;
    }
    const bool station = vm.isStationPlayback();
    std::exception_ptr exhausted;
    if (station) {
        // The state's item has the same id as the event's but may come from a later report, so its
        // entry id is the better one to reject or accept.
        const NowPlayingItem &reported = vm.nowPlayingItem ? *vm.nowPlayingItem : item;
        // The play history is judged only now, because it is the resolved song that is compared
        // with it. From here the search works as in the sync handler.
        if (native_sync::shouldForwardPlayedStationSong(bloc, reported, song)) {
            if (auto search = native_sync::searchingStationSong(bloc, *state, reported)) {
                emitter(std::move(*search));
                if (audio != nullptr) {
                    co_await nativeSyncTransport(bloc, audio, &AudioService::forwardAsync);
                }
                co_return;
            }
            exhausted = nativeSyncSearchExhausted();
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
        const int at = native_sync::findNowPlayingSongIndex(vm.currentPlayModel, item);
        // A song found in the queue is replaced at its place, otherwise it goes to the end: with
        // three songs and no match it becomes the fourth, at index 3.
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
        const auto catalogId = nativeSyncCatalogId(song);
        const auto isrc = nativeSyncIsrcKey(song);
        // The position is looked up in the new model instead of being assumed. The ISRC is the
        // second try, and -1 remains if neither key leads to the song.
        if (catalogId && model.indexByCatalogId().contains(*catalogId)) {
            index = model.indexByCatalogId().value(*catalogId);
        } else if (isrc && model.indexByIsrc().contains(*isrc)) {
            index = model.indexByIsrc().value(*isrc);
        }
    }
    if (audio != nullptr) {
        audio->confirmCurrentNativeQueueItem(item.id);
    }
    if (continuity.deps().publishNowPlaying) {
        continuity.deps().publishNowPlaying(item.id);
    }
    // A mode already known in the state is kept; the player is asked only on a first song. As this
    // is an await, the state is fetched again before it is copied below.
    std::optional<RepeatState> repeat = vm.repeatState;
    if (!repeat && audio != nullptr) {
        repeat = co_await audio->getRepeatMode();
        state = emitter.state();
        if (!state) {
            co_return;
        }
    }
    std::optional<ShuffleState> shuffle = vm.shuffleState;
    if (!shuffle && continuity.deps().shuffle) {
        shuffle = continuity.deps().shuffle();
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
    auto next = state->copyWithoutError(nativeSyncModel(bloc, *state, changes), false);
    if (exhausted) {
        next = next.copy({.error = exhausted});
    }
    emitter(std::move(next));
    if (emitter.isDone()) {
        co_return;
    }
    // Uses the songs of the model just emitted, so the check sees the resolved song among them.
    const auto &songs = changes.currentPlayModel->songs();
    native_sync::scheduleForwardIfCurrentSongCannotPlay(
        bloc, song, songs.value_or(std::vector<apple::SongPtr>{}), vm.nowPlayingItem);
}

QCoro::Task<void>
SetPlayerStateTypeCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                bloc::Emitter<CurrentPlayState> emitter) {
    // Both checks run before anything is read or sent, so an outdated command can't pause or
    // resume the player.
    if (guard && !guard()) {
        co_return;
    }
    if (commandGeneration && *commandGeneration != bloc.playbackCommandGeneration()) {
        co_return;
    }
    auto state = emitter.state();
    if (!state || !state->data()) {
        co_return;
    }
    const bool fromSession = origin == kWsOrigin;
    const bool untagged = !origin.has_value();
    const bool remote = bloc.isRemoteControlMode();
    // The player being controlled is elsewhere, so what the local one reports says nothing about
    // it. Tagged states still pass.
    if (remote && untagged) {
        bloc.logger().d(QStringLiteral("Ignored untagged native ") +
                            services::common::toString(playerState) +
                            QStringLiteral(" while in remote-only control mode"),
                        kStateTag);
        co_return;
    }
    if (native_sync::hasNativeQueueFailure(*state)) {
        co_return;
    }
    AudioService *audio = bloc.deps().audio;
    // The local player follows the session first, and the state is recorded afterwards from a
    // fresh copy. A stop from the session is recorded without a command to the player.
    if (fromSession && !remote && audio != nullptr) {
        if (playerState == PlayerStateType::play) {
            co_await audio->resumeAsync();
        } else if (playerState == PlayerStateType::pause) {
            co_await audio->pauseAsync();
        }
        state = emitter.state();
        if (!state || !state->data()) {
            co_return;
        }
    }
    const auto &vm = *state->data();
    // Changing songs makes the player pause or stop for a moment, and taking that over would show
    // a paused player during a play request. A play report passes, as does a state from the
    // session.
    if (vm.loadingSongCatalogId && untagged &&
        (playerState == PlayerStateType::pause || playerState == PlayerStateType::stop)) {
        bloc.logger().i(QStringLiteral("Ignored native state ") +
                            services::common::toString(playerState) +
                            QStringLiteral(" while loading ") + *vm.loadingSongCatalogId,
                        kStateTag);
        co_return;
    }
    bool naturalEnd = false;
    // A stop counts as the natural end of the queue only if it came from the host while playing,
    // infinite playback is on, no station plays, a local station is allowed, and no playable song
    // follows the current one.
    if (playerState == PlayerStateType::stop && untagged &&
        vm.playerStateType == PlayerStateType::play && vm.infinitePlayback &&
        !vm.isStationPlayback() &&
        CurrentPlayStationPolicy(bloc.deps().manager).canPlayLocalStation() &&
        vm.currentPlayModel && vm.currentPlayModel->current() &&
        *vm.currentPlayModel->current() >= 0 &&
        !native_sync::nextPlayableUniqueIndex(bloc, *vm.currentPlayModel,
                                              *vm.currentPlayModel->current())) {
        // Reached only after the other conditions hold, so the allowance isn't used up by an
        // ordinary stop.
        naturalEnd = audio == nullptr || audio->consumeNaturalQueueEndAllowance();
    }
    // Recording a player state must not end the loading display while a song is still being
    // resolved or searched for.
    const bool loading = vm.resolvingNativeSongId.has_value() || vm.isSearchingStationSong();
    CurrentPlayViewModel::Changes changes;
    changes.playerStateType = playerState;
    emitter(state->copyWithoutError(nativeSyncModel(bloc, *state, changes), loading));
    // Queued after the emission, so the stop is already recorded when infinite playback begins.
    if (naturalEnd && !emitter.isDone()) {
        bloc.add(std::make_shared<StartInfinitePlaybackCurrentPlayEvent>());
    }
}

} // namespace lirva::app::screens::current_play
