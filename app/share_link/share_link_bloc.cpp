/*
 * Connects the share-link bloc to the current-play manager, the shared playback coordinator and
 * the current-play bloc, and routes what they report. A report becomes an event added to this
 * bloc, a call on the host, follower, controller or session part, or both. Manager callbacks and
 * spawned tasks can outlast the bloc, so they check its alive token before touching it. The wiring
 * is set up at the end of construction, when the parts exist, and closeAsync takes it down; the
 * destructor does so for a bloc that was never closed.
 */
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_log.h"

#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_device_registry.h"
#include "app/playback/current_play_manager.h"
#include "app/services/common/macos_remote_controls.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "app/shared_playback/shared_volume_controller.h"
#include "utils/logger.h"
#include "utils/scheduler.h"
#include "utils/spawn.h"

namespace lirva::app::share_link {

namespace {

// An unanswered event gives no view at all, so that unknown presence can be told from an answer
// that says the host is offline or nobody listens.
std::optional<SharePresenceView> presenceOf(const shared_playback::SharedPresenceEvent &event) {
    if (!event.answered) {
        return std::nullopt;
    }
    SharePresenceView presence;
    presence.hostOnline = event.hostOnline;
    presence.requiresHostObservation = event.requiresHostObservation;
    presence.visibility = event.visibility;
    presence.remoteControllers = event.remoteControllers;
    presence.listeningControllers = event.listeningControllers;
    presence.listeners = event.listeners;
    presence.connectedClients = event.connectedClients;
    return presence;
}

} // namespace

// Gives the follower its way to the controller and the session without knowing either. It holds
// only the bloc and looks the parts up when called, so it can be made before them; the follower
// must not call it from its own constructor.
class ShareLinkBloc::RoleLinks final : public ShareFollowerRole::Peers {
public:
    explicit RoleLinks(ShareLinkBloc &bloc) : bloc_(bloc) {}
    bool settleControllerIntents(const shared_playback::SharedPlaybackViewState &view) override {
        return bloc_.controller_.settleControllerIntents(view);
    }
    [[nodiscard]] std::optional<CurrentPlayViewModel>
    viewModelFromSnapshot(const PlaybackSnapshot &snapshot) const override {
        return bloc_.controller_.viewModelFromSnapshot(snapshot);
    }
    void replayQueuedRemoteDislike() override { bloc_.controller_.replayQueuedRemoteDislike(); }
    void noteAppliedSnapshot(const CurrentPlayViewModel &model) override {
        bloc_.controller_.noteAppliedSnapshot(model);
    }
    [[nodiscard]] QCoro::Task<void> recoverSharedSession() override {
        // Recovery asked for by the follower is not an app resume: it leaves the controller's
        // intents valid and does not by itself make an owner claim the host again.
        return bloc_.session_.recoverSharedSession(false);
    }

private:
    ShareLinkBloc &bloc_;
};

// The controller and the host each take a reference to the other, so the one built first gets a
// reference to an object that does not exist yet. Their constructors may store it but not call
// through it. The callbacks are installed in the body, because they reach into these parts.
ShareLinkBloc::ShareLinkBloc(
    std::shared_ptr<playback::CurrentPlayBloc> currentPlayBloc,
    std::shared_ptr<playback::CurrentPlayDeviceRegistry> deviceRegistry, utils::Logger &logger,
    std::shared_ptr<playback::CurrentPlayManager> manager,
    std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator,
    ShareLinkBlocServices services)
    : QvBloc(ShareLinkState(), log_text::tag())
    , currentPlayBloc_(std::move(currentPlayBloc))
    , devicePlayback_(std::move(deviceRegistry),
                      [this](std::shared_ptr<playback::CurrentPlayBloc> bloc) {
                          activateCurrentPlayBloc(std::move(bloc));
                      })
    , logger_(logger)
    , manager_(std::move(manager))
    , coordinator_(std::move(coordinator))
    , services_(std::move(services))
    , ownerDevices_(services_.ownerDevices ? services_.ownerDevices
                                           : std::make_shared<OwnerDevicesBloc>())
    , roleLinks_(std::make_unique<RoleLinks>(*this))
    , controller_(roleContext_, host_)
    , host_(roleContext_, controller_)
    , follower_(roleContext_, host_, *roleLinks_)
    , session_(roleContext_, host_, follower_, controller_) {
    // Later values come from onTransitionObserver, which runs only when the state changes, so the
    // initial one has to be set here.
    manager_->publicInvitationActive = state().activePublicInvitation.has_value();
    installManagerCallbacks();
    subscribeCoordinator();
    setupCurrentPlaySubscription();
}

ShareLinkBloc::~ShareLinkBloc() {
    // Expired before anything is taken down, so that a callback or suspended task that runs from
    // here on finds the token false and leaves the bloc alone.
    expireAliveToken();
    if (!closed_) {
        detachCurrentPlay();
        clearManagerCallbacks();
        QObject::disconnect(&context_, nullptr, nullptr, nullptr);
    }
}

void ShareLinkBloc::installManagerCallbacks() {
    // The callbacks hold the token by shared pointer, which keeps it readable after the bloc is
    // gone. Each one has to check it before its first use of a member.
    const std::shared_ptr<const bool> alive = aliveToken();
    manager_->onSessionChanged = [this, alive](const ShareLink &link, SessionRole role) {
        if (!*alive) {
            return;
        }
        logger_.i(QStringLiteral("Session changed: ") + log_text::orNull(link.shortId) +
                      QStringLiteral(", role: ") + enumText(role),
                  log_text::tag());
        add(std::make_shared<UpdateSessionStateInternalEvent>(link, role));
    };
    manager_->onConnectionStatusChanged = [this, alive](ShareConnectionStatus status,
                                                        const std::optional<QString> &error) {
        if (!*alive) {
            return;
        }
        logger_.i(QStringLiteral("Connection status: ") + enumText(status), log_text::tag());
        add(std::make_shared<UpdateConnectionStatusInternalEvent>(status, error));
    };
    manager_->onPublishStatusChanged = [this, alive](SharePublishStatus status,
                                                     const std::optional<QString> &error,
                                                     const std::optional<QString> &errorCode) {
        if (!*alive) {
            return;
        }
        logger_.i(QStringLiteral("Publish status: ") + enumText(status), log_text::tag());
        // Only a code that reads as a whole number is kept: "409" gives 409, while "timeout"
        // leaves the code empty. The status and the error text are passed on in both cases.
        std::optional<int> code;
        bool ok = false;
        if (errorCode) {
            const int parsed = errorCode->toInt(&ok);
            if (ok) {
                code = parsed;
            }
        }
        add(std::make_shared<UpdatePublishStatusInternalEvent>(status, error, code));
    };
    // Next and the desired playback of a controller become commands for
    // the host.
    manager_->onRemoteForward =
        [this, alive](std::optional<QString> dislikedIsrc,
                      std::optional<QString> dislikedCatalogId) -> QCoro::Task<void> {
        // The captures live in the manager's std::function, which clearManagerCallbacks can
        // destroy while this coroutine is suspended. They are therefore used only before the wait
        // ends, never after it; code added behind the co_await would need its own copies. The same
        // holds for onControllerIntent.
        if (!*alive) {
            co_return;
        }
        co_await controller_.submitRemoteForwardCommand(std::move(dislikedIsrc),
                                                        std::move(dislikedCatalogId));
    };
    manager_->onControllerIntent = [this,
                                    alive](CurrentPlayViewModel desired) -> QCoro::Task<void> {
        if (!*alive) {
            co_return;
        }
        co_await controller_.submitListeningControllerIntent(std::move(desired));
    };
}

void ShareLinkBloc::clearManagerCallbacks() {
    // All five: the manager is process-wide and outlives this bloc.
    manager_->onSessionChanged = nullptr;
    manager_->onConnectionStatusChanged = nullptr;
    manager_->onPublishStatusChanged = nullptr;
    manager_->onRemoteForward = nullptr;
    manager_->onControllerIntent = nullptr;
}

// context_ is the receiver of every connection made here, so they end with it at the latest, and
// closeAsync can drop them all with one disconnect from the coordinator.
void ShareLinkBloc::subscribeCoordinator() {
    shared_playback::SharedPlaybackCoordinator *coordinator = coordinator_.get();
    QObject::connect(coordinator, &shared_playback::SharedPlaybackCoordinator::states, &context_,
                     [this](const shared_playback::SharedPlaybackViewState &view) {
                         follower_.onSharedPlaybackState(view);
                     });
    QObject::connect(
        coordinator, &shared_playback::SharedPlaybackCoordinator::presenceEvents, &context_,
        [this](const shared_playback::SharedPresenceEvent &event) { onPresence(event); });
    QObject::connect(coordinator, &shared_playback::SharedPlaybackCoordinator::hostCommands,
                     &context_, [this](const PendingPlaybackCommand &command) {
                         logger_.i(QStringLiteral("Host command received: command=") +
                                       command.commandId,
                                   log_text::tag());
                         host_.onHostCommand(command);
                     });
    QObject::connect(coordinator, &shared_playback::SharedPlaybackCoordinator::observationRequests,
                     &context_, [this]() {
                         const std::shared_ptr<const bool> alive = aliveToken();
                         // Bloc and guard are parameters, not captures, because this lambda object
                         // is gone when the slot returns while the coroutine may still be
                         // suspended.
                         auto publish = [](ShareLinkBloc *bloc,
                                           std::shared_ptr<const bool> guard) -> QCoro::Task<void> {
                             if (!*guard) {
                                 co_return;
                             }
                             try {
                                 co_await bloc->publishCurrentState();
                             } catch (...) {
                                 // Logged by the chain.
                             }
                         };
                         // A spawned task has no caller to take an exception, hence the catch
                         // inside it.
                         utils::spawn(publish(this, alive));
                     });
    QObject::connect(
        coordinator, &shared_playback::SharedPlaybackCoordinator::closedSessions, &context_,
        [this](const ShareSessionContextPtr &context) { onSharedSessionClosed(context); });
}

void ShareLinkBloc::onPresence(const shared_playback::SharedPresenceEvent &event) {
    add(std::make_shared<UpdateSharedPresenceInternalEvent>(event.connectionId, presenceOf(event)));
}

// Hooks into the current-play bloc twice: the transition listener gives the controller the event
// with the states before and after it, while the subscription gives onCurrentPlayStateChanged the
// new state alone.
void ShareLinkBloc::setupCurrentPlaySubscription() {
    const std::shared_ptr<const bool> alive = aliveToken();
    // There is one listener slot, so this assignment replaces whatever was in it.
    currentPlayBloc_->transitionListener = [this, alive](const playback::CurrentPlayEvent &event,
                                                         const CurrentPlayState &before,
                                                         const CurrentPlayState &after) {
        if (!*alive) {
            return;
        }
        controller_.onCurrentPlayTransition(event, before, after);
    };
    currentPlaySubscription_ = currentPlayBloc_->listen(
        &context_, [this](const CurrentPlayState &state) { onCurrentPlayStateChanged(state); });
}

// Works on the bloc that currentPlayBloc_ points to at the moment, so it has to run before that
// pointer moves to another bloc; otherwise the old one would keep its listener.
void ShareLinkBloc::detachCurrentPlay() {
    if (currentPlayBloc_) {
        currentPlayBloc_->transitionListener = nullptr;
    }
    QObject::disconnect(currentPlaySubscription_);
}

// Does nothing outside a shared session. The two cases below do not exclude each other: a host
// that plays on this device both reports its loading state and queues an observation.
void ShareLinkBloc::onCurrentPlayStateChanged(const CurrentPlayState &current) {
    const ShareSessionContextPtr &context = coordinator_->context();
    if (!context) {
        return;
    }
    if (context->localPlaybackMode == shared_playback::SharedPlaybackLocalMode::playOnThisDevice) {
        // A single song being loaded counts too: if the play state as a whole is ready but its
        // data names a loadingSongCatalogId, loading is true.
        const bool loading = current.isLoading() ||
                             (current.data() && current.data()->loadingSongCatalogId.has_value());
        add(std::make_shared<UpdateLocalPlaybackLoadingInternalEvent>(context->connectionId,
                                                                      loading));
    }
    if (context->capabilities.isHost) {
        // Takes the finished call's task only to absorb its failure, since nobody awaits it.
        auto observe = [](QCoro::Task<void> link) -> QCoro::Task<void> {
            try {
                co_await std::move(link);
            } catch (...) {
                // Logged by the chain.
            }
        };
        // The observation is enqueued here, before the task is handed to spawn, so observations
        // enter the host's queue in the order in which the play states arrive.
        utils::spawn(observe(host_.enqueueCurrentPlayObservation(current)));
    }
}

// Clears what belonged to a session that has ended: first, without waiting, the bookkeeping of
// controller and follower, then the manager's attachment in a spawned task, and last the bloc's
// own state through an event.
void ShareLinkBloc::onSharedSessionClosed(const ShareSessionContextPtr &context) {
    if (!context) {
        return;
    }
    // The report can come late. If connection A closes after the manager has moved on to B, going
    // on would detach B, so the report is dropped.
    if (manager_->connectionId() != context->connectionId) {
        logger_.w(QStringLiteral("Closed shared session ignored for a stale connection: session=") +
                      context->sessionId + QStringLiteral(", connection=") + context->connectionId +
                      QStringLiteral(", activeConnection=") +
                      log_text::orNull(manager_->connectionId()),
                  log_text::tag());
        return;
    }
    // What a controller had queued belonged to that connection.
    controller_.forgetConnection();
    // Nor does anything of the follower's bookkeeping carry over.
    follower_.forgetConnection();
    logger_.i(QStringLiteral("Shared session authority ended; clearing local lifecycle: session=") +
                  context->sessionId + QStringLiteral(", connection=") + context->connectionId,
              log_text::tag());
    utils::spawn(detachClosedSession(context));
}

QCoro::Task<void> ShareLinkBloc::detachClosedSession(ShareSessionContextPtr context) {
    const std::shared_ptr<const bool> alive = aliveToken();
    // Held by the coroutine itself, because the bloc and its manager_ member may be gone before
    // the detach is done.
    std::shared_ptr<playback::CurrentPlayManager> manager = manager_;
    co_await manager->detachSharedSession();
    if (!*alive) {
        co_return;
    }
    // Carries the id of the connection that ended, which need not be the one attached by the time
    // the event is handled.
    add(std::make_shared<UpdateSessionStateInternalEvent>(std::nullopt, SessionRole::Owner,
                                                          context->connectionId));
}

// Returns true to the caller that should show the error and false for a repeat of the last one
// claimed. Only that last text is remembered: of A, A, B, A, the second is refused and the other
// three are shown.
bool ShareLinkBloc::claimErrorForPresentation(const QString &error) {
    if (presentedError_ == error) {
        return false;
    }
    presentedError_ = error;
    return true;
}

// Takes a copy of the play state as it is at the call, so later changes do not alter what this
// observation reports.
QCoro::Task<void> ShareLinkBloc::publishCurrentState() {
    const CurrentPlayState current = currentPlayBloc_->state();
    co_await host_.enqueueCurrentPlayObservation(current, std::nullopt, true);
}

void ShareLinkBloc::onObserver(const ShareLinkEvent &event) {
    logger_.i(QStringLiteral("Event: ") + event.toString(), log_text::tag());
}

void ShareLinkBloc::onTransitionObserver(const TransitionType &transition) {
    // The manager tells playback whether an invitation of this user runs on
    // the personal session.
    manager_->publicInvitationActive = transition.nextState.activePublicInvitation.has_value();
}

ShareLinkState ShareLinkBloc::onErrorState(const std::exception_ptr &) {
    // A failed event leaves the state as it was; handlers report their
    // expected failures themselves.
    return state();
}

// Stops the inputs first, then disposes of the remote controls, and closes this bloc and those it
// works with last.
QCoro::Task<void> ShareLinkBloc::closeAsync() {
    if (closed_) {
        co_return;
    }
    // Set before the first wait, so a second call returns at once, without waiting for the first
    // to finish, and the destructor leaves the teardown to this method.
    closed_ = true;
    const std::shared_ptr<const bool> alive = aliveToken();
    // Detached ahead of the wait below, so that play changes during it no longer reach the
    // controller or the host.
    detachCurrentPlay();
    host_.cancelActiveHostOperation();
    // Moving the controls out leaves the member empty and keeps them alive in this coroutine until
    // their disposal ends, even if the bloc goes away meanwhile.
    if (std::shared_ptr<services::common::MacosRemoteControls> controls =
            std::move(remoteControls_)) {
        co_await controls->dispose();
        if (!*alive) {
            co_return;
        }
    }
    // The volume controller belongs to the shared playback registration,
    // which disposes it; the volume row keeps using it after this bloc.
    clearManagerCallbacks();
    QObject::disconnect(&context_, nullptr, nullptr, nullptr);
    QObject::disconnect(coordinator_.get(), nullptr, &context_, nullptr);
    close();
    links_.close();
    // Closed here whether it was passed in with the services or made by the constructor, so
    // whoever passes one in gives up its use after this bloc closes.
    ownerDevices_->close();
}

} // namespace lirva::app::share_link
