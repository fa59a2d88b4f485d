/*
 * Runs the events that create, join and close a sharing session, and the one that leaves a
 * conflicting session and repeats the blocked event. Create and join first refuse to run beside a
 * public session, then use the personal session if the invitation belongs on it, and otherwise set
 * up a connection in a fixed order: wait for earlier cleanup, obtain a context from the backend,
 * attach the manager, connect the coordinator, emit the new state. The emitter is asked after the
 * waits whether the event is still open, and a closed one ends the work. Local variables record
 * how far the setup got, so the failure path undoes just that part. Closing updates the local
 * state first and lets the backend's answer arrive in the background, where the next create or
 * join waits for it.
 */
#include "app/share_link/share_link_session_events.h"

#include "api/models/session_mode.h"
#include "app/base/deep_link/share_link_short_id.h"
#include "app/l10n/custom_localization.h"
#include "app/playback/current_play_manager.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_log.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "utils/base_exception.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <stdexcept>

namespace lirva::app::share_link {

using api::models::SessionMode;

namespace {

using shared_playback::SharedPlaybackLocalMode;
using shared_playback::SharedPlaybackRole;
using shared_playback::ShareSessionContextPtr;

// The catalogue, or LocalizationNotInitialized before it is loaded. Asked
// for again after each wait: a locale change replaces it.
const l10n::CustomLocalization &shareTexts(const ShareLinkBloc &bloc) {
    const auto &source = bloc.context().services().localization;
    const l10n::CustomLocalization *texts = source ? source() : nullptr;
    // Thrown rather than replaced by a default text. Create and join call this once before
    // changing any state, so a missing catalogue stops them before loading is shown or a request
    // is sent.
    if (texts == nullptr) {
        throw utils::LocalizationNotInitialized();
    }
    return *texts;
}

QString sessionEventErrorText(const std::exception_ptr &error) {
    return utils::describeException(error);
}

void logError(const ShareLinkBloc &bloc, const QString &message, const std::exception_ptr &error) {
    bloc.context().log().e(message, utils::LogError(error), log_text::tag());
}

// Hands the new invitation to the share sheet (on this desktop: the
// clipboard); not awaited.
void shareNewInvitation(const ShareLinkBloc &bloc, const ShareLink &link) {
    const std::shared_ptr<ShareInvitationOutlet> &outlet =
        bloc.context().services().invitationOutlet;
    // Without an outlet the invitation still exists and stays valid, so this is a warning and not
    // a failed create.
    if (!outlet) {
        bloc.context().log().w(QStringLiteral("Invitation not shared: no share outlet, shortId=") +
                                   log_text::orNull(link.shortId),
                               log_text::tag());
        return;
    }
    // An unset host falls back to the public one, so the message does not carry a link without a
    // host.
    const QString host = bloc.context().services().webHost.isEmpty()
                             ? QStringLiteral("lirva.app")
                             : bloc.context().services().webHost;
    outlet->shareInvitation(shareTexts(bloc).shareInviteMessage(shareUrl(link, host)), link.name);
}

// Where a close's states go: the event's own emitter, or the retry's, which
// shows them as loading.
struct CloseSink {
    // Two callbacks in place of an emitter, so that closeShareSession serves both the close event
    // and the retry without knowing which one is running. The retry wraps push to force isLoading
    // on.
    std::function<void(ShareLinkState)> push;
    std::function<bool()> isDone;
};

// Ends whatever is uppermost. An active invitation is only cleared from the state, and the
// personal session below it goes on; without one, the session itself is left. The callback runs at
// once in the first case, and after the backend's leave has finished or failed in the second.
QCoro::Task<void> closeShareSession(ShareLinkBloc &bloc, CloseSink sink,
                                    std::function<void()> onDone, bool reRegisterOwnerDevice) {
    const ShareLinkState &state = bloc.state();
    const std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
        bloc.context().sharedCoordinator();
    const std::shared_ptr<playback::CurrentPlayManager> manager = bloc.context().sharedManager();
    if (state.activePublicInvitation) {
        const std::optional<QString> sessionId =
            coordinator->context() ? std::optional<QString>(coordinator->context()->sessionId)
                                   : std::nullopt;
        bloc.context().log().i(
            QStringLiteral("Playback-device invitation deactivated locally: shortId=") +
                log_text::orNull(state.activePublicInvitation->shortId) +
                QStringLiteral(", session=") + log_text::orNull(sessionId),
            log_text::tag());
        sink.push(state.copyWithoutError({.clearActivePublicInvitation = true}));
        if (onDone) {
            onDone();
        }
        // Returning here keeps the coordinator connected and the manager attached. No owner device
        // is registered either, because the personal session was not interrupted.
        co_return;
    }
    // Both values are taken before leaving and detaching, since those steps and clearSession
    // remove the role and session they are read from. Either source of the role is enough to close
    // as owner.
    const bool wasPersonal = state.activeSession && state.activeSession->personal;
    const bool closeForOwner =
        state.myRole == ShareRole::owner || manager->role() == SessionRole::Owner;
    // The coordinator drops the local session at once; the server side
    // finishes in the background.
    QCoro::Task<void> leave = coordinator->leave(closeForOwner);
    // The leave is already running but deliberately not awaited here; it is handed on below, so a
    // slow backend does not hold up the local disconnect.
    co_await manager->detachSharedSession();
    if (sink.isDone()) {
        co_return;
    }
    // The state is read anew after the wait and emitted before the cleanup is tracked, so the
    // session disappears from view without waiting for the server.
    sink.push(bloc.state().clearSession());
    // Tracking is what makes waitForPendingSessionCleanup work: a create or join that follows
    // holds back its first request until this leave is over.
    bloc.session().trackPendingSessionCleanup(
        finishRemoteLeaveInBackground(bloc, std::move(leave), std::move(onDone)));
    // After a shared session this computer returns to its personal one. Closing the personal
    // session itself must not bring it straight back, and the retry passes false because the
    // blocked event follows immediately.
    if (!wasPersonal && reRegisterOwnerDevice) {
        bloc.add(std::make_shared<RegisterOwnerPlaybackDeviceEvent>(true));
    }
}

// --- create ---

// A create that failed, shown on `base`: an account-required answer leaves
// no invitations, any other failure is the error to show. Whether it was
// the account-required one.
bool emitCreateFailure(ShareLinkBloc &bloc, const bloc::Emitter<ShareLinkState> &emitter,
                       const ShareLinkState &base, const std::exception_ptr &failure) {
    if (isAccountRequired(failure)) {
        // The list is touched only while the event is open; the result is still true for a closed
        // one, as it describes the failure and not what was shown.
        if (!emitter.isDone()) {
            bloc.links().listed({}, true);
        }
        emitter(base.copyWithoutError({.isLoading = false}));
        return true;
    }
    // The loading flag is cleared together with the error, otherwise the view would stay busy
    // after the failure.
    emitter(base.copyWith({.error = shareTexts(bloc).shareCreateError(shareLinkErrorText(failure)),
                           .isLoading = false}));
    return false;
}

// An invitation played by this computer's personal session.
QCoro::Task<void> createOnPersonalSession(ShareLinkBloc &bloc,
                                          bloc::Emitter<ShareLinkState> emitter, ShareLink personal,
                                          QString linkName, SessionMode linkMode, bool share) {
    const std::shared_ptr<shared_playback::SharedPlaybackApi> api = bloc.context().services().api;
    std::exception_ptr failure;
    try {
        // The personal link's owner id serves as the device id. Null and blank both end up empty:
        // " pc-1 " becomes "pc-1", while "  " is rejected below, so the backend is not asked for a
        // link bound to no device.
        const QString deviceId = personal.ownerId.value_or(QString()).trimmed();
        if (deviceId.isEmpty()) {
            throw std::logic_error("personal_playback_device_missing");
        }
        if (!api) {
            throw std::logic_error("No shared playback REST client");
        }
        const ShareLink link = co_await api->createLink(linkMode, linkName, deviceId);
        if (emitter.isDone()) {
            co_return;
        }
        // The list learns of the link before the state is emitted, so whoever reacts to the state
        // already finds it there. The session itself is not replaced; only a new invitation to it
        // is added.
        bloc.links().created(shareLinkView(link));
        emitter(bloc.state().copyWithoutError({.isLoading = false}));
        if (share) {
            shareNewInvitation(bloc, link);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || emitter.isDone()) {
        co_return;
    }
    logError(bloc,
             QStringLiteral("Playback-device invitation create failed: ") +
                 sessionEventErrorText(failure),
             failure);
    // Nothing was attached or connected, so the current state is the right base and the personal
    // session stays as it was. The result is not needed, because there is no session to return to.
    emitCreateFailure(bloc, emitter, bloc.state(), failure);
    co_return;
}

// A session of its own, hosted here.
QCoro::Task<void> createHostedSession(ShareLinkBloc &bloc, bloc::Emitter<ShareLinkState> emitter,
                                      QString linkName, SessionMode linkMode, bool share) {
    const std::shared_ptr<shared_playback::SharedPlaybackApi> api = bloc.context().services().api;
    const std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
        bloc.context().sharedCoordinator();
    const std::shared_ptr<playback::CurrentPlayManager> manager = bloc.context().sharedManager();
    ShareSessionContextPtr context;
    bool attached = false;
    std::exception_ptr failure;
    try {
        if (!api) {
            throw std::logic_error("No shared playback REST client");
        }
        // An earlier session may still be leaving on the backend; starting before that ends could
        // mix the two.
        co_await bloc.session().waitForPendingSessionCleanup();
        if (emitter.isDone()) {
            co_return;
        }
        const ShareLink link = co_await api->createLink(linkMode, linkName);
        if (emitter.isDone()) {
            co_return;
        }
        // Covers a missing id as well as an empty one, which is what makes the dereference in the
        // next call valid.
        if (link.shortId.value_or(QString()).isEmpty()) {
            throw std::logic_error("Missing created share link id");
        }
        context = co_await api->startSession(*link.shortId);
        if (emitter.isDone()) {
            co_return;
        }
        // Role and mode come from the backend's answer, not from the assumption that the creator
        // is the owner.
        const SessionRole role = sessionRoleOf(*context);
        const ControllerMode controllerMode = controllerModeOf(*context);
        manager->attachSharedSession(context->connectionId, controllerMode, link, role);
        // Set only once attachSharedSession has returned. From here on a failure has to clear the
        // session from the state, even though connect may not have been reached.
        attached = true;
        co_await coordinator->connect(context);
        if (emitter.isDone()) {
            co_return;
        }
        // The host's current playback is published before the session is shown as active, as the
        // participants follow what the host plays.
        co_await bloc.publishCurrentState();
        if (emitter.isDone()) {
            co_return;
        }
        bloc.links().accountFound();
        emitter(bloc.state().copyWithoutError({.activeSession = link,
                                               .controllerMode = controllerMode,
                                               .isLoading = false,
                                               .myRole = shareRole(role)}));
        if (share) {
            shareNewInvitation(bloc, link);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || emitter.isDone()) {
        co_return;
    }
    logError(bloc,
             QStringLiteral("Shared playback create failed: ") + sessionEventErrorText(failure),
             failure);
    // A context exists, so the backend knows this connection. It is closed as owner, because a
    // session started here has no other host to carry it on.
    if (context) {
        co_await cleanupFailedSharedConnection(bloc, true, context,
                                               QStringLiteral("create_connect"));
        if (emitter.isDone()) {
            co_return;
        }
    }
    // Taken after the cleanup, so changes made to the state during that wait are kept.
    const ShareLinkState base = attached ? bloc.state().clearSession() : bloc.state();
    // An account-required answer ends here without registering the device again, since the account
    // is what was missing.
    if (emitCreateFailure(bloc, emitter, base, failure)) {
        co_return;
    }
    if (!emitter.isDone()) {
        // Back to the personal session.
        bloc.add(std::make_shared<RegisterOwnerPlaybackDeviceEvent>(true));
    }
}

} // namespace

// Chooses between two ways to create. With a personal session running, the invitation is added to
// it and playback is not interrupted; without one, a separate hosted session is started. The
// conflict test comes before loading is shown, and the event hands over a copy of itself because
// the retry may run long after this object is gone.
QCoro::Task<void> CreateShareLinkEvent::applyAsync(ShareLinkBloc &bloc,
                                                   bloc::Emitter<ShareLinkState> emitter) {
    (void)shareTexts(bloc);
    if (hasActivePublicShareSession(bloc)) {
        emitter(sessionConflictState(bloc, std::make_shared<CreateShareLinkEvent>(*this)));
        co_return;
    }
    emitter(bloc.state().copyWith({.isLoading = true}));
    const SessionMode linkMode = wireSessionMode(mode);
    if (const std::optional<ShareLink> personal = personalShareLink(bloc)) {
        co_await createOnPersonalSession(bloc, emitter, *personal, name, linkMode,
                                         shareAfterCreate);
        co_return;
    }
    co_await createHostedSession(bloc, emitter, name, linkMode, shareAfterCreate);
}

// --- join ---

namespace {

// The id goes into the backend's paths: only the short-id form is sent.
// Whether it was refused (and the state says so).
bool refuseInvalidShortId(ShareLinkBloc &bloc, bloc::Emitter<ShareLinkState> &emitter,
                          const QString &id) {
    // The check is on the form alone; whether such an invitation exists is for the backend to
    // answer.
    if (base::deep_link::isShareLinkShortId(id)) {
        return false;
    }
    // Only the length is logged, since the text may be anything the user pasted.
    bloc.context().log().w(
        QStringLiteral("Shared playback join refused: the id is not a share link id, "
                       "length=") +
            QString::number(id.size()),
        log_text::tag());
    emitter(bloc.state().copyWith(
        {.error = JoinShareLinkEvent::invalidShortIdMessage(bloc), .isLoading = false}));
    return true;
}

// What the check of an invitation against this computer's own ones found.
struct OwnInvitationCheck {
    // The join is over: the invitation was activated on the personal
    // session, the check failed (and says so), or the event closed.
    bool over = true;
    // The invitation's link, once read.
    std::optional<ShareLink> link;
};

// One of this computer's own invitations is activated on the personal
// session: playback control stays here.
QCoro::Task<OwnInvitationCheck> activateOwnInvitation(ShareLinkBloc &bloc,
                                                      bloc::Emitter<ShareLinkState> emitter,
                                                      QString id, ShareLink personal) {
    const std::shared_ptr<shared_playback::SharedPlaybackApi> api = bloc.context().services().api;
    const std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
        bloc.context().sharedCoordinator();
    // The result starts with over set to true, so each early return for a closed emitter also ends
    // the join. It is reset only on the last path.
    OwnInvitationCheck check;
    bool activated = false;
    std::exception_ptr failure;
    try {
        if (!api) {
            throw std::logic_error("No shared playback REST client");
        }
        const shared_playback::ShareLinkDetails details = co_await api->getLinkDetails(id);
        if (emitter.isDone()) {
            co_return check;
        }
        check.link = details.link;
        const QString deviceId = personal.ownerId.value_or(QString()).trimmed();
        const QString invitationOwner = check.link->ownerId.value_or(QString()).trimmed();
        // The same device on both sides means the invitation was made here. With personal owner
        // "pc-1", an invitation owned by "pc-1" is activated, while one owned by "pc-2" goes on to
        // a normal join. An empty device id matches nothing, otherwise two missing owners would
        // look like the same device.
        if (!deviceId.isEmpty() && deviceId == invitationOwner) {
            const std::optional<QString> sessionId =
                coordinator->context() ? std::optional<QString>(coordinator->context()->sessionId)
                                       : std::nullopt;
            // An absent flag counts as already bound. Only an explicit false triggers the binding,
            // and its answer replaces the link read above so that the list and the state receive
            // the bound version.
            if (!details.usesPlaybackDeviceSession.value_or(true)) {
                check.link = co_await api->bindLinkToPlaybackDevice(id, deviceId);
                if (emitter.isDone()) {
                    co_return check;
                }
                bloc.context().log().i(
                    QStringLiteral("Legacy public invitation bound to personal session: "
                                   "device=") +
                        deviceId + QStringLiteral(", shortId=") + id +
                        QStringLiteral(", session=") + log_text::orNull(sessionId),
                    log_text::tag());
            }
            bloc.context().log().i(
                QStringLiteral("Playback-device invitation activated on personal "
                               "session: preserving playback control for device=") +
                    deviceId + QStringLiteral(", shortId=") + id + QStringLiteral(", session=") +
                    log_text::orNull(sessionId),
                log_text::tag());
            bloc.links().replaced(id, shareLinkView(*check.link));
            // Only activePublicInvitation is set. The session, the role and the connection stay as
            // they are, which is why closing it later needs no leave.
            emitter(bloc.state().copyWithoutError(
                {.activePublicInvitation = check.link, .isLoading = false}));
            activated = true;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Separates the finished cases from the two that remain: a failure to report and a foreign
    // invitation.
    if (emitter.isDone() || activated) {
        co_return check;
    }
    if (failure) {
        logError(bloc,
                 QStringLiteral("Shared playback link preflight failed: shortId=") + id +
                     QStringLiteral(", error=") + sessionEventErrorText(failure),
                 failure);
        // The join stops here, before the personal session is left, so a failed check costs the
        // user nothing but the error.
        emitter(bloc.state().copyWith(
            {.error = shareTexts(bloc).shareJoinError(shareLinkErrorText(failure)),
             .isLoading = false}));
        co_return check;
    }
    // Someone else's invitation: the join goes on, and the link already read saves a second
    // request.
    check.over = false;
    co_return check;
}

// An owner joined its session while it waits for its host: this computer
// claims the host lease; the context that holds it.
QCoro::Task<ShareSessionContextPtr>
claimWaitingHostLease(ShareLinkBloc &bloc, std::shared_ptr<shared_playback::SharedPlaybackApi> api,
                      ShareSessionContextPtr context) {
    bloc.context().log().i(
        QStringLiteral(
            "Shared playback owner joined waiting session; claiming host lease: session=") +
            context->sessionId + QStringLiteral(", connection=") + context->connectionId +
            QStringLiteral(", generation=") + QString::number(context->generation),
        log_text::tag());
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    // The answer is a new context that carries the host lease. The caller must continue with it,
    // because the one passed in describes the connection before the claim.
    ShareSessionContextPtr claimed =
        co_await api->resumeHost(context->sessionId, context->connectionId);
    if (*alive) {
        bloc.context().log().i(
            QStringLiteral("Shared playback owner host lease claimed: session=") +
                claimed->sessionId + QStringLiteral(", connection=") + claimed->connectionId +
                QStringLiteral(", generation=") + QString::number(claimed->generation) +
                QStringLiteral(", lease=") + log_text::orNull(claimed->hostLeaseId),
            log_text::tag());
    }
    co_return claimed;
}

// A join that failed after the backend answered: its connection is left
// and a paused player resumed; then the failure shows and this computer
// goes back to its personal session.
QCoro::Task<void> undoFailedJoin(ShareLinkBloc &bloc, bloc::Emitter<ShareLinkState> emitter,
                                 std::exception_ptr failure, ShareSessionContextPtr context,
                                 bool attached, bool wasPlaying) {
    logError(bloc, QStringLiteral("Shared playback join failed: ") + sessionEventErrorText(failure),
             failure);
    // A null context means the backend never confirmed the join, so there is nothing to leave.
    // Otherwise this participant only leaves; a failed join must not close a session that others
    // are using.
    if (context) {
        co_await cleanupFailedSharedConnection(bloc, false, context,
                                               QStringLiteral("join_connect"));
        if (emitter.isDone()) {
            co_return;
        }
    }
    // The player is resumed after the connection is gone, so local sound does not start while
    // still attached as a remote. With wasPlaying false this returns at once.
    co_await restoreLocalPlaybackAfterFailedRemoteMode(bloc, wasPlaying);
    if (emitter.isDone()) {
        co_return;
    }
    // If the manager was attached, the session fields are cleared; if not, they are left alone.
    // The error goes onto that base.
    const ShareLinkState base = attached ? bloc.state().clearSession() : bloc.state();
    emitter(base.copyWith({.error = shareTexts(bloc).shareJoinError(shareLinkErrorText(failure)),
                           .isLoading = false}));
    if (!emitter.isDone()) {
        bloc.add(std::make_shared<RegisterOwnerPlaybackDeviceEvent>(true));
    }
}

} // namespace

QString JoinShareLinkEvent::remoteControlNeedsControlLinkMessage(const ShareLinkBloc &bloc) {
    return shareLinkInlineText(bloc,
                               QStringLiteral("Remote control requires a control invitation."),
                               QStringLiteral("Для пульта нужна ссылка управления."));
}

QString JoinShareLinkEvent::invalidShortIdMessage(const ShareLinkBloc &bloc) {
    return shareLinkInlineText(bloc, QStringLiteral("This is not an invitation link or code."),
                               QStringLiteral("Это не ссылка и не код приглашения."));
}

// Joins in steps that can each fail or find the event closed. The id is checked before anything
// else, then a conflicting session, then the computer's own invitations; only after that is the
// personal session given up. From joinSession onwards the locals context, attached and wasPlaying
// tell undoFailedJoin what has to be reversed.
QCoro::Task<void> JoinShareLinkEvent::applyAsync(ShareLinkBloc &bloc,
                                                 bloc::Emitter<ShareLinkState> emitter) {
    (void)shareTexts(bloc);
    const QString id = shortId;
    const bool remoteControl = joinMode == ShareJoinMode::remoteControl;
    if (refuseInvalidShortId(bloc, emitter, id)) {
        co_return;
    }
    if (hasActivePublicShareSession(bloc)) {
        emitter(sessionConflictState(bloc, std::make_shared<JoinShareLinkEvent>(*this)));
        co_return;
    }
    emitter(bloc.state().copyWith({.isLoading = true}));
    const std::shared_ptr<shared_playback::SharedPlaybackApi> api = bloc.context().services().api;
    const std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
        bloc.context().sharedCoordinator();
    const std::shared_ptr<playback::CurrentPlayManager> manager = bloc.context().sharedManager();
    std::optional<ShareLink> link;
    const std::optional<ShareLink> personal = personalShareLink(bloc);

    // The check needs a live personal connection, as activation relies on the session already
    // running. A personal link without a context skips it and is simply left below.
    if (personal && coordinator->context()) {
        OwnInvitationCheck check = co_await activateOwnInvitation(bloc, emitter, id, *personal);
        if (check.over) {
            co_return;
        }
        link = std::move(check.link);
    }

    ShareSessionContextPtr context;
    bool attached = false;
    bool wasPlaying = false;
    std::exception_ptr failure;
    try {
        if (!api) {
            throw std::logic_error("No shared playback REST client");
        }
        // A computer holds one session at a time, so the personal one is left first. If that
        // throws, context is still null and the failure is shown without any connection cleanup.
        if (personal) {
            co_await leaveActivePersonalSession(bloc);
            if (emitter.isDone()) {
                co_return;
            }
            // The state loses the personal session here, and loading is set again so that the view
            // stays busy until the new session is in place.
            emitter(bloc.state().clearSession().copyWith({.isLoading = true}));
        }
        co_await bloc.session().waitForPendingSessionCleanup();
        if (emitter.isDone()) {
            co_return;
        }
        const SharedPlaybackLocalMode localMode = remoteControl
                                                      ? SharedPlaybackLocalMode::remoteOnly
                                                      : SharedPlaybackLocalMode::playOnThisDevice;
        // The wished mode is only a request; the role and mode in the returned context decide
        // everything that follows.
        context = co_await api->joinSession(id, localMode);
        if (emitter.isDone()) {
            co_return;
        }
        // A remote control needs at least the controller role. Joining for remote control through
        // a listen invitation yields listener, so the connection is left and the message shown; a
        // controller or owner goes on to the pause below.
        if (remoteControl && context->role == SharedPlaybackRole::listener) {
            // A listen invitation grants no control: leave it again.
            co_await cleanupFailedSharedConnection(bloc, false, context,
                                                   QStringLiteral("remote_role_validation"));
            if (emitter.isDone()) {
                co_return;
            }
            emitter(bloc.state().copyWith(
                {.error = remoteControlNeedsControlLinkMessage(bloc), .isLoading = false}));
            if (!emitter.isDone()) {
                // The personal session was given up earlier, so it is asked for again here.
                // Returning from inside the try block skips undoFailedJoin, whose work has already
                // been done.
                returnToPersonalSession(bloc);
            }
            co_return;
        }
        // Must come before role and mode are read and before connect, so that they use the context
        // with the lease.
        if (context->needsHostResume()) {
            context = co_await claimWaitingHostLease(bloc, api, context);
            if (emitter.isDone()) {
                co_return;
            }
        }
        if (context->localPlaybackMode == SharedPlaybackLocalMode::remoteOnly) {
            // If this throws, wasPlaying keeps its false, because the assignment does not take
            // place. The pause has then already tried to resume the player itself, and
            // undoFailedJoin does not do it a second time.
            wasPlaying = co_await pauseLocalPlaybackForRemoteMode(bloc);
            if (emitter.isDone()) {
                co_return;
            }
        }
        // Already filled when the invitation was checked against the personal session; fetched
        // only otherwise.
        if (!link) {
            link = co_await api->getLink(id);
            if (emitter.isDone()) {
                co_return;
            }
        }
        const SessionRole role = sessionRoleOf(*context);
        const ControllerMode controllerMode = controllerModeOf(*context);
        manager->attachSharedSession(context->connectionId, controllerMode, *link, role);
        attached = true;
        co_await coordinator->connect(context);
        if (emitter.isDone()) {
            co_return;
        }
        // Only the host publishes. A listener or controller doing so would overwrite the session's
        // playback with its own.
        if (context->capabilities.isHost) {
            co_await bloc.publishCurrentState();
            if (emitter.isDone()) {
                co_return;
            }
        }
        emitter(bloc.state().copyWithoutError({.activeSession = link,
                                               .controllerMode = controllerMode,
                                               .isLoading = false,
                                               .myRole = shareRole(role)}));
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure is handled outside the catch block because undoing it has to wait, and co_await
    // is not allowed inside a handler.
    if (!failure || emitter.isDone()) {
        co_return;
    }
    co_await undoFailedJoin(bloc, emitter, failure, context, attached, wasPlaying);
}

// --- close ---

QCoro::Task<void> CloseShareSessionEvent::applyAsync(ShareLinkBloc &bloc,
                                                     bloc::Emitter<ShareLinkState> emitter) {
    // Each lambda holds its own copy of the emitter, so the sink stays usable across the waits
    // inside closeShareSession.
    auto push = [emitter](ShareLinkState state) { emitter(std::move(state)); };
    auto isDone = [emitter]() { return emitter.isDone(); };
    CloseSink sink{push, isDone};
    co_await closeShareSession(bloc, std::move(sink), onDone, reRegisterOwnerDevice);
}

// --- conflict retry ---

QCoro::Task<void>
DisconnectAndRetryShareSessionEvent::applyAsync(ShareLinkBloc &bloc,
                                                bloc::Emitter<ShareLinkState> emitter) {
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    const std::shared_ptr<ShareLinkEvent> blocked = blockedEvent;
    // The session is left only if it is the very one the conflict described. If it has changed
    // meanwhile, nothing is closed here; a blocked create or join then finds the new session by
    // its own check and reports a fresh conflict.
    if (hasActivePublicShareSession(bloc) && shareSessionIdentity(bloc) == sessionIdentity) {
        // Still the session the conflict was about: leave it first.
        bloc.session().setSessionTransitionInProgress(true);
        // The intermediate states keep loading on, so the view does not briefly show an idle
        // screen between the two sessions.
        auto push = [emitter](ShareLinkState state) {
            emitter(state.copyWithoutError({.isLoading = true}));
        };
        auto isDone = [emitter]() { return emitter.isDone(); };
        CloseSink sink{push, isDone};
        std::function<void()> noOnDone;
        std::exception_ptr failure;
        try {
            co_await closeShareSession(bloc, std::move(sink), std::move(noOnDone), false);
            if (!emitter.isDone()) {
                // The close returns before the backend has finished, so the retry waits for it
                // here. The flag then covers the whole leave and not only its local part.
                co_await bloc.session().waitForPendingSessionCleanup();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Reset on success, on failure and for a closed event alike, before the rethrow or return
        // below; a flag left on would block the return to the personal session for good.
        if (*alive) {
            bloc.session().setSessionTransitionInProgress(false);
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        if (emitter.isDone()) {
            co_return;
        }
    }
    if (blocked) {
        // The event is run directly rather than added to the bloc, so it shares this emitter and
        // nothing is queued in between. It repeats all its own checks: after an invitation over a
        // personal session was cleared, for example, a blocked create finds that session and adds
        // the new invitation to it.
        co_await blocked->applyAsync(bloc, emitter);
    }
}

} // namespace lirva::app::share_link
