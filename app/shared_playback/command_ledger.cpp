// The commands of a participant who controls playback: submitting one,
// keeping it pending until a snapshot or a status settles it, and settling
// outcomes that may or may not have reached the backend against fresh
// snapshots instead of reporting them as failures.
#include "app/shared_playback/command_ledger.h"

#include "app/shared_playback/host_lease.h"
#include "app/shared_playback/shared_playback_backend.h"
#include "app/shared_playback/shared_playback_coordinator_support.h"
#include "app/shared_playback/shared_playback_http_exception.h"
#include "app/shared_playback/shared_playback_realtime_event.h"
#include "app/shared_playback/shared_playback_role_context.h"
#include "app/shared_playback/snapshot_store.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <algorithm>

namespace lirva::app::shared_playback {

namespace {

using detail::coordinatorTag;
using detail::SharedPlaybackStateError;

// How long a command with an unknown outcome is kept, counted in server time. submit() gives every
// command the long span, and reconcileAmbiguous() chooses between the two by command type.
constexpr qint64 kUnconfirmedKeepMs = 45'000;
constexpr qint64 kShortKeepMs = 10'000;

// Deadlines made here are in UTC like the instants they are later compared with, and they start
// from server time, not from this computer's clock.
QDateTime commandsInstant(qint64 serverMs) {
    return QDateTime::fromMSecsSinceEpoch(serverMs, Qt::UTC);
}

} // namespace

// The time the host may spend on applying a command: 5 s, or 30 s for the types listed first, but
// never more than what is left less 250 ms. With 12'000 ms left, selectTrack gets 11'750 and pause
// gets 5'000.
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
    const qint64 left = remainingMs - 250;
    // With 250 ms or less remaining there is no time to apply anything, and 0 says so instead of a
    // negative timeout.
    if (left <= 0) {
        return 0;
    }
    return std::min(left, base);
}

// Builds the command against the snapshot currently applied, whose generation and revisions tell
// the backend which state the user acted on. Every precondition throws here, before submit() has
// marked anything as pending, so a refused call leaves the ledger as it was. The id is made on
// this side, which lets the command be recognised later even if the answer to the request is lost.
PlaybackCommand CommandLedger::newCommand(SharedPlaybackRoleContext &ctx,
                                          SharedPlaybackCommandType type,
                                          const SharedPlaybackSubmitOptions &options) {
    const ShareSessionContextPtr &context = ctx.sessionContext();
    if (!context) {
        throw SharedPlaybackStateError("No active shared playback session");
    }
    const PlaybackSnapshotPtr &snapshot = ctx.appliedSnapshot();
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
    PlaybackCommand command;
    command.connectionId = context->connectionId;
    command.commandId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    command.generation = snapshot->generation;
    command.baseRevision = snapshot->revision;
    command.queueRevision = snapshot->queueRevision;
    command.type = type;
    // Without an explicit expectation the command is tied to the track playing in the applied
    // snapshot.
    command.expectedTrackInstanceId = options.expectedTrackInstanceId
                                          ? options.expectedTrackInstanceId
                                          : snapshot->currentTrackInstanceId;
    command.targetTrackInstanceId = options.targetTrackInstanceId;
    command.payload = options.payload;
    return command;
}

// Registers the command as pending first, sends it, then passes the outcome to settleAccepted() or
// settleFailed(). Registering before the await lets a status or snapshot that overtakes the HTTP
// answer settle the command. The options are taken by value because the coroutine may outlive the
// caller's arguments.
QCoro::Task<void> CommandLedger::submit(SharedPlaybackRoleContext *ctx,
                                        SharedPlaybackCommandType type,
                                        SharedPlaybackSubmitOptions options) {
    // Guards the time after each await: when this is null, neither the context nor the ledger may
    // be touched any more.
    QPointer<QObject> self(ctx->lifetime());
    // Session and attempt are captured before the request goes out, so that the answer can be told
    // apart from one belonging to a session that has since ended or been replaced.
    Submission submission{ctx->sessionContext(), ctx->sessionAttempt(),
                          newCommand(*ctx, type, options)};
    const QString id = submission.command.commandId;
    // The caller learns the id before any state about this command is emitted.
    if (options.onCommandCreated) {
        options.onCommandCreated(id);
    }
    // While the id is marked as submitting, reconcileStatuses() does not take its absence from a
    // status list as the end of the command.
    beginSubmitting(id);
    // Sequence 0 means that the backend has not numbered the command yet, and the expiry is a
    // provisional one of 45 s. settleAccepted() replaces both with the backend's values.
    setPending(PendingPlaybackCommand{id, 0, submission.command,
                                      commandsInstant(ctx->serverNowMs() + kUnconfirmedKeepMs)});
    ctx->emitState(SharedPlaybackUiStatus::commandPending);

    // The local pointer keeps the backend alive until the request has returned, whatever happens
    // to the context meanwhile.
    const std::shared_ptr<SharedPlaybackBackend> api = ctx->backend();
    SubmitPlaybackCommandResult result;
    std::exception_ptr failure;
    try {
        result = co_await api->submitCommand(submission.context->sessionId, submission.command);
    } catch (...) {
        // Only stored here, since a coroutine cannot await inside a catch handler and settling the
        // failure has to await.
        failure = std::current_exception();
    }
    if (!self) {
        // The coordinator is gone: only a failure that is no answer of the
        // backend still reaches the caller.
        if (failure && !detail::httpErrorOf(failure)) {
            std::rethrow_exception(failure);
        }
        co_return;
    }
    // The request is over, so from here on the mark must no longer excuse a missing status.
    endSubmitting(id);
    if (!failure) {
        co_await settleAccepted(ctx, std::move(submission), std::move(result));
        co_return;
    }
    co_await settleFailed(ctx, std::move(submission), failure);
}

// The backend took the request: pending, or already settled.
QCoro::Task<void> CommandLedger::settleAccepted(SharedPlaybackRoleContext *ctx,
                                                Submission submission,
                                                SubmitPlaybackCommandResult result) {
    QPointer<QObject> self(ctx->lifetime());
    const QString id = submission.command.commandId;
    // A realtime status or a snapshot may have settled the command while the request was under
    // way. The late answer must then not make it pending again.
    if (!ctx->isCurrent(submission.attempt, submission.context) || !isPending(id)) {
        co_return;
    }
    switch (result.status) {
    case SharedPlaybackCommandStatus::pending:
        // The snapshot this command produced has already been applied, so the "pending" in the
        // answer is older news and there is nothing left to wait for.
        if (ctx->appliedSnapshot() && ctx->appliedSnapshot()->sourceCommandId == result.commandId) {
            clear();
            ctx->emitState(SharedPlaybackUiStatus::synced);
        } else {
            // The backend's sequence and expiry take the place of the provisional ones, and the
            // expiry check is armed from them.
            setPending(PendingPlaybackCommand{result.commandId, result.commandSequence,
                                              submission.command, result.expiresAtUtc});
            scheduleExpiry(*ctx, submission.context, submission.attempt, *pending());
            ctx->emitState(SharedPlaybackUiStatus::commandPending);
        }
        co_return;
    case SharedPlaybackCommandStatus::rejected:
    case SharedPlaybackCommandStatus::expired:
        clear();
        ctx->emitState(SharedPlaybackUiStatus::rejected,
                       result.errorCode.value_or(valueName(result.status)));
        co_return;
    case SharedPlaybackCommandStatus::applied:
        break;
    }
    // Cleared before the fetch, so the command stays settled whether or not the snapshot arrives.
    clear();
    ctx->emitState(SharedPlaybackUiStatus::recovering,
                   QStringLiteral("terminal_command_snapshot_recovery"));
    const std::exception_ptr refresh =
        (co_await ctx->snapshots().tryFetch(ctx, submission.attempt, false,
                                            QStringLiteral("snapshot")))
            .failure;
    // The command is settled; only the snapshot that shows it failed, and
    // the next snapshot brings it.
    if (refresh && self) {
        ctx->log().w(QStringLiteral("Shared playback applied command snapshot failed: "
                                    "session=") +
                         submission.context->sessionId + QStringLiteral(", command=") + id +
                         QStringLiteral(", error=") + detail::coordinatorErrorText(refresh),
                     coordinatorTag());
    }
}

// The request failed: a definite refusal is reported (with the snapshot it
// carries applied), anything that may have reached the backend is settled
// against snapshots.
QCoro::Task<void> CommandLedger::settleFailed(SharedPlaybackRoleContext *ctx, Submission submission,
                                              std::exception_ptr failure) {
    // Each await below may outlast the coordinator, so this is tested before the context is used
    // again.
    QPointer<QObject> self(ctx->lifetime());
    const QString id = submission.command.commandId;
    // True while the command still belongs to the running session and nobody has settled it. The
    // order matters: self is tested first because ctx must not be read once the coordinator is
    // gone. The captured references point into this coroutine's frame and so stay valid across its
    // awaits.
    const auto stillMine = [&self, this, ctx, &submission, &id]() {
        return self && ctx->isCurrent(submission.attempt, submission.context) && isPending(id);
    };
    const std::optional<SharedPlaybackHttpException> http = detail::httpErrorOf(failure);
    if (!http) {
        // The exchange broke off without an HTTP answer, so the backend may have the command all
        // the same. It is kept and checked against a snapshot, and the caller sees no failure.
        if (detail::isExchangeFailure(failure) && stillMine()) {
            co_await reconcileAmbiguous(ctx, submission.command, submission.context,
                                        detail::coordinatorErrorText(failure), submission.attempt);
            co_return;
        }
        // Other failures that are not HTTP errors end the command and go on to the caller. If it
        // was settled meanwhile, only the exception is passed on and no state is emitted.
        if (stillMine()) {
            clear();
            ctx->emitState(SharedPlaybackUiStatus::rejected,
                           QStringLiteral("command_submission_failed"));
        }
        std::rethrow_exception(failure);
    }
    // An HTTP failure for a command that is already settled, or of a session that is over, tells
    // nobody anything new and ends quietly.
    if (!stillMine()) {
        co_return;
    }
    const std::optional<QString> code = http->errorCode();
    // Only an answer that rules out the command having been taken counts as definite. A 409 does,
    // unless its code is state_store_unavailable; a 408, a 503 or a network failure does not. An
    // answer without a code passes the last test, because an empty optional differs from the text.
    const bool definite = !http->network && http->status() < 500 && http->status() != 408 &&
                          code != QStringLiteral("state_store_unavailable");
    if (!definite) {
        co_await reconcileAmbiguous(ctx, submission.command, submission.context, http->toString(),
                                    submission.attempt);
        co_return;
    }
    clear();
    const QString reason = code.value_or(http->detail);
    // Trouble with the host is shown as recovering or unavailable instead of as a rejected
    // command. The carried snapshot is applied first, so that the state emitted after it is the
    // one that stays. The caller still gets the exception.
    if (code == QStringLiteral("host_wake_requested") ||
        code == QStringLiteral("host_unavailable")) {
        if (http->snapshot()) {
            ctx->snapshots().apply(*ctx, *http->snapshot(), ctx->sessionAttempt(), std::nullopt,
                                   false);
        }
        if (code == QStringLiteral("host_wake_requested")) {
            ctx->emitState(SharedPlaybackUiStatus::recovering,
                           QStringLiteral("command: host_wake_requested"));
        } else {
            ctx->emitState(SharedPlaybackUiStatus::hostUnavailable,
                           QStringLiteral("command: host_unavailable"));
        }
        std::rethrow_exception(failure);
    }
    if (!http->snapshot()) {
        ctx->emitState(SharedPlaybackUiStatus::rejected, reason);
        std::rethrow_exception(failure);
    }
    const PlaybackSnapshotPtr carried = http->snapshot();
    const PlaybackSnapshotPtr &applied = ctx->appliedSnapshot();
    // True when the carried snapshot comes without its queue and the applied one cannot fill the
    // gap. If the carried one names queue revision 8, an applied queue of revision 8 will do, but
    // one of revision 7 will not. This has to be worked out before apply(), which may replace the
    // applied snapshot it looks at.
    const bool queueLacking = !carried->queue && (!applied || !applied->queue ||
                                                  applied->queueRevision != carried->queueRevision);
    ctx->snapshots().apply(*ctx, *carried, ctx->sessionAttempt(), std::nullopt, false);
    ctx->emitState(SharedPlaybackUiStatus::rejected, reason);
    if (queueLacking && ctx->isCurrent(submission.attempt, submission.context)) {
        const std::exception_ptr refresh =
            (co_await ctx->snapshots().tryFetch(ctx, submission.attempt, true,
                                                QStringLiteral("snapshot")))
                .failure;
        if (refresh && self) {
            ctx->log().e(
                QStringLiteral("Shared playback conflict queue recovery failed: session=") +
                    submission.context->sessionId + QStringLiteral(", command=") + id +
                    QStringLiteral(", error=") + detail::coordinatorErrorText(refresh),
                utils::LogError(refresh), coordinatorTag());
        }
        // Emitted once more, so that the refusal and its reason, not something the fetch reported,
        // are the last state shown.
        if (self && ctx->isCurrent(submission.attempt, submission.context)) {
            ctx->emitState(SharedPlaybackUiStatus::rejected, reason);
        }
    }
    // Needs neither the context nor the ledger, so it also runs when the coordinator went away
    // during the fetch.
    std::rethrow_exception(failure);
}

// Settles a command of unknown outcome by looking for its effect instead of sending it again,
// which could carry it out twice. It keeps the command pending under a new deadline and fetches a
// snapshot. A retry is armed here only if that fetch fails.
QCoro::Task<void> CommandLedger::reconcileAmbiguous(SharedPlaybackRoleContext *ctx,
                                                    PlaybackCommand command,
                                                    ShareSessionContextPtr context, QString error,
                                                    quint64 attempt) {
    QPointer<QObject> self(ctx->lifetime());
    const QString id = command.commandId;
    // The applied snapshot already names this command as its source, which proves that it went
    // through, so no fetch is needed.
    if (ctx->appliedSnapshot() && ctx->appliedSnapshot()->sourceCommandId == id) {
        clear();
        ctx->emitSnapshotReadiness(ctx->appliedSnapshot(), id);
        co_return;
    }
    // A pause that becomes uncertain at server time 100'000 is kept until 110'000, a selectTrack
    // until 145'000. The choice is separate from the host's apply timeout, where setShuffle
    // belongs to the long group; here it is short.
    const bool longKeep = command.type == SharedPlaybackCommandType::replaceQueue ||
                          command.type == SharedPlaybackCommandType::selectTrack ||
                          command.type == SharedPlaybackCommandType::forward;
    // The sequence is 0 again, which makes reconcileStatuses() keep waiting until this deadline
    // when a list does not mention the command.
    setPending(PendingPlaybackCommand{
        id, 0, command,
        commandsInstant(ctx->serverNowMs() + (longKeep ? kUnconfirmedKeepMs : kShortKeepMs))});
    ctx->log().w(QStringLiteral("Shared playback command outcome is uncertain; reconciling "
                                "snapshot: session=") +
                     context->sessionId + QStringLiteral(", command=") + id +
                     QStringLiteral(", error=") + error,
                 coordinatorTag());
    ctx->emitState(SharedPlaybackUiStatus::recovering, QStringLiteral("command_outcome_uncertain"));
    const std::exception_ptr failure =
        (co_await ctx->snapshots().tryFetch(ctx, attempt, false, QStringLiteral("snapshot")))
            .failure;
    // After a successful fetch nothing is cleared or armed here. After a failed one a retry makes
    // sense only while the same command is pending in the same session.
    if (!failure || !self || !ctx->isCurrent(attempt, context) || !isPending(id)) {
        co_return;
    }
    ctx->log().e(QStringLiteral("Shared playback ambiguous command reconciliation failed: "
                                "session=") +
                     context->sessionId + QStringLiteral(", command=") + id +
                     QStringLiteral(", error=") + detail::coordinatorErrorText(failure),
                 utils::LogError(failure), coordinatorTag());
    ctx->emitState(SharedPlaybackUiStatus::recovering, QStringLiteral("command_outcome_uncertain"));
    scheduleRetry(*ctx, context, attempt, id);
}

// Compares the pending command with a list of statuses from the backend and says whether nothing
// was pending, the command still is, or it has ended. A missing entry is the hard case: it may
// mean that the backend has not seen the command yet, or that it no longer knows it.
CommandLedger::StatusOutcome
CommandLedger::reconcileStatuses(SharedPlaybackRoleContext &ctx,
                                 const std::vector<ShareCommandStatus> &statuses,
                                 const std::optional<QString> &submittingAtStart) {
    if (!m_pending) {
        return StatusOutcome::none;
    }
    // A copy, because clear() and setPending() below change the member while these values are
    // still needed.
    const PendingPlaybackCommand pendingCommand = *m_pending;
    const ShareCommandStatus *entry = nullptr;
    for (const ShareCommandStatus &status : statuses) {
        if (status.commandId == pendingCommand.commandId) {
            entry = &status;
            break;
        }
    }
    if (entry == nullptr) {
        // The list may have been drawn up before the backend received the command, so its absence
        // proves nothing. The second test covers a submission that has ended since the caller
        // noted its id.
        if (m_submitting == pendingCommand.commandId ||
            submittingAtStart == pendingCommand.commandId) {
            ctx.emitState(SharedPlaybackUiStatus::commandPending);
            return StatusOutcome::pending;
        }
        // An unnumbered command gets the benefit of the doubt until its deadline. With an expiry
        // of 145'000 it is retried at 120'000 and given up at 145'000. One that the backend had
        // numbered is given up at once when it is not listed.
        if (pendingCommand.commandSequence == 0 &&
            ctx.serverNowMs() < pendingCommand.expiresAtUtc.toMSecsSinceEpoch()) {
            ctx.emitState(SharedPlaybackUiStatus::recovering,
                          QStringLiteral("command_outcome_uncertain"));
            if (ctx.sessionContext()) {
                scheduleRetry(ctx, ctx.sessionContext(), ctx.sessionAttempt(),
                              pendingCommand.commandId);
            }
            return StatusOutcome::pending;
        }
        clear();
        ctx.emitState(SharedPlaybackUiStatus::rejected, QStringLiteral("command_terminal_unknown"));
        return StatusOutcome::terminal;
    }
    // Any status but pending ends the command. For an applied one the snapshot already held is
    // announced with the command's id, and no further fetch is started here.
    if (entry->status != SharedPlaybackCommandStatus::pending) {
        clear();
        if (entry->status == SharedPlaybackCommandStatus::applied) {
            ctx.emitSnapshotReadiness(ctx.appliedSnapshot(), entry->commandId);
        } else {
            ctx.emitState(SharedPlaybackUiStatus::rejected,
                          entry->errorCode.value_or(valueName(entry->status)));
        }
        return StatusOutcome::terminal;
    }
    // The backend's sequence and expiry replace what was held, and the check is armed anew because
    // its old delay was reckoned from the former expiry.
    setPending(PendingPlaybackCommand{pendingCommand.commandId, entry->commandSequence,
                                      pendingCommand.command, entry->expiresAtUtc});
    if (ctx.sessionContext()) {
        scheduleExpiry(ctx, ctx.sessionContext(), ctx.sessionAttempt(), *m_pending);
    }
    ctx.emitState(SharedPlaybackUiStatus::commandPending);
    return StatusOutcome::pending;
}

void CommandLedger::scheduleExpiry(SharedPlaybackRoleContext &ctx,
                                   const ShareSessionContextPtr &context, quint64 attempt,
                                   const PendingPlaybackCommand &pendingCommand) {
    // Server time runs on the monotonic stopwatch of the clock estimate, so
    // a change of this computer's wall clock moves no expiry.
    const qint64 delay = pendingCommand.expiresAtUtc.toMSecsSinceEpoch() - ctx.serverNowMs();
    // With 8'000 ms to go the check waits 8'000 plus the grace, which leaves the backend time to
    // report the end by itself. An expiry that is already due would give a zero or negative wait,
    // so the retry interval is used instead.
    const qint64 wait = delay < 1 ? kRetryMs : delay + kExpiryGraceMs;
    const QString id = pendingCommand.commandId;
    SharedPlaybackRoleContext *const owner = &ctx;
    // The captured session, attempt and id are compared again when the check fires, so one armed
    // for an earlier command or session does nothing.
    armCheck(wait, ctx.lifetime(), [this, owner, context, attempt, id]() {
        utils::spawn(reconcilePending(owner, context, attempt, id, QStringLiteral("expiry")));
    });
}

// Forms a loop with reconcilePending(), which arms it again after each failed fetch. There is no
// limit on the tries; the loop ends when a fetch succeeds, the command is settled or the session
// changes.
void CommandLedger::scheduleRetry(SharedPlaybackRoleContext &ctx,
                                  const ShareSessionContextPtr &context, quint64 attempt,
                                  const QString &commandId) {
    SharedPlaybackRoleContext *const owner = &ctx;
    armCheck(kRetryMs, ctx.lifetime(), [this, owner, context, attempt, commandId]() {
        utils::spawn(reconcilePending(owner, context, attempt, commandId, QStringLiteral("retry")));
    });
}

// Run by the expiry check, by the retry and by reject(). It fetches a snapshot and on success
// neither clears nor rearms anything itself. Two of its callers start it detached with nobody
// awaiting it, which is why a failed fetch is logged here and not thrown.
QCoro::Task<void> CommandLedger::reconcilePending(SharedPlaybackRoleContext *ctx,
                                                  ShareSessionContextPtr context, quint64 attempt,
                                                  QString commandId, QString reason) {
    QPointer<QObject> self(ctx->lifetime());
    if (!ctx->isCurrent(attempt, context) || !isPending(commandId)) {
        co_return;
    }
    ctx->log().w(QStringLiteral("Shared playback pending command reconciliation started: "
                                "session=") +
                     context->sessionId + QStringLiteral(", command=") + commandId +
                     QStringLiteral(", reason=") + reason,
                 coordinatorTag());
    const std::exception_ptr failure =
        (co_await ctx->snapshots().tryFetch(ctx, attempt, false, QStringLiteral("snapshot")))
            .failure;
    if (!failure || !self) {
        co_return;
    }
    ctx->log().e(QStringLiteral("Shared playback command reconciliation failed: session=") +
                     context->sessionId + QStringLiteral(", command=") + commandId +
                     QStringLiteral(", reason=") + reason + QStringLiteral(", error=") +
                     detail::coordinatorErrorText(failure),
                 utils::LogError(failure), coordinatorTag());
    // Checked again because the command may have been settled during the fetch. The failure is
    // then logged, but it neither changes the state nor arms a retry.
    if (ctx->isCurrent(attempt, context) && isPending(commandId)) {
        ctx->emitState(SharedPlaybackUiStatus::recovering,
                       QStringLiteral("command_outcome_uncertain"));
        scheduleRetry(*ctx, context, attempt, commandId);
    }
}

// The host's side: takes a participant's command from the channel and hands it to the player. It
// must be called with a session active, since the context is read at once. Other participants
// ignore the event.
void CommandLedger::receiveRequested(SharedPlaybackRoleContext &ctx,
                                     const SharedPlaybackRealtimeEvent &event) {
    const ShareSessionContextPtr &context = ctx.sessionContext();
    if (!context->capabilities.isHost || !event.payload.is_object()) {
        return;
    }
    PendingPlaybackCommand command = PendingPlaybackCommand::fromJson(event.payload);
    if (!command.command.type) {
        // A command this app cannot name is never carried out: guessing one
        // would change playback for everyone.
        ctx.log().w(QStringLiteral("Shared playback command of unknown type refused: session=") +
                        context->sessionId + QStringLiteral(", command=") + command.commandId,
                    coordinatorTag());
        return;
    }
    // The channel may deliver a message again (a recovered subscription
    // replays what it missed): a command reaches the player once, or every
    // participant's track would skip or seek twice.
    if (!handOver(command.commandId)) {
        ctx.log().w(QStringLiteral("Shared playback repeated command ignored: session=") +
                        context->sessionId + QStringLiteral(", command=") + command.commandId,
                    coordinatorTag());
        return;
    }
    // Only a command that passed both refusals ends the recovery. It is made pending before the
    // player hears of it, because reject() ignores a command that is not pending and the player
    // may answer straight away.
    ctx.host().endCommandRecovery();
    setPending(command);
    ctx.emitState(SharedPlaybackUiStatus::applying);
    ctx.emitHostCommand(command);
}

// Applies status messages from the channel to the pending command. The event is held by reference,
// so everything needed from it must be read before the single await at the end.
QCoro::Task<void> CommandLedger::receiveStatus(SharedPlaybackRoleContext *ctx,
                                               const SharedPlaybackRealtimeEvent &event,
                                               quint64 attempt) {
    if (!event.payload.is_array()) {
        co_return;
    }
    const ShareSessionContextPtr context = ctx->sessionContext();
    bool applied = false;
    for (const Json &entry : event.payload) {
        // clear() below empties the pending command, so the entries after the one that settled it
        // are passed over.
        if (!entry.is_object() || !m_pending) {
            continue;
        }
        if (decode::text(entry, "commandId", {}) != m_pending->commandId) {
            continue;
        }
        // A status that cannot be read counts as rejected, so the command does not wait on a word
        // this app does not know.
        const SharedPlaybackCommandStatus status =
            sharedEnumByName(entry.value("status", Json()), SharedPlaybackCommandStatus::rejected);
        if (status == SharedPlaybackCommandStatus::pending) {
            // Still waiting for the host: the command stays pending, and its
            // expiry check stays armed (with the server's newer word on when
            // it expires, when it gives one).
            PendingPlaybackCommand still = *m_pending;
            // An expiry that is not after the epoch counts as not given, and then the sequence is
            // left alone too. Otherwise the sequence only moves forward: 5 arriving after 7 leaves
            // 7.
            if (const ShareCommandStatus read = ShareCommandStatus::fromJson(entry);
                read.expiresAtUtc.toMSecsSinceEpoch() > 0) {
                still.expiresAtUtc = read.expiresAtUtc;
                still.commandSequence = std::max(read.commandSequence, still.commandSequence);
            }
            setPending(still);
            if (context) {
                scheduleExpiry(*ctx, context, attempt, still);
            }
            continue;
        }
        clear();
        if (status == SharedPlaybackCommandStatus::rejected ||
            status == SharedPlaybackCommandStatus::expired) {
            ctx->emitState(SharedPlaybackUiStatus::rejected,
                           decode::text(entry, "errorCode").value_or(valueName(status)));
        } else if (status == SharedPlaybackCommandStatus::applied) {
            // Only noted here; the fetch waits until the loop has finished reading the event.
            applied = true;
        }
    }
    if (applied && ctx->isCurrent(attempt, context)) {
        ctx->emitState(SharedPlaybackUiStatus::recovering,
                       QStringLiteral("command_applied_snapshot_recovery"));
        co_await ctx->snapshots().fetch(ctx, attempt, false, QStringLiteral("snapshot"));
    }
}

// Tells the backend that the host did not carry out a command. The refusal travels as an
// observation that repeats the applied snapshot's track, player state and position and adds the
// error code. The ledger does not clear the command itself but fetches a snapshot afterwards.
QCoro::Task<void> CommandLedger::reject(SharedPlaybackRoleContext *ctx,
                                        PendingPlaybackCommand command, QString errorCode) {
    QPointer<QObject> self(ctx->lifetime());
    const ShareSessionContextPtr context = ctx->sessionContext();
    if (!context) {
        throw SharedPlaybackStateError("No active shared playback session");
    }
    const quint64 token = ctx->sessionAttempt();
    // A command that is already settled, or that stems from another generation of the session,
    // needs no answer.
    if (!isPending(command.commandId) || context->generation != command.command.generation) {
        co_return;
    }
    // Holds its own share of the snapshot, since commitObservation() is given a reference to it
    // and another one may be applied during the await.
    const PlaybackSnapshotPtr snapshot = ctx->appliedSnapshot();
    if (!snapshot) {
        throw SharedPlaybackStateError("Snapshot is not available");
    }
    NativeApplyAck ack;
    ack.commandId = command.commandId;
    ack.generation = snapshot->generation;
    ack.queueRevision = snapshot->queueRevision;
    ack.actualTrackInstanceId = snapshot->currentTrackInstanceId;
    ack.playerState = snapshot->playerState;
    ack.positionMs = snapshot->positionMs;
    ack.readyQueueCount = 0;
    ack.errorCode = errorCode;
    std::exception_ptr failure;
    try {
        co_await ctx->host().commitObservation(ctx, ack, *snapshot);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const std::optional<SharedPlaybackHttpException> http = detail::httpErrorOf(failure);
        const std::optional<QString> code = http ? http->errorCode() : std::nullopt;
        // These three codes say that the command is over or failed to apply, which is what was
        // being reported, so they continue like a success. Anything else is thrown on with the
        // command still pending, including a failure without a code, because an empty optional
        // differs from all three.
        if (code != QStringLiteral("native_apply_failed") &&
            code != QStringLiteral("command_terminal") &&
            code != QStringLiteral("command_expired")) {
            std::rethrow_exception(failure);
        }
    }
    if (self && ctx->isCurrent(token, context) && isPending(command.commandId)) {
        co_await reconcilePending(ctx, context, token, command.commandId,
                                  QStringLiteral("host_rejection"));
    }
}

// Ends the pending command in one step: its check is stopped along with it, so no expiry or retry
// fires for a settled command. The ids of commands already handed over are kept, so a repeat is
// still refused afterwards.
void CommandLedger::clear() {
    m_check.stop();
    m_pending.reset();
    m_submitting.reset();
}

// Compares the id first: if command B was submitted while the answer to A was outstanding, A's
// late return must not remove B's mark.
void CommandLedger::endSubmitting(const QString &commandId) {
    if (m_submitting == commandId) {
        m_submitting.reset();
    }
}

// Returns true the first time an id is seen and records it at once, before the player gets the
// command. Only the latest kHandedMemory ids are remembered, the oldest being dropped first, so
// the list stays bounded over a long session.
bool CommandLedger::handOver(const QString &commandId) {
    if (std::find(m_handed.begin(), m_handed.end(), commandId) != m_handed.end()) {
        return false;
    }
    m_handed.push_back(commandId);
    if (m_handed.size() > kHandedMemory) {
        m_handed.pop_front();
    }
    return true;
}

} // namespace lirva::app::shared_playback
