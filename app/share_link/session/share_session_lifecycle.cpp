// The session lifecycle beyond its events: hosting a link, the background
// cleanups every start waits for, and recovery after a resume, a lost
// connection or a lost host.
#include "app/share_link/session/share_session_lifecycle.h"

#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_manager.h"
#include "app/services/network/realtime/realtime_events.h"
#include "app/share_link/controller/share_controller_role.h"
#include "app/share_link/follower/share_follower_role.h"
#include "app/share_link/host/share_host_role.h"
#include "app/share_link/share_link_events.h"
#include "app/share_link/share_link_log.h"
#include "app/share_link/share_link_session.h"
#include "app/share_link/share_role_context.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "utils/logger.h"
#include "utils/spawn.h"

namespace lirva::app::share_link {

namespace {

using shared_playback::SharedPlaybackRole;
using shared_playback::SharedPlaybackUiStatus;
namespace rt = services::network::realtime;

// Completes `done` whether the cleanup returned or threw, so a failed cleanup cannot leave a
// session start waiting forever. The copies of a SharedCompletion stand for one completion, which
// is why `done` can be passed by value and still wake those who hold another copy.
QCoro::Task<void> cleanupRun(QCoro::Task<void> cleanup, utils::SharedCompletion<bool> done) {
    try {
        co_await std::move(cleanup);
    } catch (...) {
        // The cleanup's own failure is its owner's to report; waiting for it
        // only needs to know that it ended.
    }
    done.complete(true);
}

QString lifecycleRevisionText(const shared_playback::PlaybackSnapshotPtr &snapshot) {
    return snapshot ? QString::number(snapshot->revision) : QStringLiteral("null");
}

// Being subscribed is not enough: a subscription whose client is in another state than Connected
// counts as down, and recovery then reconnects the transport.
bool lifecycleTransportLive(const shared_playback::SharedPlaybackCoordinator &coordinator) {
    return coordinator.isSubscribed() &&
           coordinator.connectionState() == rt::RealtimeClientState::Connected;
}

} // namespace

ShareSessionLifecycle::ShareSessionLifecycle(ShareRoleContext &context, ShareHostRole &host,
                                             ShareFollowerRole &follower,
                                             ShareControllerRole &controller)
    : context_(context), host_(host), follower_(follower), controller_(controller) {}

QCoro::Task<void> ShareSessionLifecycle::publishCurrentState() {
    const CurrentPlayState current = context_.currentPlayBloc()->state();
    co_await host_.enqueueCurrentPlayObservation(current, std::nullopt, true);
}

ShareLinkStateChangesWithoutError
ShareSessionLifecycle::deviceSessionStarted(ShareLink link,
                                            const shared_playback::ShareSessionContext &context) {
    ShareLinkStateChangesWithoutError changes;
    changes.activeSession = std::move(link);
    changes.controllerMode = controllerModeOf(context);
    changes.isLoading = false;
    changes.myRole = shareRole(sessionRoleOf(context));
    return changes;
}

// Starts the cleanup at once and folds it into the single wait kept in pendingCleanup_. With A
// still running, tracking B remembers "A and B"; tracking C before those end remembers "that wait
// and C". A later start therefore needs to wait for one completion only, however many cleanups
// overlap.
void ShareSessionLifecycle::trackPendingSessionCleanup(QCoro::Task<void> cleanup) {
    utils::SharedCompletion<bool> done;
    utils::spawn(cleanupRun(std::move(cleanup), done));
    std::optional<utils::SharedCompletion<bool>> previous = pendingCleanup_;
    utils::SharedCompletion<bool> remembered = done;
    if (previous && !previous->isCompleted()) {
        // Both together: the new remembered wait ends when both have ended.
        utils::SharedCompletion<bool> both;
        // The lambda captures nothing and takes its completions as parameters. Parameters are
        // copied into the coroutine's frame, while captures would stay in the lambda object, which
        // is gone when this function returns.
        auto joined = [](utils::SharedCompletion<bool> first, utils::SharedCompletion<bool> second,
                         utils::SharedCompletion<bool> result) -> QCoro::Task<void> {
            (void)co_await first.waitAsync();
            (void)co_await second.waitAsync();
            // Waiting in turn is enough: if the second ended first, its wait is over as soon as
            // the first one's is.
            result.complete(true);
        };
        utils::spawn(joined(*previous, done, both));
        remembered = both;
    }
    // The cleanup may have run to its end inside spawn. Then there is nothing left to wait for,
    // and hasPendingSessionCleanup must not report it.
    if (remembered.isCompleted()) {
        pendingCleanup_.reset();
        return;
    }
    pendingCleanup_ = remembered;
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    auto forget = [](ShareSessionLifecycle *lifecycle, std::shared_ptr<const bool> guard,
                     utils::SharedCompletion<bool> watched) -> QCoro::Task<void> {
        (void)co_await watched.waitAsync();
        // The lifecycle pointer may dangle after the wait, so the guard is read before anything is
        // reached through it.
        if (!*guard) {
            co_return;
        }
        // By now pendingCleanup_ can hold a newer wait than the watched one. If A ends while "A
        // and B" is remembered, that wait is not completed yet and stays.
        if (lifecycle->pendingCleanup_ && lifecycle->pendingCleanup_->isCompleted()) {
            lifecycle->pendingCleanup_.reset();
        }
    };
    utils::spawn(forget(this, alive, remembered));
}

QCoro::Task<void> ShareSessionLifecycle::waitForPendingSessionCleanup() {
    if (!pendingCleanup_) {
        co_return;
    }
    // Waits on a copy, because pendingCleanup_ can be reset or replaced meanwhile. A cleanup
    // tracked after this point is not part of this wait.
    const utils::SharedCompletion<bool> pending = *pendingCleanup_;
    (void)co_await pending.waitAsync();
}

QCoro::Task<void> ShareSessionLifecycle::startHostSession(ShareLink link) {
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    co_await waitForPendingSessionCleanup();
    // Checked after each wait in this method, and in this order: once the token is false, context_
    // must not be touched, not even to ask whether it is closed.
    if (!*alive || context_.closed()) {
        co_return;
    }
    const QString shortId = link.shortId.value_or(QString());
    std::shared_ptr<shared_playback::SharedPlaybackApi> api = context_.services().api;
    if (!api) {
        throw std::logic_error("No shared playback REST client");
    }
    const ShareSessionContextPtr context = co_await api->startSession(shortId);
    if (!*alive || context_.closed()) {
        co_return;
    }
    context_.log().i(QStringLiteral("Shared session host lease claimed: session=") +
                         context->sessionId + QStringLiteral(", connection=") +
                         context->connectionId + QStringLiteral(", generation=") +
                         QString::number(context->generation) + QStringLiteral(", hostLeaseId=") +
                         log_text::orNull(context->hostLeaseId),
                     log_text::tag());
    // Attached before the coordinator connects, so that the manager already knows this connection
    // when the coordinator begins to report on it; the bloc ignores a closed session whose
    // connection is not the manager's.
    context_.manager().attachSharedSession(context->connectionId, ControllerMode::listenLoose, link,
                                           SessionRole::Owner);
    context_.add(std::make_shared<UpdateSessionStateInternalEvent>(link, SessionRole::Owner));
    std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
        context_.sharedCoordinator();
    co_await coordinator->connect(context);
    if (!*alive || context_.closed()) {
        co_return;
    }
    // Another session may have taken over while connecting. Only the context that is still
    // current, and that made this computer the host, gets the player's state published.
    if (coordinator->isCurrentContext(context) && context->capabilities.isHost) {
        co_await publishCurrentState();
    }
}

// Reads the coordinator afresh on each call, so the answer can change across a wait; recovery asks
// once before and once after refreshing the snapshot.
bool ShareSessionLifecycle::shouldResumeSharedHost() const {
    const ShareSessionContextPtr &context = context_.coordinator().context();
    return context && context->role == SharedPlaybackRole::owner &&
           (context->needsHostResume() ||
            context_.coordinator().status() == SharedPlaybackUiStatus::hostUnavailable);
}

QCoro::Task<void> ShareSessionLifecycle::recoverSharedSession(bool afterAppResume) {
    if (afterAppResume) {
        // Set before joining a run, so that a run already under way sees it at the end of its
        // pass. A request without app resume sets nothing and just shares the outcome of the
        // current run.
        appResumeRecoveryRequested_ = true;
        controller_.invalidateControllerIntentsForAppResume();
    }
    std::optional<utils::SharedCompletion<bool>> running = recovery_;
    if (!running) {
        // One run at a time: later requests wait for this one, and an
        // app-resume request makes it run once more.
        const utils::SharedCompletion<bool> fresh;
        // Remembered before the loop is spawned: the loop may finish inside spawn, and its reset
        // of recovery_ has to come after this assignment, or a finished run would stay remembered.
        recovery_ = fresh;
        running = fresh;
        utils::spawn(runRecoveryLoop(++recoveryRun_, fresh));
    }
    const utils::SharedCompletion<bool> awaited = *running;
    (void)co_await awaited.waitAsync();
}

// Repeats the recovery pass as long as app resumes were requested during the last one, then
// settles `done` for all who wait on it.
QCoro::Task<void> ShareSessionLifecycle::runRecoveryLoop(quint64 run,
                                                         utils::SharedCompletion<bool> done) {
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    std::exception_ptr failure;
    for (;;) {
        // The request is taken and cleared before the pass. If a plain recovery is running and the
        // app resumes meanwhile, the flag is true again after the pass, and a second pass runs
        // with afterAppResume true.
        const bool afterAppResume = appResumeRecoveryRequested_;
        appResumeRecoveryRequested_ = false;
        try {
            co_await recoverSharedSessionOnce(afterAppResume);
        } catch (...) {
            failure = std::current_exception();
        }
        // Without the lifecycle no member may be read, but the loop still goes on to settle
        // `done`, so that waiters are released.
        if (!*alive) {
            break;
        }
        // A failure ends the run even if another resume was requested during the pass; the request
        // stays set and the next run takes it up.
        if (failure || !appResumeRecoveryRequested_) {
            controller_.setAppResumeRecoveryPending(false);
            break;
        }
    }
    // Forgotten before `done` is settled: a waiter that resumes and asks for recovery again then
    // starts a new run instead of joining this finished one. The run number keeps a run from
    // clearing the entry of a later one.
    if (*alive && recoveryRun_ == run) {
        recovery_.reset();
    }
    if (failure) {
        done.fail(failure);
    } else {
        done.complete(true);
    }
}

// One pass takes one of two routes. An owner back from an app resume, or one whose host is lost,
// claims the host again directly; otherwise the snapshot is refreshed first and the result decides
// whether more is needed.
QCoro::Task<void> ShareSessionLifecycle::recoverSharedSessionOnce(bool afterAppResume) {
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    const std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
        context_.sharedCoordinator();
    const ShareSessionContextPtr context = coordinator->context();
    if (!context) {
        co_return;
    }
    if (!context->capabilities.isHost) {
        // The next snapshot reaches the local player even when it repeats
        // the last one applied.
        follower_.forgetLastLocalApply();
    }
    if ((afterAppResume && context->role == SharedPlaybackRole::owner) ||
        shouldResumeSharedHost()) {
        co_await coordinator->resumeHost();
    } else {
        co_await coordinator->refreshSnapshot();
        if (!*alive) {
            co_return;
        }
        // Read again because the refresh can change or end the context. It may reveal only now
        // that the host is lost; failing that, a transport that is down is reconnected.
        const ShareSessionContextPtr now = coordinator->context();
        if (now && now->role == SharedPlaybackRole::owner && shouldResumeSharedHost()) {
            co_await coordinator->resumeHost();
        } else if (now && !lifecycleTransportLive(*coordinator)) {
            co_await coordinator->reconnectTransport();
        }
    }
    if (!*alive) {
        co_return;
    }
    // The capability is checked on the context as recovery left it, so nothing is published if
    // this computer did not come out of it as the host.
    const ShareSessionContextPtr after = coordinator->context();
    if (after && after->capabilities.isHost) {
        const shared_playback::PlaybackSnapshotPtr snapshot = coordinator->snapshot();
        context_.log().i(
            QStringLiteral("Shared playback recovery committing host observation: "
                           "session=") +
                after->sessionId + QStringLiteral(", generation=") +
                QString::number(after->generation) + QStringLiteral(", revision=") +
                lifecycleRevisionText(snapshot) + QStringLiteral(", queueRevision=") +
                (snapshot ? QString::number(snapshot->queueRevision) : QStringLiteral("null")),
            log_text::tag());
        co_await publishCurrentState();
    }
}

} // namespace lirva::app::share_link
