/*
 * Turns calls from the stores, the player and the playback services into events for one queue, and
 * answers questions from the current state without waiting for that queue. An answer can therefore
 * lag behind an event that was just added. Songs loaded by the store are gathered for a moment and
 * enter the queue as one event. Transitions go first to the listener and then, on the primary bloc
 * alone, to the save decision. Closing stops these sources before it waits for the last cache
 * write, and only then closes the base.
 */
#include "app/playback/current_play_bloc.h"

#include "app/playback/current_play_manager.h"
#include "app/services/common/audio_service.h"
#include "cache/cache_value_codec.h"
#include "cache/drift_manager.h"
#include "utils/logger_di.h"
#include "utils/spawn.h"

namespace lirva::app::playback {

namespace {

using services::common::PlayerStateType;
const QString kBlocTag = QStringLiteral("CurrentPlayBloc");

// Runs while the base is being built, before `deps_` exists, and so reads the settings from the
// constructor's argument. A missing hook and a setting without a value end the same way: the
// control panel is shown and infinite playback is off.
CurrentPlayState initialCurrentPlayState(const CurrentPlayBlocDeps &deps) {
    CurrentPlayViewModel model;
    const auto setting = [&deps](const QString &key) -> std::optional<bool> {
        return deps.boolSetting ? deps.boolSetting(key) : std::nullopt;
    };
    model.showControlPanel = setting(QStringLiteral("showControlPanel")).value_or(true);
    model.infinitePlayback = setting(QStringLiteral("infinitePlayback")).value_or(false);
    model.isReplenishing = false;
    return CurrentPlayState(0, true, std::move(model), {});
}

// Runs one cache write after the one before it; a failure is logged and
// still ends the write, so the chain goes on.
QCoro::Task<void> currentPlayRunCacheWrite(std::optional<PlaybackCompletion> previous,
                                           std::function<QCoro::Task<void>()> write,
                                           PlaybackCompletion done, QString loggerName) {
    // The first write of a chain has nothing to wait for.
    if (previous) {
        co_await previous->waitAsync();
    }
    try {
        co_await write();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        utils::LoggerDi::logger(loggerName)
            .e(QStringLiteral("Unable to save playback source"), utils::LogError(error), kBlocTag,
               bloc::stackTraceOf(error));
    }
    // Reached after a failed write too. Whoever waits on `done` would otherwise wait forever, the
    // next write included.
    done.complete(true);
}

} // namespace

// The base is initialised before the members, so it reads `deps` and `deviceId` before they are
// moved from. The timers take the scheduler from `deps_`, which is declared ahead of them; the
// scheduler must not be null.
CurrentPlayBloc::CurrentPlayBloc(CurrentPlayBlocDeps deps, bool bindNativeState,
                                 std::optional<QString> deviceId)
    : QvBloc(initialCurrentPlayState(deps), loggerName(deviceId))
    , deps_(std::move(deps))
    , bindNativeState_(bindNativeState)
    , deviceId_(std::move(deviceId))
    , loadedSongsTimer_(*deps_.scheduler)
    , saveTimer_(*deps_.scheduler) {}

// A command may still be suspended when the bloc goes. Its restore guard checks this token before
// it touches a counter or flag, so the token has to expire while the members still exist.
CurrentPlayBloc::~CurrentPlayBloc() {
    expireAliveToken();
}

// Static because the base constructor needs the name before the bloc exists. Without a device it
// is "flowCurrentPlay"; for device "abc" it is "flowCurrentPlay:abc".
QString CurrentPlayBloc::loggerName(const std::optional<QString> &deviceId) {
    QString name = QStringLiteral("flowCurrentPlay");
    if (deviceId) {
        name += QLatin1Char(':') + *deviceId;
    }
    return name;
}

// With syncs at 0, 100 and 200 ms, the first passes at once, the last passes when the 256 ms
// window ends, and the middle one is dropped.
bloc::EventTransformer<CurrentPlayEvent> CurrentPlayBloc::transform() {
    auto transformer = bloc::EventTransformer<CurrentPlayEvent>::sequential();
    // Syncs pass a leading-and-trailing window and then join the one queue
    // of every other event, in the order they pass.
    transformer.throttle<SyncNativeCurrentPlayEvent>(*deps_.scheduler, kSyncThrottleMs, true);
    return transformer;
}

void CurrentPlayBloc::onTransitionObserver(const TransitionType &transition) {
    QvBloc::onTransitionObserver(transition);
    if (transitionListener) {
        transitionListener(transition.event, transition.currentState, transition.nextState);
    }
    if (bindNativeState_) {
        saveDecision(transition.currentState, transition.nextState);
    }
}

// Must be paired with `endHandler`. The maximum is taken after the count goes up, so it includes
// this handler; a maximum above 1 means that two handlers overlapped.
void CurrentPlayBloc::beginHandler(const CurrentPlayEvent &event) {
    ++runningHandlers_;
    maxRunningHandlers_ = std::max(maxRunningHandlers_, runningHandlers_);
    ++handledCounts_[event.typeName()];
}

void CurrentPlayBloc::endHandler() {
    --runningHandlers_;
}

// The caller and the event hold copies of one completion, so handling the event releases the
// caller.
PlaybackCompletion CurrentPlayBloc::requestPlayback(PlayerStateType state) {
    PlaybackCompletion completion;
    // `this->` is needed because the parameter `state` hides the method. The completion is
    // finished here since no event will do it, and the sequence number stays as it was.
    if (isClosing() || this->state().hasNoData()) {
        completion.complete(true);
        return completion;
    }
    // Raised before the event is made, so each event carries its own number: two quick requests
    // after number 4 carry 5 and 6.
    ++playbackRequestSequence_;
    add(std::make_shared<RequestPlaybackCurrentPlayEvent>(state, playbackRequestSequence_,
                                                          completion));
    return completion;
}

// Store hooks.

void CurrentPlayBloc::onLoaded(const std::optional<IsrcSong> &loaded) {
    if (!bindNativeState_ || isClosing() || !loaded) {
        return;
    }
    const auto &data = state().data();
    if (!data || !data->currentPlayModel) {
        return;
    }
    const auto key = currentPlayIsrcKey(loaded->isrc);
    if (!key || !data->currentPlayModel->songsByIsrc().contains(*key)) {
        return;
    }
    // Inserting replaces: a song loaded twice before the batch leaves is kept once, in its later
    // form.
    pendingLoadedSongs_.insert(*key, *loaded);
    loadedSongsTimer_.startSingleShot(kLoadedSongsBatchMs, &timerContext_,
                                      [this]() { processBatchLoadedEvents(); });
}

void CurrentPlayBloc::processBatchLoadedEvents() {
    if (pendingLoadedSongs_.isEmpty()) {
        return;
    }
    // The exchange leaves an empty hash behind, so songs loaded after this point form the next
    // batch.
    auto batch = std::exchange(pendingLoadedSongs_, {});
    add(std::make_shared<SyncQueueCurrentPlayEvent>(std::move(batch)));
}

// Unlike the artist and genre hooks below, this one is not limited to the primary bloc: device
// blocs take rating changes too.
void CurrentPlayBloc::updateRating(const UpdateRatingSong &update) {
    add(std::make_shared<SyncSongRatingCurrentPlayEvent>(update));
}

void CurrentPlayBloc::updateArtistRating() {
    if (bindNativeState_) {
        add(std::make_shared<RefreshArtistCurrentPlayEvent>());
    }
}

// An empty id is passed on as no id at all, so the handler does not look for an artist with an
// empty id.
void CurrentPlayBloc::updatePersonalArtistRating(const QString &artistId) {
    if (bindNativeState_) {
        add(std::make_shared<RefreshArtistCurrentPlayEvent>(
            artistId.isEmpty() ? std::nullopt : std::optional<QString>(artistId)));
    }
}

// Only a genre being switched off can stop the current song from being allowed. Switching one on,
// or a null model, adds nothing.
void CurrentPlayBloc::updateGenre(std::optional<bool> enabled) {
    if (bindNativeState_ && enabled.has_value() && !*enabled) {
        add(std::make_shared<CheckCurrentSongCanPlayCurrentPlayEvent>());
    }
}

// PlaybackLink.

void CurrentPlayBloc::addSyncNative(const services::common::NowPlayingItem &item,
                                    std::optional<services::common::NativePositionReport> report) {
    auto event = std::make_shared<SyncNativeCurrentPlayEvent>(item);
    event->report = report;
    add(std::move(event));
}

// The generation travels with the state because the event may wait behind others; by then the
// bloc's own generation may have moved on.
void CurrentPlayBloc::addPlayerState(PlayerStateType state, int commandGeneration) {
    add(std::make_shared<SetPlayerStateTypeCurrentPlayEvent>(state, commandGeneration));
}

void CurrentPlayBloc::addRemotePlaybackPosition(double seconds) {
    add(std::make_shared<SetRemotePlaybackPositionCurrentPlayEvent>(seconds));
}

// Not a coroutine itself: it hands back the task of the template, which keeps the running count
// and the generation.
QCoro::Task<toolkit::Value>
CurrentPlayBloc::runNativeTransportCommandAsync(TransportAction action) {
    return runNativeTransportCommand<toolkit::Value>(std::move(action));
}

// Returns a copy of the list, though the songs in it are shared. An empty result does not tell a
// missing queue from an empty one.
std::vector<apple::SongPtr> CurrentPlayBloc::queueSongs() const {
    const auto &data = state().data();
    if (!data || !data->currentPlayModel || !data->currentPlayModel->songs()) {
        return {};
    }
    return *data->currentPlayModel->songs();
}

std::optional<QString> CurrentPlayBloc::queueSourceId() const {
    const auto &data = state().data();
    if (!data || !data->currentPlayModel) {
        return std::nullopt;
    }
    return data->currentPlayModel->sourceId();
}

// Empty both without data and when the data holds no player state yet.
std::optional<PlayerStateType> CurrentPlayBloc::playerState() const {
    const auto &data = state().data();
    return data ? data->playerStateType : std::nullopt;
}

// Fills in what is known and leaves the other fields as the sample was made. Elapsed time needs a
// remote clock, and the duration needs a current song with attributes.
services::common::PlaybackPositionSample CurrentPlayBloc::positionSample() const {
    services::common::PlaybackPositionSample sample;
    const auto &data = state().data();
    if (!data) {
        return sample;
    }
    sample.playerState = data->playerStateType;
    sample.position = data->playbackPosition;
    sample.timestamp = data->timestamp;
    if (data->remoteElapsedClock) {
        sample.elapsedMs = data->remoteElapsedClock->elapsedMs();
    }
    if (data->currentPlayModel) {
        if (const auto song = data->currentPlayModel->currentSong(); song && song->attributes) {
            sample.durationMs = song->attributes->durationInMillis;
        }
    }
    return sample;
}

// A bloc built without a manager answers false, here and in `isRemoteControlMode`.
bool CurrentPlayBloc::hasSharedSession() const {
    return deps_.manager != nullptr && deps_.manager->hasSharedSession();
}

bool CurrentPlayBloc::isRemoteControlMode() const {
    return deps_.manager != nullptr && deps_.manager->isRemoteControlMode();
}

// Closing.

QCoro::Task<void> CurrentPlayBloc::closeAsync() {
    // A second call returns at once and does not wait for the close already under way.
    if (isClosing()) {
        co_return;
    }
    // Set before anything is stopped: from here on `onLoaded` and `requestPlayback` add no events,
    // even while the wait below is suspended.
    closing_ = true;
    loadedSongsTimer_.stop();
    pendingLoadedSongs_.clear();
    for (const auto &subscription : std::exchange(storeSubscriptions_, {})) {
        QObject::disconnect(subscription);
    }
    // A queue change still inside its debounce is not written.
    saveTimer_.stop();
    pendingSave_.reset();
    // Taken before the wait, since the bloc may be destroyed during it and `this` could then no
    // longer be asked.
    const auto alive = aliveToken();
    if (lastCacheWrite_) {
        // A local copy, because the member can be replaced or destroyed while this waits.
        const auto last = *lastCacheWrite_;
        co_await last.waitAsync();
    }
    // No member may be touched after the wait unless the token still says the bloc is there.
    if (*alive) {
        close();
    }
}

} // namespace lirva::app::playback
