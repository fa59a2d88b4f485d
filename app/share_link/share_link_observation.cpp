// The host's observation commits: what the local player really does becomes
// the shared session's state, one commit at a time.
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_manager.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_log.h"
#include "app/share_link/shared_position_math.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "utils/logger.h"
#include "utils/spawn.h"
#include "utils/type_name.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <cmath>

namespace lirva::app::share_link {

namespace {

using shared_playback::SharedPlaybackCommandType;

// Trims the name and turns one made of spaces into no name: "  Mix " becomes "Mix", "   " becomes
// absent. The result is compared with the base snapshot's name in isMeaningfulHostObservation,
// where a blank text and a missing name would otherwise count as a change.
std::optional<QString> nonEmptyQueueName(const std::optional<QString> &name) {
    if (!name) {
        return std::nullopt;
    }
    QString trimmed = name->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

// False when nothing is pending, and also when the pending command has no type, since an empty
// optional equals no enum value. Callers need no check of their own before asking.
bool isType(const std::optional<PendingPlaybackCommand> &pending, SharedPlaybackCommandType type) {
    return pending && pending->command.type == type;
}

// These three commands let an observation pass the loading checks of commitCurrentPlayObservation.
// The checks for queue replenishing and for native commands in flight hold for them as well.
bool isStructural(const std::optional<PendingPlaybackCommand> &pending) {
    return isType(pending, SharedPlaybackCommandType::selectTrack) ||
           isType(pending, SharedPlaybackCommandType::replaceQueue) ||
           isType(pending, SharedPlaybackCommandType::setShuffle);
}

// A function, not a lambda of the coroutine that calls it: the asan build's
// g++ 12 gave such a closure a stack address for its captured `this` (the
// owner-devices screen tests crashed in it).
void logSkippedObservation(utils::Logger &logger, const QString &session,
                           void (utils::Logger::*level)(const QString &, const QString &),
                           const QString &reason, const QString &values) {
    (logger.*level)(QStringLiteral("Host observation skipped: reason=") + reason +
                        QStringLiteral(", session=") + session + values,
                    log_text::tag());
}

// Reduces a pending command to its id, so that two readings taken around a suspension can be
// compared. Two absent commands compare equal; one that appeared, ended or was replaced does not.
std::optional<QString> pendingId(const std::optional<PendingPlaybackCommand> &pending) {
    return pending ? std::optional<QString>(pending->commandId) : std::nullopt;
}

// One link of the observation chain: waits for the link before it, runs its work, then reports
// twice. `result` carries success or the error to whoever awaits this observation, while `tail`
// just tells the next link to start. All parameters except the logger are taken by value because
// the coroutine outlives the call that spawned it; `work` above all must stay in this frame, as
// the coroutine it starts reads its captures from the closure.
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
        // Kept as an exception_ptr so the same error can be both logged here and handed to the
        // awaiting caller through `result`.
        const std::exception_ptr error = std::current_exception();
        logger->w(QStringLiteral("Host observation rejected: ") + utils::describeError(error).text,
                  log_text::tag());
        result.fail(error);
    }
    // Completed after success and after failure alike. If a failing link left its tail open, the
    // next link and all those queued behind it would wait forever.
    tail.complete(true);
}

// Gives the caller a plain void task for the link's outcome. The completion is a by-value
// parameter, so the coroutine frame keeps it for as long as the caller waits.
QCoro::Task<void> awaitLink(utils::SharedCompletion<bool> result) {
    (void)co_await result.waitAsync();
}

} // namespace

// Queues one observation behind those already waiting, so commits run one at a time and in the
// order of the calls. This is no coroutine itself: the chain is extended before the function
// returns, and the returned task merely reports how this link ended.
QCoro::Task<void>
ShareLinkBloc::enqueueCurrentPlayObservation(CurrentPlayState state,
                                             std::optional<CurrentPlayViewModel> controllerPrevious,
                                             bool forceAnchor) {
    // These values are read at the call, not when the link runs, because earlier links may take
    // long. The commit compares the epoch with the current one, and the link compares context and
    // player, to notice that the observation has become outdated.
    const int epoch = controllerIntentEpoch_;
    const bool resumePending = appResumeRecoveryPending_;
    const ShareSessionContextPtr context = coordinator_->context();
    const std::shared_ptr<playback::CurrentPlayBloc> bloc = currentPlayBloc_;
    const std::weak_ptr<bool> alive = alive_;
    // The closure holds a bare `this`, so the expired `alive` must stay the first condition: it
    // ends the test before closed_ or another member is touched. The weak pointer is a capture of
    // its own and can be read after the bloc is gone.
    std::function<QCoro::Task<void>()> work = [this, alive, state, controllerPrevious, forceAnchor,
                                               epoch, resumePending, context,
                                               bloc]() -> QCoro::Task<void> {
        // A link for a session or a player that was replaced meanwhile, or
        // one that waited past the close, does nothing.
        if (alive.expired() || closed_ || coordinator_->context() != context ||
            currentPlayBloc_ != bloc) {
            co_return;
        }
        co_await commitCurrentPlayObservation(state, controllerPrevious, forceAnchor, epoch,
                                              resumePending, context);
    };
    // The old tail has to be read before the member is overwritten, otherwise the link would wait
    // for itself. With calls A, B, C, B waits for A's tail and C for B's; a later call finds C's
    // tail here.
    const utils::SharedCompletion<bool> previous = observationTail_;
    utils::SharedCompletion<bool> result;
    utils::SharedCompletion<bool> tail;
    observationTail_ = tail;
    utils::spawn(runLink(std::move(work), previous, result, tail, &logger_));
    return awaitLink(result);
}

// Turns one state of the local player into a shared snapshot and commits it. It first drops states
// that are not settled, then builds the canonical queue, reads the native player, checks that
// nothing moved during those reads, and finally commits with an acknowledgement if the pending
// command has taken effect. A skipped observation returns normally, so its awaiting caller sees
// success rather than an error.
QCoro::Task<void> ShareLinkBloc::commitCurrentPlayObservation(
    CurrentPlayState current, std::optional<CurrentPlayViewModel> controllerPrevious,
    bool forceAnchor, int capturedEpoch, bool capturedResumePending,
    ShareSessionContextPtr capturedContext) {
    (void)capturedContext;
    // Taken before the first suspension. After every later co_await in this method the pointer and
    // closed_ are tested before the method goes on, since the bloc may have been destroyed or
    // closed meanwhile.
    const std::weak_ptr<bool> alive = alive_;
    if (sessionTransitionInProgress_) {
        logger_.d(QStringLiteral("Current play observation skipped: reason=session_transition"),
                  log_text::tag());
        co_return;
    }
    const ShareSessionContextPtr context = coordinator_->context();
    if (!context) {
        logger_.d(QStringLiteral("Host observation skipped: reason=no_shared_context"),
                  log_text::tag());
        co_return;
    }
    const QString session = context->sessionId;
    const QString generation = QString::number(context->generation);
    const bool remoteOnly =
        context->localPlaybackMode == shared_playback::SharedPlaybackLocalMode::remoteOnly;
    // Without the host role nothing is committed from here. At most the change is sent on as a
    // controller intent, and that needs a remote-only context, the right to control and the state
    // before the action.
    if (!context->capabilities.isHost) {
        // An intent is dropped if resume recovery was pending when it was queued, or if the epoch
        // has moved since. For example, queued at epoch 3 and run at epoch 4, it describes a wish
        // from before the change and must not be submitted.
        if (remoteOnly && (capturedResumePending || capturedEpoch != controllerIntentEpoch_)) {
            logger_.i(QStringLiteral("Shared playback controller intent skipped: "
                                     "reason=app_resume_recovery, session=") +
                          session + QStringLiteral(", generation=") + generation +
                          QStringLiteral(", capturedEpoch=") + QString::number(capturedEpoch) +
                          QStringLiteral(", currentEpoch=") +
                          QString::number(controllerIntentEpoch_),
                      log_text::tag());
            co_return;
        }
        // A remote-only controller's own action: what it wants now against
        // what it had before the action.
        if (controllerPrevious && remoteOnly && context->capabilities.canControl) {
            co_await submitControllerIntent(current.data(), controllerPrevious);
        }
        co_return;
    }

    // The rest of the method decides by this reading of the pending command. After the native
    // reads its id is compared with the coordinator's again, so an acknowledgement cannot be built
    // for a command that was replaced meanwhile.
    const std::optional<PendingPlaybackCommand> pending = coordinator_->pendingCommand();
    const std::shared_ptr<services::common::PlaybackOperation> operation = activeHostOperation_;
    // A host command that is still queued is not judged until the active operation carries its id.
    // Before that, what the player shows cannot be the outcome of that command.
    if (pending && queuedHostCommandIds_.contains(pending->commandId) &&
        (!operation || operation->id() != pending->commandId)) {
        co_return;
    }
    // While an operation is set, it must be active and, if a command is pending, be that command's
    // operation. An active operation with no pending command passes.
    if (operation &&
        (!operation->isActive() || (pending && pending->commandId != operation->id()))) {
        co_return;
    }
    if (!current.data()) {
        logSkippedObservation(
            logger_, session, &utils::Logger::w, QStringLiteral("incomplete_current_play"),
            QStringLiteral(", hasData=false, hasModel=false, songs=0, hasSnapshot=") +
                log_text::flag(coordinator_->snapshot() != nullptr));
        co_return;
    }
    const CurrentPlayViewModel data = *current.data();
    // A station that is still searching takes its own path, which reports progress on top of the
    // base snapshot and needs no resolved song. This has to come before the loading and queue
    // checks below, which could drop the progress.
    if (data.isSearchingStationSong()) {
        co_await commitStationSearchProgress(context, data, pending);
        co_return;
    }
    // Half-loaded states are skipped, except while a command that changes track or queue is
    // pending: then the observation goes on, and the checks after the native reads decide whether
    // the command has taken effect.
    if (current.isLoading() && !isStructural(pending)) {
        logSkippedObservation(logger_, session, &utils::Logger::i,
                              QStringLiteral("current_play_loading"),
                              QStringLiteral(", generation=") + generation);
        co_return;
    }
    if (data.loadingSongCatalogId && !isStructural(pending)) {
        logSkippedObservation(logger_, session, &utils::Logger::i, QStringLiteral("track_loading"),
                              QStringLiteral(", generation=") + generation +
                                  QStringLiteral(", catalogId=") + *data.loadingSongCatalogId);
        co_return;
    }
    if (data.isReplenishing) {
        logSkippedObservation(logger_, session, &utils::Logger::i,
                              QStringLiteral("queue_replenishing"),
                              QStringLiteral(", generation=") + generation);
        co_return;
    }
    const std::shared_ptr<playback::CurrentPlayBloc> player = currentPlayBloc_;
    // Both counters are remembered before the native reads and compared after them. A command that
    // starts and finishes entirely between two reads leaves no command in flight, but still shows
    // as a changed generation.
    const int transport = player->nativeTransportGeneration();
    const int projection = player->nativeQueueProjectionGeneration();
    if (player->activeNativeTransportCommands() > 0) {
        logSkippedObservation(logger_, session, &utils::Logger::i,
                              QStringLiteral("native_transport_command_in_flight"),
                              QStringLiteral(", generation=") + generation +
                                  QStringLiteral(", transportGeneration=") +
                                  QString::number(transport));
        co_return;
    }
    // The observation is built against this snapshot: its revisions are copied into the result and
    // its queue and track serve for comparison. That holds only while it stays the latest one,
    // which is checked again after the native reads.
    const shared_playback::PlaybackSnapshotPtr base = coordinator_->snapshot();
    const bool hasModel = data.currentPlayModel.has_value();
    const bool hasSongs = hasModel && data.currentPlayModel->songs().has_value();
    const int songCount = hasSongs ? int(data.currentPlayModel->songs()->size()) : 0;
    if (!hasSongs || songCount == 0 || !base) {
        logSkippedObservation(
            logger_, session, &utils::Logger::w, QStringLiteral("incomplete_current_play"),
            QStringLiteral(", hasData=true, hasModel=") + log_text::flag(hasModel) +
                QStringLiteral(", songs=") + QString::number(songCount) +
                QStringLiteral(", hasSnapshot=") + log_text::flag(base != nullptr));
        co_return;
    }
    const playback::CurrentPlayModel &model = *data.currentPlayModel;
    // A model without a current index is treated as standing on its first song.
    const int sourceIndex = model.current().value_or(0);
    const SharedQueueSourceWindow window = queueBuilder_.sourceWindow(*model.songs(), sourceIndex);
    // Runs before the check below, so hydration is also requested when the current song itself has
    // no place in the window yet and this observation is about to be skipped.
    scheduleQueueHydration(context, model, window);
    if (!window.currentIndex) {
        logSkippedObservation(
            logger_, session, &utils::Logger::d, QStringLiteral("current_song_catalog_pending"),
            QStringLiteral(", currentSourceIndex=") + QString::number(sourceIndex) +
                QStringLiteral(", unresolvedSongs=") +
                QString::number(window.unresolvedSongCount()));
        co_return;
    }
    const int windowIndex = *window.currentIndex;

    // Set only for a pending replaceQueue whose payload holds a queue array. An array without
    // usable entries gives an empty list, which is still a replacement and not the same as no
    // value.
    const std::optional<std::vector<SharedQueueItem>> replacement =
        isType(pending, SharedPlaybackCommandType::replaceQueue) ? replacementQueue(*pending)
                                                                 : std::nullopt;
    // The items offered to the builder as already known. For a replacement they are the requested
    // ones, because their track instance ids are what the reordering below and buildNativeAck
    // compare against; otherwise they are those of the base queue.
    const std::vector<SharedQueueItem> existing =
        replacement ? *replacement : base->queue.value_or(std::vector<SharedQueueItem>{});
    // The instance id proposed for the current song. Normally it is the base's current track; a
    // pending dislike-forward proposes none, as that command is meant to leave this track. A
    // replacement uses its target or else its first item: a request for [a, b, c] without a target
    // gives a, the same default buildNativeAck applies.
    std::optional<QString> anchor;
    if (!replacement) {
        if (!(pending && pending->command.isDislikeForward())) {
            anchor = base->currentTrackInstanceId;
        }
    } else if (pending->command.targetTrackInstanceId) {
        anchor = pending->command.targetTrackInstanceId;
    } else if (!replacement->empty()) {
        anchor = replacement->front().trackInstanceId;
    }
    // Stays in the order of window.songs for the rest of the method. windowIndex and the observed
    // index point into both lists, so reordering this one would pair a song with another item's
    // identity and rating.
    const std::vector<SharedQueueItem> canonical =
        queueBuilder_.buildCanonical(window.songs, windowIndex, anchor, existing);
    // The order that is sent. It differs from `canonical` only when a replacement asked for
    // another order of exactly the same items; if the two sets do not match, the canonical order
    // is kept.
    std::vector<SharedQueueItem> queueList = canonical;
    if (replacement) {
        if (auto ordered = replacementQueueInRequestedOrder(canonical, *replacement)) {
            queueList = std::move(*ordered);
        }
    }
    // A queue that is merely the base queue turned round is not a new queue. With base [a, b, c]
    // and canonical [b, c, a] the queue is left out of the observation; if no rotation fits, it is
    // included. A pending replaceQueue or setShuffle includes it in either case.
    const std::optional<int> rotation =
        PlayableQueueBuilder::rotationOffset(base->queue, canonical);
    const bool queueIncluded = isType(pending, SharedPlaybackCommandType::replaceQueue) ||
                               isType(pending, SharedPlaybackCommandType::setShuffle) || !rotation;
    if (int(canonical.size()) < songCount && queueIncluded) {
        logger_.i(QStringLiteral("Host queue projected to shared playback window: session=") +
                      session + QStringLiteral(", totalQueueLength=") + QString::number(songCount) +
                      QStringLiteral(", windowStart=") + QString::number(window.windowStart) +
                      QStringLiteral(", windowLength=") + QString::number(canonical.size()) +
                      QStringLiteral(", unresolvedSongs=") +
                      QString::number(window.unresolvedSongCount()) +
                      QStringLiteral(", currentSourceIndex=") + QString::number(sourceIndex) +
                      QStringLiteral(", currentWindowIndex=") + QString::number(windowIndex),
                  log_text::tag());
    }
    if (rotation && *rotation > 0) {
        logger_.i(QStringLiteral("Host queue rotation normalized: session=") + session +
                      QStringLiteral(", queueRevision=") + QString::number(base->queueRevision) +
                      QStringLiteral(", queueCount=") + QString::number(canonical.size()) +
                      QStringLiteral(", rotationOffset=") + QString::number(*rotation),
                  log_text::tag());
    }

    // Native reads: the item before and after the position and state, so a
    // change of song during the reads is seen.
    const std::optional<NowPlayingItem> before = co_await safeNowPlayingItem();
    if (alive.expired() || closed_) {
        co_return;
    }
    auto positionRead = safeCurrentPlaybackPosition(before);
    const std::optional<double> position = co_await std::move(positionRead);
    if (alive.expired() || closed_) {
        co_return;
    }
    const std::optional<PlayerStateType> nativeState = co_await safeNativePlayerState();
    if (alive.expired() || closed_) {
        co_return;
    }
    const std::optional<NowPlayingItem> after = co_await safeNowPlayingItem();
    if (alive.expired() || closed_) {
        co_return;
    }
    // The native repeat mode is read just for a pending setRepeat, which needs the player's real
    // mode for its acknowledgement. In all other cases the mode comes from the view model further
    // down.
    std::optional<RepeatState> nativeRepeat;
    if (isType(coordinator_->pendingCommand(), SharedPlaybackCommandType::setRepeat)) {
        nativeRepeat = co_await safeNativeRepeatState();
        if (alive.expired() || closed_) {
            co_return;
        }
    }
    // Position, state and item come from separate reads and belong together only if the player
    // stood still in between. Any command in flight, changed generation or different item voids
    // the whole set; otherwise the old song's position could be committed for the new song.
    const bool changed = player->activeNativeTransportCommands() > 0 ||
                         player->nativeTransportGeneration() != transport ||
                         player->nativeQueueProjectionGeneration() != projection ||
                         !sameNativePlaybackItem(before, after);
    if (changed) {
        clearPlaybackPositionFallback();
        logSkippedObservation(
            logger_, session, &utils::Logger::i,
            QStringLiteral("native_playback_changed_during_read"),
            QStringLiteral(", generation=") + generation + QStringLiteral(", beforeCatalogId=") +
                log_text::orNull(before ? before->id : std::nullopt) +
                QStringLiteral(", afterCatalogId=") +
                log_text::orNull(after ? after->id : std::nullopt) +
                QStringLiteral(", beforeEntry=") +
                log_text::orNull(before ? before->playbackEntryId : std::nullopt) +
                QStringLiteral(", afterEntry=") +
                log_text::orNull(after ? after->playbackEntryId : std::nullopt) +
                QStringLiteral(", transportGeneration=") + QString::number(transport) +
                QStringLiteral(", currentTransportGeneration=") +
                QString::number(player->nativeTransportGeneration()) +
                QStringLiteral(", inFlight=") +
                QString::number(player->activeNativeTransportCommands()));
        co_return;
    }
    // Must stop here: further down a missing position falls back to the view model's value and
    // then to 0, which could send the session to the start of the song. With no native item there
    // is nothing to contradict, and the observation goes on.
    if (after && !position) {
        logSkippedObservation(logger_, session, &utils::Logger::i,
                              QStringLiteral("native_position_unavailable"),
                              QStringLiteral(", catalogId=") + log_text::orNull(after->id));
        co_return;
    }
    if (hostNextStillPending(after)) {
        clearPlaybackPositionFallback();
        logSkippedObservation(
            logger_, session, &utils::Logger::i, QStringLiteral("native_next_pending"),
            QStringLiteral(", catalogId=") + log_text::orNull(after ? after->id : std::nullopt));
        co_return;
    }
    // The reads suspended this method, so the session may have moved on. If the base was revision
    // 7 and the coordinator now holds 8, or the pending command is another one, the comparison
    // made above is outdated and the result is dropped.
    const shared_playback::PlaybackSnapshotPtr now = coordinator_->snapshot();
    if (!coordinator_->isCurrentContext(context) || !now || now->revision != base->revision ||
        pendingId(coordinator_->pendingCommand()) != pendingId(pending)) {
        logSkippedObservation(
            logger_, session, &utils::Logger::w,
            QStringLiteral("context_changed_after_native_read"),
            QStringLiteral(", baseRevision=") + QString::number(base->revision) +
                QStringLiteral(", currentRevision=") +
                log_text::number(now ? std::optional<qint64>(now->revision) : std::nullopt));
        co_return;
    }
    // Index into `canonical` of what the player really plays. The match is given id, ISRC, title
    // and artist, and may find nothing. Without a native item the view model's current song is
    // assumed.
    const std::optional<int> observed =
        after ? PlayableQueueBuilder::resolveObservedIndex(windowIndex, after->id, after->isrc,
                                                           after->title, after->artist, canonical)
              : std::optional<int>(windowIndex);
    // Stations are held to a stricter rule than ordinary queues: the native item must exist,
    // resolve to exactly the current song and, if it names a playback entry, be the entry the view
    // model accepted. Searching and resolving are read from the player's state now, not from the
    // queued state, which may be older.
    if (data.isStationPlayback()) {
        const std::optional<CurrentPlayViewModel> &present = player->state().data();
        const bool searching = present && present->isSearchingStationSong();
        const std::optional<QString> resolving =
            present ? present->resolvingNativeSongId : std::nullopt;
        const std::optional<QString> acceptedEntry =
            data.nowPlayingItem ? data.nowPlayingItem->playbackEntryId : std::nullopt;
        // An empty `observed` also differs from windowIndex, so an unmatched station track ends
        // here as pending and is not reported as blocked below.
        if (searching || resolving || !after || observed != windowIndex ||
            (after->playbackEntryId && after->playbackEntryId != acceptedEntry)) {
            logSkippedObservation(
                logger_, session, &utils::Logger::d, QStringLiteral("station_track_pending"),
                QStringLiteral(", nativeCatalogId=") +
                    log_text::orNull(after ? after->id : std::nullopt) +
                    QStringLiteral(", currentCatalogId=") +
                    log_text::orNull(canonical[std::size_t(windowIndex)].catalogId) +
                    QStringLiteral(", nativeEntry=") +
                    log_text::orNull(after ? after->playbackEntryId : std::nullopt) +
                    QStringLiteral(", acceptedEntry=") + log_text::orNull(acceptedEntry) +
                    QStringLiteral(", resolving=") + log_text::orNull(resolving) +
                    QStringLiteral(", searching=") + log_text::flag(searching));
            co_return;
        }
    }
    // Reached without an index only when a native item exists, since the fallback above always
    // supplies one otherwise; that is why `after` is dereferenced without a test. Unlike the other
    // skips, this one is also reported to the coordinator.
    if (!observed) {
        const apple::Song &song = *window.songs[std::size_t(windowIndex)];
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
            QStringLiteral(" currentIndex=") + QString::number(windowIndex) +
            QStringLiteral(" queueLength=") + QString::number(canonical.size());
        logger_.w(QStringLiteral("Host observation skipped: reason=") + blocked +
                      QStringLiteral(", session=") + session,
                  log_text::tag());
        coordinator_->reportHostObservationBlocked(blocked);
        co_return;
    }
    const SharedQueueItem &observedItem = canonical[std::size_t(*observed)];
    // The item was matched by something other than its catalog id. The canonical item's identity
    // is what gets committed; the native one appears in the log alone.
    if (after && after->id && *after->id != observedItem.catalogId) {
        logger_.i(QStringLiteral("Host native track resolved without catalog-id identity: "
                                 "session=") +
                      session + QStringLiteral(", nativeCatalogId=") + log_text::orNull(after->id) +
                      QStringLiteral(", canonicalCatalogId=") + observedItem.catalogId +
                      QStringLiteral(", nativeIsrc=") + log_text::orNull(after->isrc) +
                      QStringLiteral(", canonicalIsrc=") + log_text::orNull(observedItem.isrc) +
                      QStringLiteral(", title=") + log_text::orNull(after->title) +
                      QStringLiteral(", artist=") + log_text::orNull(after->artist) +
                      QStringLiteral(", observedIndex=") + QString::number(*observed),
                  log_text::tag());
    }
    const QString track = observedItem.trackInstanceId;
    // The position has to be looked up again by instance id, because the sent list may be ordered
    // differently. With canonical [b, a], sent [a, b] and observed index 0, the track is b and its
    // index here is 1.
    int queueIndex = -1;
    for (std::size_t i = 0; i < queueList.size(); ++i) {
        if (queueList[i].trackInstanceId == track) {
            queueIndex = int(i);
            break;
        }
    }
    if (queueIndex < 0) {
        logSkippedObservation(logger_, session, &utils::Logger::w,
                              QStringLiteral("observed_track_missing_from_authoritative_queue"),
                              QStringLiteral(", track=") + track);
        co_return;
    }

    PlaybackSnapshot observation;
    observation.sessionId = context->sessionId;
    observation.generation = context->generation;
    observation.revision = base->revision;
    observation.queueRevision = base->queueRevision;
    observation.currentTrackInstanceId = track;
    // The state read from the player wins over the one shown by the view model. If neither is
    // known, the session is told it is paused, so that listeners do not extrapolate a position for
    // playback nobody has confirmed.
    observation.playerState = nativeState ? services::common::valueName(*nativeState)
                              : data.playerStateType
                                  ? services::common::valueName(*data.playerStateType)
                                  : QStringLiteral("pause");
    // The sources count in seconds, the snapshot in milliseconds: 12.5 becomes 12500. The native
    // value comes first, then the view model's.
    observation.positionMs =
        boundedMs(position.value_or(data.playbackPosition.value_or(0.0)) * 1000.0);
    observation.playbackRate = 1.0;
    // Position and time form a pair: others compute the present position from both. The recorded
    // server time of the native position is therefore preferred to the present time, which is
    // already later because of the reads that followed.
    observation.positionAtServerTimeMs =
        lastNativePositionServerTimeMs_.value_or(coordinator_->clock().serverNowMs());
    // Three sources in falling order: the mode just read from the player, a mode already applied
    // that the view model does not show yet, and the view model's own. If all are absent, the
    // repeat mode stays unset.
    if (nativeRepeat) {
        observation.repeatMode = services::common::valueName(*nativeRepeat);
    } else if (const std::optional<RepeatState> applied =
                   heldAppliedRepeat(context, data.repeatState)) {
        observation.repeatMode = services::common::valueName(*applied);
    } else if (data.repeatState) {
        observation.repeatMode = services::common::valueName(*data.repeatState);
    }
    observation.shuffle =
        data.shuffleState && services::common::valueName(*data.shuffleState) == u"shuffle";
    // Only 1 and -1 are passed on; any other rating, 0 included, leaves the field unset. The
    // observed index is valid for window.songs because the canonical queue runs parallel to it.
    const std::optional<qint64> rating = window.songs[std::size_t(*observed)]->rating();
    if (rating && (*rating == 1 || *rating == -1)) {
        observation.authorRating = rating;
    }
    observation.queueName = nonEmptyQueueName(model.name());
    observation.stationId = data.stationId;
    observation.stationTitle = data.stationTitle;
    observation.stationSearchPaused = false;
    // An absent queue means unchanged. Setting it has effects further on:
    // isMeaningfulHostObservation then always answers yes, and the acknowledgement announces the
    // next queue revision.
    if (queueIncluded) {
        observation.queue = queueList;
    }
    observation.queueOffset = 0;

    // Here queueIndex refers to the sent list, while the last argument is a count taken from the
    // canonical index: observed index 2 gives 3 ready items.
    const std::optional<shared_playback::NativeApplyAck> ack =
        buildNativeAck(pending, observation, queueList, queueIndex, after, *observed + 1);
    // While a command is pending, nothing is committed until its effect can be seen. forceAnchor
    // does not lift this rule; it only skips the test for a meaningful change below.
    if (coordinator_->pendingCommand() && !ack) {
        logSkippedObservation(logger_, session, &utils::Logger::w,
                              QStringLiteral("pending_command_not_observed"),
                              QStringLiteral(", command=") +
                                  log_text::orNull(pendingId(coordinator_->pendingCommand())) +
                                  QStringLiteral(", nativeCatalogId=") +
                                  log_text::orNull(after ? after->id : std::nullopt));
        co_return;
    }
    if (!forceAnchor && !ack && !isMeaningfulHostObservation(*base, observation)) {
        logSkippedObservation(logger_, session, &utils::Logger::d,
                              QStringLiteral("no_meaningful_change"),
                              QStringLiteral(", generation=") + generation +
                                  QStringLiteral(", revision=") + QString::number(base->revision));
        co_return;
    }
    logger_.i(QStringLiteral("Host observation commit started: session=") + session +
                  QStringLiteral(", generation=") + generation + QStringLiteral(", baseRevision=") +
                  QString::number(base->revision) + QStringLiteral(", baseQueueRevision=") +
                  QString::number(base->queueRevision) + QStringLiteral(", queueIncluded=") +
                  log_text::flag(queueIncluded) + QStringLiteral(", queueLength=") +
                  QString::number(queueList.size()) + QStringLiteral(", track=") + track +
                  QStringLiteral(", playerState=") + observation.playerState +
                  QStringLiteral(", force=") + log_text::flag(forceAnchor),
              log_text::tag());
    // A local owner keeps the coordinator alive during the commit, even if the member is replaced
    // or the bloc is destroyed while this coroutine is suspended.
    std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator = coordinator_;
    co_await coordinator->commitNativeObservation(ack, observation);
    if (alive.expired() || closed_) {
        co_return;
    }
    const shared_playback::PlaybackSnapshotPtr committed = coordinator->snapshot();
    logger_.i(QStringLiteral("Host observation commit completed: session=") + session +
                  QStringLiteral(", generation=") +
                  log_text::number(committed ? std::optional<qint64>(committed->generation)
                                             : std::nullopt) +
                  QStringLiteral(", revision=") +
                  log_text::number(committed ? std::optional<qint64>(committed->revision)
                                             : std::nullopt) +
                  QStringLiteral(", queueRevision=") +
                  log_text::number(committed ? std::optional<qint64>(committed->queueRevision)
                                             : std::nullopt),
              log_text::tag());
}

// Bridges the time between a repeat mode being applied and the view model showing it. If the mode
// went from A to B, the answer is B as long as `shown` is still A. Once `shown` is anything else,
// or the context differs, the held mode is dropped for good, so calling this can change state.
std::optional<RepeatState>
ShareLinkBloc::heldAppliedRepeat(const ShareSessionContextPtr &context,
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

// Decides whether an unforced observation without an acknowledgement is worth a commit. A queue or
// any changed field listed here is enough; a position counts only when it strays from where the
// base would have got to by now, so steady playback does not produce a stream of commits.
bool ShareLinkBloc::isMeaningfulHostObservation(const PlaybackSnapshot &base,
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
    const double expected = extrapolatedPositionMs(base, coordinator_->clock().serverNowMs());
    // The allowance grows with the uncertainty of the server clock but is at least 750 ms: an
    // uncertainty of 100 ms gives 750, one of 500 ms gives 1000.
    const double tolerance = std::max(750.0, 2.0 * double(coordinator_->clock().uncertaintyMs()));
    // With 62000 expected, 62600 observed and an allowance of 750, the difference of 600 is not a
    // change. A difference of exactly the allowance is not one either.
    return std::fabs(double(o.positionMs) - expected) > tolerance;
}

// Checks the observation against the pending command and returns an acknowledgement only if its
// effect is visible. No value means no command, another generation, no known type or an effect not
// seen yet. The main commit path then withholds its commit; the station search path merely sends
// its progress without an acknowledgement.
std::optional<shared_playback::NativeApplyAck>
ShareLinkBloc::buildNativeAck(const std::optional<PendingPlaybackCommand> &pending,
                              const PlaybackSnapshot &o, const std::vector<SharedQueueItem> &queue,
                              int observedQueueIndex, const std::optional<NowPlayingItem> &native,
                              int readyQueueCount) const {
    if (!pending || pending->command.generation != o.generation || !pending->command.type) {
        return std::nullopt;
    }
    const shared_playback::PlaybackCommand &command = pending->command;
    // A command that names the track it was meant for holds only while that track is still
    // current. One that names none is accepted for any track.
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
    // The observed position must lie within 750 ms of the target, both ends included: for 30000
    // that is 29250 to 30750. A payload without a readable target is not acknowledged.
    case SharedPlaybackCommandType::seek: {
        const std::optional<qint64> target = seekTargetMs(payload);
        acknowledged =
            expectedHolds && target && std::fabs(double(*target) - double(o.positionMs)) <= 750.0;
        break;
    }
    // The song's catalog id must occur exactly once in the queue. If it stood there twice, the
    // native item could not tell which entry is playing, and the target's instance id would prove
    // nothing.
    case SharedPlaybackCommandType::selectTrack: {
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
    // Needs the observation to carry a queue with exactly the requested ids in the requested
    // order, and the target track to be current. Entries that are no objects or have no id are
    // left out of the requested list.
    case SharedPlaybackCommandType::replaceQueue: {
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
        std::optional<QString> target = command.targetTrackInstanceId;
        if (!target && !requested.empty()) {
            target = requested.front();
        }
        bool sameOrder = o.queue.has_value() && o.queue->size() == requested.size();
        for (std::size_t i = 0; sameOrder && i < requested.size(); ++i) {
            sameOrder = (*o.queue)[i].trackInstanceId == requested[i];
        }
        acknowledged = native.has_value() && target == o.currentTrackInstanceId && sameOrder;
        break;
    }
    // The enabled flag must be a real boolean; a missing or otherwise typed value leaves the
    // command unacknowledged instead of being read as off.
    case SharedPlaybackCommandType::setShuffle: {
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
    // The reverse of expectedHolds: success means that the expected track is no longer current.
    // Without an expected track there is nothing to have moved on from, so the command cannot be
    // acknowledged. A dislike-forward must also pass nativeDislikeAdvanced.
    case SharedPlaybackCommandType::forward:
        acknowledged = command.expectedTrackInstanceId.has_value() && native.has_value() &&
                       o.currentTrackInstanceId.has_value() &&
                       o.currentTrackInstanceId != command.expectedTrackInstanceId &&
                       (!command.isDislikeForward() || nativeDislikeAdvanced(*pending, native));
        break;
    }
    if (!acknowledged) {
        return std::nullopt;
    }
    shared_playback::NativeApplyAck ack;
    ack.commandId = pending->commandId;
    ack.generation = o.generation;
    // Including the queue makes this commit the next queue revision: with revision 4 the
    // acknowledgement says 5 if a queue is sent and 4 if not.
    ack.queueRevision = o.queue ? o.queueRevision + 1 : o.queueRevision;
    ack.actualTrackInstanceId = o.currentTrackInstanceId;
    ack.playerState = o.playerState;
    ack.positionMs = o.positionMs;
    ack.readyQueueCount = readyQueueCount;
    return ack;
}

// Tells whether the player has left the disliked song, by comparing the current item with the one
// remembered for this very command. A missing baseline, a baseline of another command or no native
// item counts as not advanced.
bool ShareLinkBloc::nativeDislikeAdvanced(const PendingPlaybackCommand &command,
                                          const std::optional<NowPlayingItem> &item) const {
    if (!dislikeBaseline_ || dislikeBaseline_->commandId != command.commandId || !item) {
        return false;
    }
    const std::optional<NowPlayingItem> &baseline = dislikeBaseline_->item;
    const auto filled = [](const std::optional<QString> &text) { return text && !text->isEmpty(); };
    // When both sides have an entry id, it alone decides. It also tells apart two entries of the
    // same song, which the catalog ids compared below cannot do.
    if (baseline && filled(baseline->playbackEntryId) && filled(item->playbackEntryId)) {
        return baseline->playbackEntryId != item->playbackEntryId;
    }
    if (baseline && filled(baseline->id) && filled(item->id) && baseline->id != item->id) {
        return true;
    }
    // Reached when the entry ids are incomplete and the catalog ids are equal or missing. The
    // player then counts as advanced if the current item does not match the disliked song by id or
    // ISRC key.
    return !command.command.matchesDislikedSong(item->id, playback::currentPlayIsrcKey(item->isrc));
}

// Reads the requested items from the payload. No value means there is no queue array, and the
// caller then works from the base queue; an empty list means the array held nothing usable, and
// the caller works from no known items and no anchor.
std::optional<std::vector<SharedQueueItem>>
ShareLinkBloc::replacementQueue(const PendingPlaybackCommand &command) {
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

// Puts the canonical items into the requested order, which succeeds only if both lists hold
// exactly the same instance ids, each once. Canonical [b, a] and requested [a, b] give [a, b],
// made of the canonical items and not the requested ones. Otherwise there is no value and the
// caller keeps the canonical order.
std::optional<std::vector<SharedQueueItem>>
ShareLinkBloc::replacementQueueInRequestedOrder(const std::vector<SharedQueueItem> &canonical,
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
        // Each canonical item may be used once. For canonical [a, b] and requested [a, a] the
        // sizes agree, but the second a is no longer found and the reordering is refused.
        byId.erase(found);
    }
    return ordered;
}

// Commits the progress of a station search. The base snapshot is copied and just the station
// fields are replaced, plus the player state when it was read natively, because there is no
// current song to observe yet.
QCoro::Task<void>
ShareLinkBloc::commitStationSearchProgress(ShareSessionContextPtr context,
                                           CurrentPlayViewModel data,
                                           std::optional<PendingPlaybackCommand> pending) {
    const std::weak_ptr<bool> alive = alive_;
    const shared_playback::PlaybackSnapshotPtr base = coordinator_->snapshot();
    // The queued data must still equal what the player shows now. Progress that has been overtaken
    // is dropped, so an older skip count does not replace a newer one.
    const std::optional<CurrentPlayViewModel> &present = currentPlayBloc_->state().data();
    if (!base || !present || !(*present == data)) {
        co_return;
    }
    std::optional<PlayerStateType> nativeState;
    // The native state is needed only to acknowledge a pending play or pause, and is read only
    // when no transport command is in flight. Otherwise nativeState stays empty and no
    // acknowledgement is attempted.
    if ((isType(pending, SharedPlaybackCommandType::play) ||
         isType(pending, SharedPlaybackCommandType::pause)) &&
        currentPlayBloc_->activeNativeTransportCommands() == 0) {
        const auto pendingBefore = coordinator_->pendingCommand();
        nativeState = co_await safeNativePlayerState();
        // Here the snapshot itself must be the same object as before the read, as the observation
        // is a copy of it. The context and the pending command must be unchanged too.
        if (alive.expired() || closed_ || !coordinator_->isCurrentContext(context) ||
            coordinator_->snapshot() != base ||
            pendingId(coordinator_->pendingCommand()) != pendingId(pendingBefore)) {
            co_return;
        }
    }
    // The native state comes first, then the shown one, then none. Anything other than play marks
    // the search as paused, so an unknown state does too.
    const PlayerStateType effective =
        nativeState.value_or(data.playerStateType.value_or(PlayerStateType::none));
    const bool paused = effective != PlayerStateType::play;
    // Going through JSON carries over the base's written fields without naming them. A field not
    // overwritten below keeps what the base wrote for it.
    shared_playback::Json json = base->toJson(false);
    // Cleared so that the copy does not name the command that led to the base snapshot as its own
    // source.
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
    if (nativeState) {
        json["playerState"] = services::common::valueName(*nativeState).toStdString();
    }
    const PlaybackSnapshot observation = PlaybackSnapshot::fromJson(json);
    std::optional<shared_playback::NativeApplyAck> ack;
    if (nativeState) {
        // Only play and pause can succeed here, since nativeState is set for no other command.
        // They look at the track and the player state alone, which is why no native item and zero
        // counts are enough.
        ack = buildNativeAck(pending, observation,
                             base->queue.value_or(std::vector<SharedQueueItem>{}), 0, std::nullopt,
                             0);
    }
    // Without an acknowledgement a commit needs a new station, skip count or paused flag; this
    // keeps repeated search states from raising commits. Unlike in the main path, a pending
    // command that is not acknowledged does not hold the progress back.
    if (!ack && base->stationId == observation.stationId &&
        base->stationSearchSkippedCount == observation.stationSearchSkippedCount &&
        base->stationSearchPaused == observation.stationSearchPaused) {
        co_return;
    }
    std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator = coordinator_;
    co_await coordinator->commitNativeObservation(ack, observation);
}

} // namespace lirva::app::share_link
