#pragma once

#include "app/shared_playback/shared_playback_models.h"
#include "utils/scheduler.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace lirva::app::shared_playback {

class SharedPlaybackRoleContext;
struct SharedPlaybackRealtimeEvent;

// What a submitted command names besides its type.
struct SharedPlaybackSubmitOptions {
    std::optional<QString> expectedTrackInstanceId;
    std::optional<QString> targetTrackInstanceId;
    Json payload = Json::object();
    // Receives the new command's id before the request is sent.
    std::function<void(const QString &)> onCommandCreated;
};

// How long the host may spend carrying out a command of `type` with
// `remainingMs` left before it expires: 30 s for track and queue changes,
// 5 s for the rest, never past 250 ms before the expiry; zero when there is
// no time left.
[[nodiscard]] qint64 sharedPlaybackHostApplyTimeout(SharedPlaybackCommandType type,
                                                    qint64 remainingMs);

// The commands of one connection: the one waiting for the host (submitted
// here, or handed to this host's player) with the one check that settles it
// when nothing else does, the one whose submission is on its way, and the
// ids a host has already handed to its player. It submits a controller's
// commands and keeps each pending until a snapshot or a status settles it;
// an outcome that may or may not have reached the backend is settled
// against fresh snapshots instead of being reported as a failure. A host's
// commands come from the channel and reach its player once; one the player
// could not carry out is reported back.
class CommandLedger {
public:
    // What a list of command statuses did to the pending command.
    enum class StatusOutcome {
        none,
        pending,
        terminal
    };

    static constexpr qint64 kRetryMs = 2'000;
    static constexpr qint64 kExpiryGraceMs = 150;

    // How many command ids a host remembers having handed to its player, so
    // that a command delivered again is not carried out again.
    static constexpr std::size_t kHandedMemory = 128;

    explicit CommandLedger(utils::Scheduler &scheduler) : m_check(scheduler) {}

    [[nodiscard]] const std::optional<PendingPlaybackCommand> &pending() const { return m_pending; }
    [[nodiscard]] bool isPending(const QString &commandId) const {
        return m_pending && m_pending->commandId == commandId;
    }
    void setPending(PendingPlaybackCommand command) { m_pending = std::move(command); }
    // Forgets the pending command and its submission, and disarms its check.
    void clear();

    [[nodiscard]] const std::optional<QString> &submitting() const { return m_submitting; }
    void beginSubmitting(const QString &commandId) { m_submitting = commandId; }
    // Ends the submission of `commandId`, unless another one replaced it.
    void endSubmitting(const QString &commandId);

    // Arms the pending command's check (its expiry or a retry), replacing
    // the one armed before.
    void armCheck(qint64 delayMs, QObject *context, std::function<void()> check) {
        m_check.startSingleShot(delayMs, context, std::move(check));
    }

    // True the first time `commandId` is handed to the host's player since
    // the ledger was last reset; false for a repeat.
    [[nodiscard]] bool handOver(const QString &commandId);
    void forgetHandedOver() { m_handed.clear(); }

    // --- behaviour, in the joined session of `ctx` ---
    // Asks the host to change playback. An outcome that may or may not have
    // reached the backend completes normally and is settled by snapshots.
    [[nodiscard]] QCoro::Task<void> submit(SharedPlaybackRoleContext *ctx,
                                           SharedPlaybackCommandType type,
                                           SharedPlaybackSubmitOptions options);
    // Settles the pending command by the statuses a snapshot or the
    // realtime channel brought.
    [[nodiscard]] StatusOutcome reconcileStatuses(SharedPlaybackRoleContext &ctx,
                                                  const std::vector<ShareCommandStatus> &statuses,
                                                  const std::optional<QString> &submittingAtStart);
    // Arms the pending command's check at its expiry (server time).
    void scheduleExpiry(SharedPlaybackRoleContext &ctx, const ShareSessionContextPtr &context,
                        quint64 attempt, const PendingPlaybackCommand &pending);
    // A command the channel brings for this host: handed to its player once.
    void receiveRequested(SharedPlaybackRoleContext &ctx, const SharedPlaybackRealtimeEvent &event);
    // The statuses the channel brings for the pending command.
    [[nodiscard]] QCoro::Task<void> receiveStatus(SharedPlaybackRoleContext *ctx,
                                                  const SharedPlaybackRealtimeEvent &event,
                                                  quint64 attempt);
    // The host reports that it could not carry out `command`.
    [[nodiscard]] QCoro::Task<void> reject(SharedPlaybackRoleContext *ctx,
                                           PendingPlaybackCommand command, QString errorCode);
    // Fetches a snapshot to settle `commandId`, and tries again later when
    // that fails while it is still pending.
    [[nodiscard]] QCoro::Task<void> reconcilePending(SharedPlaybackRoleContext *ctx,
                                                     ShareSessionContextPtr context,
                                                     quint64 attempt, QString commandId,
                                                     QString reason);

private:
    // One submitted command with the session it was submitted in.
    struct Submission {
        ShareSessionContextPtr context;
        quint64 attempt = 0;
        PlaybackCommand command;
    };

    [[nodiscard]] static PlaybackCommand newCommand(SharedPlaybackRoleContext &ctx,
                                                    SharedPlaybackCommandType type,
                                                    const SharedPlaybackSubmitOptions &options);
    [[nodiscard]] QCoro::Task<void> settleAccepted(SharedPlaybackRoleContext *ctx,
                                                   Submission submission,
                                                   SubmitPlaybackCommandResult result);
    [[nodiscard]] QCoro::Task<void> settleFailed(SharedPlaybackRoleContext *ctx,
                                                 Submission submission, std::exception_ptr failure);
    [[nodiscard]] QCoro::Task<void> reconcileAmbiguous(SharedPlaybackRoleContext *ctx,
                                                       PlaybackCommand command,
                                                       ShareSessionContextPtr context,
                                                       QString error, quint64 attempt);
    void scheduleRetry(SharedPlaybackRoleContext &ctx, const ShareSessionContextPtr &context,
                       quint64 attempt, const QString &commandId);

    std::optional<PendingPlaybackCommand> m_pending;
    std::optional<QString> m_submitting;
    utils::Timer m_check;
    std::deque<QString> m_handed;
};

} // namespace lirva::app::shared_playback
