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

// The code given here reaches the log and the error message through the failure path of
// applyAsync, so it names the broken condition and not a place in the code.
std::logic_error modeStateError(const char *code) {
    return std::logic_error(std::string("Bad state: ") + code);
}

// Only controlOnly maps to remoteOnly; whatever else is asked for plays on this device. The
// success path of applyAsync maps the other way when it computes `next`.
SharedPlaybackLocalMode localModeOf(ControllerMode mode) {
    return mode == ControllerMode::controlOnly ? SharedPlaybackLocalMode::remoteOnly
                                               : SharedPlaybackLocalMode::playOnThisDevice;
}

// Refuses while another session transition runs, while the state is loading or without an active
// session. A controller also needs a session whose mode is Control.
bool mayChangeMode(const ShareLinkBloc &bloc) {
    const ShareLinkState &state = bloc.state();
    if (bloc.sessionTransitionInProgress() || state.isLoading || !state.activeSession) {
        return false;
    }
    // An owner passes whatever the session's mode, so that applyAsync can answer controlOnly with
    // a visible message instead of dropping the wish silently.
    if (state.myRole == SessionRole::Owner) {
        return true;
    }
    return state.myRole == SessionRole::Controller &&
           state.activeSession->mode == api::models::SessionMode::Control;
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

QCoro::Task<void> ChangeControllerModeEvent::applyAsync(ShareLinkBloc &bloc,
                                                        bloc::Emitter<ShareLinkState> emitter) {
    // A refused change emits nothing: the state and the manager's mode stay as they were.
    if (!mayChangeMode(bloc)) {
        co_return;
    }
    playback::CurrentPlayManager &manager = bloc.manager();
    // The manager and the bloc's state each record a role, and either one saying Owner is enough
    // to refuse controlOnly. The mode then goes back to listenLoose in both places, and the
    // session itself is not touched.
    const bool ownerAttached = manager.activeShareLink() && manager.role() == SessionRole::Owner;
    if (mode == ControllerMode::controlOnly &&
        (ownerAttached || bloc.state().myRole == SessionRole::Owner)) {
        manager.setControllerMode(ControllerMode::listenLoose);
        emitter(bloc.state().copyWith({.controllerMode = ControllerMode::listenLoose,
                                       .error = ownerCannotUseRemoteControlMessage(bloc)}));
        co_return;
    }
    const SharedPlaybackLocalMode requested = localModeOf(mode);
    const shared_playback::ShareSessionContextPtr current = bloc.coordinator().context();
    // Without a controller connection there is nothing to replace, so the mode is only recorded.
    // An owner asking for listenLoose ends here too.
    if (!current || current->role != SharedPlaybackRole::controller) {
        manager.setControllerMode(mode);
        emitter(bloc.state().copyWith({.controllerMode = mode}));
        co_return;
    }
    if (current->localPlaybackMode == requested) {
        manager.setControllerMode(mode);
        emitter(bloc.state().copyWithoutError({.controllerMode = mode}));
        co_return;
    }
    // A copy, because the state is replaced several times below while the reconnect still needs
    // this link. mayChangeMode has checked that activeSession is set, and nothing has suspended
    // since.
    const ShareLink link = *bloc.state().activeSession;
    const QString shortId = link.shortId.value_or(QString()).trimmed();
    const bool personal = link.isPersonal.value_or(false);
    // Checked before anything is left, so a link that could not be joined again costs the user an
    // error message and not the running connection. An id made of spaces counts as empty after
    // trimming.
    if (shortId.isEmpty() && !personal) {
        emitter(bloc.state().copyWith(
            {.error = modeChangeFailedMessage(
                 bloc, std::make_exception_ptr(modeStateError("active_link_missing")))}));
        co_return;
    }

    // The bloc can be destroyed during any wait below. The weak pointer tells whether it still
    // exists, and the shared pointers keep the coordinator and the manager usable until the
    // coroutine ends.
    const std::weak_ptr<bool> alive = bloc.lifetime();
    const std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
        bloc.sharedCoordinator();
    const std::shared_ptr<playback::CurrentPlayManager> sharedManager = bloc.sharedManager();
    const std::optional<QString> familyRelationshipId = bloc.state().activeFamilyRelationshipId;
    const std::optional<QString> familyDeviceId = bloc.state().activeFamilyDeviceId;
    // Whatever ends the switch (a failure anywhere, the bloc closing), the
    // bloc must not go on ignoring observations, intents and statuses.
    bloc.setSessionTransitionInProgress(true);
    // The guard may run after the bloc is gone, so it touches the raw pointer only while the
    // lifetime holds. It covers the early returns and a throw from the cleanup steps as well.
    ShareLinkBloc *target = &bloc;
    const auto endTransition = qScopeGuard([target, alive]() {
        if (!alive.expired()) {
            target->setSessionTransitionInProgress(false);
        }
    });
    // Builds from the bloc's state at the moment of the call, so the second emission, after the
    // detach, does not bring back values from before it.
    const auto loadingState = [&bloc]() {
        return bloc.state().copyWithoutError(
            {.clearPresence = true,
             .connectionStatus = ShareConnectionStatus::reconnecting,
             .isLoading = true,
             .localPlaybackLoading = false,
             .sharedPlaybackStatus = SharedPlaybackUiStatus::recovering});
    };
    emitter(loadingState());

    shared_playback::ShareSessionContextPtr context;
    bool restore = false;
    std::exception_ptr failure;
    try {
        // A QCoro task starts running when it is created, so leaving is already under way while
        // the manager detaches. It is awaited only afterwards, before a new connection is
        // requested.
        QCoro::Task<void> leave = coordinator->leave(false);
        co_await sharedManager->detachSharedSession();
        if (emitter.isDone()) {
            co_return;
        }
        emitter(loadingState());
        co_await std::move(leave);
        if (emitter.isDone()) {
            co_return;
        }
        // Only the switch to remote control pauses local playback. `restore` carries the result to
        // the failure path, which hands it to the restoring step.
        if (requested == SharedPlaybackLocalMode::remoteOnly) {
            restore = co_await pauseLocalPlaybackForRemoteMode(bloc);
            if (emitter.isDone()) {
                co_return;
            }
        }
        const std::shared_ptr<shared_playback::SharedPlaybackApi> api = bloc.services().api;
        if (!api) {
            throw std::logic_error("No shared playback REST client");
        }
        // The order decides: a family relationship wins over a personal link, and only the last
        // branch uses the short id. A personal link with a family relationship id set therefore
        // goes to connectFamilyDevice.
        if (familyRelationshipId) {
            const shared_playback::SharedPlaybackDeviceSession session =
                co_await api->connectFamilyDevice(*familyRelationshipId,
                                                  familyDeviceId.value_or(QString()), requested);
            context = session.context;
        } else if (personal) {
            const shared_playback::SharedPlaybackDeviceSession session =
                co_await api->connectOwnerDevice(link.ownerId.value_or(QString()), requested);
            context = session.context;
        } else {
            context = co_await api->joinSession(shortId, requested);
        }
        if (emitter.isDone()) {
            co_return;
        }
        // The answer must be a controller connection in exactly the requested mode. The two later
        // checks throw with `context` already set, so the failure path cleans up that new
        // connection instead of merely detaching the manager.
        if (!context) {
            throw modeStateError("control_link_required");
        }
        if (context->localPlaybackMode != requested) {
            throw modeStateError("device_mode_not_supported");
        }
        if (context->role != SharedPlaybackRole::controller) {
            throw modeStateError("control_link_required");
        }
        // Playing here follows the primary device, and steering a personal session follows its
        // owner's device. A remote session that is not personal keeps the current-play bloc it
        // has.
        if (requested == SharedPlaybackLocalMode::playOnThisDevice) {
            bloc.activatePrimaryCurrentPlayDevice();
        } else if (personal) {
            bloc.activateCurrentPlayDevice(link.ownerId.value_or(QString()), false);
        }
        // The check above made the context's mode equal to `requested`, so controlOnly gives
        // controlOnly here and everything else ends as listenLoose.
        const ControllerMode next =
            context->localPlaybackMode == SharedPlaybackLocalMode::remoteOnly
                ? ControllerMode::controlOnly
                : ControllerMode::listenLoose;
        sharedManager->attachSharedSession(context->connectionId, next, link,
                                           SessionRole::Controller);
        co_await coordinator->connect(context);
        if (emitter.isDone()) {
            co_return;
        }
        // Ended before the emit, so whoever reacts to the connected state no longer finds a
        // transition in progress. The guard repeats the call on return.
        bloc.setSessionTransitionInProgress(false);
        emitter(bloc.state().copyWithoutError({.activeSession = link,
                                               .connectionStatus = ShareConnectionStatus::connected,
                                               .controllerMode = next,
                                               .isLoading = false,
                                               .myRole = SessionRole::Controller,
                                               .sharedPlaybackStatus = coordinator->status()}));
        co_return;
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the exception is kept and the
        // asynchronous cleanup runs after the block.
        failure = std::current_exception();
    }
    if (alive.expired()) {
        co_return;
    }
    bloc.log().e(QStringLiteral("Shared playback device mode switch failed: ") +
                     utils::describeException(failure),
                 utils::LogError(failure), log_text::tag());
    // Without a context no new connection was obtained, and detaching the manager is enough. With
    // one, the connection itself has to be cleaned up, whether or not connect was reached.
    if (!context) {
        co_await sharedManager->detachSharedSession();
    } else {
        co_await cleanupFailedSharedConnection(bloc, false, context,
                                               QStringLiteral("mode_switch_connect"));
    }
    if (alive.expired()) {
        co_return;
    }
    // `restore` is still false when the switch was towards playing here or failed before the pause
    // finished.
    co_await restoreLocalPlaybackAfterFailedRemoteMode(bloc, restore);
    if (alive.expired()) {
        co_return;
    }
    // Comes before the isDone check, so the bloc stops ignoring notifications even when no state
    // can be emitted any more.
    bloc.setSessionTransitionInProgress(false);
    if (emitter.isDone()) {
        co_return;
    }
    // The old connection was given up at the start and is not rebuilt: a failed switch leaves the
    // session, and the error is added after clearSession so that it stays visible.
    emitter(
        bloc.state().clearSession().copyWith({.error = modeChangeFailedMessage(bloc, failure)}));
    if (!emitter.isDone()) {
        returnToPersonalSession(bloc);
    }
}

} // namespace lirva::app::share_link
