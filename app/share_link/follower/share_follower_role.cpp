// The follower side of shared listening: every coordinator view state is
// turned into at most one apply of the committed snapshot to the local
// player per revision and status, a forced full snapshot when the queue is
// missing, a report of a queue this device cannot play, pauses while the
// host applies a command or is gone, and recovery when this computer should
// be the host.
#include "app/share_link/follower/share_follower_role.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_events.h"
#include "app/playback/current_play_manager.h"
#include "app/share_link/host/share_host_role.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_log.h"
#include "app/share_link/share_link_recovery_events.h"
#include "app/share_link/share_role_context.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "utils/logger.h"
#include "utils/rating_type.h"
#include "utils/spawn.h"

#include <functional>
#include <vector>

namespace lirva::app::share_link {

namespace {

using shared_playback::SharedPlaybackLocalMode;
using shared_playback::SharedPlaybackRole;
using shared_playback::SharedPlaybackUiStatus;

// The snapshot's generation goes before the context's, which is the fallback while no snapshot has
// arrived.
QString followerGenerationText(const shared_playback::PlaybackSnapshotPtr &snapshot,
                               const ShareSessionContextPtr &context) {
    if (snapshot) {
        return QString::number(snapshot->generation);
    }
    return context ? QString::number(context->generation) : QStringLiteral("null");
}

QString followerRevisionText(const shared_playback::PlaybackSnapshotPtr &snapshot) {
    return snapshot ? QString::number(snapshot->revision) : QStringLiteral("null");
}

QString followerQueueRevisionText(const shared_playback::PlaybackSnapshotPtr &snapshot) {
    return snapshot ? QString::number(snapshot->queueRevision) : QStringLiteral("null");
}

ShareConnectionStatus connectionStatusOf(SharedPlaybackUiStatus status) {
    switch (status) {
    case SharedPlaybackUiStatus::connecting:
        return ShareConnectionStatus::connecting;
    case SharedPlaybackUiStatus::recovering:
        return ShareConnectionStatus::reconnecting;
    case SharedPlaybackUiStatus::syncError:
        return ShareConnectionStatus::error;
    case SharedPlaybackUiStatus::idle:
        return ShareConnectionStatus::disconnected;
    default:
        // Every other status counts as connected, hostUnavailable, rejected and
        // unavailableOnDevice among them: the host or the playback may be in trouble while the
        // connection itself stands.
        return ShareConnectionStatus::connected;
    }
}

// A free coroutine, so that it holds no role of its own: the coordinator is kept by shared
// pointer, and the logger and the callback are touched after the wait only while `alive` is true.
// `finished` runs after a failure too, because it clears the running flag, and a flag left set
// would hold back later refreshes.
QCoro::Task<void>
followerForcedRefresh(std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator,
                      std::shared_ptr<const bool> alive, utils::Logger *log,
                      std::function<void()> finished, QString sessionId) {
    try {
        co_await coordinator->refreshSnapshot(true);
    } catch (...) {
        if (*alive) {
            log->w(QStringLiteral("Shared playback full snapshot recovery failed: session=") +
                       sessionId + QStringLiteral(", error=") +
                       utils::describeException(std::current_exception()),
                   log_text::tag());
        }
    }
    if (*alive) {
        finished();
    }
}

// The peers pointer is used only at the start, before the first wait, while the caller still
// exists. After the wait just the logger is needed, and the token guards it.
QCoro::Task<void> followerHostRecovery(ShareFollowerRole::Peers *peers, utils::Logger *log,
                                       std::shared_ptr<const bool> alive, QString sessionId) {
    try {
        co_await peers->recoverSharedSession();
    } catch (...) {
        if (*alive) {
            log->e(QStringLiteral("Shared playback automatic host recovery failed: session=") +
                       sessionId + QStringLiteral(", error=") +
                       utils::describeException(std::current_exception()),
                   log_text::tag());
        }
    }
}

} // namespace

ShareFollowerRole::ShareFollowerRole(ShareRoleContext &context, ShareHostRole &host, Peers &peers)
    : context_(context), host_(host), peers_(peers) {}

// Clears what was remembered per connection, so that the next one may apply or refresh a snapshot
// even if its numbers equal those of the last. The apply sequence is not reset: it keeps counting
// up, so a number is never given to two applies.
void ShareFollowerRole::forgetConnection() {
    lastLocalApplyKey_.reset();
    fullSnapshotRefreshRunning_ = false;
    lastFullSnapshotRefreshKey_.reset();
    lastSnapshotGeneration_.reset();
}

// Tells a queued apply whether it is still the right one when its turn comes. With apply 4 waiting
// and apply 5 enqueued, 4 answers false. It is also false once the coordinator has moved from
// revision 10 to 11, dropped its snapshot, changed connection, or when the share-link bloc now
// follows another current-play bloc.
bool ShareFollowerRole::isLocalApplyStillWanted(
    const std::shared_ptr<playback::CurrentPlayBloc> &target, const QString &connectionId,
    qint64 generation, qint64 revision, quint64 sequence) const {
    if (context_.closed() || context_.currentPlayBloc() != target ||
        localApplySequence_ != sequence) {
        return false;
    }
    const ShareSessionContextPtr &context = context_.coordinator().context();
    const shared_playback::PlaybackSnapshotPtr &snapshot = context_.coordinator().snapshot();
    return context && context->connectionId == connectionId && snapshot &&
           snapshot->generation == generation && snapshot->revision == revision;
}

void ShareFollowerRole::onSharedPlaybackState(
    const shared_playback::SharedPlaybackViewState &view) {
    // Work that makes the coordinator emit again (a refresh, a report, a
    // recovery) starts after this view state's own events were added, so
    // that the newer status is the last one the state takes.
    std::vector<std::function<void()>> afterwards;
    const SharedPlaybackUiStatus status = view.status;
    const ShareSessionContextPtr &context = view.context;
    const shared_playback::PlaybackSnapshotPtr &snapshot = view.snapshot;
    const QString sessionId = context ? context->sessionId : QStringLiteral("null");

    // 1. A command the host carries out ends with the session it was for.
    host_.cancelActiveHostOperationFor(view);

    // 2. Bookkeeping of the previous view state.
    const SharedPlaybackUiStatus previousStatus = lastCoordinatorStatus_;
    // The old values are read before they are overwritten, because steps 8 and 9 act on the change
    // between two view states and not on the status alone.
    const std::optional<qint64> previousGeneration = lastSnapshotGeneration_;
    lastCoordinatorStatus_ = status;
    // Connecting with a snapshot still at hand keeps the keys, so a revision that was already
    // applied is not applied a second time for it.
    if (status == SharedPlaybackUiStatus::connecting && !snapshot) {
        // A new connection: nothing of the old one is applied or refreshed.
        lastLocalApplyKey_.reset();
        fullSnapshotRefreshRunning_ = false;
        lastFullSnapshotRefreshKey_.reset();
        lastSnapshotGeneration_.reset();
    }
    // A view state without a snapshot leaves the last generation standing, for comparison with the
    // next snapshot.
    if (snapshot) {
        lastSnapshotGeneration_ = snapshot->generation;
    }

    // 3.
    context_.log().i(
        QStringLiteral("Shared playback coordinator state: ") + valueName(previousStatus) +
            QStringLiteral(" -> ") + valueName(status) + QStringLiteral(", session=") + sessionId +
            QStringLiteral(", role=") +
            (context ? shared_playback::valueName(context->role) : QStringLiteral("null")) +
            QStringLiteral(", generation=") + followerGenerationText(snapshot, context) +
            QStringLiteral(", revision=") + followerRevisionText(snapshot) +
            QStringLiteral(", queueRevision=") + followerQueueRevisionText(snapshot) +
            QStringLiteral(", reason=") + log_text::orNull(view.error),
        log_text::tag());
    context_.manager().updateSharedClockUncertainty(context_.coordinator().clock().uncertaintyMs());
    // Without a context this is false, so the manager stops counting as host when the session is
    // gone.
    context_.manager().setHostsSharedSession(context && context->capabilities.isHost);

    // 4 and 5.1: the controller queue (pruning, acknowledgement, replay);
    // it also forgets the accepted snapshot of an old connection.
    const bool replayDue = peers_.settleControllerIntents(view);

    // 5.
    followSharedSnapshot(view, replayDue, afterwards);

    // 6.
    peers_.replayQueuedRemoteDislike();

    // 7. The state follows the coordinator.
    if (!context_.sessionTransitionInProgress()) {
        // While a session transition runs, the coordinator's statuses stay out of the state; the
        // pause and recovery steps below still run. The error goes along with each status, so a
        // status without one passes on none.
        context_.add(std::make_shared<UpdateConnectionStatusInternalEvent>(
            connectionStatusOf(status), view.error));
        context_.add(std::make_shared<UpdateSharedPlaybackStatusInternalEvent>(status, view.error));
    }

    // 8.
    pauseFollowerWhileHostApplies(view, previousStatus, previousGeneration);

    // 9.
    onSharedHostUnavailable(view, previousStatus, afterwards);

    // A work may close the bloc or bring on a nested call of this method, so closing is checked
    // before each one. The list is local, so a nested call fills its own, and the works hold
    // copies instead of references into the view.
    for (const std::function<void()> &work : afterwards) {
        if (context_.closed()) {
            break;
        }
        work();
    }
}

// A snapshot of the view state: the follower applies it, asks once for a
// queue the server left out, or reports a queue it cannot play here.
void ShareFollowerRole::followSharedSnapshot(const shared_playback::SharedPlaybackViewState &view,
                                             bool replayDue,
                                             std::vector<std::function<void()>> &afterwards) {
    const SharedPlaybackUiStatus status = view.status;
    const ShareSessionContextPtr &context = view.context;
    const shared_playback::PlaybackSnapshotPtr &snapshot = view.snapshot;
    const QString sessionId = context ? context->sessionId : QStringLiteral("null");
    if (context && snapshot) {
        // No model means that the snapshot could not be turned into something to play. The
        // branches below tell why: the queue is missing, this device cannot map it, or there is no
        // authoritative playback, in which case nothing is done.
        const std::optional<CurrentPlayViewModel> model = peers_.viewModelFromSnapshot(*snapshot);
        const bool queueMissing = !snapshot->queue || snapshot->queue->empty();
        if (!model && snapshot->hasAuthoritativePlayback() && queueMissing) {
            // The revision is left out on purpose of the key: with session s at generation 3 and
            // queue revision 7 the key is "s:3:7", so revisions 12 and 13 ask once between them,
            // and queue revision 8 asks again.
            const QString key = snapshot->sessionId + QLatin1Char(':') +
                                QString::number(snapshot->generation) + QLatin1Char(':') +
                                QString::number(snapshot->queueRevision);
            // The flag stops a second request while one runs, whatever its key; the key stops a
            // repeat for the same queue after the first has ended, even if it failed.
            if (!fullSnapshotRefreshRunning_ && lastFullSnapshotRefreshKey_ != key) {
                // Set here and not when the work runs, so that a view state arriving in between
                // already finds the request taken.
                fullSnapshotRefreshRunning_ = true;
                lastFullSnapshotRefreshKey_ = key;
                context_.log().w(
                    QStringLiteral("Shared playback queue missing; requesting full snapshot "
                                   "once for queue revision: session=") +
                        sessionId + QStringLiteral(", revision=") +
                        QString::number(snapshot->revision) + QStringLiteral(", queueRevision=") +
                        QString::number(snapshot->queueRevision) + QStringLiteral(", localMode=") +
                        shared_playback::valueName(context->localPlaybackMode),
                    log_text::tag());
                const std::shared_ptr<const bool> alive = context_.aliveToken();
                afterwards.emplace_back([this, alive, sessionId]() {
                    utils::spawn(followerForcedRefresh(
                        context_.sharedCoordinator(), alive, &context_.log(),
                        [this]() { fullSnapshotRefreshRunning_ = false; }, sessionId));
                });
            }
        } else if (!model &&
                   context->localPlaybackMode == SharedPlaybackLocalMode::playOnThisDevice &&
                   snapshot->hasAuthoritativePlayback() &&
                   status != SharedPlaybackUiStatus::unavailableOnDevice) {
            // Reading through the pointer needs a queue: a snapshot with authoritative playback
            // and a null or empty queue was taken by the branch above, so here it has at least one
            // item.
            const std::vector<SharedQueueItem> &queue = *snapshot->queue;
            int missing = 0;
            for (const SharedQueueItem &item : queue) {
                // Counts items whose metadata is absent or not an object. With 2 such items among
                // 20 the reported reason is incomplete metadata; with 0 it is the current track.
                missing += item.metadata && item.metadata->is_object() ? 0 : 1;
            }
            context_.log().w(
                QStringLiteral("Shared playback queue cannot be mapped locally: session=") +
                    sessionId + QStringLiteral(", revision=") +
                    QString::number(snapshot->revision) + QStringLiteral(", queueRevision=") +
                    QString::number(snapshot->queueRevision) + QStringLiteral(", queueCount=") +
                    QString::number(queue.size()) + QStringLiteral(", missingMetadata=") +
                    QString::number(missing) + QStringLiteral(", currentTrack=") +
                    log_text::orNull(snapshot->currentTrackInstanceId),
                log_text::tag());
            const QString reason =
                missing == 0 ? QStringLiteral("The current shared track is unavailable on this "
                                              "device")
                             : QStringLiteral("Shared queue metadata is incomplete on this device");
            // Not reached again once the status is unavailableOnDevice, so the report does not
            // repeat itself on the view state that carries that status.
            afterwards.emplace_back(
                [this, reason]() { context_.coordinator().reportUnavailableOnDevice(reason); });
        } else if (model) {
            // A playable snapshot ends the search for the queue. Clearing the key lets the same
            // queue revision be asked for again should a later snapshot come without its queue.
            fullSnapshotRefreshRunning_ = false;
            lastFullSnapshotRefreshKey_.reset();
            context_.manager().lastHostState = model;
            schedulePersonalRatingHydration(context, *snapshot, *model);
            // The host's player is where the shared state comes from; applying the snapshot to it
            // would play its own, possibly older, state back into it.
            if (context->capabilities.isHost) {
                context_.log().d(
                    QStringLiteral("Shared playback host snapshot not reapplied locally: "
                                   "session=") +
                        sessionId + QStringLiteral(", revision=") +
                        QString::number(snapshot->revision) +
                        QStringLiteral(", reason=host_native_authority"),
                    log_text::tag());
            } else {
                const bool remoteOnly =
                    context->localPlaybackMode == SharedPlaybackLocalMode::remoteOnly;
                // Other statuses, such as applying or recovering, wait for a settled one. The
                // exception is a remote-only device while a station song is searched: it has no
                // playback of its own to disturb and can show the search at once.
                const bool apply = status == SharedPlaybackUiStatus::synced ||
                                   status == SharedPlaybackUiStatus::rejected ||
                                   (snapshot->isSearchingStationSong() && remoteOnly);
                // A due replay of controller commands holds the apply back. No key is recorded
                // then, so a later view state with the same revision and status can still apply
                // it.
                if (apply && !replayDue) {
                    enqueueLocalSnapshotApply(view, *model);
                }
            }
        }
    }
}

// The follower's own player takes the snapshot: once per session,
// generation, revision and status, as the newest apply.
void ShareFollowerRole::enqueueLocalSnapshotApply(
    const shared_playback::SharedPlaybackViewState &view, const CurrentPlayViewModel &model) {
    const SharedPlaybackUiStatus status = view.status;
    const ShareSessionContextPtr &context = view.context;
    const shared_playback::PlaybackSnapshotPtr &snapshot = view.snapshot;
    const QString sessionId = context->sessionId;
    // Only the last key is kept, and the status is part of it. Revision 12 seen twice as synced is
    // applied once; seen as synced, then rejected, it is applied again, which brings the player
    // back to the committed snapshot after a refused command.
    const QString key = context->sessionId + QLatin1Char(':') +
                        QString::number(snapshot->generation) + QLatin1Char(':') +
                        QString::number(snapshot->revision) + QLatin1Char(':') + valueName(status);
    if (lastLocalApplyKey_ != key) {
        lastLocalApplyKey_ = key;
        // Raising the number makes every apply still waiting stale, so only the newest can reach
        // the player.
        const quint64 sequence = ++localApplySequence_;
        // The check later compares this pointer with the bloc then followed. Holding it shared
        // keeps the address from being reused by another bloc in the meantime.
        const std::shared_ptr<playback::CurrentPlayBloc> target = context_.currentPlayBloc();
        peers_.noteAppliedSnapshot(model);
        context_.log().i(
            QStringLiteral("Shared playback local snapshot apply enqueued: "
                           "session=") +
                sessionId + QStringLiteral(", revision=") + QString::number(snapshot->revision) +
                QStringLiteral(", queueRevision=") + QString::number(snapshot->queueRevision) +
                QStringLiteral(", queueCount=") +
                QString::number(snapshot->queue ? snapshot->queue->size() : 0) +
                QStringLiteral(", track=") + log_text::orNull(snapshot->currentTrackInstanceId) +
                QStringLiteral(", playerState=") + snapshot->playerState +
                QStringLiteral(", localMode=") +
                shared_playback::valueName(context->localPlaybackMode),
            log_text::tag());
        const std::shared_ptr<const bool> alive = context_.aliveToken();
        const QString connectionId = context->connectionId;
        const qint64 generation = snapshot->generation;
        const qint64 revision = snapshot->revision;
        // The token is read first, because the method behind it uses the role's members. The ids
        // and numbers are copies, since the coordinator's context and snapshot move on while the
        // event waits.
        auto stillWanted = [this, alive, target, connectionId, generation, revision, sequence]() {
            return *alive &&
                   isLocalApplyStillWanted(target, connectionId, generation, revision, sequence);
        };
        context_.add(
            std::make_shared<SyncWsInternalEvent>(model, connectionId, std::move(stillWanted)));
    } else {
        context_.log().d(QStringLiteral("Shared playback duplicate local snapshot apply "
                                        "skipped: session=") +
                             sessionId + QStringLiteral(", revision=") +
                             QString::number(snapshot->revision) + QStringLiteral(", status=") +
                             valueName(status),
                         log_text::tag());
    }
}

// A play-here follower stops while the host applies a command; once per
// generation.
void ShareFollowerRole::pauseFollowerWhileHostApplies(
    const shared_playback::SharedPlaybackViewState &view, SharedPlaybackUiStatus previousStatus,
    std::optional<qint64> previousGeneration) {
    const SharedPlaybackUiStatus status = view.status;
    const ShareSessionContextPtr &context = view.context;
    const shared_playback::PlaybackSnapshotPtr &snapshot = view.snapshot;
    const QString sessionId = context ? context->sessionId : QStringLiteral("null");
    // per generation.
    if (status == SharedPlaybackUiStatus::applying && context &&
        context->role != SharedPlaybackRole::owner &&
        context->localPlaybackMode == SharedPlaybackLocalMode::playOnThisDevice &&
        !(previousStatus == SharedPlaybackUiStatus::applying && snapshot &&
          previousGeneration == snapshot->generation)) {
        // In an unbroken run of applying states, generation 5 pauses once and generation 6 pauses
        // again. If another status comes between, generation 5 pauses anew, and without a snapshot
        // there is no generation to compare, so each applying state pauses. The event carries the
        // connection id so that it can be dropped if the connection has changed by its turn.
        context_.log().i(
            QStringLiteral("Shared playback follower paused pending authoritative host "
                           "observation: session=") +
                sessionId + QStringLiteral(", generation=") +
                followerGenerationText(snapshot, context),
            log_text::tag());
        context_.add(std::make_shared<PauseSharedFollowerInternalEvent>(context->connectionId));
    }
}

// The host went away: an owner claims the lease again, anyone else pauses
// and is told.
void ShareFollowerRole::onSharedHostUnavailable(
    const shared_playback::SharedPlaybackViewState &view, SharedPlaybackUiStatus previousStatus,
    std::vector<std::function<void()>> &afterwards) {
    const SharedPlaybackUiStatus status = view.status;
    const ShareSessionContextPtr &context = view.context;
    const shared_playback::PlaybackSnapshotPtr &snapshot = view.snapshot;
    const QString sessionId = context ? context->sessionId : QStringLiteral("null");
    // Acts on the change into this status only, so view states that repeat it start no second
    // recovery and add no second notice.
    if (status == SharedPlaybackUiStatus::hostUnavailable &&
        previousStatus != SharedPlaybackUiStatus::hostUnavailable) {
        // Without a context there is no owner: the other branch then skips the pause and only adds
        // the notice.
        const bool owner = context && context->role == SharedPlaybackRole::owner;
        if (owner) {
            context_.log().w(
                QStringLiteral("Shared playback host became unavailable; resuming owner "
                               "lease automatically: session=") +
                    sessionId + QStringLiteral(", generation=") +
                    followerGenerationText(snapshot, context) + QStringLiteral(", revision=") +
                    followerRevisionText(snapshot),
                log_text::tag());
            const std::shared_ptr<const bool> alive = context_.aliveToken();
            // Deferred because the recovery makes the coordinator emit again, and its newer status
            // must land after the events added for this one.
            afterwards.emplace_back([this, alive, sessionId]() {
                utils::spawn(followerHostRecovery(&peers_, &context_.log(), alive, sessionId));
            });
        } else {
            // The pause is left out during a device switch, and for a control-only device unless
            // the manager's role is Owner. That role is the manager's own and is read separately
            // from the context's role tested above.
            if (context && !context_.manager().isDeviceSwitching() &&
                (context_.manager().controllerMode() != ControllerMode::controlOnly ||
                 context_.manager().role() == SessionRole::Owner)) {
                context_.add(
                    std::make_shared<PauseSharedFollowerInternalEvent>(context->connectionId));
            }
            // Added after the pause, so the bloc gets the two events in that order.
            context_.add(std::make_shared<HostDisconnectedInternalEvent>());
        }
    }
}

// Starts a lookup of the user's own rating for the song a remote-only device shows. It needs a
// lookup service, a current song without a rating but with attributes, a usable ISRC and a track
// instance id; if one is missing, nothing starts and no key is stored.
void ShareFollowerRole::schedulePersonalRatingHydration(const ShareSessionContextPtr &context,
                                                        const PlaybackSnapshot &snapshot,
                                                        const CurrentPlayViewModel &model) {
    if (context->localPlaybackMode != SharedPlaybackLocalMode::remoteOnly ||
        !model.currentPlayModel || !context_.services().songsByIsrc) {
        return;
    }
    const apple::SongPtr song = model.currentPlayModel->currentSong();
    if (!song || song->rating().has_value() || !song->attributes) {
        return;
    }
    const std::optional<QString> isrcKey = playback::currentPlayIsrcKey(song->attributes->isrc);
    const QString trackInstanceId = snapshot.currentTrackInstanceId.value_or(QString()).trimmed();
    if (!isrcKey || trackInstanceId.isEmpty()) {
        return;
    }
    // The revision is not part of the key, so a pause or a seek within one track starts no second
    // lookup while the first runs. A new connection, generation or track instance gives a new key.
    const QString key = context->connectionId + QLatin1Char(':') +
                        QString::number(snapshot.generation) + QLatin1Char(':') + trackInstanceId +
                        QLatin1Char(':') + isrcKey->toUpper();
    if (ratingHydrationKeys_.contains(key)) {
        return;
    }
    // Inserted before the lookup starts: tasks run at once, and one that ends without waiting
    // erases its key right away, which must not come before the insert.
    ratingHydrationKeys_.insert(key);
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    // The lambda captures nothing and takes everything as parameters. A coroutine's parameters are
    // copied into its frame, while captures stay in the lambda object, which is gone when this
    // method returns and the lookup is still waiting.
    auto run = [](ShareFollowerRole *role, std::shared_ptr<const bool> guard, QString ratingKey,
                  QCoro::Task<void> lookup) -> QCoro::Task<void> {
        co_await std::move(lookup);
        if (*guard) {
            // The key marks a running lookup and not a finished one: if the song still has no
            // rating, a later snapshot may look it up again.
            role->ratingHydrationKeys_.erase(ratingKey);
        }
    };
    utils::spawn(run(this, alive, key,
                     hydratePersonalRating(context, *isrcKey, context_.coordinator().snapshot(),
                                           context_.currentPlayBloc(), trackInstanceId)));
}

// Asks for the songs with this ISRC, takes the first rating found for one of them and hands it to
// the current-play bloc as an event. The parameters are held by value because they must last
// through the wait. Failures are caught here, so the caller always gets to free the key.
QCoro::Task<void> ShareFollowerRole::hydratePersonalRating(
    ShareSessionContextPtr context, QString isrcKey, shared_playback::PlaybackSnapshotPtr snapshot,
    std::shared_ptr<playback::CurrentPlayBloc> target, QString trackInstanceId) {
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    try {
        const QStringList isrcs{isrcKey};
        QCoro::Task<std::vector<apple::SongPtr>> lookup = context_.services().songsByIsrc(isrcs);
        const std::vector<apple::SongPtr> found = co_await std::move(lookup);
        // The token comes first: after the wait the role may be gone, and nothing of it may be
        // read before this test. Without a starting snapshot there is no generation to compare
        // with.
        if (!*alive || !snapshot) {
            co_return;
        }
        // The user's own rating of that recording.
        std::optional<qint64> rating;
        const auto &personalRating = target->deps().continuity.personalRating;
        // Songs without a rating are passed over until one has it. Without a personalRating
        // function the result stays empty and no event is sent.
        for (const apple::SongPtr &song : found) {
            if (song && personalRating) {
                rating = personalRating(song);
            }
            if (rating) {
                break;
            }
        }
        const shared_playback::PlaybackSnapshotPtr &now = context_.coordinator().snapshot();
        // The rating is dropped if the answer comes too late: the bloc closed or follows another
        // one, the context changed, or the generation or track is no longer the one asked about.
        // The revision is not compared, so a pause during the lookup does not lose the rating.
        if (!rating || context_.closed() || context_.currentPlayBloc() != target ||
            !context_.coordinator().isCurrentContext(context) || !now ||
            now->generation != snapshot->generation ||
            now->currentTrackInstanceId.value_or(QString()).trimmed() != trackInstanceId) {
            co_return;
        }
        auto hydrate = std::make_shared<playback::HydrateCurrentSongRatingCurrentPlayEvent>();
        hydrate->rating = utils::RatingTypes::fromNumber(*rating);
        // Names the track the rating was looked up for, since the event may wait in the bloc while
        // playback moves on.
        hydrate->sharedTrackInstanceId = trackInstanceId;
        target->add(std::move(hydrate));
    } catch (...) {
        if (*alive) {
            context_.log().w(QStringLiteral("Local personal rating hydration failed: session=") +
                                 context->sessionId + QStringLiteral(", track=") + trackInstanceId +
                                 QStringLiteral(", error=") +
                                 utils::describeException(std::current_exception()),
                             log_text::tag());
        }
    }
}

QCoro::Task<void> SyncWsInternalEvent::applyAsync(ShareLinkBloc &bloc,
                                                  bloc::Emitter<ShareLinkState>) {
    // The event may have waited behind others, so the question is asked when its turn comes and
    // not when it was added. An event without the check goes on to the connection test.
    if (isStillWanted && !isStillWanted()) {
        co_return;
    }
    const std::optional<QString> &managerConnection = bloc.context().manager().connectionId();
    const ShareSessionContextPtr &context = bloc.context().coordinator().context();
    const std::optional<QString> coordinatorConnection =
        context ? std::optional<QString>(context->connectionId) : std::nullopt;
    // An event without a connection id skips the comparison. Otherwise both the manager and the
    // coordinator must be on its connection: an event of c1 is ignored and logged when the manager
    // is already on c2, even if the coordinator still has c1.
    if (!connectionId ||
        (managerConnection == connectionId && coordinatorConnection == connectionId)) {
        auto sync = std::make_shared<playback::SyncWsPlayEvent>();
        sync->model = model;
        // The same check travels on with the sync event, because that one joins another bloc's
        // queue and can become stale there too.
        sync->isCurrent = isStillWanted;
        bloc.context().currentPlayBloc()->add(std::move(sync));
        co_return;
    }
    bloc.context().log().w(
        QStringLiteral("Ignored stale shared snapshot apply: expectedConnection=") +
            log_text::orNull(connectionId) + QStringLiteral(", managerConnection=") +
            log_text::orNull(managerConnection) + QStringLiteral(", coordinatorConnection=") +
            log_text::orNull(coordinatorConnection),
        log_text::tag());
}

QCoro::Task<void> PauseSharedFollowerInternalEvent::applyAsync(ShareLinkBloc &bloc,
                                                               bloc::Emitter<ShareLinkState>) {
    const ShareSessionContextPtr &context = bloc.context().coordinator().context();
    // A pause meant for an old connection must not stop the player in a new session, so the
    // manager and the coordinator both have to be on the connection it was added for. It is
    // dropped without a log line if either has moved on or the context is gone.
    if (bloc.context().manager().connectionId() != connectionId || !context ||
        context->connectionId != connectionId) {
        co_return;
    }
    auto pause = std::make_shared<playback::SetPlayerStateTypeCurrentPlayEvent>(
        PlayerStateType::pause, std::nullopt);
    pause->origin = QStringLiteral("ws");
    bloc.context().currentPlayBloc()->add(std::move(pause));
}

} // namespace lirva::app::share_link
