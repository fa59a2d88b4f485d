// A controlling participant's side of shared playback: what the user wants
// becomes at most one pending command for the host; later changes wait per
// domain and are sent when the host has answered.
#include "app/share_link/controller/share_controller_role.h"
#include "app/apple/common/resource_json.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_events.h"
#include "app/share_link/share_link_log.h"
#include "app/share_link/share_role_context.h"
#include "app/share_link/shared_position_math.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "utils/logger.h"
#include "utils/spawn.h"
#include "utils/type_name.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <limits>

namespace lirva::app::share_link {

namespace {

using shared_playback::SharedPlaybackCommandType;
using shared_playback::SharedPlaybackLocalMode;
using shared_playback::SharedPlaybackUiStatus;

bool ctlIsRemoteOnly(const ShareSessionContextPtr &context) {
    return context && context->localPlaybackMode == SharedPlaybackLocalMode::remoteOnly;
}

// The capabilities granted for the connection decide, not its role; a missing context is no
// controller.
bool ctlIsController(const ShareSessionContextPtr &context) {
    return context && !context->capabilities.isHost && context->capabilities.canControl;
}

// Text of nothing but spaces counts as missing, and the rest comes back trimmed: " Mix " gives
// "Mix".
std::optional<QString> ctlNonEmpty(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return text->trimmed();
}

// Compares exactly, without changing case, and takes "stop" and "stopped" alike. An unknown word
// gives no state instead of a guessed one.
std::optional<PlayerStateType> ctlPlayerStateOf(const QString &text) {
    if (text == u"play") {
        return PlayerStateType::play;
    }
    if (text == u"pause") {
        return PlayerStateType::pause;
    }
    if (text == u"stop" || text == u"stopped") {
        return PlayerStateType::stop;
    }
    if (text == u"none") {
        return PlayerStateType::none;
    }
    return std::nullopt;
}

// Case is ignored here: "ALL" reads as all. Missing or unknown text gives no state.
std::optional<RepeatState> ctlRepeatStateOf(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    const QString mode = text->toLower();
    if (mode == u"none") {
        return RepeatState::none;
    }
    if (mode == u"one") {
        return RepeatState::one;
    }
    if (mode == u"all") {
        return RepeatState::all;
    }
    return std::nullopt;
}

QString ctlSnapshotText(const shared_playback::PlaybackSnapshotPtr &snapshot) {
    if (!snapshot) {
        return QStringLiteral("null, generation=null, revision=null");
    }
    return snapshot->sessionId + QStringLiteral(", generation=") +
           QString::number(snapshot->generation) + QStringLiteral(", revision=") +
           QString::number(snapshot->revision);
}

// Wraps a task that nobody awaits, so an exception ends here as a log line. The logger is reached
// through a bare pointer, hence the token check: once the token is false the error is dropped
// without touching it.
QCoro::Task<void> ctlLogFailure(QCoro::Task<void> task, std::shared_ptr<const bool> alive,
                                utils::Logger *logger, QString prefix) {
    try {
        co_await std::move(task);
    } catch (...) {
        if (*alive) {
            const std::exception_ptr error = std::current_exception();
            logger->e(prefix + utils::describeError(error).text, utils::LogError(error),
                      log_text::tag());
        }
    }
}

} // namespace

ShareControllerRole::ShareControllerRole(ShareRoleContext &context, ShareHostRole &host)
    : context_(context), host_(host) {}

// With the baseline gone, submitControllerIntent sends nothing until settleControllerIntents has
// accepted a snapshot of the next connection.
void ShareControllerRole::forgetConnection() {
    lastSnapshotViewModel_.reset();
    lastSnapshotKey_.reset();
    queuedRemoteDislike_.reset();
    clearControllerQueue();
}

QCoro::Task<void>
ShareControllerRole::submitObservedIntent(std::optional<CurrentPlayViewModel> desired,
                                          std::optional<CurrentPlayViewModel> previous) {
    return submitControllerIntent(std::move(desired), std::move(previous));
}

// The four go together. Versions start again from 1 after this, so a submitted record left behind
// with version 1 would look current for a wish made later and settle it wrongly.
void ShareControllerRole::clearControllerQueue() {
    queuedControllerIntent_.reset();
    queuedControllerDomains_.clear();
    controllerDomainVersions_.clear();
    submittedControllerIntents_.clear();
}

// Tells whether some queued domain holds a wish that no sent command carries. With track at
// version 2 and its newest submitted record at 1, the answer is true; with both at 2 it is false.
// A domain without a record has nothing on its way and counts as newer.
bool ShareControllerRole::hasQueuedControllerIntentNewerThanSubmitted() const {
    if (!queuedControllerIntent_ || queuedControllerDomains_.empty()) {
        return false;
    }
    for (const SharedPlaybackControllerDomain domain : queuedControllerDomains_) {
        std::optional<int> newest;
        for (const auto &[id, record] : submittedControllerIntents_) {
            if (record.domain == domain) {
                newest = std::max(newest.value_or(record.version), record.version);
            }
        }
        const auto version = controllerDomainVersions_.find(domain);
        const int current = version == controllerDomainVersions_.end() ? 0 : version->second;
        if (!newest || *newest < current) {
            return true;
        }
    }
    return false;
}

QCoro::Task<void>
ShareControllerRole::submitControllerIntent(std::optional<CurrentPlayViewModel> desired,
                                            std::optional<CurrentPlayViewModel> previousUi,
                                            bool replayQueuedDomains) {
    // Works with two comparisons. `changed` holds what the user altered since the state they saw,
    // and joins the queued domains; `divergent` holds what differs from the host's last accepted
    // state, and decides whether anything is worth sending. One command leaves at most; the other
    // queued domains stay until settleControllerIntents replays them with replayQueuedDomains set.
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    const shared_playback::PlaybackSnapshotPtr snapshot = context_.coordinator().snapshot();
    if (!desired || !lastSnapshotViewModel_ || !snapshot || !snapshot->queue) {
        context_.log().d(QStringLiteral("Shared playback controller intent skipped: reason=") +
                             (!desired                  ? QStringLiteral("no_desired_state")
                              : !lastSnapshotViewModel_ ? QStringLiteral("no_accepted_snapshot")
                                                        : QStringLiteral("no_snapshot_queue")),
                         log_text::tag());
        co_return;
    }
    const SharedPlaybackControllerDomains changed =
        replayQueuedDomains ? SharedPlaybackControllerDomains{}
                            : changedSharedPlaybackControllerDomains(
                                  *desired, previousUi ? *previousUi : *lastSnapshotViewModel_);
    const SharedPlaybackControllerDomains divergent =
        changedSharedPlaybackControllerDomains(*desired, *lastSnapshotViewModel_);
    // A difference from the host that the user did not cause is not sent: if the host moved on and
    // the screen lags, nothing was changed here and the host must not be pulled back.
    if (divergent.empty() || (changed.empty() && !replayQueuedDomains)) {
        context_.log().d(QStringLiteral("Shared playback controller intent skipped: reason=") +
                             (divergent.empty() ? QStringLiteral("matches_accepted_snapshot")
                                                : QStringLiteral("nothing_changed")),
                         log_text::tag());
        co_return;
    }
    // Each new wish raises its domain's version. A seek sent as version 1 and followed by another
    // makes version 2, so the answer to the first no longer settles the domain.
    for (const SharedPlaybackControllerDomain domain : changed) {
        addDomain(queuedControllerDomains_, domain);
        ++controllerDomainVersions_[domain];
    }
    // The newest state replaces the older one while domains add up. A pause followed by a repeat
    // change keeps one state with both wishes and the domains transport and repeat.
    queuedControllerIntent_ = desired;
    const std::optional<PendingPlaybackCommand> &pending = context_.coordinator().pendingCommand();
    // The status is asked as well as the command, and either one means waiting. What is stored
    // above is picked up by settleControllerIntents once the host has answered.
    if (pending || context_.coordinator().status() == SharedPlaybackUiStatus::commandPending) {
        context_.log().i(
            QStringLiteral("Shared playback controller intent coalesced behind pending "
                           "command: session=") +
                ctlSnapshotText(snapshot) + QStringLiteral(", pending=") +
                log_text::orNull(pending ? std::optional<QString>(pending->commandId)
                                         : std::nullopt),
            log_text::tag());
        co_return;
    }
    const std::optional<SharedPlaybackControllerIntent> intent =
        deriveSharedPlaybackControllerIntent(queuedControllerDomains_, *desired,
                                             *lastSnapshotViewModel_, *snapshot,
                                             context_.services().newUuid);
    // Nothing can be sent for the queued domains, so keeping them would replay the same empty
    // result with later snapshots.
    if (!intent) {
        clearControllerQueue();
        co_return;
    }
    context_.log().i(QStringLiteral("Shared playback controller intent submitted: session=") +
                         ctlSnapshotText(snapshot) + QStringLiteral(", type=") +
                         shared_playback::valueName(intent->type) + QStringLiteral(", target=") +
                         log_text::orNull(intent->targetTrackInstanceId) +
                         QStringLiteral(", payload=") +
                         QString::fromStdString(intent->payload.dump()),
                     log_text::tag());
    const std::optional<SharedPlaybackControllerDomain> domain =
        controllerDomainForIntent(intent->type);
    shared_playback::SharedPlaybackSubmitOptions options;
    options.targetTrackInstanceId = intent->targetTrackInstanceId;
    options.payload = intent->payload;
    // Ties the command id to the domain's version at this moment, which settleControllerIntents
    // compares when the answer comes. The callback holds `this` as a bare pointer, so the token is
    // checked first.
    options.onCommandCreated = [this, alive, domain](const QString &commandId) {
        if (!*alive || !domain) {
            return;
        }
        const auto version = controllerDomainVersions_.find(*domain);
        submittedControllerIntents_[commandId] = SubmittedControllerIntent{
            *domain, version == controllerDomainVersions_.end() ? 0 : version->second};
    };
    std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
        context_.sharedCoordinator();
    co_await coordinator->submitCommand(intent->type, std::move(options));
}

void ShareControllerRole::invalidateControllerIntentsForAppResume() {
    const ShareSessionContextPtr &context = context_.coordinator().context();
    if (!context || context->capabilities.isHost || !ctlIsRemoteOnly(context)) {
        return;
    }
    // Raising the epoch disqualifies captures taken earlier, and the pending flag marks those
    // taken while it is set as suppressed, so wishes formed on the state from before the resume do
    // not reach the host.
    appResumeRecoveryPending_ = true;
    ++controllerIntentEpoch_;
    clearControllerQueue();
    context_.log().i(
        QStringLiteral("Shared playback controller intents invalidated before app-resume "
                       "refresh: session=") +
            context->sessionId + QStringLiteral(", generation=") +
            QString::number(context->generation) + QStringLiteral(", epoch=") +
            QString::number(controllerIntentEpoch_),
        log_text::tag());
}

void ShareControllerRole::onCurrentPlayTransition(const playback::CurrentPlayEvent &event,
                                                  const CurrentPlayState &before,
                                                  const CurrentPlayState &after) {
    // A host notes its own forward here; a remote-only controller turns user actions into wishes.
    // Other participants are left out, and a controller that plays on this device goes through
    // submitListeningControllerIntent.
    const ShareSessionContextPtr context = context_.coordinator().context();
    if (context && context->capabilities.isHost) {
        if (dynamic_cast<const playback::ForwardCurrentPlayEvent *>(&event) == nullptr ||
            !before.data()) {
            return;
        }
        if (!ShareHostRole::hostNextCanMove(*before.data())) {
            // The player stays on this song (the host's forward starts it
            // again, or it stops): what it does next is published at once.
            host_.forgetPendingHostNext();
            return;
        }
        std::optional<NowPlayingItem> item = before.data()->nowPlayingItem;
        // Without a player item, one is made from the current song with its id and ISRC, so the
        // host role still learns which song is being left.
        if (!item && before.data()->currentPlayModel) {
            if (const apple::SongPtr song = before.data()->currentPlayModel->currentSong()) {
                NowPlayingItem made;
                made.id = PlayableQueueBuilder::catalogIdOf(*song);
                made.isrc = song->attributes ? playback::currentPlayIsrcKey(song->attributes->isrc)
                                             : std::nullopt;
                item = made;
            }
        }
        if (item) {
            host_.notePendingHostNext(item);
        }
        return;
    }
    if (!ctlIsController(context) || !ctlIsRemoteOnly(context)) {
        return;
    }
    const auto *playSongs = dynamic_cast<const playback::PlaySongsCurrentPlayEvent *>(&event);
    const auto *playerState =
        dynamic_cast<const playback::SetPlayerStateTypeCurrentPlayEvent *>(&event);
    // A list of what counts as the user's doing. Events that carry session or cached state are
    // left out; sending those back to the host would echo its own changes as commands.
    const bool userAction =
        dynamic_cast<const playback::RepeatCurrentPlayEvent *>(&event) != nullptr ||
        dynamic_cast<const playback::ShuffleCurrentPlayEvent *>(&event) != nullptr ||
        dynamic_cast<const playback::SetRemotePlaybackPositionCurrentPlayEvent *>(&event) !=
            nullptr ||
        dynamic_cast<const playback::PreviousCurrentPlayEvent *>(&event) != nullptr ||
        dynamic_cast<const playback::ForwardCurrentPlayEvent *>(&event) != nullptr ||
        dynamic_cast<const playback::RequestPlaybackCurrentPlayEvent *>(&event) != nullptr ||
        // A state of the user's own, not one the session sent.
        (playerState != nullptr && !playerState->origin) ||
        (playSongs != nullptr && playSongs->sourceOfEvent != playback::FromPlayState::ws &&
         playSongs->sourceOfEvent != playback::FromPlayState::cacheLoad);
    if (!userAction) {
        return;
    }
    // One event may produce several transitions. They belong together when event address, type and
    // the joining state all agree; the address alone could be reused by a later event. Going from
    // A to B and then from B to C keeps A as the start, so the whole step from A to C is judged.
    const bool sameEvent = captureEvent_ == &event && captureEventType_ == &typeid(event) &&
                           controllerCapture_ && captureLastAfter_ == before.data();
    if (!sameEvent) {
        captureEvent_ = &event;
        captureEventType_ = &typeid(event);
        controllerCapture_ = ControllerCapture{context, before.data(), controllerIntentEpoch_,
                                               appResumeRecoveryPending_};
    }
    captureLastAfter_ = after.data();
    const ControllerCapture capture = *controllerCapture_;
    // A song list that is still loading is not its final state, so that transition is skipped, but
    // the capture above already holds the state from before it for the next one. A changed epoch
    // or connection means the action began on a state that no longer counts.
    if ((playSongs != nullptr && after.isLoading()) || capture.suppressed ||
        capture.epoch != controllerIntentEpoch_ ||
        capture.context != context_.coordinator().context()) {
        return;
    }
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    // The observation gets the captured start, not `before`, which may already be a middle state
    // of the same event.
    utils::spawn(ctlLogFailure(host_.enqueueCurrentPlayObservation(after, capture.data), alive,
                               &context_.log(),
                               QStringLiteral("Shared playback controller intent failed: error=")));
}

// For a controller that plays on this device. The bloc's present state serves as the state before
// the wish, so the caller must pass `desired` before the bloc has taken it over; otherwise nothing
// would count as changed.
QCoro::Task<void>
ShareControllerRole::submitListeningControllerIntent(CurrentPlayViewModel desired) {
    if (context_.sessionTransitionInProgress()) {
        co_return;
    }
    const ShareSessionContextPtr context = context_.coordinator().context();
    if (!ctlIsController(context) ||
        context->localPlaybackMode != SharedPlaybackLocalMode::playOnThisDevice) {
        co_return;
    }
    co_await submitControllerIntent(desired, context_.currentPlayBloc()->state().data());
}

// Sends Next at once when no command is out. While one is, a plain Next is dropped and a dislike
// is kept for replayQueuedRemoteDislike.
QCoro::Task<void>
ShareControllerRole::submitRemoteForwardCommand(std::optional<QString> dislikedIsrc,
                                                std::optional<QString> dislikedCatalogId) {
    const ShareSessionContextPtr context = context_.coordinator().context();
    const shared_playback::PlaybackSnapshotPtr snapshot = context_.coordinator().snapshot();
    if (!ctlIsController(context) || !snapshot) {
        context_.log().w(QStringLiteral("Remote Next ignored without an active controllable shared "
                                        "snapshot"),
                         log_text::tag());
        co_return;
    }
    const std::optional<PendingPlaybackCommand> &pending = context_.coordinator().pendingCommand();
    if (!pending && context_.coordinator().status() != SharedPlaybackUiStatus::commandPending) {
        shared_playback::SharedPlaybackSubmitOptions options;
        if (dislikedIsrc || dislikedCatalogId) {
            options.payload["reason"] = "dislike";
        }
        if (dislikedIsrc) {
            options.payload["expectedIsrc"] = dislikedIsrc->toStdString();
        }
        if (dislikedCatalogId) {
            options.payload["expectedCatalogId"] = dislikedCatalogId->toStdString();
        }
        std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
            context_.sharedCoordinator();
        co_await coordinator->submitCommand(SharedPlaybackCommandType::forward, std::move(options));
        co_return;
    }
    if (!dislikedIsrc && !dislikedCatalogId) {
        context_.log().w(
            QStringLiteral("Remote Next ignored while another shared command is pending: "
                           "session=") +
                context->sessionId + QStringLiteral(", pending=") +
                log_text::orNull(pending ? std::optional<QString>(pending->commandId)
                                         : std::nullopt),
            log_text::tag());
        co_return;
    }
    // There is one slot, so a later dislike replaces an earlier one. Context, generation and bloc
    // are stored to tell later whether the dislike still belongs to the same playback.
    queuedRemoteDislike_ = QueuedRemoteDislike{dislikedCatalogId, context, snapshot->generation,
                                               dislikedIsrc, context_.currentPlayBloc()};
}

// Has three outcomes: the dislike is thrown away when its connection, generation or bloc has
// changed, kept when the host has not settled yet, and otherwise used up, whether or not it is
// sent.
void ShareControllerRole::replayQueuedRemoteDislike() {
    if (!queuedRemoteDislike_) {
        return;
    }
    const QueuedRemoteDislike queued = *queuedRemoteDislike_;
    const ShareSessionContextPtr &context = context_.coordinator().context();
    const shared_playback::PlaybackSnapshotPtr snapshot = context_.coordinator().snapshot();
    const bool judgeable =
        !context_.closed() && !context_.sessionTransitionInProgress() && context &&
        context == queued.context && context->sessionId == queued.context->sessionId &&
        context_.currentPlayBloc() == queued.currentPlayBloc && ctlIsController(context) &&
        snapshot && snapshot->generation == queued.generation;
    if (!judgeable) {
        queuedRemoteDislike_.reset();
        return;
    }
    const SharedPlaybackUiStatus status = context_.coordinator().status();
    // A rejected status counts as settled too, since the refused command no longer stands in the
    // way.
    const bool unsettled =
        context_.coordinator().hasPendingCommand() ||
        (status != SharedPlaybackUiStatus::synced && status != SharedPlaybackUiStatus::rejected) ||
        !snapshot->hasAuthoritativePlayback() || !snapshot->queue;
    if (unsettled) {
        return;
    }
    // Emptied before submitting: submitRemoteForwardCommand may fill the slot again if another
    // command got in first, and a later reset would lose that.
    queuedRemoteDislike_.reset();
    for (const SharedQueueItem &item : *snapshot->queue) {
        if (item.trackInstanceId != snapshot->currentTrackInstanceId) {
            continue;
        }
        // The current entry must still be the disliked song. If the host has moved on meanwhile, a
        // forward would skip a song the user did not judge.
        if (shared_playback::PlaybackCommand::matchesSongIdentity(
                item.catalogId, queued.dislikedCatalogId, queued.dislikedIsrc, item.isrc)) {
            utils::spawn(ctlLogFailure(
                submitRemoteForwardCommand(queued.dislikedIsrc, queued.dislikedCatalogId),
                context_.aliveToken(), &context_.log(),
                QStringLiteral("Queued remote dislike failed: ")));
        }
        return;
    }
}

// Takes each view of shared playback in a fixed order: reset or drop on connecting and refusal,
// settle what was acknowledged, drop wishes that already hold, move the baseline, then replay.
// True means a replay was started.
bool ShareControllerRole::settleControllerIntents(
    const shared_playback::SharedPlaybackViewState &view) {
    const SharedPlaybackUiStatus status = view.status;
    if (status == SharedPlaybackUiStatus::connecting && !view.snapshot) {
        lastSnapshotViewModel_.reset();
        lastSnapshotKey_.reset();
        queuedRemoteDislike_.reset();
        clearControllerQueue();
    }
    const ShareSessionContextPtr &context = view.context;
    const bool remoteOnly = ctlIsRemoteOnly(context);
    // Worked out before the queue is touched. A refusal ends the wishes that were sent, but a
    // remote-only controller keeps those made after the refused command.
    const bool newer = status == SharedPlaybackUiStatus::rejected && remoteOnly &&
                       hasQueuedControllerIntentNewerThanSubmitted();
    if ((status == SharedPlaybackUiStatus::rejected && !newer) ||
        (status == SharedPlaybackUiStatus::hostUnavailable && !remoteOnly)) {
        clearControllerQueue();
    } else if (newer) {
        submittedControllerIntents_.clear();
    }
    // Only a controller compares its wishes with the committed state; the
    // host never turns snapshots into a view model here.
    if (!ctlIsController(context) || !view.snapshot) {
        return false;
    }
    const shared_playback::PlaybackSnapshot &snapshot = *view.snapshot;
    const std::optional<CurrentPlayViewModel> model = viewModelFromSnapshot(snapshot);
    if (!model) {
        return false;
    }
    const QString key = snapshot.sessionId + QLatin1Char(':') +
                        QString::number(snapshot.generation) + QLatin1Char(':') +
                        QString::number(snapshot.revision);
    const bool keyChanged = lastSnapshotKey_ != key;
    // An acknowledgement may come with the view itself; otherwise the command named by the
    // snapshot as its source counts as acknowledged.
    const bool explicitAck = view.acknowledgedCommandId.has_value();
    const std::optional<QString> acknowledged =
        explicitAck ? view.acknowledgedCommandId : snapshot.sourceCommandId;
    const bool idle = !context_.coordinator().hasPendingCommand() &&
                      context_.coordinator().status() != SharedPlaybackUiStatus::commandPending;
    if (acknowledged) {
        const auto found = submittedControllerIntents_.find(*acknowledged);
        if (found != submittedControllerIntents_.end()) {
            const SubmittedControllerIntent record = found->second;
            submittedControllerIntents_.erase(found);
            const auto version = controllerDomainVersions_.find(record.domain);
            const int current = version == controllerDomainVersions_.end() ? 0 : version->second;
            // An answer to version 1 while the domain is at 2 leaves it queued, because the user
            // has wished for something else since. With equal versions the domain is done, and
            // when no other is queued the whole bookkeeping is cleared.
            if (record.version == current) {
                std::erase(queuedControllerDomains_, record.domain);
                if (queuedControllerDomains_.empty()) {
                    clearControllerQueue();
                }
            }
        }
    }
    // Wishes the new state already fulfils need no command, whoever caused it. This waits for
    // idle, as a command still out may yet change the state.
    if (idle && queuedControllerIntent_) {
        const SharedPlaybackControllerDomains still =
            changedSharedPlaybackControllerDomains(*queuedControllerIntent_, *model);
        std::erase_if(queuedControllerDomains_, [&still](SharedPlaybackControllerDomain domain) {
            return !containsDomain(still, domain);
        });
        if (queuedControllerDomains_.empty()) {
            clearControllerQueue();
        }
    }
    // Needs something new from the host: a new key, an acknowledgement or a refusal with newer
    // wishes. Otherwise a repeated view of the same state would send the same wish over and over.
    const bool replayDue =
        queuedControllerIntent_.has_value() && idle && (keyChanged || explicitAck || newer);
    // Moves before the replay, since submitControllerIntent compares with this baseline. A refusal
    // renews it even under the same key, because the position of a playing track has gone on.
    if (keyChanged || explicitAck || status == SharedPlaybackUiStatus::rejected) {
        lastSnapshotKey_ = key;
        lastSnapshotViewModel_ = model;
    }
    if (!replayDue) {
        return false;
    }
    context_.log().i(
        QStringLiteral("Shared playback replaying coalesced controller intent: session=") +
            snapshot.sessionId + QStringLiteral(", generation=") +
            QString::number(snapshot.generation) + QStringLiteral(", revision=") +
            QString::number(snapshot.revision),
        log_text::tag());
    utils::spawn(ctlLogFailure(
        submitControllerIntent(queuedControllerIntent_, std::nullopt, true), context_.aliveToken(),
        &context_.log(),
        QStringLiteral("Shared playback coalesced controller intent failed: session=") +
            snapshot.sessionId + QStringLiteral(", error=")));
    return true;
}

// Gives no model rather than a partial one: an entry that cannot be read, an empty queue or an
// unknown current track ends it. Dropping single songs would shift positions and show up as a
// queue change the user never made. A station search is the exception and may have no queue or
// current track.
std::optional<CurrentPlayViewModel>
ShareControllerRole::viewModelFromSnapshot(const PlaybackSnapshot &snapshot) const {
    const std::vector<SharedQueueItem> queue =
        snapshot.queue.value_or(std::vector<SharedQueueItem>{});
    const bool searching = snapshot.isSearchingStationSong();
    if (queue.empty() && !searching) {
        return std::nullopt;
    }
    std::vector<apple::SongPtr> songs;
    songs.reserve(queue.size());
    std::optional<int> current;
    const auto &personalRating = context_.currentPlayBloc()->deps().continuity.personalRating;
    for (const SharedQueueItem &item : queue) {
        if (!item.metadata || !item.metadata->is_object()) {
            return std::nullopt;
        }
        apple::SongPtr song;
        try {
            // The host's rating is the host user's: this user sees their own.
            song = apple::Song::fromMap(
                sharedPlaybackSongMetadataForUser(*item.metadata, std::nullopt),
                apple::ReadContext{std::nullopt, std::nullopt, nullptr});
        } catch (const std::exception &) {
            // Metadata from a peer that does not parse: not shown here.
        }
        if (!song) {
            return std::nullopt;
        }
        if (personalRating) {
            if (const std::optional<qint64> rating = personalRating(song)) {
                song = song->withRating(*rating);
            }
        }
        // Taken before the push, so the size is this entry's index: two songs already read give 2.
        // The first match wins.
        if (!current && item.trackInstanceId == snapshot.currentTrackInstanceId) {
            current = int(songs.size());
        }
        songs.push_back(std::move(song));
    }
    if (!current && !searching) {
        return std::nullopt;
    }
    std::optional<QString> name = ctlNonEmpty(snapshot.queueName);
    const ShareSessionContextPtr &context = context_.coordinator().context();
    if (!name && context && context->capabilities.isHost &&
        context_.currentPlayBloc()->state().data() &&
        context_.currentPlayBloc()->state().data()->currentPlayModel) {
        name = ctlNonEmpty(context_.currentPlayBloc()->state().data()->currentPlayModel->name());
    }
    CurrentPlayViewModel model;
    model.showControlPanel = true;
    // Duplicates are kept because `current` counts queue entries; merging equal songs would make
    // it point elsewhere. During a station search -1 stands for no current song.
    model.currentPlayModel = playback::CurrentPlayModel(
        name, playback::CurrentPlayModel::Args{.current = searching ? -1 : current.value_or(0),
                                               .songs = std::move(songs),
                                               .preserveDuplicateTracks = true});
    model.repeatState = ctlRepeatStateOf(snapshot.repeatMode);
    model.shuffleState = snapshot.shuffle ? services::common::ShuffleState::shuffle
                                          : services::common::ShuffleState::none;
    if (searching) {
        model.playerStateType =
            snapshot.stationSearchPaused ? PlayerStateType::pause : PlayerStateType::play;
    } else {
        model.playerStateType = ctlPlayerStateOf(snapshot.playerState);
    }
    // In double: the snapshot's numbers come from the server.
    double positionMs = double(snapshot.positionMs);
    // A playing track has gone on since the snapshot's position was taken: 30000 ms plus 1500 ms
    // elapsed gives 31.5 s. Other states keep the position as sent.
    if (snapshot.playerState == u"play") {
        positionMs += elapsedSinceServerTimeMs(context_.coordinator().clock().serverNowMs(),
                                               snapshot.positionAtServerTimeMs);
    }
    model.playbackPosition = positionMs / 1000.0;
    // When the position was taken: the follower adds what passes until its
    // player gets it.
    if (context_.services().scheduler != nullptr) {
        model.timestamp = context_.services().scheduler->nowMs();
        model.remoteElapsedClock =
            std::make_shared<const playback::ElapsedClock>(*context_.services().scheduler);
    } else {
        model.timestamp = QDateTime::currentMSecsSinceEpoch();
    }
    model.wsEpoch = snapshot.revision;
    model.sharedTrackInstanceId = snapshot.currentTrackInstanceId;
    model.stationId = snapshot.stationId;
    model.stationTitle = snapshot.stationTitle;
    if (snapshot.stationSearchSkippedCount) {
        // The count is a 64-bit number from the snapshot: -3 becomes 0 and a value above the int
        // range becomes its maximum, instead of being cut off by the conversion.
        model.stationSearchSkippedCount = int(std::clamp<qint64>(
            *snapshot.stationSearchSkippedCount, 0, std::numeric_limits<int>::max()));
    }
    return model;
}

} // namespace lirva::app::share_link
