#pragma once

#include "app/share_link/share_link_state.h"
#include "utils/shared_completion.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::app::shared_playback {
struct ShareSessionContext;
}

namespace lirva::app::share_link {

class ShareRoleContext;
class ShareHostRole;
class ShareFollowerRole;
class ShareControllerRole;

// The lifecycle of a shared session on this computer beyond its events:
// hosting a link, the background cleanups every start waits for, whether a
// session is being replaced, and recovery after a resume, a lost
// connection or a lost host. It owns that state and reaches the bloc
// through its context.
class ShareSessionLifecycle {
public:
    ShareSessionLifecycle(ShareRoleContext &context, ShareHostRole &host,
                          ShareFollowerRole &follower, ShareControllerRole &controller);
    ShareSessionLifecycle(const ShareSessionLifecycle &) = delete;
    ShareSessionLifecycle &operator=(const ShareSessionLifecycle &) = delete;

    // Starts a session of the link with this computer as its host: attaches
    // it to current play, synchronises the coordinator and publishes the
    // player at once. Failures reach the caller.
    [[nodiscard]] QCoro::Task<void> startHostSession(ShareLink link);

    // The session's fields once a session of one of the account's devices
    // answered (this computer's own one, registered): its link, and the
    // role and mode its context gives, with no switch running.
    [[nodiscard]] static ShareLinkStateChangesWithoutError
    deviceSessionStarted(ShareLink link, const shared_playback::ShareSessionContext &context);

    // A leave or close finishing in the background; every session start
    // waits for it first.
    void trackPendingSessionCleanup(QCoro::Task<void> cleanup);
    [[nodiscard]] QCoro::Task<void> waitForPendingSessionCleanup();
    [[nodiscard]] bool hasPendingSessionCleanup() const { return pendingCleanup_.has_value(); }

    // Whether the session is being replaced or switched (observations wait).
    [[nodiscard]] bool sessionTransitionInProgress() const { return sessionTransitionInProgress_; }
    void setSessionTransitionInProgress(bool inProgress) {
        sessionTransitionInProgress_ = inProgress;
    }

    // Brings the session back after a resume, a lost connection or a lost
    // host: one run at a time, requests during a run merged into it.
    [[nodiscard]] QCoro::Task<void> recoverSharedSession(bool afterAppResume = false);
    // The owner's context lost its host (waiting for it, or the coordinator
    // says the host is unavailable): recovery claims the lease again.
    [[nodiscard]] bool shouldResumeSharedHost() const;

private:
    [[nodiscard]] QCoro::Task<void> runRecoveryLoop(quint64 run,
                                                    utils::SharedCompletion<bool> done);
    [[nodiscard]] QCoro::Task<void> recoverSharedSessionOnce(bool afterAppResume);
    [[nodiscard]] QCoro::Task<void> publishCurrentState();

    ShareRoleContext &context_;
    ShareHostRole &host_;
    ShareFollowerRole &follower_;
    ShareControllerRole &controller_;

    std::optional<utils::SharedCompletion<bool>> pendingCleanup_;
    bool sessionTransitionInProgress_ = false;
    // The running recovery (its run number) and what waits for it.
    std::optional<utils::SharedCompletion<bool>> recovery_;
    quint64 recoveryRun_ = 0;
    bool appResumeRecoveryRequested_ = false;
};

} // namespace lirva::app::share_link
