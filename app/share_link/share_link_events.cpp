/*
 * Merges notices about the shared session into ShareLinkState: each event derives a new state from
 * the bloc's current one and emits it. Notices can arrive after their connection was replaced, so
 * the session's end, local loading and presence are checked against the connection ids held by the
 * coordinator, the manager or both. Connection, publish and playback statuses are taken as they
 * come. A session update also points the bloc at the current-play bloc of the device a personal
 * link belongs to.
 */
#include "app/share_link/share_link_events.h"

#include "app/playback/current_play_manager.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_log.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "utils/logger.h"

namespace lirva::app::share_link {

namespace {

// An empty text counts as no error, so it clears the stored one just as a missing text does.
bool blank(const std::optional<QString> &text) {
    return !text || text->isEmpty();
}

// False when the coordinator has no context, which drops notices that arrive after the session is
// gone.
bool contextHasConnection(const ShareLinkBloc &bloc, const QString &connectionId) {
    const shared_playback::ShareSessionContextPtr &context = bloc.context().coordinator().context();
    return context && context->connectionId == connectionId;
}

} // namespace

QCoro::Task<void>
UpdateSessionStateInternalEvent::applyAsync(ShareLinkBloc &bloc,
                                            bloc::Emitter<ShareLinkState> emitter) {
    const ShareLinkState &current = bloc.state();
    if (!link) {
        // A late notice: a join or registration made a newer connection
        // after the closed one, and its session stays.
        const std::optional<QString> &now = bloc.context().manager().connectionId();
        const shared_playback::ShareSessionContextPtr &context =
            bloc.context().coordinator().context();
        // One holder with another connection is enough to ignore the notice: closed "a" with the
        // manager on "b" keeps the session, while closed "a" with neither holding a connection
        // clears it. A notice without an id clears it unconditionally.
        if (closedConnectionId && ((now && *now != *closedConnectionId) ||
                                   (context && context->connectionId != *closedConnectionId))) {
            bloc.context().log().w(
                QStringLiteral("Ended session notice ignored for a newer connection: "
                               "closed=") +
                    *closedConnectionId,
                log_text::tag());
            co_return;
        }
        emitter(current.clearSession());
        co_return;
    }
    std::optional<QString> deviceId;
    // Only a personal link names a device, by its owner id; a blank id counts as none, and the
    // followed current-play bloc then stays as it is.
    if (link->personal) {
        const QString trimmed = link->ownerId.value_or(QString()).trimmed();
        if (!trimmed.isEmpty()) {
            deviceId = trimmed;
        }
    }
    if (deviceId) {
        // The session is that device's: follow its current-play bloc.
        bloc.devicePlayback().activateDevice(
            *deviceId, bloc.ownerDevices().state().listsAsThisComputer(*deviceId));
    }
    emitter(current.copyWith({.activeSession = link,
                              .controllerMode = bloc.context().manager().controllerMode(),
                              .myRole = shareRole(role),
                              .selectedOwnerDeviceId = deviceId}));
}

QCoro::Task<void>
UpdateConnectionStatusInternalEvent::applyAsync(ShareLinkBloc &bloc,
                                                bloc::Emitter<ShareLinkState> emitter) {
    // The clear flag accompanies a blank error, so a status that reports none also removes the
    // message left by an earlier one.
    emitter(bloc.state().copyWith({.clearConnectionError = blank(error),
                                   .connectionError = error,
                                   .connectionStatus = status}));
    co_return;
}

QCoro::Task<void>
UpdatePublishStatusInternalEvent::applyAsync(ShareLinkBloc &bloc,
                                             bloc::Emitter<ShareLinkState> emitter) {
    emitter(bloc.state().copyWith({.clearPublishError = blank(error),
                                   .publishError = error,
                                   .publishErrorCode = errorCode,
                                   .publishStatus = status}));
    co_return;
}

QCoro::Task<void>
UpdateLocalPlaybackLoadingInternalEvent::applyAsync(ShareLinkBloc &bloc,
                                                    bloc::Emitter<ShareLinkState> emitter) {
    // Emits only for the coordinator's present connection and only on a real change, so repeated
    // loading notices do not wake the listeners.
    if (contextHasConnection(bloc, connectionId) && bloc.state().localPlaybackLoading != loading) {
        emitter(bloc.state().copyWith({.localPlaybackLoading = loading}));
    }
    co_return;
}

QCoro::Task<void>
UpdateSharedPresenceInternalEvent::applyAsync(ShareLinkBloc &bloc,
                                              bloc::Emitter<ShareLinkState> emitter) {
    // Stricter than the loading notice: the manager must hold the same connection too. A manager
    // without one compares unequal, so the presence is dropped.
    if (!contextHasConnection(bloc, connectionId) ||
        bloc.context().manager().connectionId() != connectionId) {
        co_return;
    }
    emitter(bloc.state().copyWith({.clearPresence = !presence.has_value(), .presence = presence}));
}

QCoro::Task<void>
UpdateSharedPlaybackStatusInternalEvent::applyAsync(ShareLinkBloc &bloc,
                                                    bloc::Emitter<ShareLinkState> emitter) {
    // Connecting and idle begin from nothing, so they reset both local loading and presence.
    // Recovering clears only the presence and leaves the loading flag alone.
    const bool startsOver =
        status == SharedPlaybackUiStatus::connecting || status == SharedPlaybackUiStatus::idle;
    ShareLinkStateChanges changes;
    changes.sharedPlaybackStatus = status;
    if (startsOver) {
        changes.localPlaybackLoading = false;
    }
    changes.clearPresence = startsOver || status == SharedPlaybackUiStatus::recovering;
    changes.sharedPlaybackError = error;
    // Tests for a missing error only, unlike `blank` above: an empty text is not treated as a
    // request to clear.
    changes.clearSharedPlaybackError = !error.has_value();
    emitter(bloc.state().copyWith(std::move(changes)));
    co_return;
}

QCoro::Task<void> ClearShareErrorInternalEvent::applyAsync(ShareLinkBloc &bloc,
                                                           bloc::Emitter<ShareLinkState> emitter) {
    // Released even when the state holds no error, so that the same text can be claimed and shown
    // again if it comes back. A state is emitted only when there is an error to remove.
    bloc.releasePresentationError();
    if (bloc.state().error) {
        emitter(bloc.state().copyWithoutError());
    }
    co_return;
}

} // namespace lirva::app::share_link
