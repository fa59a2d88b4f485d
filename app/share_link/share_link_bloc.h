#pragma once

#include "app/share_link/controller/share_controller_intents.h"
#include "app/share_link/controller/share_controller_role.h"
#include "app/share_link/devices/owner_devices_bloc.h"
#include "app/share_link/follower/share_follower_role.h"
#include "app/share_link/host/share_host_role.h"
#include "app/share_link/links/share_links_bloc.h"
#include "app/share_link/session/share_session_lifecycle.h"
#include "app/share_link/share_device_playback.h"
#include "app/share_link/share_link_bloc_services.h"
#include "app/share_link/share_link_events.h"
#include "app/share_link/share_link_state.h"
#include "app/share_link/share_role_context.h"
#include "bloc/qv_bloc.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lirva::utils {
class Logger;
} // namespace lirva::utils

namespace lirva::app::playback {
class CurrentPlayBloc;
class CurrentPlayDeviceRegistry;
class CurrentPlayManager;
} // namespace lirva::app::playback

namespace lirva::app::services::common {
class MacosRemoteControls;
}

namespace lirva::app::shared_playback {
struct SharedPresenceEvent;
} // namespace lirva::app::shared_playback

namespace lirva::app::share_link {

// The one controller of shared listening for the signed-in user. It owns
// `ShareLinkState` and runs every action as an event (one at a time, in
// arrival order). The rest belongs to its roles, each with its own state
// and coroutines: the host (commands and observation commits), the
// follower, the controller and the session lifecycle. The bloc builds them,
// routes the coordinator's, the manager's and current play's notifications
// to them, and merges what they report into its state through events.
class ShareLinkBloc final : public bloc::QvBloc<ShareLinkEvent, ShareLinkState> {
public:
    ShareLinkBloc(std::shared_ptr<playback::CurrentPlayBloc> currentPlayBloc,
                  std::shared_ptr<playback::CurrentPlayDeviceRegistry> deviceRegistry,
                  utils::Logger &logger, std::shared_ptr<playback::CurrentPlayManager> manager,
                  std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator,
                  ShareLinkBlocServices services);
    ~ShareLinkBloc() override;

    // What the bloc's roles and event handlers reach of it: its state and
    // events, its collaborators, clock and lifetime.
    [[nodiscard]] const ShareRoleContext &context() const { return roleContext_; }
    // The media-key bridge the registration started; disposed by close.
    void setRemoteControls(std::shared_ptr<services::common::MacosRemoteControls> controls) {
        remoteControls_ = std::move(controls);
    }

    // A screen claims an error before showing it: each distinct error text
    // is shown once, however many screens listen.
    [[nodiscard]] bool claimErrorForPresentation(const QString &error);
    void releasePresentationError() { presentedError_.reset(); }

    // The session lifecycle: hosting, cleanups, transitions, recovery.
    [[nodiscard]] ShareSessionLifecycle &session() { return session_; }

    // Publishes a fresh observation of the local player (an anchor, even
    // when nothing changed) and waits for it.
    [[nodiscard]] QCoro::Task<void> publishCurrentState();

    // Unhooks from current play, the manager and the coordinator; a closed
    // bloc is never called back.
    [[nodiscard]] QCoro::Task<void> closeAsync();

    // The host's part: commands carried out here and observation commits.
    [[nodiscard]] ShareHostRole &host() { return host_; }

    // The controller's part: the user's wishes as commands for the host.
    [[nodiscard]] ShareControllerRole &controller() { return controller_; }

    // The follower's part: what the coordinator's view states make of the
    // local player.
    [[nodiscard]] ShareFollowerRole &follower() { return follower_; }

    // The user's invitations and past connections: the pages that show them
    // listen to this bloc; this bloc's events write it.
    [[nodiscard]] ShareLinksBloc &links() { return links_; }
    [[nodiscard]] const ShareLinksBloc &links() const { return links_; }

    // The account's playback devices and their loading: the pages that show
    // them listen to this bloc; this bloc's events write it.
    [[nodiscard]] OwnerDevicesBloc &ownerDevices() { return *ownerDevices_; }
    [[nodiscard]] const OwnerDevicesBloc &ownerDevices() const { return *ownerDevices_; }

    // One current-play bloc per device of the account: what binds this bloc
    // to the one of the device it plays on.
    [[nodiscard]] ShareDevicePlayback &devicePlayback() { return devicePlayback_; }
    [[nodiscard]] const ShareDevicePlayback &devicePlayback() const { return devicePlayback_; }

protected:
    void onObserver(const ShareLinkEvent &event) override;
    void onTransitionObserver(const TransitionType &transition) override;
    [[nodiscard]] ShareLinkState onErrorState(const std::exception_ptr &error) override;

private:
    friend class ShareRoleContext;

    void installManagerCallbacks();
    void clearManagerCallbacks();
    void subscribeCoordinator();
    void setupCurrentPlaySubscription();
    void detachCurrentPlay();
    void onCurrentPlayStateChanged(const CurrentPlayState &state);
    void onPresence(const shared_playback::SharedPresenceEvent &event);
    void onSharedSessionClosed(const ShareSessionContextPtr &context);
    [[nodiscard]] QCoro::Task<void> detachClosedSession(ShareSessionContextPtr context);
    // Makes `bloc` the current-play bloc this bloc follows and hooks into
    // (nothing when it is that one already).
    void activateCurrentPlayBloc(std::shared_ptr<playback::CurrentPlayBloc> bloc);

    std::shared_ptr<playback::CurrentPlayBloc> currentPlayBloc_;
    ShareDevicePlayback devicePlayback_;
    utils::Logger &logger_;
    std::shared_ptr<playback::CurrentPlayManager> manager_;
    std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator_;
    ShareLinkBlocServices services_;
    // The context of every subscription: gone with the bloc.
    QObject context_;
    QMetaObject::Connection currentPlaySubscription_;
    bool closed_ = false;
    ShareLinksBloc links_;
    // The one the composition root made, else the bloc's own.
    std::shared_ptr<OwnerDevicesBloc> ownerDevices_;
    // What the roles reach of this bloc instead of its members.
    ShareRoleContext roleContext_{*this};
    // What the follower asks of the controller and the session lifecycle.
    class RoleLinks;
    std::unique_ptr<RoleLinks> roleLinks_;
    // The controller is made before the host it sends to, which asks it
    // back in its observations.
    ShareControllerRole controller_;
    ShareHostRole host_;
    ShareFollowerRole follower_;
    ShareSessionLifecycle session_;

    std::shared_ptr<services::common::MacosRemoteControls> remoteControls_;
    std::optional<QString> presentedError_;
};

} // namespace lirva::app::share_link
