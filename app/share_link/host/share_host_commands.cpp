// The host carries out the commands of controllers on its own player: one at
// a time, each within its time budget, verified through the observations it
// commits, or rejected with a code the controllers can read.
#include "app/apple/common/resource_json.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_events.h"
#include "app/services/common/audio_service.h"
#include "app/share_link/host/share_host_role.h"
#include "app/share_link/host/shared_native_next.h"
#include "app/share_link/share_link_log.h"
#include "app/share_link/share_role_context.h"
#include "app/share_link/shared_position_math.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "utils/logger.h"
#include "utils/scheduler.h"
#include "utils/spawn.h"
#include "utils/type_name.h"

#include <QtCore/QHashFunctions>

#include <algorithm>
#include <random>

namespace lirva::app::share_link {

using services::common::PlaybackOperation;
using services::common::PlaybackOperationCancelled;
using shared_playback::SharedPlaybackCommandType;

namespace {

// How long finishing waits for an apply step that a cancel did not stop:
// a native call that never answers must not hold every later command.
constexpr qint64 kApplySettleLimitMs = 5'000;
// Beyond a day either way a command's remaining time means nothing more.
constexpr double kHostBudgetBoundMs = 86'400'000.0;

// Finds the position of an instance id in a queue. A missing id and an id that is not in the queue
// both give an empty result, so callers answer both in the same way. If an id occurs twice, the
// lower index wins.
std::optional<int> hostIndexOfInstance(const std::vector<SharedQueueItem> &queue,
                                       const std::optional<QString> &instance) {
    if (!instance) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < queue.size(); ++i) {
        if (queue[i].trackInstanceId == *instance) {
            return int(i);
        }
    }
    return std::nullopt;
}

// Picks the commands that may rebuild the whole queue through `playHostQueue`. `finishHostCommand`
// uses it to decide whether an interrupted command needs the bloc to reconcile its queue. A
// command without a type compares unequal to all three and counts as not structural.
bool hostIsStructural(const std::optional<SharedPlaybackCommandType> &type) {
    return type == SharedPlaybackCommandType::selectTrack ||
           type == SharedPlaybackCommandType::replaceQueue ||
           type == SharedPlaybackCommandType::setShuffle;
}

QString hostTypeText(const PendingPlaybackCommand &command) {
    return command.command.type ? shared_playback::valueName(*command.command.type)
                                : QStringLiteral("null");
}

// Takes the task by value so that it lives in this coroutine's frame for the whole wait. Because
// no exception leaves here, `sendCancel` gets to complete its signal even when the native cancel
// fails.
QCoro::Task<void> hostIgnoreFailure(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        // The native cancel is best effort: the player may be gone.
    }
}

} // namespace

// One command under execution: what it was started against and how its
// apply step and native cancel went.
struct ShareHostRole::HostCommandRun {
    // How the wait for the apply step ended.
    enum class Race {
        // The apply step ended in some way: success, a rejection code or an exception. Which one
        // it was is read from `applied`, not from here.
        applied,
        // Set by `cancelActiveHostOperation`, so that the waiting side wakes without the native
        // call having to return first.
        cancelled
    };
    // A copy, because the coordinator's pending command can change or vanish while this one is
    // still being carried out.
    PendingPlaybackCommand command;
    // The connection the command belongs to. `verifyHostCommand` compares this pointer with the
    // coordinator's current one, so a reconnect ends the run even if the generation number is the
    // same.
    ShareSessionContextPtr context;
    std::shared_ptr<playback::CurrentPlayBloc> bloc;
    // The view model from before the apply step touched the player. It is handed to the reconcile
    // event if a structural command is interrupted halfway.
    std::optional<CurrentPlayViewModel> previous;
    std::shared_ptr<PlaybackOperation> operation;
    // Completed by the apply step (with its rejection code) or its failure.
    utils::SharedCompletion<std::optional<QString>> applied;
    // Completed when the apply step ends or the operation is cancelled.
    utils::SharedCompletion<Race> race;
    // Empty until a native cancel has been sent. Its presence stops a second one, since the
    // reject, fail and finish steps can each ask for it on the same run.
    std::optional<utils::SharedCompletion<bool>> nativeCancel;
    // Start of the time budget. The verification loop measures from here, so time spent in the
    // apply step counts against it too.
    qint64 startedAtMs = 0;
    // Whether the apply step was spawned: a command refused before it (its
    // budget already gone) has nothing to wait for or cancel natively.
    bool applyStarted = false;
};

// Both chain tails start out completed. The first command and the first observation wait for the
// tail before them, and with an open one they would wait forever.
ShareHostRole::ShareHostRole(ShareRoleContext &context, Controller &controller)
    : context_(context), controller_(controller), queueBuilder_(context.services().newUuid) {
    observationTail_.complete(true);
    hostCommandTail_.complete(true);
}

ShareHostRole::~ShareHostRole() = default;

// Accepts a command once by its id, whether it is still waiting, running or already done. The id
// is recorded before the link is spawned, so a repeat that arrives during the wait is skipped. The
// coordinator's context is captured now, not when the command's turn comes, which lets the link
// notice a reconnect in between.
void ShareHostRole::onHostCommand(const PendingPlaybackCommand &command) {
    const QString &id = command.commandId;
    if (handledHostCommandIds_.contains(id) || queuedHostCommandIds_.contains(id)) {
        context_.log().d(QStringLiteral("Host command skipped: reason=already_seen, command=") + id,
                         log_text::tag());
        return;
    }
    queuedHostCommandIds_.insert(id);
    utils::spawn(runHostCommandLink(command, context_.coordinator().context()));
}

// True also for commands that were rejected, failed or dropped because their connection ended:
// handled means that their turn is over. Only a limited number of recent ids is remembered, so a
// very old id can read as not handled.
bool ShareHostRole::isHostCommandHandled(const QString &commandId) const {
    return handledHostCommandIds_.contains(commandId);
}

// Waits for the commands queued up to this call. The tail is copied first, so a command that
// arrives during the wait gets a later tail and does not prolong it.
QCoro::Task<void> ShareHostRole::waitForHostCommands() {
    const utils::SharedCompletion<bool> tail = hostCommandTail_;
    (void)co_await tail.waitAsync();
}

// One link of the command chain. With A running and B and C queued, B waits for A's tail and C for
// B's, so at most one command works on the player. Every way out has to complete this link's own
// tail, or all later commands would hang. The alive token is copied first because the role may be
// destroyed during any wait, after which no member may be touched.
QCoro::Task<void> ShareHostRole::runHostCommandLink(PendingPlaybackCommand command,
                                                    ShareSessionContextPtr context) {
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    const utils::SharedCompletion<bool> previous = hostCommandTail_;
    utils::SharedCompletion<bool> tail;
    // Replaced before the first suspension. If this came after the wait, two commands could both
    // read the same predecessor and then run side by side.
    hostCommandTail_ = tail;
    (void)co_await previous.waitAsync();
    if (!*alive) {
        tail.complete(true);
        co_return;
    }
    // A command whose connection was replaced while it waited is not executed. It still passes
    // through the bookkeeping below and ends up as handled.
    if (context && context_.coordinator().isCurrentContext(context)) {
        try {
            // Whatever escapes the execution, such as the missing scheduler reported by
            // `startHostCommandRun`, is logged here and goes no further, so one failed command
            // does not break the chain.
            co_await executeHostCommand(command);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            if (*alive) {
                context_.log().e(QStringLiteral("Host command reconciliation failed: ") +
                                     command.commandId + QStringLiteral(", error=") +
                                     utils::describeError(error).text,
                                 utils::LogError(error), log_text::tag());
            }
        }
    }
    if (!*alive) {
        tail.complete(true);
        co_return;
    }
    // The id moves from queued to handled without a suspension in between, so `onHostCommand`
    // finds it in one of the two sets at any moment.
    queuedHostCommandIds_.erase(command.commandId);
    // The order list grows only when the set did. Both therefore hold the same ids, and the
    // eviction below removes exactly one id from each.
    if (handledHostCommandIds_.insert(command.commandId).second) {
        handledHostCommandOrder_.push_back(command.commandId);
    }
    // Forgets the oldest ids first, which keeps the memory bounded in a long session while recent
    // repeats are still recognised.
    while (handledHostCommandOrder_.size() > kHandledHostCommandLimit) {
        handledHostCommandIds_.erase(handledHostCommandOrder_.front());
        handledHostCommandOrder_.pop_front();
    }
    tail.complete(true);
}

// Takes one command through start, apply, verify and finish. A rejection code, a cancel, a timeout
// and any other failure each leave the normal path at a different point, but all of them set
// `reconcile` and meet again in `finishHostCommand`. An apply step that returns without a code is
// not yet success: `verifyHostCommand` has to see the command settled.
QCoro::Task<void> ShareHostRole::executeHostCommand(PendingPlaybackCommand command) {
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    const std::shared_ptr<HostCommandRun> run = startHostCommandRun(command);
    if (!run) {
        co_return;
    }
    const qint64 budget = hostCommandBudgetMs(command);
    bool reconcile = false;
    std::exception_ptr failure;
    bool timedOut = false;
    try {
        // Thrown inside the try so that an expired command takes the timeout path and its
        // controller gets an answer. `applyStarted` is still false then, so nothing is cancelled
        // on the player.
        if (budget < 1) {
            throw utils::TimeoutError("Command already expired");
        }
        const std::optional<QString> code = co_await raceHostApplyStep(run, budget);
        if (!*alive) {
            co_return;
        }
        if (code) {
            // The refusal may come after the player was already touched, for example when a queue
            // could not be built after a native skip was tried. That is why a rejected command is
            // reconciled too.
            co_await rejectHostCommandWithCode(run, *code);
            reconcile = true;
        } else {
            co_await verifyHostCommand(run, budget);
        }
    } catch (const PlaybackOperationCancelled &) {
        // A cancelled command sends no rejection from here; what remains is to bring the published
        // state back in line with the player.
        reconcile = true;
    } catch (const utils::TimeoutError &) {
        timedOut = true;
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive) {
        co_return;
    }
    // Handled after the try block because a coroutine may not `co_await` inside a catch handler.
    // The handlers above only record what happened.
    if (failure) {
        reconcile = true;
        co_await failHostCommand(run, failure, timedOut);
        if (!*alive) {
            co_return;
        }
    }
    co_await finishHostCommand(run, reconcile);
}

// Checks that the command may still run and registers it as the active one. Null means that this
// device is not the host, or that the generation or the pending command no longer matches; such a
// command ends quietly without a rejection, because it is no longer the one awaiting an answer.
std::shared_ptr<ShareHostRole::HostCommandRun>
ShareHostRole::startHostCommandRun(const PendingPlaybackCommand &command) {
    const ShareSessionContextPtr context = context_.coordinator().context();
    const std::shared_ptr<playback::CurrentPlayBloc> bloc = context_.currentPlayBloc();
    const std::optional<PendingPlaybackCommand> &pending = context_.coordinator().pendingCommand();
    if (context_.closed() || !context || !context->capabilities.isHost ||
        context->generation != command.command.generation || !pending ||
        pending->commandId != command.commandId) {
        return nullptr;
    }
    if (!context_.services().scheduler) {
        throw std::logic_error("No scheduler for shared command budgets");
    }
    auto run = std::make_shared<HostCommandRun>();
    run->command = command;
    run->context = context;
    run->bloc = bloc;
    run->previous = bloc->state().data();
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    const qint64 generation = command.command.generation;
    // The operation stays active only while role, connection, generation and player are the ones
    // it started with. The alive token is tested first, since the operation can outlive the role
    // and the later tests use `this`.
    run->operation = std::make_shared<PlaybackOperation>(command.commandId, [this, alive, context,
                                                                             bloc, generation]() {
        return *alive && !context_.closed() && context_.coordinator().isCurrentContext(context) &&
               context_.coordinator().context()->generation == generation &&
               context_.currentPlayBloc() == bloc;
    });
    // Operation and run are set together here and cleared together in `releaseActiveHostRun`.
    // `cancelActiveHostOperation` needs both: one to mark the cancel, the other to wake the
    // waiting side.
    activeHostOperation_ = run->operation;
    activeHostRun_ = run;
    run->startedAtMs = context_.nowMs();
    return run;
}

// Turns the server's expiry time into a local budget, using the coordinator's server clock so that
// a wrong local clock does not shorten or extend it. An expiry 4,000 ms ahead gives a remaining
// time of 4,000, and one that has passed gives a negative number. A command without a type is
// measured as play here and refused later in `applyHostCommand`.
qint64 ShareHostRole::hostCommandBudgetMs(const PendingPlaybackCommand &command) const {
    // In double: both times come from the server, so their difference may
    // not fit.
    const qint64 remaining =
        qint64(std::clamp(double(command.expiresAtUtc.toMSecsSinceEpoch()) -
                              double(context_.coordinator().clock().serverNowMs()),
                          -kHostBudgetBoundMs, kHostBudgetBoundMs));
    return shared_playback::sharedPlaybackHostApplyTimeout(
        command.command.type.value_or(SharedPlaybackCommandType::play), remaining);
}

qint64 ShareHostRole::hostCommandElapsedMs(const std::shared_ptr<HostCommandRun> &run) const {
    return context_.nowMs() - run->startedAtMs;
}

// The test for a settled command: once the coordinator's pending command is gone or is another
// one, this command needs neither more verification nor a rejection.
bool ShareHostRole::isHostCommandStillPending(const QString &commandId) const {
    const std::optional<PendingPlaybackCommand> &now = context_.coordinator().pendingCommand();
    return now && now->commandId == commandId;
}

// Asks the player once to drop the native work of this command. It does not wait for the answer,
// so a rejection is not held up by a player that hangs; `finishHostCommand` waits for it later,
// with a limit.
void ShareHostRole::sendHostNativeCancel(const std::shared_ptr<HostCommandRun> &run) {
    services::common::AudioService *audio = run->bloc->deps().audio;
    if (!audio || !run->applyStarted || run->nativeCancel) {
        return;
    }
    utils::SharedCompletion<bool> cancelled;
    run->nativeCancel = cancelled;
    // The lambda captures nothing and receives everything as parameters. A coroutine's parameters
    // are kept in its frame, while captures would vanish with the lambda object when this function
    // returns.
    auto sendCancel = [](QCoro::Task<void> task,
                         utils::SharedCompletion<bool> done) -> QCoro::Task<void> {
        co_await hostIgnoreFailure(std::move(task));
        done.complete(true);
    };
    utils::spawn(sendCancel(audio->cancelPlaybackOperation(run->command.commandId), cancelled));
}

// Runs the apply step as a coroutine of its own and waits until it ends, the command is cancelled
// or the budget runs out. A native call cannot be torn down from outside, so after a cancel or
// timeout the step may still be running; `run` is shared to keep its data valid until then.
QCoro::Task<std::optional<QString>>
ShareHostRole::raceHostApplyStep(std::shared_ptr<HostCommandRun> run, qint64 budget) {
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    auto applyRun = [](ShareHostRole *self, std::shared_ptr<HostCommandRun> r,
                       std::shared_ptr<const bool> guard) -> QCoro::Task<void> {
        try {
            std::optional<QString> code = co_await self->applyHostCommand(r->command, r->operation);
            r->applied.complete(std::move(code));
        } catch (...) {
            r->applied.fail(std::current_exception());
        }
        (void)guard;
        // Comes after `applied` has been completed or failed. The waiting side relies on this
        // order: when it sees `applied` as the outcome, the result is already there to read.
        r->race.complete(HostCommandRun::Race::applied);
    };
    // Set before the spawn, so that a cancel arriving as soon as the step runs is also sent to the
    // player.
    run->applyStarted = true;
    utils::spawn(applyRun(this, run, alive));
    const HostCommandRun::Race outcome =
        co_await run->race.waitAsync(context_.services().scheduler, budget);
    // The empty result does not mean success here. The caller checks its own alive token right
    // after this returns and stops.
    if (!*alive) {
        co_return std::nullopt;
    }
    // A cancel that arrives after the step has finished does not hide its result: the code or
    // failure is still read below.
    if (outcome == HostCommandRun::Race::cancelled && !run->applied.isCompleted()) {
        throw PlaybackOperationCancelled();
    }
    std::optional<QString> code = co_await run->applied.waitAsync();
    co_return code;
}

// Stops the operation before telling the controllers, so that no late part of the step goes on
// working for a command already reported as refused. The coordinator is held by a shared pointer
// because the role may drop it while the rejection is being sent.
QCoro::Task<void> ShareHostRole::rejectHostCommandWithCode(std::shared_ptr<HostCommandRun> run,
                                                           QString code) {
    cancelActiveHostOperation();
    run->operation->cancel();
    sendHostNativeCancel(run);
    const PendingPlaybackCommand &command = run->command;
    context_.log().w(QStringLiteral("Shared command rejected by host: command=") +
                         command.commandId + QStringLiteral(", type=") + hostTypeText(command) +
                         QStringLiteral(", code=") + code,
                     log_text::tag());
    std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
        context_.sharedCoordinator();
    co_await coordinator->rejectHostCommand(command, code);
}

// Waits until the command is no longer pending, reading the player again at intervals. Returning
// means that it was settled or has lost its connection; a timeout means that the budget ended with
// the command still open. The first observation stands outside any try, so its failure fails the
// command, while failures of later ones are tolerated.
QCoro::Task<void> ShareHostRole::verifyHostCommand(std::shared_ptr<HostCommandRun> run,
                                                   qint64 budget) {
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    const std::shared_ptr<playback::CurrentPlayBloc> bloc = run->bloc;
    const QString id = run->command.commandId;
    co_await enqueueCurrentPlayObservation(bloc->state(), std::nullopt, true);
    if (!*alive) {
        co_return;
    }
    while (true) {
        // Tested before everything else, because the final read may have settled the command just
        // as the time ran out. In that case this is a normal end and not a timeout.
        if (hostCommandElapsedMs(run) >= budget) {
            if (isHostCommandStillPending(id)) {
                throw utils::TimeoutError("Native result was not observed");
            }
            co_return;
        }
        if (run->operation->isCancelled() || !run->operation->isActive()) {
            throw PlaybackOperationCancelled();
        }
        // This reference is used only up to the next suspension. The pointer comparison comes
        // first in the condition below: `run->context` is not null, so a lost context already
        // differs and is not dereferenced.
        const ShareSessionContextPtr &now = context_.coordinator().context();
        if (now != run->context || now->generation != run->command.command.generation ||
            !isHostCommandStillPending(id)) {
            // Settled by an observation, by the coordinator, or by a new
            // connection.
            co_return;
        }
        // The pause is cut to what is left of the budget. With a budget of 4,000 ms and 3,900 ms
        // gone it lasts at most 100 ms; the lower bound of 1 keeps the argument positive if the
        // time runs out between the two clock reads.
        co_await context_.services().scheduler->sleepAsync(std::min(
            kHostCommandVerifyIntervalMs, std::max<qint64>(1, budget - hostCommandElapsedMs(run))));
        if (!*alive) {
            co_return;
        }
        // Goes back to the checks at the top, which decide between return and timeout, without
        // spending another player read.
        if (!isHostCommandStillPending(id) || hostCommandElapsedMs(run) >= budget) {
            continue;
        }
        try {
            co_await enqueueCurrentPlayObservation(bloc->state(), std::nullopt, true);
        } catch (...) {
            // Logged by the chain; the next read may still see the result
            // before the budget ends.
        }
        if (!*alive) {
            co_return;
        }
    }
}

// Reports a failed or timed-out command. The operation is cancelled first, then the player is
// told, and the rejection goes out last. `native_timeout` covers both a budget that was gone
// before the start and a result that was not observed in time; any other failure becomes
// `native_apply_failed`.
QCoro::Task<void> ShareHostRole::failHostCommand(std::shared_ptr<HostCommandRun> run,
                                                 std::exception_ptr failure, bool timedOut) {
    const PendingPlaybackCommand &command = run->command;
    cancelActiveHostOperation();
    run->operation->cancel();
    if (!run->applyStarted) {
        // Nothing runs on the player for this command: observations and the
        // next command go on while the rejection is sent.
        releaseActiveHostRun(run);
    }
    sendHostNativeCancel(run);
    QString code;
    if (timedOut) {
        context_.log().w(QStringLiteral("Native shared command timed out: command=") +
                             command.commandId + QStringLiteral(", type=") + hostTypeText(command) +
                             QStringLiteral(", elapsedMs=") +
                             QString::number(hostCommandElapsedMs(run)),
                         log_text::tag());
        code = QStringLiteral("native_timeout");
    } else {
        context_.log().e(QStringLiteral("Native shared command failed: ") + command.commandId +
                             QStringLiteral(", error=") + utils::describeError(failure).text,
                         utils::LogError(failure), log_text::tag());
        code = QStringLiteral("native_apply_failed");
    }
    // An observation or the coordinator may have settled the command in the meantime. Rejecting it
    // then would contradict an answer the controllers already have.
    if (isHostCommandStillPending(command.commandId)) {
        std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
            context_.sharedCoordinator();
        co_await coordinator->rejectHostCommand(command, code);
    }
}

// The common end of every started run. It lets the apply step and the native cancel settle, frees
// the active slot and, if asked, brings bloc and session back in line with the player. Each of the
// two waits is limited to 5,000 ms, so a silent player delays the next command by about ten
// seconds at most before the reconcile part.
QCoro::Task<void> ShareHostRole::finishHostCommand(std::shared_ptr<HostCommandRun> run,
                                                   bool reconcile) {
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    const std::shared_ptr<PlaybackOperation> &operation = run->operation;
    if (reconcile || operation->isCancelled() || !operation->isActive()) {
        operation->cancel();
        sendHostNativeCancel(run);
    }
    try {
        // On the successful path the step has already completed and this returns at once. The wait
        // matters after a cancel or timeout, when a late native call could otherwise land in the
        // middle of the next command.
        if (run->applyStarted) {
            (void)co_await run->applied.waitAsync(context_.services().scheduler,
                                                  kApplySettleLimitMs);
        }
    } catch (const utils::TimeoutError &) {
        if (*alive) {
            context_.log().w(QStringLiteral("Host command apply step still running: command=") +
                                 run->command.commandId,
                             log_text::tag());
        }
    } catch (...) {
        // The apply step's own failure was reported above.
    }
    if (run->nativeCancel) {
        try {
            (void)co_await run->nativeCancel->waitAsync(context_.services().scheduler,
                                                        kApplySettleLimitMs);
        } catch (...) {
            // A player that does not answer the cancel changes nothing here.
        }
    }
    if (!*alive) {
        co_return;
    }
    // Freed only after both waits. When `failHostCommand` has already released the run, the
    // identity check inside makes this second call do nothing.
    releaseActiveHostRun(run);
    // With another connection or player, the state saved in `run` describes something that no
    // longer exists, so there is nothing to reconcile it with.
    if (!reconcile || context_.closed() || !context_.coordinator().isCurrentContext(run->context) ||
        context_.currentPlayBloc() != run->bloc) {
        co_return;
    }
    // A queue command can stop halfway, with the bloc showing one queue and the player holding
    // another. The bloc gets the view model from before the command and is waited for, so the
    // observation below reads the reconciled state.
    if (hostIsStructural(run->command.command.type)) {
        const std::shared_ptr<playback::CurrentPlayBloc> bloc = run->bloc;
        const ShareSessionContextPtr context = run->context;
        auto event = std::make_shared<playback::ReconcileInterruptedPlaybackCurrentPlayEvent>();
        event->before = run->previous;
        playback::PlaybackCompletion completer;
        event->completer = completer;
        // The event may wait behind others in the bloc, so the conditions are tested again when it
        // is looked at. As with the operation, the alive token has to come first.
        event->isStillWanted = [this, alive, context, bloc]() {
            return *alive && !context_.closed() &&
                   context_.coordinator().isCurrentContext(context) &&
                   context_.currentPlayBloc() == bloc;
        };
        bloc->add(event);
        (void)co_await completer.waitAsync();
        if (!*alive) {
            co_return;
        }
    }
    // Publishes what the player really does after the interrupted command. If another command is
    // already pending this is left out, since that command's own run makes observations.
    if (!context_.coordinator().hasPendingCommand()) {
        co_await enqueueCurrentPlayObservation(context_.currentPlayBloc()->state(), std::nullopt,
                                               true);
    }
}

// Clears the active slot only if it still belongs to this run, so a late call cannot wipe a newer
// command. The dislike baseline and the restarted forward describe the active command and go with
// it; left behind, they could be matched against the next one.
void ShareHostRole::releaseActiveHostRun(const std::shared_ptr<HostCommandRun> &run) {
    if (activeHostOperation_ == run->operation) {
        activeHostOperation_.reset();
        activeHostRun_.reset();
        dislikeBaseline_.reset();
        restartedForward_.reset();
    }
}

// Marks the operation as cancelled and wakes `raceHostApplyStep`. The operation's flag alone would
// leave that wait open until the native call returned or the budget ended. The members stay set,
// because the run still has to settle before `releaseActiveHostRun` clears them.
void ShareHostRole::cancelActiveHostOperation() {
    if (activeHostOperation_) {
        activeHostOperation_->cancel();
    }
    if (activeHostRun_) {
        activeHostRun_->race.complete(HostCommandRun::Race::cancelled);
    }
}

// Decides from a new view state whether the running command has lost its purpose. A different
// pending command is a reason to cancel, but no pending command at all is not: that is also how a
// command looks once an observation has settled it.
void ShareHostRole::cancelActiveHostOperationFor(
    const shared_playback::SharedPlaybackViewState &view) {
    if (!activeHostOperation_) {
        return;
    }
    const std::optional<PendingPlaybackCommand> &pending = context_.coordinator().pendingCommand();
    if (!activeHostOperation_->isActive() ||
        view.status == shared_playback::SharedPlaybackUiStatus::rejected ||
        view.status == shared_playback::SharedPlaybackUiStatus::hostUnavailable ||
        (pending && pending->commandId != activeHostOperation_->id())) {
        cancelActiveHostOperation();
    }
}

// Performs the command on the player. An empty result means that the player accepted it, a code is
// a refusal to be sent as it stands, and an exception ends as a native failure. The result says
// nothing about what is playing now; that is left to `verifyHostCommand`.
QCoro::Task<std::optional<QString>>
ShareHostRole::applyHostCommand(PendingPlaybackCommand command,
                                std::shared_ptr<PlaybackOperation> operation) {
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    operation->checkActive();
    const std::shared_ptr<playback::CurrentPlayBloc> bloc = context_.currentPlayBloc();
    services::common::AudioService *audio = bloc->deps().audio;
    if (!audio) {
        throw std::logic_error("No player on this device");
    }
    if (!command.command.type) {
        // The coordinator refuses these before they get here; one that
        // still arrives is answered rather than left to expire.
        throw std::invalid_argument("Unknown shared command type");
    }
    const shared_playback::Json &payload = command.command.payload;
    const shared_playback::PlaybackSnapshotPtr snapshot = context_.coordinator().snapshot();
    // Shuffle and repeat are refused for a station before their payload is looked at.
    // `applySelectTrackCommand` makes its own station check, because it can still move within one.
    const bool station = snapshot && snapshot->isStationPlayback();
    switch (*command.command.type) {
    case SharedPlaybackCommandType::play:
        co_await audio->resumeAsync();
        co_return std::nullopt;
    case SharedPlaybackCommandType::pause:
        co_await audio->pauseAsync();
        co_return std::nullopt;
    case SharedPlaybackCommandType::seek: {
        const auto found = payload.find("positionMs");
        // A position of the wrong type, such as a text, is thrown and reported as a failed apply.
        // A missing or null one passes this test and is left to `seekTargetMs`.
        if (found != payload.end() && !found->is_null() && !found->is_number()) {
            throw std::invalid_argument("Seek position is not a number");
        }
        // Missing, not finite, negative or past a day: refused, not handed
        // to the player.
        const std::optional<qint64> target = seekTargetMs(payload);
        if (!target) {
            co_return QStringLiteral("invalid_seek_payload");
        }
        // The payload is in milliseconds and the player takes seconds: 90,500 becomes 90.5.
        co_await audio->seekToAsync(double(*target) / 1000.0);
        co_return std::nullopt;
    }
    case SharedPlaybackCommandType::selectTrack:
        co_return co_await applySelectTrackCommand(command, operation);
    case SharedPlaybackCommandType::replaceQueue:
        co_return co_await applyReplaceQueueCommand(command, operation);
    case SharedPlaybackCommandType::setShuffle:
        if (station) {
            co_return QStringLiteral("station_command_unsupported");
        }
        co_return co_await applySetShuffleCommand(command, operation);
    case SharedPlaybackCommandType::setRepeat:
        if (station) {
            co_return QStringLiteral("station_command_unsupported");
        }
        co_return co_await applySetRepeatCommand(command);
    case SharedPlaybackCommandType::forward:
        co_return co_await applyForwardCommand(command, operation);
    }
    // Reached only by an enum value that has no case above.
    throw std::invalid_argument("Unknown shared command type");
}

QCoro::Task<std::optional<QString>>
ShareHostRole::applySetRepeatCommand(PendingPlaybackCommand command) {
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    const std::shared_ptr<playback::CurrentPlayBloc> bloc = context_.currentPlayBloc();
    services::common::AudioService *audio = bloc->deps().audio;
    const std::optional<RepeatState> repeat = repeatStateFromCommand(command);
    if (!repeat) {
        co_return QStringLiteral("invalid_repeat_payload");
    }
    // Read before the player is changed, because during the wait below the bloc's state may
    // already move on to the new mode.
    const std::optional<RepeatState> before =
        bloc->state().data() ? bloc->state().data()->repeatState : std::nullopt;
    co_await audio->setRepeat(*repeat);
    if (!*alive) {
        throw PlaybackOperationCancelled();
    }
    // Current play reads the player's repeat mode only with a new item;
    // without this its next observation would publish the old mode. Its
    // event may wait behind others: until it is handled, observations
    // take the applied mode.
    appliedRepeat_ = AppliedRepeat{context_.coordinator().context(), *repeat, before};
    bloc->add(std::make_shared<playback::NativeRepeatChangedCurrentPlayEvent>(*repeat));
    co_return std::nullopt;
}

// Skips to the next song. A dislike names the song it was meant for, so the player is asked first
// what is playing: if the song has changed since, the skip would hit the wrong one and the command
// is refused as stale.
QCoro::Task<std::optional<QString>>
ShareHostRole::applyForwardCommand(PendingPlaybackCommand command,
                                   std::shared_ptr<PlaybackOperation> operation) {
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    const std::shared_ptr<playback::CurrentPlayBloc> bloc = context_.currentPlayBloc();
    services::common::AudioService *audio = bloc->deps().audio;
    if (command.command.isDislikeForward()) {
        const std::optional<NowPlayingItem> item = co_await safeNowPlayingItem();
        if (!*alive) {
            throw PlaybackOperationCancelled();
        }
        operation->checkActive();
        if (!item || !command.command.matchesDislikedSong(
                         item->id, playback::currentPlayIsrcKey(item->isrc))) {
            co_return QStringLiteral("stale_track");
        }
        // Stored before the skip, while the disliked song is still the current one. Afterwards the
        // item that was playing could no longer be read from the player.
        dislikeBaseline_ = DislikeBaseline{command.commandId, item};
    }
    // On the list's last song with nothing to go on to, the player's
    // forward starts that song again, as the host's own Next does.
    const std::optional<CurrentPlayViewModel> &data = bloc->state().data();
    // Worked out before the skip, since `data` refers to the bloc's live state and would describe
    // the situation after it. A dislike is not counted as a restart.
    const bool restarts = !command.command.isDislikeForward() && data && !hostNextCanMove(*data);
    // A named action: a temporary inside the co_await would be destroyed
    // twice by our compiler.
    std::function<QCoro::Task<void>()> skip = [audio]() -> QCoro::Task<void> {
        co_await audio->forwardAsync();
    };
    co_await bloc->runNativeTransportCommand<void>(std::move(skip));
    if (!*alive) {
        throw PlaybackOperationCancelled();
    }
    if (restarts) {
        restartedForward_ = RestartedForward{command.commandId, context_.nowMs()};
    }
    co_return std::nullopt;
}

// Reads the mode without regard to case, so "All" and "all" are the same. A missing, non-text or
// unknown mode gives an empty result, which the caller answers with `invalid_repeat_payload`.
std::optional<RepeatState>
ShareHostRole::repeatStateFromCommand(const PendingPlaybackCommand &command) {
    const shared_playback::Json &payload = command.command.payload;
    const auto mode = payload.find("mode");
    if (mode == payload.end() || !mode->is_string()) {
        return std::nullopt;
    }
    const QString text = QString::fromStdString(mode->get<std::string>()).toLower();
    if (text == u"none") {
        return RepeatState::none;
    }
    if (text == u"one") {
        return RepeatState::one;
    }
    if (text == u"all") {
        return RepeatState::all;
    }
    return std::nullopt;
}

// Changes shuffle by starting a reordered queue with the current song in front. For A B C D with C
// current, switching on gives C followed by A, B and D in random order; switching off gives C A B
// D, which keeps the snapshot's order for the rest and does not bring back an earlier one.
QCoro::Task<std::optional<QString>>
ShareHostRole::applySetShuffleCommand(PendingPlaybackCommand command,
                                      std::shared_ptr<PlaybackOperation> operation) {
    const shared_playback::Json &payload = command.command.payload;
    const auto enabledField = payload.find("enabled");
    if (enabledField == payload.end() || !enabledField->is_boolean()) {
        co_return QStringLiteral("invalid_shuffle_payload");
    }
    const bool enabled = enabledField->get<bool>();
    const shared_playback::PlaybackSnapshotPtr snapshot = context_.coordinator().snapshot();
    if (!snapshot || !snapshot->queue || snapshot->queue->empty() ||
        !snapshot->currentTrackInstanceId) {
        co_return QStringLiteral("queue_missing");
    }
    const std::vector<SharedQueueItem> &queue = *snapshot->queue;
    const std::optional<int> current = hostIndexOfInstance(queue, snapshot->currentTrackInstanceId);
    if (!current) {
        co_return QStringLiteral("target_track_missing");
    }
    std::vector<SharedQueueItem> rest;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        // Compared by position and not by song, so a second entry of the same song stays in the
        // queue.
        if (int(i) != *current) {
            rest.push_back(queue[i]);
        }
    }
    if (enabled) {
        // Seeded by the command: the same command gives the same order here.
        std::mt19937 random(static_cast<std::mt19937::result_type>(qHash(command.commandId, 0)));
        std::shuffle(rest.begin(), rest.end(), random);
    }
    std::vector<SharedQueueItem> ordered;
    ordered.reserve(queue.size());
    ordered.push_back(queue[std::size_t(*current)]);
    ordered.insert(ordered.end(), rest.begin(), rest.end());
    // Starts at index 0 because the current song was just put there. The order is already final,
    // so `enabled` serves only as the shuffle state to show.
    const bool started =
        co_await playHostQueue(std::move(ordered), 0, operation, snapshot->queueName, enabled);
    co_return started ? std::nullopt
                      : std::optional<QString>(QStringLiteral("unavailable_on_device"));
}

// Replaces the queue with the one in the payload and starts at the named instance, or at the first
// entry if none is named. The target is looked up in the new queue, not in the snapshot's.
QCoro::Task<std::optional<QString>>
ShareHostRole::applyReplaceQueueCommand(PendingPlaybackCommand command,
                                        std::shared_ptr<PlaybackOperation> operation) {
    const std::optional<std::vector<SharedQueueItem>> queue = replacementQueue(command);
    if (!queue) {
        co_return QStringLiteral("invalid_queue_payload");
    }
    int start = 0;
    if (command.command.targetTrackInstanceId) {
        const std::optional<int> found =
            hostIndexOfInstance(*queue, command.command.targetTrackInstanceId);
        if (!found) {
            co_return QStringLiteral("target_track_missing");
        }
        start = *found;
    }
    // Needed for an empty queue without a target: the lookup above is skipped then, and index 0
    // would point at nothing.
    if (queue->empty()) {
        co_return QStringLiteral("target_track_missing");
    }
    const shared_playback::Json &payload = command.command.payload;
    const shared_playback::PlaybackSnapshotPtr snapshot = context_.coordinator().snapshot();
    // The session's current shuffle state holds unless the payload carries a real boolean; a value
    // of another type is ignored and does not refuse the command.
    bool shuffle = snapshot ? snapshot->shuffle : false;
    if (const auto field = payload.find("shuffle"); field != payload.end() && field->is_boolean()) {
        shuffle = field->get<bool>();
    }
    // Starts from the current name. A missing, null or blank `queueName` keeps it, so a payload
    // with "  " does not leave the queue without a name.
    std::optional<QString> name = snapshot ? snapshot->queueName : std::nullopt;
    if (const auto field = payload.find("queueName"); field != payload.end() && !field->is_null()) {
        const QString text = shared_playback::decode::valueText(*field).trimmed();
        if (!text.isEmpty()) {
            name = text;
        }
    }
    const bool started = co_await playHostQueue(*queue, start, operation, name, shuffle);
    co_return started ? std::nullopt
                      : std::optional<QString>(QStringLiteral("unavailable_on_device"));
}

// Moves to a song of the shared queue in the least disruptive way that works. A station is moved
// by relative steps and is not rebuilt. Otherwise a native skip is tried first, in case the target
// is simply the next song, and the whole queue is started again at the target if that does not
// succeed.
QCoro::Task<std::optional<QString>>
ShareHostRole::applySelectTrackCommand(PendingPlaybackCommand command,
                                       std::shared_ptr<PlaybackOperation> operation) {
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    const shared_playback::PlaybackSnapshotPtr snapshot = context_.coordinator().snapshot();
    const std::optional<QString> &targetId = command.command.targetTrackInstanceId;
    if (!snapshot || !snapshot->queue || !targetId) {
        co_return QStringLiteral("target_track_missing");
    }
    const std::vector<SharedQueueItem> queue = *snapshot->queue;
    const std::optional<int> target = hostIndexOfInstance(queue, targetId);
    if (!target) {
        co_return QStringLiteral("target_track_missing");
    }
    const std::shared_ptr<playback::CurrentPlayBloc> bloc = context_.currentPlayBloc();
    services::common::AudioService *audio = bloc->deps().audio;
    if (snapshot->isStationPlayback()) {
        const std::optional<int> current =
            hostIndexOfInstance(queue, snapshot->currentTrackInstanceId);
        if (!current) {
            co_return QStringLiteral("target_track_missing");
        }
        // The distance in the queue, with the sign giving the direction. From index 6 to index 4
        // it is -2 and goes to `goToAsync`; -1 and 1 use the plain previous and next. With 0 the
        // target is already current and the player is left alone.
        const int delta = *target - *current;
        if (delta != 0) {
            std::function<QCoro::Task<void>()> move = [audio, delta]() -> QCoro::Task<void> {
                if (delta == -1) {
                    co_await audio->previousAsync();
                } else if (delta == 1) {
                    co_await audio->forwardAsync();
                } else {
                    co_await audio->goToAsync(delta);
                }
            };
            co_await bloc->runNativeTransportCommand<void>(std::move(move));
        }
        co_return std::nullopt;
    }
    try {
        const std::shared_ptr<playback::CurrentPlayBloc> transport = bloc;
        auto forward = [transport, audio]() -> QCoro::Task<void> {
            std::function<QCoro::Task<void>()> skip = [audio]() -> QCoro::Task<void> {
                co_await audio->forwardAsync();
            };
            co_await transport->runNativeTransportCommand<void>(std::move(skip));
        };
        // Handed to the native attempt so that it can notice a cancel between its own steps.
        auto active = [operation]() { return !operation->isCancelled() && operation->isActive(); };
        auto nowPlaying = [audio]() -> QCoro::Task<std::optional<NowPlayingItem>> {
            std::optional<NowPlayingItem> item = co_await audio->nowPlayingAsync();
            co_return item;
        };
        const bool moved = co_await trySelectNextSharedTrackNatively(
            snapshot->currentTrackInstanceId, forward, active, nowPlaying, queue, *targetId,
            context_.services().scheduler);
        if (!*alive) {
            throw PlaybackOperationCancelled();
        }
        if (moved) {
            context_.log().i(
                QStringLiteral("Shared selectTrack used hydrated native queue: command=") +
                    command.commandId + QStringLiteral(", target=") + *targetId,
                log_text::tag());
            co_return std::nullopt;
        }
    } catch (const PlaybackOperationCancelled &) {
        // Passed on, because a cancelled command must not fall through to the rebuild below and
        // start a queue nobody waits for any more.
        throw;
    } catch (...) {
        if (!*alive) {
            throw PlaybackOperationCancelled();
        }
        context_.log().w(QStringLiteral("Shared native Next failed; rebuilding queue: command=") +
                             command.commandId + QStringLiteral(", error=") +
                             utils::describeError(std::current_exception()).text,
                         log_text::tag());
    }
    // The native attempt may have taken some time, so the operation is checked again before the
    // more drastic step of replacing the queue.
    operation->checkActive();
    const bool started =
        co_await playHostQueue(queue, *target, operation, snapshot->queueName, snapshot->shuffle);
    co_return started ? std::nullopt
                      : std::optional<QString>(QStringLiteral("unavailable_on_device"));
}

// Starts a shared queue through the bloc, all or nothing. False means that some entry cannot be
// played here or the start index is out of range, and nothing was started. True means that the
// bloc has finished handling the event.
QCoro::Task<bool> ShareHostRole::playHostQueue(std::vector<SharedQueueItem> queue, int startIndex,
                                               std::shared_ptr<PlaybackOperation> operation,
                                               std::optional<QString> queueName, bool shuffle) {
    const std::shared_ptr<const bool> alive = context_.aliveToken();
    operation->checkActive();
    std::vector<apple::SongPtr> songs;
    songs.reserve(queue.size());
    for (const SharedQueueItem &item : queue) {
        // Entries without readable metadata are skipped here, but that leaves fewer songs than
        // entries, which the size check below turns into a refusal.
        if (!item.metadata || !item.metadata->is_object()) {
            continue;
        }
        try {
            // Songs read from a peer's metadata: no genre names collected.
            if (apple::SongPtr song = apple::Song::fromMap(
                    *item.metadata, apple::ReadContext{std::nullopt, std::nullopt, nullptr})) {
                songs.push_back(std::move(song));
            }
        } catch (const std::exception &) {
            // An entry that does not parse cannot play here.
        }
    }
    // One lost entry would shift all later positions. With 20 entries of which the third fails,
    // index 5 of the remaining 19 would start the wrong song, and the player's queue would no
    // longer match the shared one.
    if (songs.size() != queue.size() || songs.empty() || startIndex < 0 ||
        startIndex >= int(songs.size())) {
        context_.log().w(
            QStringLiteral("Host cannot apply queue: a track is unavailable on this device"),
            log_text::tag());
        context_.coordinator().reportUnavailableOnDevice(
            QStringLiteral("Track is unavailable on this device"));
        co_return false;
    }
    std::optional<QString> name;
    if (queueName && !queueName->trimmed().isEmpty()) {
        name = queueName->trimmed();
    }
    // Taken before `songs` is moved into the model below, after which the vector can no longer be
    // indexed.
    const apple::SongPtr start = songs[std::size_t(startIndex)];
    playback::CurrentPlayModel model(
        name, playback::CurrentPlayModel::Args{.current = startIndex,
                                               .songs = std::move(songs),
                                               .preserveDuplicateTracks = true});
    auto event = std::make_shared<playback::PlaySongsCurrentPlayEvent>();
    event->song = start;
    event->currentPlayModel = std::move(model);
    event->sourceOfEvent = playback::FromPlayState::ws;
    event->initialShuffleState =
        shuffle ? services::common::ShuffleState::shuffle : services::common::ShuffleState::none;
    // The caller has already settled the order, including a shuffled one. Reordering it again
    // would break the match between the start index and the shared queue.
    event->preserveQueueOrder = true;
    // Ties the event to the command, so that a cancel also reaches work still waiting in the bloc.
    event->operation = operation;
    playback::PlaybackCompletion completed;
    // The event and this coroutine hold the same completion. It has to be attached before the
    // event is added, or the wait below would have nothing to wake it.
    event->completed = completed;
    const std::shared_ptr<playback::CurrentPlayBloc> bloc = context_.currentPlayBloc();
    bloc->add(event);
    (void)co_await completed.waitAsync();
    if (!*alive) {
        throw PlaybackOperationCancelled();
    }
    co_return true;
}

} // namespace lirva::app::share_link
