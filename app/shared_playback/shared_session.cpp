// The joined session's heartbeats: every participant's presence (who else
// is here, whether the host is online, whether access was revoked) and the
// server clock estimated again while the session lasts.
#include "app/shared_playback/shared_session.h"

#include "api/models/share_session_presence_dto.h"
#include "app/shared_playback/shared_playback_backend.h"
#include "app/shared_playback/shared_playback_clock.h"
#include "app/shared_playback/shared_playback_coordinator_support.h"
#include "app/shared_playback/shared_playback_http_exception.h"
#include "app/shared_playback/shared_playback_role_context.h"
#include "app/shared_playback/snapshot_store.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <array>

namespace lirva::app::shared_playback {

using detail::coordinatorTag;

// The enum's numeric value is the index into this list, so the names must stay in the order of the
// enumerators. A new enumerator needs its name at the same place, or the lookup reads a wrong
// entry or past the end.
QString valueName(SharedPlaybackUiStatus status) {
    static const std::array names{QStringLiteral("idle"),
                                  QStringLiteral("connecting"),
                                  QStringLiteral("recovering"),
                                  QStringLiteral("commandPending"),
                                  QStringLiteral("applying"),
                                  QStringLiteral("synced"),
                                  QStringLiteral("hostUnavailable"),
                                  QStringLiteral("unavailableOnDevice"),
                                  QStringLiteral("rejected"),
                                  QStringLiteral("syncError")};
    return names[static_cast<std::size_t>(status)];
}

// Sends the first presence beat at once and the later ones by timer, while the clock waits a full
// interval before its first estimate. The attempt and the context are captured, so a beat left
// over from an earlier start can be told apart by isCurrent and dropped.
void SharedSession::startHeartbeats(SharedPlaybackRoleContext &ctx,
                                    const ShareSessionContextPtr &context, quint64 attempt) {
    SharedPlaybackRoleContext *const owner = &ctx;
    m_presenceTimer.stop();
    // Each start gets its own flag, shared by the timer's callback and the running beats. A
    // request still waiting from an earlier start can therefore neither block the new beats nor
    // clear their flag.
    auto presenceBusy = std::make_shared<bool>(false);
    utils::spawn(presenceBeat(owner, context, attempt, presenceBusy));
    m_presenceTimer.startPeriodic(
        kPresenceIntervalMs, ctx.lifetime(), [this, owner, context, attempt, presenceBusy]() {
            utils::spawn(presenceBeat(owner, context, attempt, presenceBusy));
        });
    m_clockTimer.stop();
    auto clockBusy = std::make_shared<bool>(false);
    m_clockTimer.startPeriodic(kClockResyncMs, ctx.lifetime(),
                               [this, owner, context, attempt, clockBusy]() {
                                   utils::spawn(resyncClock(owner, context, attempt, clockBusy));
                               });
}

// Stops further ticks only. A beat that is already waiting for its answer runs on and decides by
// isCurrent whether the result still counts.
void SharedSession::stopHeartbeats() {
    m_presenceTimer.stop();
    m_clockTimer.stop();
}

// Tests and sets the flag with no suspension in between, so two ticks cannot both pass. A tick
// that comes while a beat is running is skipped, not queued. Whoever gets true must clear the flag
// when its work ends.
bool SharedSession::beginsBeat(quint64 attempt, const ShareSessionContextPtr &context,
                               bool &busy) const {
    if (!isCurrent(attempt, context) || busy) {
        return false;
    }
    busy = true;
    return true;
}

QCoro::Task<void> SharedSession::presenceBeat(SharedPlaybackRoleContext *ctx,
                                              ShareSessionContextPtr context, quint64 attempt,
                                              std::shared_ptr<bool> busy) {
    // Taken before the first wait, because the owner may be destroyed while the coroutine is
    // suspended. After a wait it is tested first, so that the short circuit keeps isCurrent and
    // ctx from being used once it is null.
    QPointer<QObject> self(ctx->lifetime());
    if (!beginsBeat(attempt, context, *busy)) {
        co_return;
    }
    const std::shared_ptr<SharedPlaybackBackend> api = ctx->backend();
    auto answer = std::make_shared<std::optional<api::models::ShareSessionPresenceDto>>();
    // The lambda captures nothing and gets all it needs as parameters, which are kept in the
    // coroutine's own frame; captures would live only as long as the lambda object. The answer
    // goes to shared storage, which stays valid even if the request ends after the time limit.
    const auto ask = [](std::shared_ptr<SharedPlaybackBackend> client, ShareSessionContextPtr of,
                        std::shared_ptr<std::optional<api::models::ShareSessionPresenceDto>> out)
        -> QCoro::Task<void> { *out = co_await client->heartbeat(std::move(of)); };
    std::exception_ptr failure;
    try {
        co_await detail::sharedPlaybackWithin(&ctx->scheduler(), kRequestLimitMs,
                                              QStringLiteral("Shared playback heartbeat timed out"),
                                              ask(api, context, answer));
        if (self && isCurrent(attempt, context)) {
            ctx->publishPresence(*context, *answer);
            // Three cases: true, false and unknown. An empty value equals neither true nor false,
            // so a missing answer leaves the status alone.
            const std::optional<bool> hostOnline =
                *answer ? (*answer)->hostOnline : std::optional<bool>();
            // Emits only on the change to hostUnavailable; a beat that finds this status already
            // set does not emit it again.
            if (hostOnline == false && m_status != SharedPlaybackUiStatus::hostUnavailable) {
                ctx->emitState(SharedPlaybackUiStatus::hostUnavailable,
                               QStringLiteral("presence: waitingForHost"));
            } else if (hostOnline == true && m_status == SharedPlaybackUiStatus::hostUnavailable) {
                // The host's return sets no status here but asks for a refresh of the snapshot.
                // The busy flag stays set during that wait, and an exception from it is handled
                // below like a failed heartbeat.
                co_await ctx->snapshots().refresh(ctx, false);
            }
        }
    } catch (...) {
        // C++ does not allow co_await inside a catch block, so the exception is stored and dealt
        // with after it, where closeSession can be awaited.
        failure = std::current_exception();
    }
    *busy = false;
    // A successful beat ends here, and so does a failure that belongs to a session no longer
    // current, which must not overwrite the presence of a newer one.
    if (!failure || !self || !isCurrent(attempt, context)) {
        co_return;
    }
    // After any failure, a timeout included, presence is published as unknown instead of leaving
    // the last answer standing.
    ctx->publishPresence(*context, std::nullopt);
    const std::optional<SharedPlaybackHttpException> http = detail::httpErrorOf(failure);
    const std::optional<QString> code = http ? http->errorCode() : std::nullopt;
    // Only these codes close the session. Any other failure, with or without an HTTP error code,
    // is logged, and the next tick tries again.
    static const QStringList revoked{
        QStringLiteral("relationship_access_revoked"), QStringLiteral("connection_inactive"),
        QStringLiteral("connection_missing"), QStringLiteral("session_closed")};
    const QString where = QStringLiteral("session=") + context->sessionId +
                          QStringLiteral(", connection=") + context->connectionId;
    if (code && revoked.contains(*code)) {
        ctx->log().w(QStringLiteral("Shared playback presence revoked: ") + where +
                         QStringLiteral(", code=") + *code,
                     coordinatorTag());
        co_await ctx->closeSession(context);
        co_return;
    }
    ctx->log().w(QStringLiteral("Shared playback presence heartbeat failed: ") + where +
                     QStringLiteral(", error=") + detail::coordinatorErrorText(failure),
                 coordinatorTag());
}

// A failed estimate keeps the previous one (the clock sets nothing until all
// its samples succeeded) and changes no status: the session still works.
QCoro::Task<void> SharedSession::resyncClock(SharedPlaybackRoleContext *ctx,
                                             ShareSessionContextPtr context, quint64 attempt,
                                             std::shared_ptr<bool> busy) {
    if (!beginsBeat(attempt, context, *busy)) {
        co_return;
    }
    // Estimated on a copy that the samples may outlive the coordinator with;
    // taken over only when it is still wanted.
    const auto estimate = std::make_shared<SharedPlaybackClock>(ctx->sessionClock());
    // Captures the backend itself and not ctx, so samples still running after the time limit do
    // not reach into the context.
    SharedPlaybackClock::SampleSource source = [api = ctx->backend()]() { return api->clock(); };
    QPointer<QObject> self(ctx->lifetime());
    std::exception_ptr failure;
    try {
        co_await detail::sharedPlaybackWithin(
            &ctx->scheduler(), kRequestLimitMs,
            QStringLiteral("Shared playback clock sync timed out"),
            detail::sharedPlaybackMeasureClock(estimate, std::move(source)));
    } catch (...) {
        failure = std::current_exception();
    }
    *busy = false;
    // Comes before both the log and the takeover, so an estimate for a session that was left or
    // replaced is dropped whether it succeeded or failed.
    if (!self || !isCurrent(attempt, context)) {
        co_return;
    }
    if (failure) {
        ctx->log().w(detail::failureText(QStringLiteral("Shared playback clock resync failed"),
                                         *context, failure),
                     coordinatorTag());
        co_return;
    }
    // A reference to the context's own clock: the assignment replaces the estimate in place, in
    // one step, after all samples are in. The log below then reads the new values.
    SharedPlaybackClock &clock = ctx->sessionClock();
    clock = *estimate;
    ctx->log().d(QStringLiteral("Shared playback clock resynchronized: session=") +
                     context->sessionId + QStringLiteral(", offsetMs=") +
                     QString::number(clock.offsetMs()) + QStringLiteral(", uncertaintyMs=") +
                     QString::number(clock.uncertaintyMs()),
                 coordinatorTag());
}

} // namespace lirva::app::shared_playback
