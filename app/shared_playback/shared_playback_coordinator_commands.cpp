// Commands of a participant who controls playback: submitting one, keeping
// it pending until a snapshot or a status settles it, and settling outcomes
// that may or may not have reached the backend against fresh snapshots
// instead of reporting them as failures.
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "app/shared_playback/shared_playback_coordinator_support.h"
#include "app/shared_playback/shared_playback_http_exception.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <QtCore/QUuid>

namespace lirva::app::shared_playback {

using detail::coordinatorTag;
using detail::SharedPlaybackStateError;

namespace {

// How long, in server time, a command without the backend's confirmation stays pending: 45 s right
// after submission, and again for track and queue changes whose outcome is uncertain. Other
// uncertain commands get the short limit of 10 s.
constexpr qint64 kUnconfirmedKeepMs = 45'000;
constexpr qint64 kShortKeepMs = 10'000;

// Sorts a caught error by rethrowing it, and returns a copy so the caller can branch outside the
// catch block, where co_await is allowed. The pointer must not be null. Any other exception type
// gives nullopt.
std::optional<SharedPlaybackHttpException> commandsHttpError(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const SharedPlaybackHttpException &http) {
        return http;
    } catch (...) {
    }
    return std::nullopt;
}

// Builds the expiry as a UTC instant from server milliseconds, so it can be compared with
// serverNowMs() and replaced by the backend's own expiresAtUtc.
QDateTime commandsInstant(qint64 serverMs) {
    return QDateTime::fromMSecsSinceEpoch(serverMs, Qt::UTC);
}

} // namespace

// Time the host gets to carry out a command: 30 s for changes of track, queue or shuffle, 5 s for
// the rest, cut down to what is left before the command expires. With 20,000 ms remaining,
// selectTrack gets 19,750 and pause gets 5,000.
qint64 sharedPlaybackHostApplyTimeout(SharedPlaybackCommandType type, qint64 remainingMs) {
    qint64 base = 5'000;
    switch (type) {
    case SharedPlaybackCommandType::selectTrack:
    case SharedPlaybackCommandType::replaceQueue:
    case SharedPlaybackCommandType::setShuffle:
    case SharedPlaybackCommandType::forward:
        base = 30'000;
        break;
    case SharedPlaybackCommandType::play:
    case SharedPlaybackCommandType::pause:
    case SharedPlaybackCommandType::seek:
    case SharedPlaybackCommandType::setRepeat:
        break;
    }
    // Holds back 250 ms of the remaining time, so the result ends before the expiry itself. At 250
    // ms or less remaining the result is 0, never negative.
    const qint64 left = remainingMs - 250;
    if (left <= 0) {
        return 0;
    }
    return std::min(left, base);
}

qint64 SharedPlaybackCoordinator::serverNowMs() const {
    return m_clock.serverNowMs();
}

// Checks the preconditions, marks the command pending, sends it, then sorts the answer into
// settled, still pending, definitely refused or uncertain. Uncertain outcomes go to
// reconcileAmbiguousCommandSubmission and complete normally, while definite refusals reach the
// caller as the original exception.
QCoro::Task<void> SharedPlaybackCoordinator::submitCommand(SharedPlaybackCommandType type,
                                                           SubmitOptions options) {
    // The coordinator can be destroyed while the coroutine is suspended, so members may be touched
    // after an await only once this pointer has been checked.
    QPointer<SharedPlaybackCoordinator> self(this);
    const ShareSessionContextPtr context = m_session.context();
    if (!context) {
        throw SharedPlaybackStateError("No active shared playback session");
    }
    // The attempt number and the context together identify the session this command belongs to.
    // Both are compared again after the request, so a late answer cannot alter a session joined
    // since.
    const quint64 token = m_session.attempt();
    const PlaybackSnapshotPtr snapshot = m_snapshots.current();
    if (!snapshot) {
        throw SharedPlaybackStateError("Snapshot is not available");
    }
    if (!context->capabilities.canControl) {
        throw SharedPlaybackStateError("This participant cannot control playback");
    }
    if (!snapshot->hasAuthoritativePlayback()) {
        throw SharedPlaybackStateError(
            "The host has not committed an authoritative playback observation yet");
    }
    // The command names the exact state it was based on: generation, revision, queue revision and
    // expected track. The expected track defaults to the current one unless the caller supplies
    // its own.
    PlaybackCommand command;
    command.connectionId = context->connectionId;
    command.commandId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    command.generation = snapshot->generation;
    command.baseRevision = snapshot->revision;
    command.queueRevision = snapshot->queueRevision;
    command.type = type;
    command.expectedTrackInstanceId = options.expectedTrackInstanceId
                                          ? options.expectedTrackInstanceId
                                          : snapshot->currentTrackInstanceId;
    command.targetTrackInstanceId = options.targetTrackInstanceId;
    command.payload = options.payload;
    const QString id = command.commandId;
    // The caller learns the id before anything is sent or emitted, so it can already match the
    // states that follow.
    if (options.onCommandCreated) {
        options.onCommandCreated(id);
    }
    // Marked before the request leaves, because a snapshot handled meanwhile may not list this
    // command yet. reconcileCommandStatuses reads the mark and keeps the command pending instead
    // of declaring it lost.
    m_commands.beginSubmitting(id);
    // Sequence 0 means the backend has not confirmed the command; reconcileCommandStatuses depends
    // on that to tell an unconfirmed command from one that has disappeared.
    m_commands.setPending(PendingPlaybackCommand{
        id, 0, command, commandsInstant(serverNowMs() + kUnconfirmedKeepMs)});
    emitState(SharedPlaybackUiStatus::commandPending);

    // A local share keeps the backend object alive for the whole request, even if the coordinator
    // goes away first.
    const std::shared_ptr<SharedPlaybackBackend> api = m_deps.api;
    SubmitPlaybackCommandResult result;
    std::exception_ptr failure;
    try {
        result = co_await api->submitCommand(context->sessionId, command);
    } catch (...) {
        // The error is stored rather than handled here, because a coroutine cannot await inside a
        // catch block and some of the recovery below does.
        failure = std::current_exception();
    }
    if (self) {
        m_commands.endSubmitting(id);
    }
    // True while the coordinator lives, the session is the same and this very command is still
    // pending. A snapshot or a newer command may have ended any of these during the request.
    const auto stillMine = [&self, this, token, &context, &id]() {
        return self && isCurrent(token, context) && m_commands.isPending(id);
    };

    if (!failure) {
        if (!stillMine()) {
            co_return;
        }
        switch (result.status) {
        case SharedPlaybackCommandStatus::pending:
            // A snapshot can overtake the response. If the current one already names this command
            // as its source, the command has been applied, and marking it pending again would wait
            // for something that has happened.
            if (m_snapshots.current() &&
                m_snapshots.current()->sourceCommandId == result.commandId) {
                clearPendingCommand();
                emitState(SharedPlaybackUiStatus::synced);
            } else {
                // Replaces the provisional entry with the backend's sequence and expiry, then arms
                // the check that fetches a snapshot shortly after that expiry.
                m_commands.setPending(PendingPlaybackCommand{
                    result.commandId, result.commandSequence, command, result.expiresAtUtc});
                schedulePendingCommandExpiry(context, token, *m_commands.pending());
                emitState(SharedPlaybackUiStatus::commandPending);
            }
            co_return;
        case SharedPlaybackCommandStatus::rejected:
        case SharedPlaybackCommandStatus::expired:
            clearPendingCommand();
            emitState(SharedPlaybackUiStatus::rejected,
                      result.errorCode.value_or(valueName(result.status)));
            co_return;
        case SharedPlaybackCommandStatus::applied:
            break;
        }
        // The command is applied but its effect is not known here yet, so the pending entry goes
        // first and the state stays recovering while a snapshot is fetched.
        clearPendingCommand();
        emitState(SharedPlaybackUiStatus::recovering,
                  QStringLiteral("terminal_command_snapshot_recovery"));
        std::exception_ptr refresh;
        try {
            (void)co_await fetchSnapshotSingleFlight(token, false, QStringLiteral("snapshot"));
        } catch (...) {
            refresh = std::current_exception();
        }
        // The command is settled; only the snapshot that shows it failed, and
        // the next snapshot brings it.
        if (refresh && self) {
            m_logger.w(QStringLiteral("Shared playback applied command snapshot failed: "
                                      "session=") +
                           context->sessionId + QStringLiteral(", command=") + id +
                           QStringLiteral(", error=") + detail::coordinatorErrorText(refresh),
                       coordinatorTag());
        }
        co_return;
    }

    const std::optional<SharedPlaybackHttpException> http = commandsHttpError(failure);
    if (!http) {
        // A failed exchange leaves open whether the command arrived, so it is reconciled. Any
        // other non-HTTP error counts as a failed submission and is rethrown, even when the
        // command is no longer the current one.
        if (detail::isExchangeFailure(failure) && stillMine()) {
            co_await reconcileAmbiguousCommandSubmission(
                command, context, detail::coordinatorErrorText(failure), token);
            co_return;
        }
        if (stillMine()) {
            clearPendingCommand();
            emitState(SharedPlaybackUiStatus::rejected,
                      QStringLiteral("command_submission_failed"));
        }
        std::rethrow_exception(failure);
    }
    if (!stillMine()) {
        co_return;
    }
    const std::optional<QString> code = http->errorCode();
    // An answer is definite when it is not a network error, is below 500, is not 408 and does not
    // carry state_store_unavailable. So a 409 without that code is a refusal, while 408 and 503
    // leave the outcome open. A missing code does not prevent a definite result.
    const bool definite = !http->network && http->status() < 500 && http->status() != 408 &&
                          code != QStringLiteral("state_store_unavailable");
    if (!definite) {
        co_await reconcileAmbiguousCommandSubmission(command, context, http->toString(), token);
        co_return;
    }
    clearPendingCommand();
    const QString reason = code.value_or(http->detail);
    if (code == QStringLiteral("host_wake_requested") ||
        code == QStringLiteral("host_unavailable")) {
        // The snapshot that came with the refusal is applied before the state is emitted, so the
        // host status is announced on top of the newer snapshot.
        if (http->snapshot()) {
            applySnapshot(*http->snapshot(), m_session.attempt(), std::nullopt, false);
        }
        if (code == QStringLiteral("host_wake_requested")) {
            emitState(SharedPlaybackUiStatus::recovering,
                      QStringLiteral("command: host_wake_requested"));
        } else {
            emitState(SharedPlaybackUiStatus::hostUnavailable,
                      QStringLiteral("command: host_unavailable"));
        }
        std::rethrow_exception(failure);
    }
    if (!http->snapshot()) {
        emitState(SharedPlaybackUiStatus::rejected, reason);
        std::rethrow_exception(failure);
    }
    const PlaybackSnapshotPtr carried = http->snapshot();
    // Must be worked out before applySnapshot, which can change the current snapshot. If the
    // carried snapshot has no queue and queue revision 8 while the current queue is at 7, the
    // queue is lacking; at equal revisions the local queue still fits and no fetch is needed.
    const bool queueLacking =
        !carried->queue && (!m_snapshots.current() || !m_snapshots.current()->queue ||
                            m_snapshots.current()->queueRevision != carried->queueRevision);
    applySnapshot(*carried, m_session.attempt(), std::nullopt, false);
    emitState(SharedPlaybackUiStatus::rejected, reason);
    if (queueLacking && isCurrent(token, context)) {
        std::exception_ptr refresh;
        try {
            (void)co_await fetchSnapshotSingleFlight(token, true, QStringLiteral("snapshot"));
        } catch (...) {
            refresh = std::current_exception();
        }
        if (refresh && self) {
            m_logger.e(QStringLiteral("Shared playback conflict queue recovery failed: session=") +
                           context->sessionId + QStringLiteral(", command=") + id +
                           QStringLiteral(", error=") + detail::coordinatorErrorText(refresh),
                       utils::LogError(refresh), coordinatorTag());
        }
        if (self && isCurrent(token, context)) {
            // The refetch can emit states of its own, so the rejection is emitted again to remain
            // the last word for this command.
            emitState(SharedPlaybackUiStatus::rejected, reason);
        }
    }
    // The caller gets the original refusal, not a failure of the queue refetch, which is merely
    // logged.
    std::rethrow_exception(failure);
}

// Settles a command that may or may not have reached the backend: checks the current snapshot,
// gives the command a fresh deadline, then fetches a snapshot. If the fetch fails while the
// command is still pending, a retry is scheduled.
QCoro::Task<void> SharedPlaybackCoordinator::reconcileAmbiguousCommandSubmission(
    PlaybackCommand command, ShareSessionContextPtr context, QString error, quint64 attempt) {
    QPointer<SharedPlaybackCoordinator> self(this);
    const QString id = command.commandId;
    // No fetch is needed when the current snapshot already came from this command; its id is
    // passed on as the acknowledgement.
    if (m_snapshots.current() && m_snapshots.current()->sourceCommandId == id) {
        clearPendingCommand();
        emitSnapshotReadiness(m_snapshots.current(), id);
        co_return;
    }
    const bool longKeep = command.type == SharedPlaybackCommandType::replaceQueue ||
                          command.type == SharedPlaybackCommandType::selectTrack ||
                          command.type == SharedPlaybackCommandType::forward;
    // The deadline restarts from now, still with sequence 0. At server time 1,000,000 a seek is
    // kept until 1,010,000 and a forward until 1,045,000.
    m_commands.setPending(PendingPlaybackCommand{
        id, 0, command,
        commandsInstant(serverNowMs() + (longKeep ? kUnconfirmedKeepMs : kShortKeepMs))});
    m_logger.w(QStringLiteral("Shared playback command outcome is uncertain; reconciling "
                              "snapshot: session=") +
                   context->sessionId + QStringLiteral(", command=") + id +
                   QStringLiteral(", error=") + error,
               coordinatorTag());
    emitState(SharedPlaybackUiStatus::recovering, QStringLiteral("command_outcome_uncertain"));
    std::exception_ptr failure;
    try {
        (void)co_await fetchSnapshotSingleFlight(attempt, false, QStringLiteral("snapshot"));
    } catch (...) {
        failure = std::current_exception();
    }
    // After a successful fetch nothing more is done here. A retry makes sense only for the same
    // session and a command still pending, since either may have changed during the await.
    if (!failure || !self || !isCurrent(attempt, context) || !m_commands.isPending(id)) {
        co_return;
    }
    m_logger.e(QStringLiteral("Shared playback ambiguous command reconciliation failed: "
                              "session=") +
                   context->sessionId + QStringLiteral(", command=") + id +
                   QStringLiteral(", error=") + detail::coordinatorErrorText(failure),
               utils::LogError(failure), coordinatorTag());
    emitState(SharedPlaybackUiStatus::recovering, QStringLiteral("command_outcome_uncertain"));
    schedulePendingCommandReconciliationRetry(context, attempt, id);
}

// Compares the pending command with a list of backend statuses and updates state and timers to
// match. Returns none without a pending command, pending while it is still open, and terminal once
// it has been cleared.
SharedPlaybackCoordinator::CommandOutcome SharedPlaybackCoordinator::reconcileCommandStatuses(
    const std::vector<ShareCommandStatus> &statuses,
    const std::optional<QString> &submittingAtStart) {
    if (!m_commands.pending()) {
        return CommandOutcome::none;
    }
    // A copy, because clearing or replacing the pending entry below would change what a reference
    // points to.
    const PendingPlaybackCommand pending = *m_commands.pending();
    const ShareCommandStatus *entry = nullptr;
    for (const ShareCommandStatus &status : statuses) {
        if (status.commandId == pending.commandId) {
            entry = &status;
            break;
        }
    }
    if (entry == nullptr) {
        // Absence from the list proves nothing if the command is being submitted now or was when
        // the caller noted submittingAtStart: the list may have been made before the command
        // arrived.
        if (m_commands.submitting() == pending.commandId ||
            submittingAtStart == pending.commandId) {
            emitState(SharedPlaybackUiStatus::commandPending);
            return CommandOutcome::pending;
        }
        // An unconfirmed command may still turn up, so it is retried until its deadline. With an
        // expiry of 1,010,000 it stays uncertain at 1,009,999 and is given up at 1,010,000. A
        // command that had a sequence and is no longer listed is given up at once.
        if (pending.commandSequence == 0 &&
            serverNowMs() < pending.expiresAtUtc.toMSecsSinceEpoch()) {
            emitState(SharedPlaybackUiStatus::recovering,
                      QStringLiteral("command_outcome_uncertain"));
            if (m_session.context()) {
                schedulePendingCommandReconciliationRetry(m_session.context(), m_session.attempt(),
                                                          pending.commandId);
            }
            return CommandOutcome::pending;
        }
        clearPendingCommand();
        emitState(SharedPlaybackUiStatus::rejected, QStringLiteral("command_terminal_unknown"));
        return CommandOutcome::terminal;
    }
    if (entry->status != SharedPlaybackCommandStatus::pending) {
        clearPendingCommand();
        // An applied command is announced through the snapshot's readiness with its id as
        // acknowledgement. Rejected and expired ones show their error code, or the status name
        // when there is none.
        if (entry->status == SharedPlaybackCommandStatus::applied) {
            emitSnapshotReadiness(m_snapshots.current(), entry->commandId);
        } else {
            emitState(SharedPlaybackUiStatus::rejected,
                      entry->errorCode.value_or(valueName(entry->status)));
        }
        return CommandOutcome::terminal;
    }
    // Takes over the backend's sequence and expiry but keeps the command as it was sent. From here
    // on the command counts as confirmed, so the deadline check follows the backend's time.
    m_commands.setPending(PendingPlaybackCommand{pending.commandId, entry->commandSequence,
                                                 pending.command, entry->expiresAtUtc});
    if (m_session.context()) {
        schedulePendingCommandExpiry(m_session.context(), m_session.attempt(),
                                     *m_commands.pending());
    }
    emitState(SharedPlaybackUiStatus::commandPending);
    return CommandOutcome::pending;
}

void SharedPlaybackCoordinator::schedulePendingCommandExpiry(
    const ShareSessionContextPtr &context, quint64 attempt, const PendingPlaybackCommand &pending) {
    // Server time runs on the monotonic stopwatch of the clock estimate, so
    // a change of this computer's wall clock moves no expiry.
    const qint64 delay = pending.expiresAtUtc.toMSecsSinceEpoch() - serverNowMs();
    // A command expiring in 3,000 ms is checked after 3,000 plus the grace, giving the backend
    // time to record the outcome. One already due is checked after kRetryMs, which avoids an
    // immediate loop of fetches.
    const qint64 wait = delay < 1 ? kRetryMs : delay + kExpiryGraceMs;
    const QString id = pending.commandId;
    m_commands.armCheck(wait, this, [this, context, attempt, id]() {
        utils::spawn(reconcilePendingCommand(context, attempt, id, QStringLiteral("expiry")));
    });
}

void SharedPlaybackCoordinator::schedulePendingCommandReconciliationRetry(
    const ShareSessionContextPtr &context, quint64 attempt, const QString &commandId) {
    // The callback carries the context, attempt and id by value, and reconcilePendingCommand
    // checks them when it runs, so a timer firing for an old session or a settled command does
    // nothing.
    m_commands.armCheck(kRetryMs, this, [this, context, attempt, commandId]() {
        utils::spawn(reconcilePendingCommand(context, attempt, commandId, QStringLiteral("retry")));
    });
}

// Run by the timers: fetches a snapshot for a command still pending. The reason, expiry or retry,
// goes into the log and does not alter the steps.
QCoro::Task<void> SharedPlaybackCoordinator::reconcilePendingCommand(ShareSessionContextPtr context,
                                                                     quint64 attempt,
                                                                     QString commandId,
                                                                     QString reason) {
    QPointer<SharedPlaybackCoordinator> self(this);
    if (!isCurrent(attempt, context) || !m_commands.isPending(commandId)) {
        co_return;
    }
    m_logger.w(QStringLiteral("Shared playback pending command reconciliation started: "
                              "session=") +
                   context->sessionId + QStringLiteral(", command=") + commandId +
                   QStringLiteral(", reason=") + reason,
               coordinatorTag());
    std::exception_ptr failure;
    try {
        (void)co_await fetchSnapshotSingleFlight(attempt, false, QStringLiteral("snapshot"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self) {
        co_return;
    }
    m_logger.e(QStringLiteral("Shared playback command reconciliation failed: session=") +
                   context->sessionId + QStringLiteral(", command=") + commandId +
                   QStringLiteral(", reason=") + reason + QStringLiteral(", error=") +
                   detail::coordinatorErrorText(failure),
               utils::LogError(failure), coordinatorTag());
    // Checked again because the session or the command may have changed during the fetch. While
    // both hold, each failed fetch arms the next retry, so the command is not dropped because the
    // backend cannot be reached.
    if (isCurrent(attempt, context) && m_commands.isPending(commandId)) {
        emitState(SharedPlaybackUiStatus::recovering, QStringLiteral("command_outcome_uncertain"));
        schedulePendingCommandReconciliationRetry(context, attempt, commandId);
    }
}

} // namespace lirva::app::shared_playback
