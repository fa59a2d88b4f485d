// Making this computer the remote control of another playback device: one
// of the account's own, or a family member's. The switch is shown as soon
// as the connection answers; the coordinator's connection completes in the
// background, and its failure comes back as an event that undoes the
// switch while it is still the current one.
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_log.h"
#include "app/share_link/share_link_owner_device_events.h"
#include "app/share_link/share_link_owner_device_session.h"
#include "app/share_link/share_link_recovery_events.h"
#include "app/share_link/share_link_session.h"
#include "app/share_link/share_link_switching_events.h"

#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_manager.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <stdexcept>

namespace lirva::app::share_link {

// A switch already shown whose coordinator connection failed afterwards:
// undone on the event loop, while it is still the current switch. Made and
// handled here only, so the pages that add the switching events never
// compile the backend's session types it carries.
class OwnerPlaybackDeviceActivationFailedInternalEvent final : public ShareLinkEvent {
public:
    QString deviceId;
    // The server's answer for the failed switch. Its context identifies the connection, and
    // applyAsync compares it with the current one before undoing anything.
    shared_playback::SharedPlaybackDeviceSession session;
    std::shared_ptr<playback::CurrentPlayBloc> previousCurrentPlayBloc;
    // Empty when no earlier device was known; the undo then activates the primary device and
    // clears the selection.
    std::optional<QString> previousDeviceId;
    // Taken from the activation's own result and handed unchanged to the step that restores local
    // playback.
    bool restoreLocalPlayback = false;
    std::exception_ptr error;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

namespace {

using shared_playback::SharedPlaybackDeviceSession;
using shared_playback::SharedPlaybackLocalMode;

// The devices' list marks `deviceId` as this computer.
bool isCurrentDevice(const ShareLinkBloc &bloc, const QString &deviceId) {
    return bloc.ownerDevices().state().listsAsThisComputer(deviceId);
}

// Connections are compared by session and connection id, not by pointer, so another context object
// for the same connection still matches. A null context on either side never matches. Holding
// session s1 over connection c2 does not match a context for s1 over c1.
bool coordinatorHolds(const ShareLinkBloc &bloc,
                      const shared_playback::ShareSessionContextPtr &context) {
    const shared_playback::ShareSessionContextPtr &current = bloc.context().coordinator().context();
    return context && current && current->sessionId == context->sessionId &&
           current->connectionId == context->connectionId;
}

// The switch to `deviceId` over `context` is still the one the bloc shows:
// the coordinator holds that connection, or it never got to hold it (its
// connect failed at once) while the manager is still attached to it.
bool isCurrentOwnerDeviceSession(const ShareLinkBloc &bloc, const QString &deviceId,
                                 const shared_playback::ShareSessionContextPtr &context) {
    // The selection is tested first: if the user has moved from device A to device B, a late
    // result for A is stale even while the coordinator still holds A's connection. A null context
    // is never current, so callers may dereference the context after a true result.
    if (!context || bloc.state().selectedOwnerDeviceId != deviceId) {
        return false;
    }
    if (coordinatorHolds(bloc, context)) {
        return true;
    }
    // The manager's id counts only while the coordinator has no context at all. Once the
    // coordinator holds some other connection, that one decides and this switch is stale.
    return !bloc.context().coordinator().context() &&
           bloc.context().manager().connectionId() == context->connectionId;
}

// A stale switch's connection that the coordinator does not hold is left
// on the server all the same; a failure is only logged.
QCoro::Task<void> leaveStaleDeviceConnection(ShareLinkBloc *bloc, std::shared_ptr<const bool> alive,
                                             shared_playback::ShareSessionContextPtr context) {
    // A local shared_ptr keeps the client alive across the await, even if the bloc goes away in
    // the meantime. Without a client or a context there is nothing to leave.
    const std::shared_ptr<shared_playback::SharedPlaybackApi> api = bloc->context().services().api;
    if (!api || !context) {
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await api->leave(context->sessionId, context->connectionId);
    } catch (...) {
        failure = std::current_exception();
    }
    // The bloc is reached through a raw pointer, so after the await it may be used only while the
    // token is still true. If the bloc is gone, the failure is dropped without a log entry.
    if (failure && *alive) {
        bloc->context().log().w(
            QStringLiteral("Shared playback cleanup failed after owner_device_connect: ") +
                utils::describeException(failure),
            log_text::tag());
    }
}

// Puts the device selection back after a failed switch. With no previous id the primary device
// becomes active. Otherwise the previous device does, and it is marked as this computer only when
// the caller allows it and the devices' list agrees.
void restorePreviousDevice(ShareLinkBloc &bloc, const std::optional<QString> &previousId,
                           bool markCurrent) {
    if (!previousId) {
        bloc.devicePlayback().activatePrimaryDevice();
        return;
    }
    bloc.devicePlayback().activateDevice(*previousId,
                                         markCurrent && isCurrentDevice(bloc, *previousId));
}

// Throws instead of returning null. The switching events call it inside their try blocks, so a
// missing client takes the same failure path as a refused connection and the switch is undone.
std::shared_ptr<shared_playback::SharedPlaybackApi> switchApi(const ShareLinkBloc &bloc) {
    if (!bloc.context().services().api) {
        throw std::logic_error("No shared playback REST client");
    }
    return bloc.context().services().api;
}

// The owner-device failure of a switch: account_required is a flag, not
// an error.
// The devices' list learns it too.
ShareLinkState ownerSwitchFailedState(ShareLinkBloc &bloc, const std::optional<QString> &previousId,
                                      const std::exception_ptr &failure) {
    ShareLinkStateChanges changes;
    // Exactly one of the two selection fields takes effect: a previous id "A" sets the selection
    // and leaves the clear flag false, while an empty id raises the flag.
    changes.isLoading = false;
    changes.selectedOwnerDeviceId = previousId;
    changes.clearSelectedOwnerDeviceId = !previousId;
    if (isAccountRequired(failure)) {
        bloc.ownerDevices().accountRequiredFound();
    } else {
        bloc.ownerDevices().failed(ownerDeviceErrorMessage(bloc));
    }
    // The session is cleared first and the changes are applied on top, so the restored selection
    // is not wiped along with the session.
    return bloc.state().clearSession().copyWith(std::move(changes));
}

// Waits for the coordinator's connection after the switch has been shown. It runs detached from
// the event that started it, so it owns its arguments by value and has no emitter. Any state
// change must therefore go through a new event added to the bloc.
QCoro::Task<void> finishOwnerDeviceActivationInBackground(
    ShareLinkBloc *bloc, std::shared_ptr<const bool> alive, QCoro::Task<void> ready, bool restore,
    QString deviceId, std::shared_ptr<playback::CurrentPlayBloc> previousBloc,
    std::optional<QString> previousDeviceId, SharedPlaybackDeviceSession session) {
    std::exception_ptr failure;
    try {
        co_await std::move(ready);
    } catch (...) {
        failure = std::current_exception();
    }
    // The token comes first because isClosed() already needs a living bloc.
    if (!*alive || bloc->isClosed()) {
        co_return;
    }
    // Judged after the wait, not before it, since another device may have been chosen while the
    // connection was completing.
    const bool current = isCurrentOwnerDeviceSession(*bloc, deviceId, session.context);
    // On success the state is not touched here; the devices' list is reloaded, and only for a
    // switch that is still current.
    if (!failure) {
        if (current) {
            bloc->add(std::make_shared<LoadOwnerPlaybackDevicesEvent>(true, true));
        }
        co_return;
    }
    // A stale failure must not undo the newer switch, so it is logged and goes no further than its
    // own connection.
    if (!current) {
        bloc->context().log().w(
            QStringLiteral("Ignored stale owner playback device connection failure: "
                           "device=") +
                deviceId + QStringLiteral(", session=") +
                (session.context ? session.context->sessionId : QStringLiteral("null")) +
                QStringLiteral(", error=") + utils::describeException(failure),
            log_text::tag());
        // A switch can be stale because the selection changed while the coordinator still holds
        // this very connection. In that case it is not left here, as that would cut a connection
        // in use.
        if (!coordinatorHolds(*bloc, session.context)) {
            co_await leaveStaleDeviceConnection(bloc, alive, session.context);
        }
        co_return;
    }
    // The undo runs as an event because it needs an emitter. The handler tests again whether the
    // switch is current, as more can happen before the event is handled.
    auto event = std::make_shared<OwnerPlaybackDeviceActivationFailedInternalEvent>();
    event->deviceId = std::move(deviceId);
    event->session = std::move(session);
    event->previousCurrentPlayBloc = std::move(previousBloc);
    event->previousDeviceId = std::move(previousDeviceId);
    event->restoreLocalPlayback = restore;
    event->error = failure;
    bloc->add(std::move(event));
}

// The connection answered: the switch ends here, to be shown while the
// coordinator's connection completes in the background. False when the
// bloc closed or the event ended meanwhile (nothing is to be shown).
QCoro::Task<bool> handOverAnsweredSwitch(ShareLinkBloc *bloc, bloc::Emitter<ShareLinkState> emitter,
                                         std::shared_ptr<const bool> alive,
                                         std::shared_ptr<playback::CurrentPlayManager> manager,
                                         QString deviceId,
                                         std::shared_ptr<playback::CurrentPlayBloc> previousBloc,
                                         std::optional<QString> previousId,
                                         SharedPlaybackDeviceSession answer) {
    // The caller has just awaited the server, so the bloc may be gone. Returning false makes the
    // caller stop without touching it.
    if (!*alive) {
        co_return false;
    }
    // If this throws, the two transition marks below are still set, and the caller's catch path
    // removes them together with the connection.
    OwnerDeviceActivation activation =
        co_await beginOwnerDeviceSessionActivation(bloc, answer, previousBloc);
    if (!*alive) {
        co_return false;
    }
    // Both marks are removed before the background wait starts, so a slow coordinator connection
    // does not keep the switch in progress.
    manager->endDeviceSwitch();
    bloc->session().setSessionTransitionInProgress(false);
    // The caller passes a copy of its answer, so moving it here leaves the caller's own context
    // readable for the state it shows next. The token goes along because the task can outlive both
    // this coroutine and the bloc.
    utils::spawn(finishOwnerDeviceActivationInBackground(
        bloc, alive, std::move(activation.ready), activation.restoreLocalPlayback,
        std::move(deviceId), std::move(previousBloc), std::move(previousId), std::move(answer)));
    // The switch is already handed over at this point. False here only means that the event can no
    // longer emit, not that anything has to be undone.
    co_return !emitter.isDone();
}

} // namespace

QCoro::Task<void>
SelectOwnerPlaybackDeviceEvent::applyAsync(ShareLinkBloc &bloc,
                                           bloc::Emitter<ShareLinkState> emitter) {
    // A public share session is not dropped silently. The conflict state carries a copy of this
    // event, and nothing has been changed yet.
    if (hasActivePublicShareSession(bloc)) {
        emitter(
            sessionConflictState(bloc, std::make_shared<SelectOwnerPlaybackDeviceEvent>(*this)));
        co_return;
    }
    const std::optional<ShareSessionLink> &active = bloc.state().activeSession;
    // Choosing the device that is already controlled resumes the session instead of connecting
    // again. This needs a coordinator context; with only the link left in the state, the full
    // switch below runs.
    if (active && active->personal && active->ownerId == deviceId &&
        bloc.context().coordinator().context()) {
        bloc.add(std::make_shared<ResumeSharedSessionEvent>());
        co_return;
    }
    const std::shared_ptr<playback::CurrentPlayBloc> previousBloc =
        bloc.context().currentPlayBloc();
    // Finds what to return to if the switch fails, before activateDevice changes the selection.
    // The registry's selection wins, then the owner of the active session, then the owner of the
    // manager's link. An active session without an owner id ends the search: the manager's link is
    // not asked, and the primary device is used on failure.
    std::optional<QString> previousId = registrySelection(bloc);
    if (!previousId) {
        previousId = active ? active->ownerId
                     : bloc.context().manager().activeShareLink()
                         ? bloc.context().manager().activeShareLink()->ownerId
                         : std::nullopt;
    }
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    const std::shared_ptr<playback::CurrentPlayManager> manager = bloc.context().sharedManager();
    // Both marks are set before the first await, so the whole exchange with the server is covered.
    // They are removed either by handOverAnsweredSwitch or by the failure path below.
    bloc.session().setSessionTransitionInProgress(true);
    manager->beginDeviceSwitch();
    bloc.devicePlayback().activateDevice(deviceId, isCurrentDevice(bloc, deviceId));
    emitter(bloc.state().copyWithoutError(
        {.connectionStatus = ShareConnectionStatus::reconnecting,
         .isLoading = true,
         .selectedOwnerDeviceId = deviceId,
         .sharedPlaybackStatus = SharedPlaybackUiStatus::recovering}));

    std::optional<SharedPlaybackDeviceSession> answer;
    std::exception_ptr failure;
    try {
        // The old personal session is left before the new connection is requested. If leaving
        // throws, `answer` is still empty and the cleanup below has nothing to release.
        co_await leaveActivePersonalSession(bloc);
        if (!*alive) {
            co_return;
        }
        answer = co_await switchApi(bloc)->connectOwnerDevice(deviceId,
                                                              SharedPlaybackLocalMode::remoteOnly);
        const bool handedOver = co_await handOverAnsweredSwitch(
            &bloc, emitter, alive, manager, deviceId, previousBloc, previousId, *answer);
        // Either the bloc is gone or the event has ended; in the second case the marks are already
        // removed and the background task runs, so returning is enough.
        if (!handedOver) {
            co_return;
        }
        const shared_playback::ShareSessionContext &context = *answer->context;
        // Shown as connecting, not connected, because the coordinator is still at work in the
        // background. The family session fields are cleared since the device now controlled is one
        // of the account's own.
        emitter(bloc.state().copyWithoutError(
            {.activeSession = answer->link,
             .clearActiveFamilySession = true,
             .connectionStatus = ShareConnectionStatus::connecting,
             .controllerMode = controllerModeOf(context),
             .isLoading = false,
             .myRole = shareRole(sessionRoleOf(context)),
             .selectedOwnerDeviceId = deviceId,
             .sharedPlaybackStatus = SharedPlaybackUiStatus::connecting}));
        bloc.ownerDevices().loadEnded();
        co_return;
    } catch (...) {
        // C++ forbids co_await inside a catch handler, so the exception is kept and the cleanup,
        // which has to wait, runs after the block.
        failure = std::current_exception();
    }
    if (!*alive) {
        co_return;
    }
    bloc.context().log().e(QStringLiteral("Owner playback device switch failed: ") +
                               utils::describeException(failure),
                           utils::LogError(failure), log_text::tag());
    // The server made a connection for this computer: it is left (or, for
    // the host, closed) whether or not the coordinator got to hold it.
    if (answer && answer->context) {
        co_await cleanupFailedSharedConnection(bloc, answer->context->capabilities.isHost,
                                               answer->context,
                                               QStringLiteral("owner_device_switch"));
        if (!*alive) {
            co_return;
        }
    }
    // The earlier device comes back before the marks are removed, so the switch does not end with
    // the failed device still active.
    restorePreviousDevice(bloc, previousId, true);
    manager->endDeviceSwitch();
    bloc.session().setSessionTransitionInProgress(false);
    // Tested only after the device and the marks are restored: those must be put back even when
    // the state can no longer be emitted.
    if (emitter.isDone()) {
        co_return;
    }
    emitter(ownerSwitchFailedState(bloc, previousId, failure));
    // Emitting may itself lead to the event's end, so the emitter is asked again before the
    // personal session is brought back.
    if (!emitter.isDone()) {
        returnToPersonalSession(bloc);
    }
}

QCoro::Task<void>
SelectFamilyPlaybackDeviceEvent::applyAsync(ShareLinkBloc &bloc,
                                            bloc::Emitter<ShareLinkState> emitter) {
    const ShareLinkState &state = bloc.state();
    // Both ids must match. With relationship r1 and device d1 active, choosing d2 of r1 is a
    // different device and takes the full switch.
    const bool sameDevice = state.activeFamilyRelationshipId == relationshipId &&
                            state.activeFamilyDeviceId == deviceId;
    // Choosing the same device again passes this test and can resume. For any other device the
    // callback receives the conflict as an exception, so its caller is not left waiting.
    if (hasActivePublicShareSession(bloc) && !sameDevice) {
        emitter(
            sessionConflictState(bloc, std::make_shared<SelectFamilyPlaybackDeviceEvent>(*this)));
        if (onDone) {
            onDone(std::make_exception_ptr(std::logic_error(
                disconnectBeforeStartingAnotherSessionMessage(bloc).toStdString())));
        }
        co_return;
    }
    // The callback reports success once the resume event is queued, not once the session has
    // recovered.
    if (sameDevice && bloc.context().coordinator().context()) {
        bloc.add(std::make_shared<ResumeSharedSessionEvent>());
        if (onDone) {
            onDone(nullptr);
        }
        co_return;
    }
    const std::shared_ptr<playback::CurrentPlayBloc> previousBloc =
        bloc.context().currentPlayBloc();
    // Only the registry is asked here, unlike in the owner's switch. If it has no selection, a
    // failure returns to the primary device.
    const std::optional<QString> previousId = registrySelection(bloc);
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    const std::shared_ptr<playback::CurrentPlayManager> manager = bloc.context().sharedManager();
    const std::function<void(std::exception_ptr)> done = onDone;
    bloc.session().setSessionTransitionInProgress(true);
    manager->beginDeviceSwitch();
    // A family member's device is never marked as this computer, so the devices' list is not
    // consulted.
    bloc.devicePlayback().activateDevice(deviceId, false);
    emitter(bloc.state().copyWithoutError(
        {.activeFamilyDeviceId = deviceId,
         .activeFamilyRelationshipId = relationshipId,
         .connectionStatus = ShareConnectionStatus::reconnecting,
         .isLoading = true,
         .selectedOwnerDeviceId = deviceId,
         .sharedPlaybackStatus = SharedPlaybackUiStatus::recovering}));

    std::optional<SharedPlaybackDeviceSession> answer;
    std::exception_ptr failure;
    try {
        co_await leaveActivePersonalSession(bloc);
        if (!*alive) {
            co_return;
        }
        answer = co_await switchApi(bloc)->connectFamilyDevice(relationshipId, deviceId,
                                                               SharedPlaybackLocalMode::remoteOnly);
        // From here on the steps match the owner's switch: once the answer is handed over, a later
        // connection failure is undone by the internal event, not by the catch block below.
        const bool handedOver = co_await handOverAnsweredSwitch(
            &bloc, emitter, alive, manager, deviceId, previousBloc, previousId, *answer);
        if (!handedOver) {
            co_return;
        }
        const shared_playback::ShareSessionContext &context = *answer->context;
        emitter(bloc.state().copyWithoutError(
            {.activeFamilyDeviceId = deviceId,
             .activeFamilyRelationshipId = relationshipId,
             .activeSession = answer->link,
             .connectionStatus = ShareConnectionStatus::connecting,
             .controllerMode = controllerModeOf(context),
             .isLoading = false,
             .myRole = shareRole(sessionRoleOf(context)),
             .selectedOwnerDeviceId = deviceId,
             .sharedPlaybackStatus = SharedPlaybackUiStatus::connecting}));
        // Success means that the server answered and the switch is shown. If the coordinator's
        // connection fails afterwards, the callback is not called again.
        if (done) {
            done(nullptr);
        }
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive) {
        co_return;
    }
    bloc.context().log().e(QStringLiteral("Family playback device switch failed: ") +
                               utils::describeException(failure),
                           utils::LogError(failure), log_text::tag());
    // The connection the server made is left whether or not the
    // coordinator got to hold it.
    if (answer && answer->context) {
        // Passes false for the host flag whatever the answer's capabilities say, so this
        // computer's connection is left and the session is not closed as its host.
        co_await cleanupFailedSharedConnection(bloc, false, answer->context,
                                               QStringLiteral("family_device_switch"));
        if (!*alive) {
            co_return;
        }
    }
    restorePreviousDevice(bloc, previousId, false);
    manager->endDeviceSwitch();
    bloc.session().setSessionTransitionInProgress(false);
    if (!emitter.isDone()) {
        // The message goes into the bloc's own error field, whereas a failed owner switch reports
        // to the devices' list. The session is again cleared before the previous selection is
        // applied.
        ShareLinkStateChanges changes;
        changes.error = ownerDeviceErrorMessage(bloc);
        changes.selectedOwnerDeviceId = previousId;
        changes.clearSelectedOwnerDeviceId = !previousId;
        emitter(bloc.state().clearSession().copyWith(std::move(changes)));
        if (!emitter.isDone()) {
            returnToPersonalSession(bloc);
        }
    }
    // Outside the emitter test, so the caller learns of the failure even when the state could not
    // be emitted.
    if (done) {
        done(failure);
    }
}

// Undoes a switch that was already shown, for own and family devices alike, since both hand over
// through the same function. The order is fixed: release the connection, restore local playback,
// restore the device, then emit the failed state.
QCoro::Task<void> OwnerPlaybackDeviceActivationFailedInternalEvent::applyAsync(
    ShareLinkBloc &bloc, bloc::Emitter<ShareLinkState> emitter) {
    // The event waited in the queue, and a newer switch may have replaced this one meanwhile.
    // Passing this test also guarantees a non-null context for the lines below.
    if (!isCurrentOwnerDeviceSession(bloc, deviceId, session.context)) {
        co_return;
    }
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    bloc.context().log().e(QStringLiteral("Owner playback device connection failed: device=") +
                               deviceId + QStringLiteral(", session=") +
                               session.context->sessionId + QStringLiteral(", error=") +
                               utils::describeException(error),
                           utils::LogError(error), log_text::tag());
    co_await cleanupFailedSharedConnection(bloc, session.context->capabilities.isHost,
                                           session.context, QStringLiteral("owner_device_connect"));
    if (!*alive) {
        co_return;
    }
    // Runs after the connection is released, with the bloc that was playing before the switch.
    // Like the cleanup above it can suspend, hence another test of the token.
    co_await restoreLocalPlaybackAfterFailedRemoteMode(bloc, restoreLocalPlayback,
                                                       previousCurrentPlayBloc);
    if (!*alive) {
        co_return;
    }
    restorePreviousDevice(bloc, previousDeviceId, true);
    if (emitter.isDone()) {
        co_return;
    }
    emitter(ownerSwitchFailedState(bloc, previousDeviceId, error));
    if (!emitter.isDone()) {
        returnToPersonalSession(bloc);
    }
}

} // namespace lirva::app::share_link
