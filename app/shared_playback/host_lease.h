#pragma once

#include "app/shared_playback/shared_playback_models.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QObject;

namespace lirva::app::shared_playback {

class SharedPlaybackRoleContext;

// What only the host keeps: its lease renewals and whether the last one's
// outcome is unknown, the owner's resumes in flight, the observation being
// committed with its retry, and the wait for a command the backend holds
// for this host. It commits what the host's player does.
class HostLease {
public:
    // One connection's renewals: at most one in flight.
    struct Series {
        bool inFlight = false;
        qint64 renewals = 0;
    };

    explicit HostLease(utils::Scheduler &scheduler);

    // --- the lease ---
    void startRenewals(qint64 intervalMs, QObject *context, std::function<void()> renew) {
        m_renewals.startPeriodic(intervalMs, context, std::move(renew));
    }
    void stopRenewals() { m_renewals.stop(); }
    // A renewal ended without knowing whether the backend took it.
    void markOutcomeUncertain() { m_outcomeUncertain = true; }
    void forgetOutcome() { m_outcomeUncertain = false; }
    // A renewal's outcome is known; whether the one before was not.
    [[nodiscard]] bool settleOutcome();

    // --- the owner's resumes, by the context they resume ---
    [[nodiscard]] bool isResuming(const ShareSessionContext *context) const {
        return m_resumes.contains(context);
    }
    [[nodiscard]] std::optional<utils::SharedCompletion<bool>>
    resumeOf(const ShareSessionContext *context) const;
    void beginResume(const ShareSessionContext *context, utils::SharedCompletion<bool> done) {
        m_resumes.emplace(context, std::move(done));
    }
    void endResume(const ShareSessionContext *context) { m_resumes.erase(context); }

    // --- observations ---
    [[nodiscard]] const std::optional<PlaybackSnapshot> &inflightObservation() const {
        return m_inflightObservation;
    }
    void setInflightObservation(PlaybackSnapshot observed) {
        m_inflightObservation = std::move(observed);
    }
    void forgetInflightObservation() { m_inflightObservation.reset(); }
    void armObservationRetry(qint64 delayMs, QObject *context, std::function<void()> retry) {
        m_observationRetry.startSingleShot(delayMs, context, std::move(retry));
    }
    void stopObservationRetry() { m_observationRetry.stop(); }

    // --- a command the backend holds for this host ---
    [[nodiscard]] bool isAwaitingCommand() const { return m_awaitingCommand; }
    void awaitCommand() { m_awaitingCommand = true; }
    void armCommandRecovery(qint64 delayMs, QObject *context, std::function<void()> recover) {
        m_commandRecovery.startSingleShot(delayMs, context, std::move(recover));
    }
    void stopCommandRecovery() { m_commandRecovery.stop(); }
    // The command arrived or nothing waits any more.
    void endCommandRecovery() {
        m_commandRecovery.stop();
        m_awaitingCommand = false;
    }

    // --- behaviour, in the joined session of `ctx` ---
    // Commits what the host's player does (with the acknowledgement of a
    // command it carried out).
    [[nodiscard]] QCoro::Task<void> commitObservation(SharedPlaybackRoleContext *ctx,
                                                      std::optional<NativeApplyAck> ack,
                                                      PlaybackSnapshot observed);

private:
    struct HostCommit;

    [[nodiscard]] static bool isObservationOfBase(SharedPlaybackRoleContext &ctx,
                                                  const ShareSessionContext &context,
                                                  const PlaybackSnapshot &base,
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
    [[nodiscard]] static QCoro::Task<void>
    reconcileUncertainCommit(SharedPlaybackRoleContext *ctx, std::shared_ptr<HostCommit> commit);
    static void applyCommit(SharedPlaybackRoleContext &ctx, const HostCommit &commit);

    std::optional<PlaybackSnapshot> m_inflightObservation;
    utils::Timer m_observationRetry;
    utils::Timer m_commandRecovery;
    bool m_awaitingCommand = false;
    utils::Timer m_renewals;
    bool m_outcomeUncertain = false;
    std::map<const ShareSessionContext *, utils::SharedCompletion<bool>> m_resumes;
};

} // namespace lirva::app::shared_playback
