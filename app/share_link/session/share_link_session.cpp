/*
 * Works out which sharing session is active, words its errors for the user, and carries out the
 * multi-step moves into and out of a session that the share-link events are built from. Whether a
 * session is active is pieced together from the bloc's state, the manager's link and the
 * coordinator's context, because these change at different moments of a join or a leave. The bloc
 * may be gone when a coroutine resumes, so whatever is needed after a wait is fetched before it,
 * and the bloc and its logger are then used only while the alive token reads true. Failures are
 * parked in an exception_ptr because a catch block cannot contain co_await.
 */
#include "app/share_link/share_link_session.h"

#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_manager.h"
#include "app/services/common/audio_service.h"
#include "app/services/common/shared_playback_engine.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_events.h"
#include "app/share_link/share_link_log.h"
#include "app/share_link/share_link_session_events.h"
#include "app/share_link/views/share_link_views.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "utils/base_exception.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <stdexcept>

namespace lirva::app::share_link {

namespace {

using services::common::PlayerStateType;
using shared_playback::SharedPlaybackRole;

// A link of the backend, or of the session in the state.
template <typename Link>
std::optional<QString> sessionShortIdOf(const std::optional<Link> &link) {
    // Two kinds of absence become one: no link at all and a link without a short id both give
    // nullopt, so they compare as equal in a session identity.
    return link ? link->shortId : std::nullopt;
}

// The link of the session: the state's, else the manager's.
std::optional<ShareLink> sessionLink(const ShareLinkBloc &bloc) {
    if (bloc.state().activeSession) {
        return bloc.state().activeSession->record();
    }
    return bloc.context().manager().activeShareLink();
}

QString sessionErrorLogText(const std::exception_ptr &error) {
    return utils::describeException(error);
}

} // namespace

// A fingerprint of the current session, taken when a conflict is shown and taken again when the
// blocked event is retried. Equal fingerprints mean the retry still faces the session it was
// offered to leave. The connection and session ids keep their defaults while the coordinator has
// no context, and a new connection to the same session gives a different fingerprint.
ShareSessionIdentity shareSessionIdentity(const ShareLinkBloc &bloc) {
    const shared_playback::ShareSessionContextPtr &context = bloc.context().coordinator().context();
    ShareSessionIdentity identity;
    if (context) {
        identity.connectionId = context->connectionId;
        identity.sessionId = context->sessionId;
    }
    identity.publicInvitationShortId = sessionShortIdOf(bloc.state().activePublicInvitation);
    identity.sessionLinkShortId = sessionShortIdOf(sessionLink(bloc));
    return identity;
}

// Any one of the four sources is enough. During a join, for example, the manager already holds the
// link and the coordinator may be connecting while the state has no activeSession yet.
bool hasActiveShareSession(const ShareLinkBloc &bloc) {
    const ShareLinkState &state = bloc.state();
    return state.activePublicInvitation.has_value() || state.activeSession.has_value() ||
           bloc.context().manager().activeShareLink().has_value() ||
           bloc.context().coordinator().context() != nullptr;
}

// Tells whether create and join must be refused with a conflict. A personal session alone gives
// false, so an invitation can still be added to it; the same session with an
// activePublicInvitation gives true at the first test.
bool hasActivePublicShareSession(const ShareLinkBloc &bloc) {
    const ShareLinkState &state = bloc.state();
    if (state.activeFamilyRelationshipId || state.activePublicInvitation) {
        return true;
    }
    if (!hasActiveShareSession(bloc)) {
        return false;
    }
    // A context without any known link counts as public.
    const std::optional<ShareLink> link = sessionLink(bloc);
    // A link whose isPersonal is unset counts as public too; only an explicit true lets the caller
    // go on.
    return !(link && link->isPersonal.value_or(false));
}

// The active link if it is explicitly personal, else nullopt. It looks at the link alone, so it
// can return a link while the coordinator has no context; callers that need the connection check
// that separately.
std::optional<ShareLink> personalShareLink(const ShareLinkBloc &bloc) {
    std::optional<ShareLink> link = sessionLink(bloc);
    if (link && link->isPersonal.value_or(false)) {
        return link;
    }
    return std::nullopt;
}

// Rethrows to recover the type. Only an HTTP failure whose code is exactly account_required
// counts; a null pointer or any other exception gives false.
bool isAccountRequired(const std::exception_ptr &error) {
    if (!error) {
        return false;
    }
    try {
        std::rethrow_exception(error);
    } catch (const services::common::SharedPlaybackHttpException &failure) {
        return failure.code == QStringLiteral("account_required");
    } catch (...) {
        return false;
    }
}

QString shareLinkInlineText(const ShareLinkBloc &bloc, const QString &english,
                            const QString &russian) {
    // The language source may be unset, which selects English. The match is exact: "ru" gives the
    // Russian text, while "en" or "ru-RU" gives the English one.
    const auto &languageCode = bloc.context().services().languageCode;
    return languageCode && languageCode() == QStringLiteral("ru") ? russian : english;
}

QString disconnectBeforeStartingAnotherSessionMessage(const ShareLinkBloc &bloc) {
    return shareLinkInlineText(bloc, QStringLiteral("Disconnect from the current session first."),
                               QStringLiteral("Сначала отключитесь от текущей сессии."));
}

// The text shown to the user, as opposed to the fuller one for the log. Handlers are tried in
// order, so an HTTP failure yields the backend's detail before the general what() is considered:
// std::logic_error("no player") becomes "no player". A null pointer becomes the word "null", since
// rethrowing it is not allowed.
QString shareLinkErrorText(const std::exception_ptr &error) {
    if (!error) {
        return QStringLiteral("null");
    }
    try {
        std::rethrow_exception(error);
    } catch (const services::common::SharedPlaybackHttpException &failure) {
        return failure.detail;
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return utils::describeException(error);
    }
}

// Only the short id is carried over, so no other field of the link can influence the address.
QString shareUrl(const ShareLink &link, const QString &webHost) {
    return shareUrl(ShareLinkView{.shortId = link.shortId}, webHost);
}

// Builds the state that reports the conflict; emitting it is left to the caller. The event is kept
// inside the retry closure, which is why callers pass a copy of themselves rather than a pointer
// to the running event.
ShareLinkState sessionConflictState(ShareLinkBloc &bloc, std::shared_ptr<ShareLinkEvent> event) {
    const ShareLinkState &state = bloc.state();
    const shared_playback::ShareSessionContextPtr &context = bloc.context().coordinator().context();
    auto conflict = std::make_shared<ShareSessionConflict>();
    const ShareSessionIdentity identity = shareSessionIdentity(bloc);
    ShareLinkBloc *target = &bloc;
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    // The closure can outlive the bloc, because the state holding it may be kept elsewhere. The
    // token is therefore tested before the raw pointer is used; swapping the two tests would read
    // a destroyed object.
    conflict->retry = [target, alive, event, identity]() {
        if (!*alive || target->isClosed()) {
            return;
        }
        target->add(std::make_shared<DisconnectAndRetryShareSessionEvent>(event, identity));
    };
    const bool ownerContext = context && context->role == SharedPlaybackRole::owner;
    const bool ownerState = state.activeSession && state.myRole == ShareRole::owner;
    // Closing an active invitation only clears it locally and leaves the session underneath
    // running, so nobody else is cut off even when this computer is the owner. Otherwise ownership
    // in either the context or the state is enough, as one may be set before the other.
    conflict->endsForEveryone = !state.activePublicInvitation && (ownerContext || ownerState);
    // The invitation is named first because it lies over a personal session that may be active at
    // the same time. With no known link the name keeps its default.
    if (state.activePublicInvitation) {
        conflict->sessionName = state.activePublicInvitation->name;
    } else if (state.activeSession) {
        conflict->sessionName = state.activeSession->name;
    } else if (bloc.context().manager().activeShareLink()) {
        conflict->sessionName = bloc.context().manager().activeShareLink()->name;
    }
    ShareLinkStateChanges changes;
    changes.isLoading = false;
    changes.error = disconnectBeforeStartingAnotherSessionMessage(bloc);
    changes.sessionConflict = std::move(conflict);
    return state.copyWith(std::move(changes));
}

// Undoes a connection that got only part of the way. A failure of the leave is logged and
// swallowed, so the caller can go on to report the error that brought it here.
QCoro::Task<void> cleanupFailedSharedConnection(ShareLinkBloc &bloc, bool closeForOwner,
                                                shared_playback::ShareSessionContextPtr context,
                                                QString stage) {
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    const std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
        bloc.context().sharedCoordinator();
    const std::shared_ptr<playback::CurrentPlayManager> manager = bloc.context().sharedManager();
    const std::shared_ptr<shared_playback::SharedPlaybackApi> api = bloc.context().services().api;
    utils::Logger &logger = bloc.context().log();
    std::exception_ptr failure;
    try {
        // If the coordinator took the context over, it must do the leaving. Otherwise the failure
        // came before connect, and the backend is told directly with the ids of the passed
        // context; an owner closes the session only when closeForOwner asks for it.
        if (coordinator->context()) {
            co_await coordinator->leave(closeForOwner);
        } else if (context && api) {
            if (closeForOwner && context->role == SharedPlaybackRole::owner) {
                co_await api->close(context->sessionId);
            } else {
                co_await api->leave(context->sessionId, context->connectionId);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && *alive) {
        logger.e(QStringLiteral("Shared playback cleanup failed after ") + stage +
                     QStringLiteral(": ") + sessionErrorLogText(failure),
                 utils::LogError(failure), log_text::tag());
    }
    // Runs after a failed leave as well, and without looking at the bloc, so the manager does not
    // stay attached to a dead connection.
    co_await manager->detachSharedSession();
}

// Asks for the personal session again, unless a transition is under way or some session is still
// active; registering then would get in the way of that session.
void returnToPersonalSession(ShareLinkBloc &bloc) {
    if (bloc.isClosed() || bloc.session().sessionTransitionInProgress() ||
        hasActiveShareSession(bloc)) {
        return;
    }
    bloc.add(std::make_shared<RegisterOwnerPlaybackDeviceEvent>(true));
}

// Does nothing without a personal link. A failed leave is rethrown only after the manager is
// detached, so the local side is clear while the caller still learns of the failure and can abort
// its join.
QCoro::Task<void> leaveActivePersonalSession(ShareLinkBloc &bloc) {
    if (!personalShareLink(bloc)) {
        co_return;
    }
    const std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
        bloc.context().sharedCoordinator();
    const std::shared_ptr<playback::CurrentPlayManager> manager = bloc.context().sharedManager();
    // Read before the leave starts, since leaving drops the context. A host closes the session;
    // any other participant only leaves it.
    const bool hosting = coordinator->context() && coordinator->context()->capabilities.isHost;
    std::exception_ptr failure;
    try {
        co_await coordinator->leave(hosting);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await manager->detachSharedSession();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Pauses the local player and returns whether it was playing, which the caller keeps for a later
// restore. On failure it has already tried to resume the player itself before throwing, so the
// caller must not do that again.
QCoro::Task<bool>
pauseLocalPlaybackForRemoteMode(ShareLinkBloc &bloc,
                                std::shared_ptr<playback::CurrentPlayBloc> currentPlayBloc) {
    if (!currentPlayBloc) {
        currentPlayBloc = bloc.context().currentPlayBloc();
    }
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    utils::Logger &logger = bloc.context().log();
    services::common::AudioService *audio = currentPlayBloc->deps().audio;
    if (audio == nullptr) {
        throw std::logic_error("local_pause_failed: no player");
    }
    bool wasPlaying = false;
    std::exception_ptr readFailure;
    try {
        wasPlaying = (co_await audio->currentPlayerStateAsync(true)) == PlayerStateType::play;
    } catch (...) {
        readFailure = std::current_exception();
    }
    // The native state could not be read, so the last state known to the play bloc decides;
    // without data the player counts as not playing.
    if (readFailure) {
        const std::optional<playback::CurrentPlayViewModel> &data = currentPlayBloc->state().data();
        wasPlaying = data && data->playerStateType == PlayerStateType::play;
        if (*alive) {
            logger.w(QStringLiteral("Could not read native player state before remote-only mode; "
                                    "using CurrentPlay fallback=") +
                         log_text::flag(wasPlaying) + QStringLiteral(": ") +
                         sessionErrorLogText(readFailure),
                     log_text::tag());
        }
    }
    std::exception_ptr pauseFailure;
    try {
        co_await audio->pauseAsync();
        // A pause that returns normally is not proof, so the state is read again. A failure of
        // this second read also counts as a failed pause. A player that was idle needs no check.
        if (wasPlaying &&
            (co_await audio->currentPlayerStateAsync(true)) == PlayerStateType::play) {
            throw std::logic_error("local_pause_not_observed");
        }
    } catch (...) {
        pauseFailure = std::current_exception();
    }
    if (pauseFailure) {
        // Restoring needs the bloc, so once it is gone the original error goes straight to the
        // caller.
        if (!*alive) {
            std::rethrow_exception(pauseFailure);
        }
        logger.e(QStringLiteral("Local player pause failed or could not be verified before "
                                "remote-only mode: ") +
                     sessionErrorLogText(pauseFailure),
                 utils::LogError(pauseFailure), log_text::tag());
        if (wasPlaying) {
            co_await restoreLocalPlaybackAfterFailedRemoteMode(bloc, true, currentPlayBloc);
        }
        // The cause is kept behind a fixed prefix: a player that keeps playing ends as
        // "local_pause_failed: local_pause_not_observed".
        throw std::logic_error(
            (QStringLiteral("local_pause_failed: ") + shareLinkErrorText(pauseFailure))
                .toStdString());
    }
    co_return wasPlaying;
}

// Resumes only what was playing before. A missing player or a failed resume is logged and not
// thrown, because this runs while another failure is being handled and must not replace it.
QCoro::Task<void> restoreLocalPlaybackAfterFailedRemoteMode(
    ShareLinkBloc &bloc, bool wasPlaying,
    std::shared_ptr<playback::CurrentPlayBloc> currentPlayBloc) {
    if (!wasPlaying) {
        co_return;
    }
    if (!currentPlayBloc) {
        currentPlayBloc = bloc.context().currentPlayBloc();
    }
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    utils::Logger &logger = bloc.context().log();
    std::exception_ptr failure;
    try {
        services::common::AudioService *audio = currentPlayBloc->deps().audio;
        if (audio == nullptr) {
            throw std::logic_error("no player");
        }
        co_await audio->resumeAsync();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && *alive) {
        logger.e(QStringLiteral("Local player restore failed after remote-only connection "
                                "failure: ") +
                     sessionErrorLogText(failure),
                 utils::LogError(failure), log_text::tag());
    }
}

// Waits for a leave that was already started, after the local session is gone. The callback runs
// after a failed leave too, so its owner is not left waiting, but it is dropped once the bloc is
// destroyed.
QCoro::Task<void> finishRemoteLeaveInBackground(ShareLinkBloc &bloc, QCoro::Task<void> leave,
                                                std::function<void()> onDone) {
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    utils::Logger &logger = bloc.context().log();
    std::exception_ptr failure;
    try {
        co_await std::move(leave);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive) {
        co_return;
    }
    if (failure) {
        logger.e(QStringLiteral("Shared playback remote leave failed after local disconnect: ") +
                     sessionErrorLogText(failure),
                 utils::LogError(failure), log_text::tag());
    }
    if (onDone) {
        onDone();
    }
}

SessionRole sessionRoleOf(const shared_playback::ShareSessionContext &context) {
    switch (context.role) {
    case shared_playback::SharedPlaybackRole::owner:
        return SessionRole::Owner;
    case shared_playback::SharedPlaybackRole::controller:
        return SessionRole::Controller;
    case shared_playback::SharedPlaybackRole::listener:
        return SessionRole::Listener;
    }
    // Reached only by a value outside the enumerators; it gets the listener role, which grants no
    // control.
    return SessionRole::Listener;
}

// Every mode other than remoteOnly maps to listenLoose, including a mode added later.
ControllerMode controllerModeOf(const shared_playback::ShareSessionContext &context) {
    return context.localPlaybackMode == shared_playback::SharedPlaybackLocalMode::remoteOnly
               ? ControllerMode::controlOnly
               : ControllerMode::listenLoose;
}

} // namespace lirva::app::share_link
