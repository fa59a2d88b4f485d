// Keeping music going: the host's queue is topped up 50 songs at a time, and
// with endless playback on, the end of a queue starts the last song's station.
#include "app/apple/song/song_relationships.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_continuity.h"
#include "app/playback/current_play_handlers.h"
#include "app/playback/current_play_native_sync.h"
#include "app/services/common/audio_service.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <algorithm>

namespace lirva::app::playback {

namespace {

using services::common::NativeQueueAppendResult;

// Four event handlers cooperate here through emitted state and through events they add to the
// bloc. A replenish marks the state as busy and spawns an append that runs on its own; the
// completion event books what the host took into loadedSongsCount, where the next replenish
// starts. The projection generation ties a completion to the queue it was sent for. The toggle
// stores the endless-playback flag, passes it to the audio service and, on a stopped player,
// queues the station start. That handler finds a station for the current song, checks the state
// again after the wait and hands over to a play-station event.
const QString kReplenishTag = QStringLiteral("ReplenishQueueCurrentPlayEvent");
const QString kInfiniteTag = QStringLiteral("StartInfinitePlaybackCurrentPlayEvent");
// Queue songs handed to the host per replenishment.
constexpr int kInfiniteReplenishBatch = 50;

// The host's append runs outside the bloc's queue; its result comes back as
// an event.
QCoro::Task<void> infiniteAppendInBackground(CurrentPlayBloc *bloc,
                                             std::shared_ptr<const bool> alive,
                                             std::vector<QString> batch, int start, int projection,
                                             std::vector<std::optional<QString>> sourceIds) {
    // Both stay empty when the batch is empty. The completion event is still sent then, because it
    // is what clears isReplenishing and steps over entries that have no id.
    std::optional<NativeQueueAppendResult> result;
    std::exception_ptr error;
    if (!batch.empty()) {
        try {
            services::common::AudioService *audio = bloc->deps().audio;
            // Thrown inside the try so that a missing service takes the same path as a failed
            // append and reaches the completion event as an error.
            if (audio == nullptr) {
                throw std::runtime_error("No playback service");
            }
            result = co_await audio->addPlayBatchAsync(std::move(batch));
        } catch (...) {
            error = std::current_exception();
            result.reset();
        }
    }
    // The bloc may have been destroyed during the await. The token has to be tested first, since
    // isClosing() already dereferences the pointer.
    if (!*alive || bloc->isClosing()) {
        co_return;
    }
    auto event = std::make_shared<CompleteReplenishQueueCurrentPlayEvent>();
    // The generation and start from the time of sending travel with the event, so the completion
    // can tell whether its queue is still the current one and where the batch began.
    event->projectionGeneration = projection;
    event->start = start;
    event->sourceIds = std::move(sourceIds);
    event->result = std::move(result);
    event->error = error;
    if (error) {
        event->stackTrace = bloc::stackTraceOf(error);
    }
    bloc->add(std::move(event));
}

// How many source entries the host has taken: its processed prefix, and
// never less than what reaches its last accepted id, so that a song it
// queued is not sent again.
int infiniteBookedSourceCount(const std::vector<std::optional<QString>> &sourceIds,
                              const NativeQueueAppendResult &result) {
    // Counts ids that were sent, not queue entries: entries without an id are in sourceIds but
    // were left out of the batch.
    int taken = static_cast<int>(result.processedIds.size());
    if (!result.acceptedIds.empty()) {
        // The accepted ids in request order: walk the sent ids to the last one.
        std::size_t next = 0;
        int sent = 0;
        // For sent entries A, none, B, C with one processed id and accepted ids A and C, A gives
        // sent 1, the empty entry is skipped, B gives 2 and C gives 3, so taken rises from 1 to 3.
        // If the accepted ids are not all found in this order, taken stays at the processed count.
        for (const auto &id : sourceIds) {
            if (!id || id->isEmpty()) {
                continue;
            }
            ++sent;
            if (next < result.acceptedIds.size() && *id == result.acceptedIds[next]) {
                ++next;
                if (next == result.acceptedIds.size()) {
                    taken = std::max(taken, sent);
                    break;
                }
            }
        }
    }
    // Turns the number of sent ids back into a number of source entries, the unit in which
    // loadedSongsCount is kept.
    return services::common::processedNativeQueueSourceCount(sourceIds, taken);
}

// The song's current storefront wins over its user storefront, and an empty string counts as
// missing for both. The bloc's storefront callback is the last resort, and without it the result
// is nullopt.
std::optional<QString> infiniteStorefront(CurrentPlayBloc &bloc, const apple::SongPtr &song) {
    if (song->currentStoreFront && !song->currentStoreFront->isEmpty()) {
        return song->currentStoreFront;
    }
    if (song->userStoreFront && !song->userStoreFront->isEmpty()) {
        return song->userStoreFront;
    }
    return bloc.deps().storefront ? bloc.deps().storefront() : std::nullopt;
}

} // namespace

// Runs through its guards, marks the state as replenishing, builds one batch and returns without
// waiting for the host. Each guard leaves the state untouched, so a skipped replenish can be
// requested again later.
QCoro::Task<void>
ReplenishQueueCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                            bloc::Emitter<CurrentPlayState> emitter) {
    const auto state = emitter.state();
    const CurrentPlayViewModel *queued = currentPlayQueued(state);
    if (!queued) {
        co_return;
    }
    const auto &vm = *queued;
    auto &log = bloc.logger();
    services::common::AudioService *audio = bloc.deps().audio;
    if (native_sync::hasNativeQueueFailure(*state)) {
        log.i(QStringLiteral(
                  "ReplenishQueueCurrentPlayEvent SKIP: playback queue failed while loading"),
              kReplenishTag);
        co_return;
    }
    if (bloc.isRemoteControlMode()) {
        log.i(QStringLiteral("ReplenishQueueCurrentPlayEvent SKIP: Remote Control mode"),
              kReplenishTag);
        co_return;
    }
    if ((audio != nullptr && audio->isNativeStation) || vm.isStationPlayback()) {
        log.i(QStringLiteral("ReplenishQueueCurrentPlayEvent SKIP: continuous station queue"),
              kReplenishTag);
        co_return;
    }
    // Another command is still changing the host's queue; an append now could land in a queue that
    // is about to differ.
    if (bloc.activeNativeTransportCommands() > 0) {
        log.i(QStringLiteral(
                  "ReplenishQueueCurrentPlayEvent SKIP: native queue mutation already in flight"),
              kReplenishTag);
        co_return;
    }
    // This flag keeps two batches from overlapping. Both would begin at the same loadedSongsCount
    // and send the same songs twice.
    if (vm.isReplenishing) {
        log.i(QStringLiteral("ReplenishQueueCurrentPlayEvent SKIP: already replenishing"),
              kReplenishTag);
        co_return;
    }
    const auto songs = vm.currentPlayModel->songs().value_or(std::vector<apple::SongPtr>{});
    const int total = static_cast<int>(songs.size());
    // A missing count means nothing has been handed over yet, so the first batch begins at entry
    // 0.
    const int start = vm.loadedSongsCount.value_or(0);
    if (total <= start) {
        log.i(QStringLiteral("ReplenishQueueCurrentPlayEvent FINISHED: all songs loaded (") +
                  QString::number(start) + QStringLiteral(" / ") + QString::number(total) +
                  QLatin1Char(')'),
              kReplenishTag);
        co_return;
    }
    // Emitted before the append is spawned, so that a replenish event handled in the meantime sees
    // the flag and stops.
    CurrentPlayViewModel::Changes changes;
    changes.isReplenishing = true;
    emitter(state->copyWithoutError(vm.copyWith(changes, bloc.scheduler())));
    // With 120 songs, a start of 0 gives entries 0 to 49, and a start of 100 gives min(150, 120),
    // so the last batch holds 20.
    const int end = std::min(start + kInfiniteReplenishBatch, total);
    std::vector<std::optional<QString>> sourceIds;
    std::vector<QString> batch;
    for (int i = std::max(0, start); i < end; ++i) {
        const auto &song = songs[static_cast<std::size_t>(i)];
        std::optional<QString> id = song ? song->catalogueKey() : std::nullopt;
        if (id && !id->isEmpty()) {
            batch.push_back(*id);
        }
        // Entries without an id are kept here although the batch leaves them out. The list thus
        // matches the queue slot by slot and the completion can count over the gaps.
        sourceIds.push_back(std::move(id));
    }
    // Read before the append starts; the completion compares it with the value at that time.
    const int projection = bloc.nativeQueueProjectionGeneration();
    log.i(QStringLiteral("ReplenishQueueCurrentPlayEvent loading songs ") + QString::number(start) +
              QStringLiteral(" to ") + QString::number(end) +
              QStringLiteral(" in background, projection=") + QString::number(projection),
          kReplenishTag);
    utils::spawn(infiniteAppendInBackground(&bloc, bloc.aliveToken(), std::move(batch), start,
                                            projection, std::move(sourceIds)));
}

QString CompleteReplenishQueueCurrentPlayEvent::toString() const {
    return typeName() + QStringLiteral(" projection=") + QString::number(projectionGeneration);
}

// Books a finished append, or just clears the busy flag after a failed one.
QCoro::Task<void>
CompleteReplenishQueueCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                    bloc::Emitter<CurrentPlayState> emitter) {
    auto &log = bloc.logger();
    // The queue was projected anew while the append ran. The start and ids of this batch describe
    // the earlier queue, so booking them would give the present one a wrong loaded count.
    if (projectionGeneration != bloc.nativeQueueProjectionGeneration()) {
        log.i(QStringLiteral("Replenish completion ignored: stale projection=") +
                  QString::number(projectionGeneration) + QStringLiteral(", current=") +
                  QString::number(bloc.nativeQueueProjectionGeneration()),
              kReplenishTag);
        co_return;
    }
    const auto state = emitter.state();
    if (!state || !state->data()) {
        co_return;
    }
    // Taken from the state at completion, not from the one the replenish saw, so that changes made
    // during the append survive.
    const auto &vm = *state->data();
    CurrentPlayViewModel::Changes changes;
    changes.isReplenishing = false;
    // A failure sets no new loadedSongsCount, so the next replenish tries from the same entry
    // again.
    if (error) {
        log.e(QStringLiteral("ReplenishQueueCurrentPlayEvent error: ") +
                  utils::LogError(error).text(),
              utils::LogError(error), kReplenishTag, stackTrace);
    } else {
        const int booked = result ? infiniteBookedSourceCount(sourceIds, *result)
                                  : services::common::processedNativeQueueSourceCount(sourceIds, 0);
        // Counted from this batch's own start: start 50 with 30 entries booked gives 80, and the
        // next batch begins at entry 80. Entries the host did not take are sent again that way.
        changes.loadedSongsCount = start + booked;
    }
    emitter(state->copyWithoutError(vm.copyWith(changes, bloc.scheduler())));
    co_return;
}

// Flips the flag in three places: the stored setting, the audio service and the view model.
// Nothing happens without data, during station playback or where the policy rules out a local
// station.
QCoro::Task<void>
ToggleInfinitePlaybackCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                    bloc::Emitter<CurrentPlayState> emitter) {
    const auto state = emitter.state();
    if (!state || !state->data() || state->data()->isStationPlayback() ||
        !CurrentPlayStationPolicy(bloc.deps().manager).canPlayLocalStation()) {
        co_return;
    }
    const bool enabled = !state->data()->infinitePlayback;
    const auto previousPlayerState = state->data()->playerStateType;
    const auto &store = bloc.continuity().deps().setInfinitePlayback;
    if (store) {
        store(enabled);
    }
    // The host's own endless play follows the toggle, as a play start sets it.
    if (auto *audio = bloc.deps().audio) {
        audio->setInfinitePlaybackEnabled(enabled);
    }
    // Read again after the two calls above, so that the copy is built on whatever state holds now.
    const auto latest = emitter.state();
    if (!latest || !latest->data()) {
        co_return;
    }
    CurrentPlayViewModel::Changes changes;
    changes.infinitePlayback = enabled;
    emitter(latest->copyWithoutError(latest->data()->copyWith(changes, bloc.scheduler())));
    const auto &model = latest->data()->currentPlayModel;
    // A stopped player has no coming end of queue to start the station, so it is started from
    // here. The flag must be emitted before this event is added, because its handler gives up when
    // infinitePlayback is off.
    if (enabled && previousPlayerState == PlayerStateType::stop && model && model->currentSong()) {
        bloc.add(std::make_shared<StartInfinitePlaybackCurrentPlayEvent>());
    }
    co_return;
}

QCoro::Task<void>
StartInfinitePlaybackCurrentPlayEvent::handleAsync(CurrentPlayBloc &bloc,
                                                   bloc::Emitter<CurrentPlayState> emitter) {
    const auto state = emitter.state();
    const CurrentPlayViewModel *queued = currentPlayQueued(state);
    if (!queued) {
        co_return;
    }
    const auto &vm = *queued;
    const apple::SongPtr song = vm.currentPlayModel->currentSong();
    services::common::AudioService *audio = bloc.deps().audio;
    if (!song || !vm.infinitePlayback || vm.isStationPlayback() ||
        (audio != nullptr && audio->isNativeStation) ||
        !CurrentPlayStationPolicy(bloc.deps().manager).canPlayLocalStation()) {
        co_return;
    }
    // The catalogue key is preferred, with the song's own id as the fallback.
    const auto songId = song->catalogueKey() ? song->catalogueKey() : song->id;
    if (!songId || songId->isEmpty()) {
        co_return;
    }
    // Both generations are noted before the lookup can suspend; a change in either means that
    // playback moved on in the meantime.
    const int projection = bloc.nativeQueueProjectionGeneration();
    const int transport = bloc.nativeTransportGeneration();
    const auto storefront = infiniteStorefront(bloc, song);
    std::optional<apple::Station> station;
    // A station that came with the song saves the lookup. Otherwise both the callback and a
    // storefront are needed, or the handler ends without a station.
    if (song->relationships && song->relationships->station &&
        !song->relationships->station->data.empty()) {
        station = song->relationships->station->data.front();
    } else if (const auto &lookup = bloc.continuity().deps().songStation; lookup && storefront) {
        const auto alive = bloc.aliveToken();
        try {
            station = co_await lookup(*songId, *storefront);
        } catch (...) {
            // The bloc's logger may be used only after this test, since the bloc can be gone once
            // the lookup returns or throws. A failed lookup on a live bloc is logged and leaves
            // the station empty.
            if (!*alive) {
                co_return;
            }
            const std::exception_ptr error = std::current_exception();
            bloc.logger().e(QStringLiteral("Unable to resolve autoplay station for ") + *songId,
                            utils::LogError(error), kInfiniteTag, bloc::stackTraceOf(error));
        }
        if (!*alive) {
            co_return;
        }
    }
    if (!station || !station->id || station->id->isEmpty()) {
        co_return;
    }
    // The user may have changed song, queue or setting while the lookup ran, and a late station
    // must not replace that choice. Songs are compared by pointer, so an equal song in a new
    // object also counts as a change.
    const auto latest = emitter.state();
    if (!latest || !latest->data() || bloc.isClosing() ||
        bloc.nativeQueueProjectionGeneration() != projection ||
        bloc.nativeTransportGeneration() != transport || !latest->data()->infinitePlayback ||
        latest->data()->isStationPlayback() || !latest->data()->currentPlayModel ||
        latest->data()->currentPlayModel->currentSong() != song) {
        co_return;
    }
    auto event = std::make_shared<PlayStationCurrentPlayEvent>();
    event->stationId = *station->id;
    event->storefront = storefront.value_or(QString());
    if (station->attributes) {
        event->title = station->attributes->name;
        event->url = station->attributes->url;
    }
    event->play = true;
    // Starting the station is left to that event's own handler.
    bloc.add(std::move(event));
}

} // namespace lirva::app::playback
