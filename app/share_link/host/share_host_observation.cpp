// The host's observation commits: what the local player really does becomes
// the shared session's state, one commit at a time.
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_manager.h"
#include "app/share_link/host/host_observation_run.h"
#include "app/share_link/host/share_host_role.h"
#include "app/share_link/share_link_log.h"
#include "app/share_link/share_link_text.h"
#include "app/share_link/share_role_context.h"
#include "app/share_link/shared_position_math.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "utils/logger.h"
#include "utils/spawn.h"
#include "utils/type_name.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

namespace lirva::app::share_link {

namespace {

using shared_playback::SharedPlaybackCommandType;

// Turns what the local player does into commits on the shared session. Calls are chained, so one
// observation finishes before the next starts, and a single run record carries the captured state
// through gate, window, native read, diff and commit. A step that finds the picture unsettled ends
// the run with nothing committed. A device that is not the host submits an intent instead, and a
// station search commits its progress by a shorter path. Since the player and the session can move
// during an await, the run notes counters, revision and pending command beforehand and compares
// them afterwards.
bool isType(const std::optional<PendingPlaybackCommand> &pending, SharedPlaybackCommandType type) {
    return pending && pending->command.type == type;
}

// These three commands change the track or the queue order, so loading is an expected part of
// carrying them out. currentPlaySettled lets an observation through its two loading checks while
// one of them is pending.
bool isStructural(const std::optional<PendingPlaybackCommand> &pending) {
    return isType(pending, SharedPlaybackCommandType::selectTrack) ||
           isType(pending, SharedPlaybackCommandType::replaceQueue) ||
           isType(pending, SharedPlaybackCommandType::setShuffle);
}

// Lets two pending commands be compared by id alone. Two empty results compare equal, so "nothing
// pending before, nothing pending now" counts as unchanged.
std::optional<QString> pendingId(const std::optional<PendingPlaybackCommand> &pending) {
    return pending ? std::optional<QString>(pending->commandId) : std::nullopt;
}

// Runs one link of the chain. Two completions are needed: result carries success or failure to the
// caller who queued this work, while tail only says that the link is over. The parameters are
// taken by value because they have to live in the coroutine frame across the awaits; logger is a
// raw pointer, so the logger must outlive a waiting link.
QCoro::Task<void> runLink(std::function<QCoro::Task<void>()> work,
                          utils::SharedCompletion<bool> previous,
                          utils::SharedCompletion<bool> result, utils::SharedCompletion<bool> tail,
                          utils::Logger *logger) {
    try {
        (void)co_await previous.waitAsync();
    } catch (...) {
        // An earlier link's failure never stops this one.
    }
    try {
        co_await work();
        result.complete(true);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        logger->w(QStringLiteral("Host observation rejected: ") + utils::describeError(error).text,
                  log_text::tag());
        result.fail(error);
    }
    // Reached after success and after failure alike, because both paths above end inside their own
    // try block. The next link waits on this completion, so a path that left it open would stall
    // the chain for good.
    tail.complete(true);
}

QCoro::Task<void> awaitLink(utils::SharedCompletion<bool> result) {
    (void)co_await result.waitAsync();
}

// Shared form of the skip lines. The level is a pointer to a Logger member, so the caller picks d,
// i or w. The values are appended straight after the session id and therefore have to begin with
// their own comma and space.
void skipLog(utils::Logger &log, void (utils::Logger::*level)(const QString &, const QString &),
             const QString &reason, const QString &session, const QString &values) {
    (log.*level)(QStringLiteral("Host observation skipped: reason=") + reason +
                     QStringLiteral(", session=") + session + values,
                 log_text::tag());
}

} // namespace

// Queues one observation and returns a task that ends with its result. The state, the controller
// intent epoch and the resume flag are captured now and not when the link runs, because earlier
// links may hold it back for a while and observeAsController has to see what held when the action
// was made.
QCoro::Task<void>
ShareHostRole::enqueueCurrentPlayObservation(CurrentPlayState state,
                                             std::optional<CurrentPlayViewModel> controllerPrevious,
                                             bool forceAnchor) {
    HostObservationRun run;
    run.current = std::move(state);
    run.controllerPrevious = std::move(controllerPrevious);
    run.forceAnchor = forceAnchor;
    run.capturedEpoch = controller_.controllerIntentEpoch();
    run.capturedResumePending = controller_.appResumeRecoveryPending();
    const ShareSessionContextPtr context = context_.coordinator().context();
    const std::shared_ptr<playback::CurrentPlayBloc> bloc = context_.currentPlayBloc();
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    // The lambda is a coroutine, so its captures live in the function object and not in the
    // coroutine frame. runLink holds that object as its own parameter until the await is over,
    // which keeps run, context and bloc valid. The alive flag has to be the first operand tested,
    // since the others go through this.
    std::function<QCoro::Task<void>()> work = [this, alive, run, context,
                                               bloc]() -> QCoro::Task<void> {
        // A link for a session or a player that was replaced meanwhile, or
        // one that waited past the close, does nothing.
        if (!*alive || context_.closed() || context_.coordinator().context() != context ||
            context_.currentPlayBloc() != bloc) {
            co_return;
        }
        co_await commitCurrentPlayObservation(run);
    };
    // The old tail has to be copied before the member is replaced; the other way round the link
    // would wait for its own end. Nothing suspends between the copy and the replacement, so a
    // second call on the same thread chains behind this one.
    const utils::SharedCompletion<bool> previous = observationTail_;
    utils::SharedCompletion<bool> result;
    utils::SharedCompletion<bool> tail;
    observationTail_ = tail;
    // The link is spawned on its own and the returned task merely waits for the result, so running
    // the work does not depend on what the caller does with that task.
    utils::spawn(runLink(std::move(work), previous, result, tail, &context_.log()));
    return awaitLink(result);
}

// One observation as named steps: the gate (a host with a settled, complete
// current play), the window of the shared queue, the native read, the diff
// against the committed snapshot, and the commit.
QCoro::Task<void> ShareHostRole::commitCurrentPlayObservation(HostObservationRun run) {
    // Taken before the first await, because afterwards this object may be gone and the token would
    // be out of reach through context_.
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    if (!openObservation(run)) {
        co_return;
    }
    if (!run.context->capabilities.isHost) {
        co_await observeAsController(run);
        co_return;
    }
    if (!hostMayObserve(run)) {
        co_return;
    }
    // Handled before the settled check, since a search in progress has its own small commit and
    // needs no queue window.
    if (run.data->isSearchingStationSong()) {
        co_await commitStationSearchProgress(run.context, *run.data, run.pending);
        co_return;
    }
    if (!currentPlaySettled(run) || !projectWindow(run)) {
        co_return;
    }
    const bool read = co_await readNativePlayback(run);
    // The order of the operands matters: alive is read from the local copy, and context_ may be
    // touched once that has held.
    if (!*alive || context_.closed() || !read) {
        co_return;
    }
    // These three build on one another. nativeReadStillHolds sets run.observed,
    // stationTrackSettled compares it with the window index, and resolveObservedTrack turns it
    // into run.queueIndex, which buildObservation uses without a further check.
    if (!nativeReadStillHolds(run) || !stationTrackSettled(run) || !resolveObservedTrack(run)) {
        co_return;
    }
    buildObservation(run);
    if (!worthCommitting(run)) {
        co_return;
    }
    co_await commitObservation(run);
}

// Gate: no observation while a session is replaced, or without one.
bool ShareHostRole::openObservation(HostObservationRun &run) const {
    if (context_.sessionTransitionInProgress()) {
        context_.log().d(
            QStringLiteral("Current play observation skipped: reason=session_transition"),
            log_text::tag());
        return false;
    }
    run.context = context_.coordinator().context();
    if (!run.context) {
        context_.log().d(QStringLiteral("Host observation skipped: reason=no_shared_context"),
                         log_text::tag());
        return false;
    }
    run.session = run.context->sessionId;
    run.generation = QString::number(run.context->generation);
    return true;
}

// Not the host: a remote-only controller's own action is what it wants now
// against what it had before the action, unless a resume refresh began
// after it was queued.
QCoro::Task<void> ShareHostRole::observeAsController(const HostObservationRun &run) {
    const bool remoteOnly =
        run.context->localPlaybackMode == shared_playback::SharedPlaybackLocalMode::remoteOnly;
    const int epoch = controller_.controllerIntentEpoch();
    // A changed epoch means the captured action predates a resume refresh. With a captured epoch
    // of 4 and a current one of 5, the intent is dropped, as it also is when recovery was already
    // pending at the time of queueing.
    if (remoteOnly && (run.capturedResumePending || run.capturedEpoch != epoch)) {
        context_.log().i(QStringLiteral("Shared playback controller intent skipped: "
                                        "reason=app_resume_recovery, session=") +
                             run.session + QStringLiteral(", generation=") + run.generation +
                             QStringLiteral(", capturedEpoch=") +
                             QString::number(run.capturedEpoch) +
                             QStringLiteral(", currentEpoch=") + QString::number(epoch),
                         log_text::tag());
        co_return;
    }
    // Without an earlier state there is nothing to compare the action with, so no intent is sent.
    // The same silent end meets a controller that plays locally or has no right to control.
    if (run.controllerPrevious && remoteOnly && run.context->capabilities.canControl) {
        co_await controller_.submitObservedIntent(run.current.data(), run.controllerPrevious);
    }
}

// Gate: the command under execution is the pending one (a queued command
// observes once it runs), and current play has data.
bool ShareHostRole::hostMayObserve(HostObservationRun &run) const {
    // Copied into the run, because nativeReadStillHolds later compares this command's id with the
    // one pending after the read.
    run.pending = context_.coordinator().pendingCommand();
    const std::optional<PendingPlaybackCommand> &pending = run.pending;
    const std::shared_ptr<services::common::PlaybackOperation> operation = activeHostOperation_;
    // A pending command still listed as queued blocks the observation unless the active operation
    // is its own. Otherwise the state from before the command would be taken for its outcome.
    if (pending && queuedHostCommandIds_.contains(pending->commandId) &&
        (!operation || operation->id() != pending->commandId)) {
        return false;
    }
    // An operation that is no longer active, or one that belongs to a different command than the
    // pending one, blocks as well. An active operation with nothing pending passes.
    if (operation &&
        (!operation->isActive() || (pending && pending->commandId != operation->id()))) {
        return false;
    }
    if (!run.current.data()) {
        skipLog(context_.log(), &utils::Logger::w, QStringLiteral("incomplete_current_play"),
                run.session,
                QStringLiteral(", hasData=false, hasModel=false, songs=0, hasSnapshot=") +
                    log_text::flag(context_.coordinator().snapshot() != nullptr));
        return false;
    }
    run.data = run.current.data();
    return true;
}

// Gate: nothing loads, replenishes or moves natively, and the queue and the
// committed snapshot are there.
bool ShareHostRole::currentPlaySettled(HostObservationRun &run) const {
    const CurrentPlayViewModel &data = *run.data;
    const QString &session = run.session;
    utils::Logger &log = context_.log();
    if (run.current.isLoading() && !isStructural(run.pending)) {
        skipLog(log, &utils::Logger::i, QStringLiteral("current_play_loading"), session,
                QStringLiteral(", generation=") + run.generation);
        return false;
    }
    if (data.loadingSongCatalogId && !isStructural(run.pending)) {
        skipLog(log, &utils::Logger::i, QStringLiteral("track_loading"), session,
                QStringLiteral(", generation=") + run.generation + QStringLiteral(", catalogId=") +
                    *data.loadingSongCatalogId);
        return false;
    }
    // Unlike the two loading checks above, this one makes no exception for a structural command: a
    // queue that is still being filled is not observed at all.
    if (data.isReplenishing) {
        skipLog(log, &utils::Logger::i, QStringLiteral("queue_replenishing"), session,
                QStringLiteral(", generation=") + run.generation);
        return false;
    }
    // Both generation numbers are noted before the native read and compared after it. Together
    // with the in-flight count they show a transport command or a queue projection that came and
    // went entirely during the read.
    run.player = context_.currentPlayBloc();
    run.transport = run.player->nativeTransportGeneration();
    run.projection = run.player->nativeQueueProjectionGeneration();
    if (run.player->activeNativeTransportCommands() > 0) {
        skipLog(log, &utils::Logger::i, QStringLiteral("native_transport_command_in_flight"),
                session,
                QStringLiteral(", generation=") + run.generation +
                    QStringLiteral(", transportGeneration=") + QString::number(run.transport));
        return false;
    }
    // The committed snapshot against which the rest of the run works: its queue lends the entry
    // identities, its revision is checked again after the read, and its fields decide whether the
    // observation is worth a commit.
    run.base = context_.coordinator().snapshot();
    const bool hasModel = data.currentPlayModel.has_value();
    const bool hasSongs = hasModel && data.currentPlayModel->songs().has_value();
    run.songCount = hasSongs ? int(data.currentPlayModel->songs()->size()) : 0;
    if (!hasSongs || run.songCount == 0 || !run.base) {
        skipLog(log, &utils::Logger::w, QStringLiteral("incomplete_current_play"), session,
                QStringLiteral(", hasData=true, hasModel=") + log_text::flag(hasModel) +
                    QStringLiteral(", songs=") + QString::number(run.songCount) +
                    QStringLiteral(", hasSnapshot=") + log_text::flag(run.base != nullptr));
        return false;
    }
    return true;
}

// Window: the part of the local queue the shared queue holds, in the
// shared entries' identities (a replaced queue in the order it was asked).
bool ShareHostRole::projectWindow(HostObservationRun &run) {
    const playback::CurrentPlayModel &model = *run.data->currentPlayModel;
    const int sourceIndex = model.current().value_or(0);
    run.window = queueBuilder_.sourceWindow(*model.songs(), sourceIndex);
    // Called before the check below, so hydration is scheduled even when the observation itself
    // stops because the current song has no place in the window yet.
    scheduleQueueHydration(run.context, model, run.window);
    if (!run.window.currentIndex) {
        skipLog(context_.log(), &utils::Logger::d, QStringLiteral("current_song_catalog_pending"),
                run.session,
                QStringLiteral(", currentSourceIndex=") + QString::number(sourceIndex) +
                    QStringLiteral(", unresolvedSongs=") +
                    QString::number(run.window.unresolvedSongCount()));
        return false;
    }
    // From here on windowIndex and run.observed are positions in both window.songs and
    // run.canonical, which the later steps index interchangeably. Positions in queueList are a
    // different matter and go through run.queueIndex.
    run.windowIndex = *run.window.currentIndex;
    const std::optional<PendingPlaybackCommand> &pending = run.pending;
    const PlaybackSnapshot &base = *run.base;
    run.replacement = isType(pending, SharedPlaybackCommandType::replaceQueue)
                          ? replacementQueue(*pending)
                          : std::nullopt;
    // The entries whose identities the local songs take over: the requested queue while a
    // replacement is pending, else the committed one, else none.
    const std::vector<SharedQueueItem> existing =
        run.replacement ? *run.replacement : base.queue.value_or(std::vector<SharedQueueItem>{});
    // The anchor names the entry the current song is expected to be. Without a replacement it is
    // the committed current track, except for a dislike-forward, where the song is meant to change
    // and no anchor is given. With a replacement it is the command's target or, failing that, the
    // first entry: a request for a, b, c without a target anchors on a. An empty replacement
    // leaves it unset.
    std::optional<QString> anchor;
    if (!run.replacement) {
        if (!(pending && pending->command.isDislikeForward())) {
            anchor = base.currentTrackInstanceId;
        }
    } else if (pending->command.targetTrackInstanceId) {
        anchor = pending->command.targetTrackInstanceId;
    } else if (!run.replacement->empty()) {
        anchor = run.replacement->front().trackInstanceId;
    }
    run.canonical =
        queueBuilder_.buildCanonical(run.window.songs, run.windowIndex, anchor, existing);
    // The local order is the default. It gives way to the requested order only if both hold
    // exactly the same entries; otherwise the queue goes on as the player has it, and
    // buildNativeAck will see that it differs from the request.
    run.queueList = run.canonical;
    if (run.replacement) {
        if (auto ordered = replacementQueueInRequestedOrder(run.canonical, *run.replacement)) {
            run.queueList = std::move(*ordered);
        }
    }
    const std::optional<int> rotation =
        PlayableQueueBuilder::rotationOffset(base.queue, run.canonical);
    // The queue travels with the observation when a command is about the queue itself, or when
    // rotationOffset finds no offset that maps the local queue to the committed one. With an
    // offset, zero included, the committed queue stands and just the current track and playback
    // state are proposed.
    run.queueIncluded = isType(pending, SharedPlaybackCommandType::replaceQueue) ||
                        isType(pending, SharedPlaybackCommandType::setShuffle) || !rotation;
    logWindow(run, sourceIndex, rotation);
    return true;
}

// Two independent lines for diagnosis: one when a queue about to be sent is shorter than the local
// one, one when the local queue is a real rotation of the committed queue, that is, with an offset
// above zero.
void ShareHostRole::logWindow(const HostObservationRun &run, int sourceIndex,
                              const std::optional<int> &rotation) const {
    if (int(run.canonical.size()) < run.songCount && run.queueIncluded) {
        context_.log().i(
            QStringLiteral("Host queue projected to shared playback window: session=") +
                run.session + QStringLiteral(", totalQueueLength=") +
                QString::number(run.songCount) + QStringLiteral(", windowStart=") +
                QString::number(run.window.windowStart) + QStringLiteral(", windowLength=") +
                QString::number(run.canonical.size()) + QStringLiteral(", unresolvedSongs=") +
                QString::number(run.window.unresolvedSongCount()) +
                QStringLiteral(", currentSourceIndex=") + QString::number(sourceIndex) +
                QStringLiteral(", currentWindowIndex=") + QString::number(run.windowIndex),
            log_text::tag());
    }
    if (rotation && *rotation > 0) {
        context_.log().i(
            QStringLiteral("Host queue rotation normalized: session=") + run.session +
                QStringLiteral(", queueRevision=") + QString::number(run.base->queueRevision) +
                QStringLiteral(", queueCount=") + QString::number(run.canonical.size()) +
                QStringLiteral(", rotationOffset=") + QString::number(*rotation),
            log_text::tag());
    }
}

// Native read: what the player last pushed on "/player" answers at once.
// Only a player that never pushed (an earlier host, or a stream that broke)
// is asked, as before: the item before and after the position and state, so
// a change of song during the reads is seen.
QCoro::Task<bool> ShareHostRole::readNativePlayback(HostObservationRun &run) {
    if (readPushedPlayback(run)) {
        co_return true;
    }
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    // After this await and those that follow, the run stops if the role is gone or the context
    // closed, because the next call goes through members again.
    run.before = co_await safeNowPlayingItem();
    if (!*alive || context_.closed()) {
        co_return false;
    }
    auto positionRead = safeCurrentPlaybackPosition(run.before);
    run.position = co_await std::move(positionRead);
    if (!*alive || context_.closed()) {
        co_return false;
    }
    run.nativeState = co_await nativePlayerStateNow();
    if (!*alive || context_.closed()) {
        co_return false;
    }
    run.after = co_await safeNowPlayingItem();
    if (!*alive || context_.closed()) {
        co_return false;
    }
    // Asked of the coordinator afresh and not of run.pending, since several awaits have passed.
    // The extra read is made just for a repeat command, whose acknowledgement depends on the mode;
    // otherwise buildObservation finds the mode from its other sources.
    if (isType(context_.coordinator().pendingCommand(), SharedPlaybackCommandType::setRepeat)) {
        run.nativeRepeat = co_await safeNativeRepeatState();
        if (!*alive || context_.closed()) {
            co_return false;
        }
    }
    co_return true;
}

// Diff: nothing moved natively during the read, the position is known, no
// local Next is on its way, and the session is still the one read against.
bool ShareHostRole::nativeReadStillHolds(HostObservationRun &run) {
    const std::shared_ptr<playback::CurrentPlayBloc> &player = run.player;
    const std::optional<NowPlayingItem> &before = run.before;
    const std::optional<NowPlayingItem> &after = run.after;
    utils::Logger &log = context_.log();
    // The item comparison alone would miss a change that ends on the same item, and the counters
    // alone would miss a song that moved on without a command. Either sign makes position, state
    // and item a mixture of two moments.
    const bool changed = player->activeNativeTransportCommands() > 0 ||
                         player->nativeTransportGeneration() != run.transport ||
                         player->nativeQueueProjectionGeneration() != run.projection ||
                         !sameNativePlaybackItem(before, after);
    if (changed) {
        clearPlaybackPositionFallback();
        skipLog(log, &utils::Logger::i, QStringLiteral("native_playback_changed_during_read"),
                run.session,
                QStringLiteral(", generation=") + run.generation +
                    QStringLiteral(", beforeCatalogId=") +
                    log_text::orNull(before ? before->id : std::nullopt) +
                    QStringLiteral(", afterCatalogId=") +
                    log_text::orNull(after ? after->id : std::nullopt) +
                    QStringLiteral(", beforeEntry=") +
                    log_text::orNull(before ? before->playbackEntryId : std::nullopt) +
                    QStringLiteral(", afterEntry=") +
                    log_text::orNull(after ? after->playbackEntryId : std::nullopt) +
                    QStringLiteral(", transportGeneration=") + QString::number(run.transport) +
                    QStringLiteral(", currentTransportGeneration=") +
                    QString::number(player->nativeTransportGeneration()) +
                    QStringLiteral(", inFlight=") +
                    QString::number(player->activeNativeTransportCommands()));
        return false;
    }
    // A missing position matters only if there is a native item. Without one the run goes on, and
    // buildObservation takes current play's position, or zero.
    if (after && !run.position) {
        skipLog(log, &utils::Logger::i, QStringLiteral("native_position_unavailable"), run.session,
                QStringLiteral(", catalogId=") + log_text::orNull(after->id));
        return false;
    }
    if (hostNextStillPending(after)) {
        clearPlaybackPositionFallback();
        skipLog(log, &utils::Logger::i, QStringLiteral("native_next_pending"), run.session,
                QStringLiteral(", catalogId=") +
                    log_text::orNull(after ? after->id : std::nullopt));
        return false;
    }
    // The observation will name the base revision as its own, so a snapshot that moved from
    // revision 12 to 13 during the read ends the run. A pending command that arrived, ended or was
    // swapped for another does the same.
    const shared_playback::PlaybackSnapshotPtr now = context_.coordinator().snapshot();
    if (!context_.coordinator().isCurrentContext(run.context) || !now ||
        now->revision != run.base->revision ||
        pendingId(context_.coordinator().pendingCommand()) != pendingId(run.pending)) {
        skipLog(log, &utils::Logger::w, QStringLiteral("context_changed_after_native_read"),
                run.session,
                QStringLiteral(", baseRevision=") + QString::number(run.base->revision) +
                    QStringLiteral(", currentRevision=") +
                    log_text::number(now ? std::optional<qint64>(now->revision) : std::nullopt));
        return false;
    }
    // With a native item, the item decides which entry is playing, starting from the window index,
    // and may match none. Without a native item the local current index is accepted as it is, so
    // an empty result implies that after is set.
    run.observed = after ? PlayableQueueBuilder::resolveObservedIndex(run.windowIndex, after->id,
                                                                      after->isrc, after->title,
                                                                      after->artist, run.canonical)
                         : std::optional<int>(run.windowIndex);
    return true;
}

// Diff: on a station, only the song current play accepted is observed.
bool ShareHostRole::stationTrackSettled(const HostObservationRun &run) const {
    const CurrentPlayViewModel &data = *run.data;
    if (!data.isStationPlayback()) {
        return true;
    }
    const std::optional<NowPlayingItem> &after = run.after;
    // This is the player's live state, while data is what was captured when the observation was
    // queued. A search or a lookup that began since then is visible only here.
    const std::optional<CurrentPlayViewModel> &present = run.player->state().data();
    const bool searching = present && present->isSearchingStationSong();
    const std::optional<QString> resolving =
        present ? present->resolvingNativeSongId : std::nullopt;
    const std::optional<QString> acceptedEntry =
        data.nowPlayingItem ? data.nowPlayingItem->playbackEntryId : std::nullopt;
    // observed is optional, so the comparison also fails when no entry matched, and a station
    // track outside the queue ends here before it can be reported as blocked. An entry id
    // different from the accepted one stops the run, but a native item without an entry id passes.
    if (searching || resolving || !after || run.observed != run.windowIndex ||
        (after->playbackEntryId && after->playbackEntryId != acceptedEntry)) {
        skipLog(context_.log(), &utils::Logger::d, QStringLiteral("station_track_pending"),
                run.session,
                QStringLiteral(", nativeCatalogId=") +
                    log_text::orNull(after ? after->id : std::nullopt) +
                    QStringLiteral(", currentCatalogId=") +
                    log_text::orNull(run.canonical[std::size_t(run.windowIndex)].catalogId) +
                    QStringLiteral(", nativeEntry=") +
                    log_text::orNull(after ? after->playbackEntryId : std::nullopt) +
                    QStringLiteral(", acceptedEntry=") + log_text::orNull(acceptedEntry) +
                    QStringLiteral(", resolving=") + log_text::orNull(resolving) +
                    QStringLiteral(", searching=") + log_text::flag(searching));
        return false;
    }
    return true;
}

// Diff: the native item is an entry of the shared queue; one that is not
// blocks the observation, and the coordinator is told why.
bool ShareHostRole::resolveObservedTrack(HostObservationRun &run) const {
    const std::optional<NowPlayingItem> &after = run.after;
    if (!run.observed) {
        // Dereferencing after in this branch relies on nativeReadStillHolds, which leaves observed
        // empty only when there is a native item.
        const apple::Song &song = *run.window.songs[std::size_t(run.windowIndex)];
        const QString blocked =
            QStringLiteral("native_track_not_in_queue nativeCatalogId=") +
            log_text::orNull(after->id) + QStringLiteral(" nativeIsrc=") +
            log_text::orNull(after->isrc) + QStringLiteral(" nativeTitle=") +
            log_text::orNull(after->title) + QStringLiteral(" nativeArtist=") +
            log_text::orNull(after->artist) + QStringLiteral(" currentCatalogId=") +
            log_text::orNull(song.catalogueKey()) + QStringLiteral(" currentIsrc=") +
            log_text::orNull(song.isrcKey()) + QStringLiteral(" currentTitle=") +
            log_text::orNull(song.attributes ? song.attributes->name : std::nullopt) +
            QStringLiteral(" currentArtist=") +
            log_text::orNull(song.attributes ? song.attributes->artistName : std::nullopt) +
            QStringLiteral(" currentIndex=") + QString::number(run.windowIndex) +
            QStringLiteral(" queueLength=") + QString::number(run.canonical.size());
        context_.log().w(QStringLiteral("Host observation skipped: reason=") + blocked +
                             QStringLiteral(", session=") + run.session,
                         log_text::tag());
        context_.coordinator().reportHostObservationBlocked(blocked);
        return false;
    }
    const SharedQueueItem &observedItem = run.canonical[std::size_t(*run.observed)];
    // A match made by something other than the catalog id is accepted and merely logged. The
    // entry's own catalog id stays in the shared queue, not the one the player reports.
    if (after && after->id && *after->id != observedItem.catalogId) {
        context_.log().i(
            QStringLiteral("Host native track resolved without catalog-id identity: session=") +
                run.session + QStringLiteral(", nativeCatalogId=") + log_text::orNull(after->id) +
                QStringLiteral(", canonicalCatalogId=") + observedItem.catalogId +
                QStringLiteral(", nativeIsrc=") + log_text::orNull(after->isrc) +
                QStringLiteral(", canonicalIsrc=") + log_text::orNull(observedItem.isrc) +
                QStringLiteral(", title=") + log_text::orNull(after->title) +
                QStringLiteral(", artist=") + log_text::orNull(after->artist) +
                QStringLiteral(", observedIndex=") + QString::number(*run.observed),
            log_text::tag());
    }
    const QString &track = observedItem.trackInstanceId;
    // observed is a position in canonical, but a replaced queue may be in another order, so the
    // entry is looked up again by its instance id. If canonical is b, c, a and the requested order
    // is a, b, c, an observed index of 0 means b and becomes queue index 1.
    for (std::size_t i = 0; i < run.queueList.size(); ++i) {
        if (run.queueList[i].trackInstanceId == track) {
            run.queueIndex = int(i);
            return true;
        }
    }
    skipLog(context_.log(), &utils::Logger::w,
            QStringLiteral("observed_track_missing_from_authoritative_queue"), run.session,
            QStringLiteral(", track=") + track);
    return false;
}

// Diff: the snapshot this observation proposes, and the acknowledgement of
// the pending command it shows carried out.
void ShareHostRole::buildObservation(HostObservationRun &run) {
    const CurrentPlayViewModel &data = *run.data;
    const PlaybackSnapshot &base = *run.base;
    PlaybackSnapshot &observation = run.observation;
    observation.sessionId = run.context->sessionId;
    observation.generation = run.context->generation;
    // Both revisions are copied from the base, so the observation says which committed state it
    // was made against.
    observation.revision = base.revision;
    observation.queueRevision = base.queueRevision;
    observation.currentTrackInstanceId = run.queueList[std::size_t(run.queueIndex)].trackInstanceId;
    // The state read from the player comes first, then the one current play shows. With neither,
    // pause is proposed, so an unknown state is not announced as playing.
    observation.playerState = run.nativeState ? services::common::valueName(*run.nativeState)
                              : data.playerStateType
                                  ? services::common::valueName(*data.playerStateType)
                                  : QStringLiteral("pause");
    // The player's positions are in seconds and the snapshot's in milliseconds: 12.5 becomes
    // 12500.
    observation.positionMs =
        boundedMs(run.position.value_or(data.playbackPosition.value_or(0.0)) * 1000.0);
    observation.playbackRate = 1.0;
    // A position means little without the moment it belongs to. The server time noted for the last
    // native position is used if there is one, and the present server time stands in otherwise.
    observation.positionAtServerTimeMs =
        lastNativePositionServerTimeMs_.value_or(context_.coordinator().clock().serverNowMs());
    // The player's own mode when it was read; else the mode a command set
    // that current play does not show yet; else current play's.
    if (run.nativeRepeat) {
        observation.repeatMode = services::common::valueName(*run.nativeRepeat);
    } else if (const std::optional<RepeatState> applied =
                   heldAppliedRepeat(run.context, data.repeatState)) {
        observation.repeatMode = services::common::valueName(*applied);
    } else if (data.repeatState) {
        observation.repeatMode = services::common::valueName(*data.repeatState);
    }
    observation.shuffle =
        data.shuffleState && services::common::valueName(*data.shuffleState) == u"shuffle";
    const std::optional<qint64> rating = run.window.songs[std::size_t(*run.observed)]->rating();
    // Only a clear like or dislike is passed on. A missing rating or another value, such as 0,
    // leaves authorRating unset.
    if (rating && (*rating == 1 || *rating == -1)) {
        observation.authorRating = rating;
    }
    observation.queueName = trimmedText(data.currentPlayModel->name());
    observation.stationId = data.stationId;
    observation.stationTitle = data.stationTitle;
    observation.stationSearchPaused = false;
    // Leaving the queue unset means that it has not changed. This is not a matter of size alone:
    // isMeaningfulHostObservation treats a present queue as a change in itself, and buildNativeAck
    // then names the next queue revision.
    if (run.queueIncluded) {
        observation.queue = run.queueList;
    }
    observation.queueOffset = 0;
    // Has to come last, since the acknowledgement is judged from the finished observation. The
    // ready count is the observed position plus one: index 2 reports 3 entries.
    run.ack = buildNativeAck(run.pending, observation, run.queueList, run.queueIndex, run.after,
                             *run.observed + 1);
}

// Diff: a pending command is committed only with its acknowledgement, and
// an unforced observation only when it changes something.
bool ShareHostRole::worthCommitting(const HostObservationRun &run) const {
    const std::optional<PendingPlaybackCommand> &pendingNow =
        context_.coordinator().pendingCommand();
    // Forcing does not help here. While a command is pending, a state that does not show it
    // carried out would be committed in the middle of its execution, so even a forced observation
    // waits for the acknowledgement.
    if (pendingNow && !run.ack) {
        skipLog(context_.log(), &utils::Logger::w, QStringLiteral("pending_command_not_observed"),
                run.session,
                QStringLiteral(", command=") + log_text::orNull(pendingId(pendingNow)) +
                    QStringLiteral(", nativeCatalogId=") +
                    log_text::orNull(run.after ? run.after->id : std::nullopt));
        return false;
    }
    if (!run.forceAnchor && !run.ack && !isMeaningfulHostObservation(*run.base, run.observation)) {
        skipLog(context_.log(), &utils::Logger::d, QStringLiteral("no_meaningful_change"),
                run.session,
                QStringLiteral(", generation=") + run.generation + QStringLiteral(", revision=") +
                    QString::number(run.base->revision));
        return false;
    }
    return true;
}

// Commit: the observation (with its acknowledgement) becomes the session's
// state.
QCoro::Task<void> ShareHostRole::commitObservation(const HostObservationRun &run) {
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    const PlaybackSnapshot &base = *run.base;
    context_.log().i(QStringLiteral("Host observation commit started: session=") + run.session +
                         QStringLiteral(", generation=") + run.generation +
                         QStringLiteral(", baseRevision=") + QString::number(base.revision) +
                         QStringLiteral(", baseQueueRevision=") +
                         QString::number(base.queueRevision) + QStringLiteral(", queueIncluded=") +
                         log_text::flag(run.queueIncluded) + QStringLiteral(", queueLength=") +
                         QString::number(run.queueList.size()) + QStringLiteral(", track=") +
                         run.observation.currentTrackInstanceId.value_or(QString()) +
                         QStringLiteral(", playerState=") + run.observation.playerState +
                         QStringLiteral(", force=") + log_text::flag(run.forceAnchor),
                     log_text::tag());
    // A shared pointer of our own keeps the coordinator alive through the await, and the snapshot
    // logged afterwards comes from the same coordinator that took the commit.
    std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
        context_.sharedCoordinator();
    co_await coordinator->commitNativeObservation(run.ack, run.observation);
    if (!*alive || context_.closed()) {
        co_return;
    }
    const shared_playback::PlaybackSnapshotPtr committed = coordinator->snapshot();
    const auto number = [&committed](qint64 PlaybackSnapshot::*field) {
        return log_text::number(committed ? std::optional<qint64>((*committed).*field)
                                          : std::nullopt);
    };
    context_.log().i(QStringLiteral("Host observation commit completed: session=") + run.session +
                         QStringLiteral(", generation=") + number(&PlaybackSnapshot::generation) +
                         QStringLiteral(", revision=") + number(&PlaybackSnapshot::revision) +
                         QStringLiteral(", queueRevision=") +
                         number(&PlaybackSnapshot::queueRevision),
                     log_text::tag());
}

// Bridges the time between a repeat command taking effect and current play showing it. If a
// command changed mode X to Y, a shown X still yields Y; once anything other than X is shown, or
// the session is another one, the held mode is dropped and later calls return nothing. Asking can
// therefore change state, although it reads like a plain query.
std::optional<RepeatState>
ShareHostRole::heldAppliedRepeat(const ShareSessionContextPtr &context,
                                 const std::optional<RepeatState> &shown) {
    if (!appliedRepeat_) {
        return std::nullopt;
    }
    if (appliedRepeat_->context != context || shown != appliedRepeat_->before) {
        // Current play shows the applied mode by now, or one the user chose
        // since: it is the truth again.
        appliedRepeat_.reset();
        return std::nullopt;
    }
    return appliedRepeat_->mode;
}

// Decides whether an unforced observation deserves a commit. A difference in the listed fields is
// enough by itself. If they all agree, the position counts, measured against where the committed
// snapshot should have got to by now, so that ordinary progress of the song causes no commits.
bool ShareHostRole::isMeaningfulHostObservation(const PlaybackSnapshot &base,
                                                const PlaybackSnapshot &o) const {
    if (o.queue.has_value()) {
        return true;
    }
    if (o.queueName != base.queueName || o.stationId != base.stationId ||
        o.stationTitle != base.stationTitle ||
        o.stationSearchSkippedCount != base.stationSearchSkippedCount ||
        o.currentTrackInstanceId != base.currentTrackInstanceId ||
        o.playerState != base.playerState || o.repeatMode != base.repeatMode ||
        o.authorRating != base.authorRating || o.shuffle != base.shuffle) {
        return true;
    }
    // In double: the base's numbers come from the server.
    const double expected =
        extrapolatedPositionMs(base, context_.coordinator().clock().serverNowMs());
    // Clock uncertainty can widen the tolerance but not narrow it. Outside a song start, an
    // uncertainty of 100 ms gives 200 and the 750 ms floor stands, while 500 ms gives 1000. With
    // the floor in force, 61600 ms observed against 61000 expected is left alone, and 61900 is
    // committed.
    const double uncertainty = 2.0 * double(context_.coordinator().clock().uncertaintyMs());
    // A song just started: the session's anchor was taken at the press, and
    // a player whose clip took long to load (200 ms on a busy machine)
    // starts that much later. Its anchor once it runs is what a listener
    // has to follow, or the listener plays the load ahead of it until the
    // next song; later in the song only a drift a listener would hear is.
    const bool songStart =
        o.playerState == u"play" && base.playerState == u"play" && o.positionMs < kSongStartMs;
    const double tolerance = std::max(songStart ? kSongStartToleranceMs : 750.0, uncertainty);
    return std::fabs(double(o.positionMs) - expected) > tolerance;
}

// Returns an acknowledgement only if the observation shows the pending command carried out, judged
// by a rule for its type. No pending command, a command of another generation, a missing type or
// an unmet rule all give an empty result, which worthCommitting takes as "not yet" while a command
// is pending.
std::optional<shared_playback::NativeApplyAck>
ShareHostRole::buildNativeAck(const std::optional<PendingPlaybackCommand> &pending,
                              const PlaybackSnapshot &o, const std::vector<SharedQueueItem> &queue,
                              int observedQueueIndex, const std::optional<NowPlayingItem> &native,
                              int readyQueueCount) const {
    if (!pending || pending->command.generation != o.generation || !pending->command.type) {
        return std::nullopt;
    }
    const shared_playback::PlaybackCommand &command = pending->command;
    // A command that names the track it was meant for holds only while that track is current. One
    // that names none is not restricted.
    const bool expectedHolds = !command.expectedTrackInstanceId ||
                               command.expectedTrackInstanceId == o.currentTrackInstanceId;
    const shared_playback::Json &payload = command.payload;
    bool acknowledged = false;
    switch (*command.type) {
    case SharedPlaybackCommandType::play:
        acknowledged = expectedHolds && o.playerState == u"play";
        break;
    case SharedPlaybackCommandType::pause:
        acknowledged = expectedHolds && o.playerState == u"pause";
        break;
    case SharedPlaybackCommandType::seek: {
        // A player does not land exactly on the requested millisecond. For a target of 90000 ms,
        // positions from 89250 to 90750 are accepted; a payload without a readable target is not
        // acknowledged.
        const std::optional<qint64> target = seekTargetMs(payload);
        acknowledged =
            expectedHolds && target && std::fabs(double(*target) - double(o.positionMs)) <= 750.0;
        break;
    }
    case SharedPlaybackCommandType::selectTrack: {
        // If the same catalog id stands in the queue twice, that id cannot tell which of the two
        // entries is playing, so the selection is not confirmed. An index outside the queue leaves
        // this false too.
        bool unique = false;
        if (observedQueueIndex >= 0 && observedQueueIndex < int(queue.size())) {
            const QString &catalogId = queue[std::size_t(observedQueueIndex)].catalogId;
            unique = std::count_if(queue.begin(), queue.end(), [&catalogId](const auto &item) {
                         return item.catalogId == catalogId;
                     }) == 1;
        }
        acknowledged = unique && native.has_value() &&
                       command.targetTrackInstanceId == o.currentTrackInstanceId;
        break;
    }
    case SharedPlaybackCommandType::replaceQueue: {
        // The requested order as instance ids. Elements that are not objects, or that have no id,
        // are left out, so the size compared below is the number of usable ids.
        std::vector<QString> requested;
        if (const auto list = payload.find("queue"); list != payload.end() && list->is_array()) {
            for (const auto &element : *list) {
                if (element.is_object()) {
                    const auto id = element.find("trackInstanceId");
                    if (id != element.end() && !id->is_null()) {
                        requested.push_back(shared_playback::decode::valueText(*id));
                    }
                }
            }
        }
        // Falls back to the first requested entry, the same choice projectWindow makes for its
        // anchor.
        std::optional<QString> target = command.targetTrackInstanceId;
        if (!target && !requested.empty()) {
            target = requested.front();
        }
        // The proposed queue must match entry by entry. A request for a, b, c is not met by b, c,
        // a, even though the songs are the same, nor by an observation that carries no queue.
        bool sameOrder = o.queue.has_value() && o.queue->size() == requested.size();
        for (std::size_t i = 0; sameOrder && i < requested.size(); ++i) {
            sameOrder = (*o.queue)[i].trackInstanceId == requested[i];
        }
        acknowledged = native.has_value() && target == o.currentTrackInstanceId && sameOrder;
        break;
    }
    case SharedPlaybackCommandType::setShuffle: {
        // A payload without a boolean here is never acknowledged, rather than being read as off.
        const auto enabled = payload.find("enabled");
        acknowledged = expectedHolds && enabled != payload.end() && enabled->is_boolean() &&
                       enabled->get<bool>() == o.shuffle;
        break;
    }
    case SharedPlaybackCommandType::setRepeat: {
        const auto mode = payload.find("mode");
        acknowledged =
            expectedHolds && mode != payload.end() && !mode->is_null() &&
            o.repeatMode.has_value() &&
            shared_playback::decode::valueText(*mode).toLower() == o.repeatMode->toLower();
        break;
    }
    // A forward needs to know which track it was leaving. If the current track differs, the song
    // has moved on, though a dislike must also show that the disliked song itself is gone. If the
    // track is the same, the forward counts only as a restart of that song.
    case SharedPlaybackCommandType::forward:
        acknowledged = command.expectedTrackInstanceId.has_value() && native.has_value() &&
                       o.currentTrackInstanceId.has_value() &&
                       (o.currentTrackInstanceId != command.expectedTrackInstanceId
                            ? !command.isDislikeForward() || nativeDislikeAdvanced(*pending, native)
                            : forwardRestartedTheSong(*pending, o));
        break;
    }
    if (!acknowledged) {
        return std::nullopt;
    }
    shared_playback::NativeApplyAck ack;
    ack.commandId = pending->commandId;
    ack.generation = o.generation;
    // A commit that carries a queue is acknowledged under the following queue revision: base 7
    // gives 8. Without a queue it stays at 7.
    ack.queueRevision = o.queue ? o.queueRevision + 1 : o.queueRevision;
    ack.actualTrackInstanceId = o.currentTrackInstanceId;
    ack.playerState = o.playerState;
    ack.positionMs = o.positionMs;
    ack.readyQueueCount = readyQueueCount;
    return ack;
}

// Tells whether the player has left the disliked song, by comparison with the item noted for this
// very command. Without that baseline or a native item there is no evidence, so the answer is no.
bool ShareHostRole::nativeDislikeAdvanced(const PendingPlaybackCommand &command,
                                          const std::optional<NowPlayingItem> &item) const {
    if (!dislikeBaseline_ || dislikeBaseline_->commandId != command.commandId || !item) {
        return false;
    }
    const std::optional<NowPlayingItem> &baseline = dislikeBaseline_->item;
    const auto filled = [](const std::optional<QString> &text) { return text && !text->isEmpty(); };
    // Entry ids are the strongest evidence, so when both sides have one they decide alone. An
    // unchanged entry means no advance, whatever the catalog ids say.
    if (baseline && filled(baseline->playbackEntryId) && filled(item->playbackEntryId)) {
        return baseline->playbackEntryId != item->playbackEntryId;
    }
    if (baseline && filled(baseline->id) && filled(item->id) && baseline->id != item->id) {
        return true;
    }
    // Equal or missing ids settle nothing yet, so the item is finally checked against the song the
    // command names, by catalog id and by normalised ISRC.
    return !command.command.matchesDislikedSong(item->id, playback::currentPlayIsrcKey(item->isrc));
}

bool ShareHostRole::forwardRestartedTheSong(const PendingPlaybackCommand &command,
                                            const PlaybackSnapshot &o) const {
    // A restart noted for an earlier command says nothing about this one.
    if (!restartedForward_ || restartedForward_->commandId != command.commandId) {
        return false;
    }
    // The song is where a start at the forward has brought it by now (a
    // read from before the restart shows it further on).
    const double sinceMs =
        double(std::max<qint64>(0, context_.nowMs() - restartedForward_->restartedAtMs));
    return double(o.positionMs) <= sinceMs + 750.0;
}

// An empty result and an empty list differ: the first means that the payload has no queue array,
// the second that it has one without a usable entry. projectWindow treats the second as a
// replacement all the same and does not fall back to the committed queue.
std::optional<std::vector<SharedQueueItem>>
ShareHostRole::replacementQueue(const PendingPlaybackCommand &command) {
    const auto list = command.command.payload.find("queue");
    if (list == command.command.payload.end() || !list->is_array()) {
        return std::nullopt;
    }
    std::vector<SharedQueueItem> items;
    for (const auto &element : *list) {
        if (element.is_object()) {
            try {
                items.push_back(SharedQueueItem::fromJson(element));
            } catch (const std::exception &) {
                // An entry the parser refuses is skipped like a non-map.
            }
        }
    }
    return items;
}

// Puts the local entries into the requested order, provided that both lists hold the same instance
// ids once each. Canonical b, c, a with a request for a, b, c gives a, b, c. The entries returned
// are the canonical ones; the request supplies just the order. Different sizes, a repeated id or
// an unknown id give an empty result, and the caller keeps the local order.
std::optional<std::vector<SharedQueueItem>>
ShareHostRole::replacementQueueInRequestedOrder(const std::vector<SharedQueueItem> &canonical,
                                                const std::vector<SharedQueueItem> &requested) {
    if (canonical.size() != requested.size()) {
        return std::nullopt;
    }
    QHash<QString, std::size_t> byId;
    for (std::size_t i = 0; i < canonical.size(); ++i) {
        if (byId.contains(canonical[i].trackInstanceId)) {
            return std::nullopt;
        }
        byId.insert(canonical[i].trackInstanceId, i);
    }
    std::vector<SharedQueueItem> ordered;
    ordered.reserve(requested.size());
    for (const SharedQueueItem &item : requested) {
        const auto found = byId.find(item.trackInstanceId);
        if (found == byId.end()) {
            return std::nullopt;
        }
        ordered.push_back(canonical[found.value()]);
        // A found entry is removed so that a request naming the same id twice fails the second
        // time instead of yielding the entry again.
        byId.erase(found);
    }
    return ordered;
}

// Commits how a station search is getting on, without a queue window or a song position of its
// own. The arguments are copies because the native state read can suspend in between.
QCoro::Task<void>
ShareHostRole::commitStationSearchProgress(ShareSessionContextPtr context,
                                           CurrentPlayViewModel data,
                                           std::optional<PendingPlaybackCommand> pending) {
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    const shared_playback::PlaybackSnapshotPtr base = context_.coordinator().snapshot();
    const std::optional<CurrentPlayViewModel> &present = context_.currentPlayBloc()->state().data();
    // The captured data must still be exactly what current play shows. If it has moved on since
    // the observation was queued, outdated progress is dropped.
    if (!base || !present || !(*present == data)) {
        co_return;
    }
    std::optional<PlayerStateType> nativeState;
    // The native state is asked for only to confirm a pending play or pause, and not while
    // transport commands are still running, when the answer could be about to change.
    if ((isType(pending, SharedPlaybackCommandType::play) ||
         isType(pending, SharedPlaybackCommandType::pause)) &&
        context_.currentPlayBloc()->activeNativeTransportCommands() == 0) {
        const auto pendingBefore = context_.coordinator().pendingCommand();
        nativeState = co_await safeNativePlayerState();
        // The snapshot is compared by pointer here, so a replacement of the snapshot object during
        // the read ends the attempt, as does another session or pending command.
        if (!*alive || context_.closed() || !context_.coordinator().isCurrentContext(context) ||
            context_.coordinator().snapshot() != base ||
            pendingId(context_.coordinator().pendingCommand()) != pendingId(pendingBefore)) {
            co_return;
        }
    }
    // Anything but play counts as paused, including the none that is used when neither source
    // knows the state.
    const PlayerStateType effective =
        nativeState.value_or(data.playerStateType.value_or(PlayerStateType::none));
    const bool paused = effective != PlayerStateType::play;
    // Starts from the committed snapshot and overwrites the station fields, so that fields the
    // search says nothing about keep their values. The source command id is cleared because this
    // state does not come from the command behind the base.
    shared_playback::Json json = base->toJson(false);
    json["sourceCommandId"] = nullptr;
    json["stationId"] = data.stationId ? shared_playback::Json(data.stationId->toStdString())
                                       : shared_playback::Json(nullptr);
    json["stationTitle"] = data.stationTitle
                               ? shared_playback::Json(data.stationTitle->toStdString())
                               : shared_playback::Json(nullptr);
    json["stationSearchSkippedCount"] = data.stationSearchSkippedCount
                                            ? shared_playback::Json(*data.stationSearchSkippedCount)
                                            : shared_playback::Json(nullptr);
    json["stationSearchPaused"] = paused;
    // Without a native read the committed player state is kept, and the paused flag alone tells
    // what current play shows.
    if (nativeState) {
        json["playerState"] = services::common::valueName(*nativeState).toStdString();
    }
    const PlaybackSnapshot observation = PlaybackSnapshot::fromJson(json);
    std::optional<shared_playback::NativeApplyAck> ack;
    if (nativeState) {
        // A native state exists only for play and pause, whose rules look at the expected track
        // and the player state. The zero index and the missing native item therefore have no say
        // in the outcome.
        ack = buildNativeAck(pending, observation,
                             base->queue.value_or(std::vector<SharedQueueItem>{}), 0, std::nullopt,
                             0);
    }
    // Without an acknowledgement, a commit is made only if the station, the skipped count or the
    // paused flag has changed. This keeps repeated observations of the same search from producing
    // identical commits.
    if (!ack && base->stationId == observation.stationId &&
        base->stationSearchSkippedCount == observation.stationSearchSkippedCount &&
        base->stationSearchPaused == observation.stationSearchPaused) {
        co_return;
    }
    std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
        context_.sharedCoordinator();
    co_await coordinator->commitNativeObservation(ack, observation);
}

} // namespace lirva::app::share_link
