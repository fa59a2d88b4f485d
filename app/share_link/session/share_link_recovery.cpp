// Recovery of a shared session after a resume, a lost connection or a lost
// host, the two events that ask for it, and the host-lost error.
#include "app/l10n/custom_localization.h"
#include "app/playback/current_play_manager.h"
#include "app/services/network/realtime/realtime_events.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_log.h"
#include "app/share_link/share_link_recovery_events.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "utils/base_exception.h"
#include "utils/logger.h"
#include "utils/spawn.h"

namespace lirva::app::share_link {

namespace {

using shared_playback::SharedPlaybackRole;
using shared_playback::SharedPlaybackUiStatus;
namespace rt = services::network::realtime;

QString recoverySessionText(const ShareSessionContextPtr &context) {
    return context ? context->sessionId : QStringLiteral("null");
}

QString recoveryRevisionText(const shared_playback::PlaybackSnapshotPtr &snapshot) {
    return snapshot ? QString::number(snapshot->revision) : QStringLiteral("null");
}

// Both the source and the texts it returns may be absent, and either case throws. The reference is
// used at once by the callers and is not kept across an await.
const l10n::CustomLocalization &recoveryTexts(const ShareLinkBloc &bloc) {
    const auto &source = bloc.context().services().localization;
    const l10n::CustomLocalization *texts = source ? source() : nullptr;
    if (texts == nullptr) {
        throw utils::LocalizationNotInitialized();
    }
    return *texts;
}

} // namespace

QCoro::Task<void> ResumeSharedSessionEvent::applyAsync(ShareLinkBloc &bloc,
                                                       bloc::Emitter<ShareLinkState> emitter) {
    // Without an active link there is no session to recover, so the state, including its loading
    // flag, stays as it is.
    if (!bloc.context().manager().activeShareLink()) {
        bloc.context().log().d(
            QStringLiteral("Shared playback resume skipped: no active share link"),
            log_text::tag());
        co_return;
    }
    // Held as a shared_ptr because it is read again after the await, when the bloc's context might
    // no longer be reachable.
    const std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
        bloc.context().sharedCoordinator();
    const ShareSessionContextPtr context = coordinator->context();
    const shared_playback::PlaybackSnapshotPtr snapshot = coordinator->snapshot();
    // Only a description of what the pass will do; it does not steer it.
    QString action;
    // The owner role is tested first, so a host that has lost its subscription is still logged as
    // host_resume. For the others a missing subscription outweighs the connection state: connected
    // but unsubscribed counts as a reconnect. A connection state without a value is not equal to
    // Connected and ends in the last branch.
    if (context && context->role == SharedPlaybackRole::owner) {
        action = QStringLiteral("host_resume");
    } else if (!coordinator->isSubscribed()) {
        action = QStringLiteral("snapshot_refresh_then_transport_reconnect");
    } else if (coordinator->connectionState() == rt::RealtimeClientState::Connected) {
        action = QStringLiteral("snapshot_refresh");
    } else {
        action = QStringLiteral("snapshot_refresh_then_transport_reconnect");
    }
    bloc.context().log().i(
        QStringLiteral("Shared playback resume started: action=") + action +
            QStringLiteral(", shouldResumeHost=") +
            log_text::flag(bloc.session().shouldResumeSharedHost()) + QStringLiteral(", session=") +
            recoverySessionText(context) + QStringLiteral(", connection=") +
            (context ? context->connectionId : QStringLiteral("null")) + QStringLiteral(", role=") +
            (context ? shared_playback::valueName(context->role) : QStringLiteral("null")) +
            QStringLiteral(", contextGeneration=") +
            (context ? QString::number(context->generation) : QStringLiteral("null")) +
            QStringLiteral(", snapshotGeneration=") +
            (snapshot ? QString::number(snapshot->generation) : QStringLiteral("null")) +
            QStringLiteral(", revision=") + recoveryRevisionText(snapshot) +
            QStringLiteral(", uiStatus=") +
            shared_playback::valueName(bloc.state().sharedPlaybackStatus),
        log_text::tag());
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    std::exception_ptr failure;
    try {
        // Does the actual work; this event only logs around it and turns its result into state. It
        // passes true where ForceSyncEvent passes false.
        co_await bloc.session().recoverSharedSession(true);
    } catch (const std::exception &) {
        // Only kept here, so that the test for a living bloc comes before any logging or emitting.
        // Exceptions not derived from std::exception leave the coroutine.
        failure = std::current_exception();
    }
    if (!*alive || emitter.isDone()) {
        co_return;
    }
    // Read again because recovery may have replaced or dropped the context; the one taken before
    // the await describes the old connection.
    const ShareSessionContextPtr now = coordinator->context();
    if (failure) {
        const QString errorText = utils::describeException(failure);
        bloc.context().log().e(QStringLiteral("Shared playback resume failed: session=") +
                                   recoverySessionText(now) + QStringLiteral(", status=") +
                                   shared_playback::valueName(coordinator->status()) +
                                   QStringLiteral(", error=") + errorText,
                               utils::LogError(failure), log_text::tag());
        // A failed resume is shown to the user with the exception's description inside the
        // localized text, and loading ends in the same state change.
        emitter(bloc.state().copyWith(
            {.error = recoveryTexts(bloc).shareResumeError(errorText), .isLoading = false}));
        co_return;
    }
    const shared_playback::PlaybackSnapshotPtr after = coordinator->snapshot();
    // The generation comes from the new snapshot if there is one, else from the context, else it
    // reads "null". With no snapshot and a context of generation 4, the log shows generation=4 and
    // revision=null.
    bloc.context().log().i(
        QStringLiteral("Shared playback resume completed: session=") + recoverySessionText(now) +
            QStringLiteral(", generation=") +
            (after ? QString::number(after->generation)
                   : (now ? QString::number(now->generation) : QStringLiteral("null"))) +
            QStringLiteral(", revision=") + recoveryRevisionText(after) +
            QStringLiteral(", coordinatorStatus=") +
            shared_playback::valueName(coordinator->status()),
        log_text::tag());
    // The error is cleared only when there is both a connection state and a context. If recovery
    // returned without throwing but left either one missing, no state is emitted and an earlier
    // error stays visible.
    if (coordinator->connectionState().has_value() && now) {
        emitter(bloc.state().copyWithoutError({.isLoading = false}));
    }
}

QCoro::Task<void> ForceSyncEvent::applyAsync(ShareLinkBloc &bloc,
                                             bloc::Emitter<ShareLinkState> emitter) {
    if (!bloc.context().manager().activeShareLink()) {
        co_return;
    }
    // Loading is shown before the recovery starts, and the last emit of this method takes it back
    // after success and after a caught failure alike.
    emitter(bloc.state().copyWith({.isLoading = true}));
    const std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
        bloc.context().sharedCoordinator();
    const ShareSessionContextPtr context = coordinator->context();
    // Fixed before the recovery, so the started and completed entries carry the same session id
    // and can be matched. The failure entry reads the coordinator's context anew and may show
    // "null" if the session was dropped.
    const QString sessionId = recoverySessionText(context);
    bloc.context().log().i(
        QStringLiteral("Force sync started: session=") + sessionId +
            QStringLiteral(", generation=") +
            (context ? QString::number(context->generation) : QStringLiteral("null")) +
            QStringLiteral(", revision=") + recoveryRevisionText(coordinator->snapshot()),
        log_text::tag());
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    try {
        co_await bloc.session().recoverSharedSession(false);
        // Needed inside the try block as well, since the completion entry uses the bloc's log
        // straight after the await.
        if (!*alive) {
            co_return;
        }
        const shared_playback::PlaybackSnapshotPtr snapshot = coordinator->snapshot();
        bloc.context().log().i(
            QStringLiteral("Force sync completed: session=") + sessionId +
                QStringLiteral(", status=") + shared_playback::valueName(coordinator->status()) +
                QStringLiteral(", generation=") +
                (snapshot ? QString::number(snapshot->generation) : QStringLiteral("null")) +
                QStringLiteral(", revision=") + recoveryRevisionText(snapshot),
            log_text::tag());
    } catch (const std::exception &) {
        if (!*alive) {
            co_return;
        }
        // The coordinator's status shows the problem; the user gets no text.
        const std::exception_ptr failure = std::current_exception();
        // The failure ends here: it is logged and not rethrown, so control reaches the shared
        // ending below.
        bloc.context().log().e(QStringLiteral("Force sync failed: session=") +
                                   recoverySessionText(coordinator->context()) +
                                   QStringLiteral(", status=") +
                                   shared_playback::valueName(coordinator->status()) +
                                   QStringLiteral(", error=") + utils::describeException(failure),
                               utils::LogError(failure), log_text::tag());
    }
    // Covers both outcomes. When the event has ended, loading is not reset from here, because a
    // finished emitter must not be used.
    if (!*alive || emitter.isDone()) {
        co_return;
    }
    emitter(bloc.state().copyWith({.isLoading = false}));
}

// Only reports the lost host and ends loading; it starts no recovery and leaves the session in the
// state. If no localization is available, the lookup throws before anything is emitted.
QCoro::Task<void> HostDisconnectedInternalEvent::applyAsync(ShareLinkBloc &bloc,
                                                            bloc::Emitter<ShareLinkState> emitter) {
    emitter(bloc.state().copyWith(
        {.error = recoveryTexts(bloc).shareHostDisconnected(), .isLoading = false}));
    // Nothing is awaited here, so this statement is what makes the function a coroutine and lets
    // it return a Task.
    co_return;
}

} // namespace lirva::app::share_link
