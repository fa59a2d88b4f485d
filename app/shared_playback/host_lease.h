#pragma once

#include "app/shared_playback/shared_playback_models.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QObject;

namespace lirva::app::shared_playback {

class SharedPlaybackRoleContext;
struct SharedQueuePlan;

// What only the host keeps and does: its lease, renewed while it is
// connected, with whether the last renewal's outcome is unknown; the
// owner's resumes in flight (one per context, shared by its callers); the
// observation being committed with its retry; and the wait for a command
// the backend holds for this host. It commits what the host's player does.
class HostLease {
public:
    static constexpr qint64 kLeaseIntervalMs = 10'000;
    // A renewal that hangs is given up after this long (an uncertain
    // outcome), so the renewals after it are sent again.
    static constexpr qint64 kLeaseRequestLimitMs = 15'000;

    explicit HostLease(utils::Scheduler &scheduler);

    [[nodiscard]] bool isResuming(const ShareSessionContext *context) const {
        return m_resumes.contains(context);
    }
    [[nodiscard]] const std::optional<PlaybackSnapshot> &inflightObservation() const {
        return m_inflightObservation;
    }
    void forgetInflightObservation() { m_inflightObservation.reset(); }
    [[nodiscard]] bool isAwaitingCommand() const { return m_awaitingCommand; }
    // The command arrived or nothing waits any more.
    void endCommandRecovery() {
        m_commandRecovery.stop();
        m_awaitingCommand = false;
    }
    // The transport goes: the renewals, the observation's retry and the
    // command's recovery stop.
    void stop();

    // --- behaviour, in the joined session of `ctx` ---
    // Renews the lease of `context` now and then every kLeaseIntervalMs
    // (only a host with a lease has one).
    void startLease(SharedPlaybackRoleContext &ctx, const ShareSessionContextPtr &context,
                    quint64 attempt);
    // Takes the host role back for the current context; callers of the same
    // context share one request.
    [[nodiscard]] QCoro::Task<void> resume(SharedPlaybackRoleContext *ctx);
    // Commits what the host's player does (with the acknowledgement of a
    // command it carried out).
    [[nodiscard]] QCoro::Task<void> commitObservation(SharedPlaybackRoleContext *ctx,
                                                      std::optional<NativeApplyAck> ack,
                                                      PlaybackSnapshot observed);

private:
    // One connection's renewals: at most one in flight.
    struct Series {
        bool inFlight = false;
        qint64 renewals = 0;
    };
    struct HostCommit;

    // A renewal's outcome is known; whether the one before was not.
    [[nodiscard]] bool settleOutcome();
    [[nodiscard]] QCoro::Task<void> renew(SharedPlaybackRoleContext *ctx,
                                          ShareSessionContextPtr context, quint64 attempt,
                                          std::shared_ptr<Series> series, QString trigger);
    [[nodiscard]] QCoro::Task<void> settleRenewalFailure(SharedPlaybackRoleContext *ctx,
                                                         ShareSessionContextPtr context,
                                                         std::exception_ptr failure,
                                                         QString described, QString elapsed);
    [[nodiscard]] QCoro::Task<void> resumeFor(SharedPlaybackRoleContext *ctx,
                                              ShareSessionContextPtr context);

    [[nodiscard]] static bool isObservationOfBase(SharedPlaybackRoleContext &ctx,
                                                  const ShareSessionContext &context,
                                                  const PlaybackSnapshot &base,
                                                  const PlaybackSnapshot &observed);
    // The change set from `base` to `observed`, where the backend takes one.
    [[nodiscard]] static std::optional<SharedQueuePlan>
    planQueueOps(SharedPlaybackRoleContext &ctx, const PlaybackSnapshot &base,
                 const PlaybackSnapshot &observed);
    [[nodiscard]] std::shared_ptr<HostCommit> prepareCommit(SharedPlaybackRoleContext &ctx,
                                                            const ShareSessionContextPtr &context,
                                                            const PlaybackSnapshotPtr &base,
                                                            std::optional<NativeApplyAck> ack,
                                                            PlaybackSnapshot observed);
    [[nodiscard]] static QCoro::Task<void> sendCommit(SharedPlaybackRoleContext *ctx,
                                                      std::shared_ptr<HostCommit> commit);
    [[nodiscard]] QCoro::Task<void> settleCommitFailure(SharedPlaybackRoleContext *ctx,
                                                        std::shared_ptr<HostCommit> commit);
    [[nodiscard]] QCoro::Task<void> reconcileUncertainCommit(SharedPlaybackRoleContext *ctx,
                                                             std::shared_ptr<HostCommit> commit);
    void applyCommit(SharedPlaybackRoleContext &ctx, const HostCommit &commit);
    // Asks the host's player for its observation again after `reason`.
    void scheduleObservationRetry(SharedPlaybackRoleContext &ctx,
                                  const ShareSessionContextPtr &context, quint64 attempt,
                                  const QString &reason);
    // Fetches the command the backend holds for this host, and looks again
    // at its expiry while none has come.
    [[nodiscard]] QCoro::Task<void> recoverCommand(SharedPlaybackRoleContext *ctx,
                                                   ShareSessionContextPtr context, quint64 attempt);

    std::optional<PlaybackSnapshot> m_inflightObservation;
    utils::Timer m_observationRetry;
    utils::Timer m_commandRecovery;
    bool m_awaitingCommand = false;
    utils::Timer m_renewals;
    bool m_outcomeUncertain = false;
    std::map<const ShareSessionContext *, utils::SharedCompletion<bool>> m_resumes;
};

} // namespace lirva::app::shared_playback
