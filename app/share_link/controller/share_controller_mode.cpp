// Switching a controller between playing the session on this computer and
// steering it remotely: only the local mode changes when the server-side
// connection already has the wanted one; otherwise the connection is
// replaced by one with the other local mode.
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_log.h"
#include "app/share_link/share_link_session.h"
#include "app/share_link/share_link_switching_events.h"

#include "app/playback/current_play_manager.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <QtCore/QScopeGuard>

#include <stdexcept>

namespace lirva::app::share_link {

namespace {

using shared_playback::SharedPlaybackLocalMode;
using shared_playback::SharedPlaybackRole;

std::logic_error modeStateError(const char *code) {
    return std::logic_error(std::string("Bad state: ") + code);
}

// A mode other than controlOnly counts as playing here, so two such modes map to the same value
// and changeOnlyLocally settles a switch between them without a new connection.
SharedPlaybackLocalMode localModeOf(ControllerMode mode) {
    return mode == ControllerMode::controlOnly ? SharedPlaybackLocalMode::remoteOnly
                                               : SharedPlaybackLocalMode::playOnThisDevice;
}

// The owner passes even though they cannot steer remotely, because changeOnlyLocally then answers
// controlOnly with a message instead of silence. Others need the controller role on a link in
// control mode. While a transition or loading is under way the event is dropped, so a second
// switch does not start on top of the first.
bool mayChangeMode(ShareLinkBloc &bloc) {
    const ShareLinkState &state = bloc.state();
    if (bloc.session().sessionTransitionInProgress() || state.isLoading || !state.activeSession) {
        return false;
    }
    if (state.myRole == ShareRole::owner) {
        return true;
    }
    return state.myRole == ShareRole::controller &&
           state.activeSession->mode == ShareLinkMode::control;
}

} // namespace

QString ChangeControllerModeEvent::modeChangeFailedMessage(const ShareLinkBloc &bloc,
                                                           const std::exception_ptr &error) {
    return shareLinkInlineText(bloc, QStringLiteral("Could not switch this device mode: "),
                               QStringLiteral("Не удалось переключить режим устройства: ")) +
           shareLinkErrorText(error);
}

QString ChangeControllerModeEvent::ownerCannotUseRemoteControlMessage(const ShareLinkBloc &bloc) {
    return shareLinkInlineText(bloc, QStringLiteral("The host plays music on this device."),
                               QStringLiteral("Хост воспроизводит музыку на этом устройстве."));
}

namespace {

// Everything one switch of the connection works with, so its steps stay
// small.
struct ModeSwitchRun {
    ShareLinkBloc &bloc;
    bloc::Emitter<ShareLinkState> &emitter;
    SharedPlaybackLocalMode requested;
    ShareLink link;
    QString shortId = {};
    bool personal = false;
    std::optional<QString> familyRelationshipId = {};
    std::optional<QString> familyDeviceId = {};
    // Owned here rather than borrowed, so coordinator and manager stay alive through the awaits
    // even when the bloc goes away in between.
    std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator;
    std::shared_ptr<playback::CurrentPlayManager> manager;
    // The new connection, once made, and whether local playback was paused
    // for the remote mode (a failure resumes it).
    shared_playback::ShareSessionContextPtr context = {};
    bool restore = false;
};

// Built from the bloc's state at the moment of the call. applyAsync emits it before the first
// step, and replaceConnection again after the detach, so changes made to other parts of the state
// in between are kept.
ShareLinkState modeSwitchLoadingState(const ShareLinkBloc &bloc) {
    return bloc.state().copyWithoutError(
        {.clearPresence = true,
         .connectionStatus = ShareConnectionStatus::reconnecting,
         .isLoading = true,
         .localPlaybackLoading = false,
         .sharedPlaybackStatus = SharedPlaybackUiStatus::recovering});
}

// The connection in the requested local mode: of the family device, of the
// owner's personal session, or of the link.
QCoro::Task<void> connectInRequestedMode(ModeSwitchRun &run) {
    const std::shared_ptr<shared_playback::SharedPlaybackApi> api =
        run.bloc.context().services().api;
    if (!api) {
        throw std::logic_error("No shared playback REST client");
    }
    // The family ids are tested first, so they win over the personal flag when both are present.
    if (run.familyRelationshipId) {
        const shared_playback::SharedPlaybackDeviceSession session =
            co_await api->connectFamilyDevice(
                *run.familyRelationshipId, run.familyDeviceId.value_or(QString()), run.requested);
        run.context = session.context;
    } else if (run.personal) {
        const shared_playback::SharedPlaybackDeviceSession session =
            co_await api->connectOwnerDevice(run.link.ownerId.value_or(QString()), run.requested);
        run.context = session.context;
    } else {
        run.context = co_await api->joinSession(run.shortId, run.requested);
    }
    if (run.emitter.isDone()) {
        co_return;
    }
    // run.context is already set when the mode and role checks below run, so if one of them
    // throws, recoverFromFailedSwitch finds the connection and cleans it up. A request that threw
    // by itself leaves it null.
    if (!run.context) {
        throw modeStateError("control_link_required");
    }
    if (run.context->localPlaybackMode != run.requested) {
        throw modeStateError("device_mode_not_supported");
    }
    if (run.context->role != SharedPlaybackRole::controller) {
        throw modeStateError("control_link_required");
    }
}

// Leaves the old connection, makes the new one and follows it; false when
// the event ended meanwhile.
QCoro::Task<void> replaceConnection(ModeSwitchRun &run) {
    ShareLinkBloc &bloc = run.bloc;
    // A QCoro task starts running when it is created, so leaving begins before the manager
    // detaches, and its end is awaited after the loading state is out.
    QCoro::Task<void> leave = run.coordinator->leave(false);
    co_await run.manager->detachSharedSession();
    if (run.emitter.isDone()) {
        co_return;
    }
    run.emitter(modeSwitchLoadingState(bloc));
    co_await std::move(leave);
    if (run.emitter.isDone()) {
        co_return;
    }
    if (run.requested == SharedPlaybackLocalMode::remoteOnly) {
        // Pausing comes before joining, and the answer is kept in run because a later failure
        // needs it to decide about resuming. Playing on this device pauses nothing, so restore
        // stays false.
        run.restore = co_await pauseLocalPlaybackForRemoteMode(bloc);
        if (run.emitter.isDone()) {
            co_return;
        }
    }
    co_await connectInRequestedMode(run);
    if (run.emitter.isDone()) {
        co_return;
    }
    if (run.requested == SharedPlaybackLocalMode::playOnThisDevice) {
        bloc.devicePlayback().activatePrimaryDevice();
    } else if (run.personal) {
        bloc.devicePlayback().activateDevice(run.link.ownerId.value_or(QString()), false);
    }
    const ControllerMode next =
        run.context->localPlaybackMode == SharedPlaybackLocalMode::remoteOnly
            ? ControllerMode::controlOnly
            : ControllerMode::listenLoose;
    // The manager takes on the new connection id and mode before the coordinator connects, because
    // connect can suspend and the manager should not be without a session meanwhile.
    run.manager->attachSharedSession(run.context->connectionId, next, run.link,
                                     SessionRole::Controller);
    co_await run.coordinator->connect(run.context);
    if (run.emitter.isDone()) {
        co_return;
    }
    // Cleared ahead of the final state, so whatever reacts to that state is no longer ignored as
    // part of the transition. The guard in applyAsync repeats this on the way out.
    bloc.session().setSessionTransitionInProgress(false);
    run.emitter(bloc.state().copyWithoutError({.activeSession = run.link,
                                               .connectionStatus = ShareConnectionStatus::connected,
                                               .controllerMode = next,
                                               .isLoading = false,
                                               .myRole = ShareRole::controller,
                                               .sharedPlaybackStatus = run.coordinator->status()}));
}

// A failed switch: the half-made connection goes, local playback resumes
// when it was paused for it, and the user is back on the personal session.
QCoro::Task<void> recoverFromFailedSwitch(ModeSwitchRun &run, std::exception_ptr failure) {
    ShareLinkBloc &bloc = run.bloc;
    // Each await below may outlast the bloc, so the token is read again before the bloc is
    // touched.
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    bloc.context().log().e(QStringLiteral("Shared playback device mode switch failed: ") +
                               utils::describeException(failure),
                           utils::LogError(failure), log_text::tag());
    // Without a context no new connection was made, and detaching the manager is enough. With one,
    // the cleanup receives that context so it can give up the right connection.
    if (!run.context) {
        co_await run.manager->detachSharedSession();
    } else {
        co_await cleanupFailedSharedConnection(bloc, false, run.context,
                                               QStringLiteral("mode_switch_connect"));
    }
    if (!*alive) {
        co_return;
    }
    co_await restoreLocalPlaybackAfterFailedRemoteMode(bloc, run.restore);
    if (!*alive) {
        co_return;
    }
    // Lowered here so that the return to the personal session below does not begin inside a
    // transition.
    bloc.session().setSessionTransitionInProgress(false);
    if (run.emitter.isDone()) {
        co_return;
    }
    run.emitter(bloc.state().clearSession().copyWith(
        {.error = ChangeControllerModeEvent::modeChangeFailedMessage(bloc, failure)}));
    if (!run.emitter.isDone()) {
        returnToPersonalSession(bloc);
    }
}

} // namespace

// Only the local mode changes when the connection already has the wanted
// one (or there is no controller connection); true when that was all.
bool ChangeControllerModeEvent::changeOnlyLocally(ShareLinkBloc &bloc,
                                                  bloc::Emitter<ShareLinkState> &emitter) const {
    // The refusal comes first: an owner who asks for controlOnly gets listenLoose and an error,
    // whether the role is known from the manager or from the bloc's state. Next, without a
    // controller connection, the mode is just noted in manager and state. Last, a connection
    // already in the matching local mode is kept. What falls through needs a new connection.
    playback::CurrentPlayManager &manager = bloc.context().manager();
    const bool ownerAttached = manager.activeShareLink() && manager.role() == SessionRole::Owner;
    if (mode == ControllerMode::controlOnly &&
        (ownerAttached || bloc.state().myRole == ShareRole::owner)) {
        manager.setControllerMode(ControllerMode::listenLoose);
        emitter(bloc.state().copyWith({.controllerMode = ControllerMode::listenLoose,
                                       .error = ownerCannotUseRemoteControlMessage(bloc)}));
        return true;
    }
    const shared_playback::ShareSessionContextPtr current = bloc.context().coordinator().context();
    if (!current || current->role != SharedPlaybackRole::controller) {
        manager.setControllerMode(mode);
        emitter(bloc.state().copyWith({.controllerMode = mode}));
        return true;
    }
    if (current->localPlaybackMode == localModeOf(mode)) {
        manager.setControllerMode(mode);
        emitter(bloc.state().copyWithoutError({.controllerMode = mode}));
        return true;
    }
    return false;
}

QCoro::Task<void> ChangeControllerModeEvent::applyAsync(ShareLinkBloc &bloc,
                                                        bloc::Emitter<ShareLinkState> emitter) {
    // The order matters: changeOnlyLocally sets the manager's mode and emits, so it must not run
    // for a switch that is not allowed.
    if (!mayChangeMode(bloc) || changeOnlyLocally(bloc, emitter)) {
        co_return;
    }
    // activeSession can be dereferenced because mayChangeMode found one, and nothing has been
    // awaited or emitted since.
    ModeSwitchRun run{.bloc = bloc,
                      .emitter = emitter,
                      .requested = localModeOf(mode),
                      .link = bloc.state().activeSession->record(),
                      .coordinator = bloc.context().sharedCoordinator(),
                      .manager = bloc.context().sharedManager()};
    run.shortId = run.link.shortId.value_or(QString()).trimmed();
    run.personal = run.link.isPersonal.value_or(false);
    // A personal session is reached through the owner id, so it can do without the short id that
    // joinSession needs. This returns before the transition flag is raised, so nothing has to be
    // undone.
    if (run.shortId.isEmpty() && !run.personal) {
        emitter(bloc.state().copyWith(
            {.error = modeChangeFailedMessage(
                 bloc, std::make_exception_ptr(modeStateError("active_link_missing")))}));
        co_return;
    }
    run.familyRelationshipId = bloc.state().activeFamilyRelationshipId;
    run.familyDeviceId = bloc.state().activeFamilyDeviceId;

    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    // Whatever ends the switch (a failure anywhere, the bloc closing), the
    // bloc must not go on ignoring observations, intents and statuses.
    bloc.session().setSessionTransitionInProgress(true);
    ShareLinkBloc *target = &bloc;
    // The guard also runs when the coroutine returns early because a step found the emitter done.
    // It holds the token because the bloc may be destroyed by then.
    const auto endTransition = qScopeGuard([target, alive]() {
        if (*alive) {
            target->session().setSessionTransitionInProgress(false);
        }
    });
    emitter(modeSwitchLoadingState(bloc));
    std::exception_ptr failure;
    try {
        // Returning normally covers both success and an event that ended on the way; recovery is
        // for exceptions alone.
        co_await replaceConnection(run);
        co_return;
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the exception is stored and
        // recovery runs after the block.
        failure = std::current_exception();
    }
    if (!*alive) {
        co_return;
    }
    co_await recoverFromFailedSwitch(run, failure);
}

} // namespace lirva::app::share_link
