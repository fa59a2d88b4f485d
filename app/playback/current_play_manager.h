#pragma once

#include "api/models/session_role.h"
#include "api/models/share_link.h"
#include "app/playback/current_play_session_view.h"
#include "app/playback/current_play_view_model.h"
#include "app/playback/shared_session_modes.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lirva::app::playback {

using api::models::SessionRole;
using api::models::ShareLink;

// Playback's view of the shared session this device takes part in: role,
// controller mode, device switching, connection status, the last host state
// and the drift threshold. One per process, shared by every current-play bloc.
class CurrentPlayManager {
public:
    static constexpr double kMinDriftThreshold = 0.75;
    static constexpr double kImmediateDrift = 2.0;

    std::optional<CurrentPlayViewModel> lastHostState;
    bool publicInvitationActive = false;
    SharePublishStatus publishStatus = SharePublishStatus::idle;

    std::function<void(const ShareLink &, SessionRole)> onSessionChanged;
    std::function<void(ShareConnectionStatus, const std::optional<QString> &)>
        onConnectionStatusChanged;
    std::function<void(SharePublishStatus, const std::optional<QString> &,
                       const std::optional<QString> &)>
        onPublishStatusChanged;
    std::function<QCoro::Task<void>(std::optional<QString> dislikedIsrc,
                                    std::optional<QString> dislikedCatalogId)>
        onRemoteForward;
    std::function<QCoro::Task<void>(CurrentPlayViewModel)> onControllerIntent;

    [[nodiscard]] bool hasSharedSession() const { return hasSharedSession_; }
    [[nodiscard]] const std::optional<ShareLink> &activeShareLink() const { return link_; }
    [[nodiscard]] SessionRole role() const { return role_; }
    [[nodiscard]] ControllerMode controllerMode() const { return controllerMode_; }
    [[nodiscard]] const std::optional<QString> &connectionId() const { return connectionId_; }
    [[nodiscard]] bool isDeviceSwitching() const { return isDeviceSwitching_; }
    [[nodiscard]] ShareConnectionStatus connectionStatus() const { return connectionStatus_; }
    [[nodiscard]] const std::optional<QString> &connectionError() const { return connectionError_; }
    [[nodiscard]] double driftThreshold() const { return driftThreshold_; }
    // This device's player is the session's authority: what it plays is
    // what the session publishes, so nothing of the session is forced on it.
    [[nodiscard]] bool hostsSharedSession() const { return hostsSharedSession_; }
    [[nodiscard]] bool driftPending() const { return driftPending_; }

    void attachSharedSession(std::optional<QString> connectionId, ControllerMode mode,
                             ShareLink link, SessionRole role);
    QCoro::Task<void> detachSharedSession();
    void updateActiveShareLink(const ShareLink &link);
    void setControllerMode(ControllerMode mode);
    void beginDeviceSwitch() { isDeviceSwitching_ = true; }
    void endDeviceSwitch() { isDeviceSwitching_ = false; }
    void updateSharedClockUncertainty(qint64 uncertaintyMs);
    void setHostsSharedSession(bool hosts) { hostsSharedSession_ = hosts; }
    // Two samples over the threshold in a row, or one over 2 s.
    [[nodiscard]] bool shouldCorrectSharedDrift(double difference);
    // A follower put on `anchor` (the session's song instance and revision)
    // early in its song: true the first time only, so that each anchor of
    // a song's start moves the player at most once.
    [[nodiscard]] bool takeSongStartAlignment(const QString &anchor);

    // The session's repeat mode is on this device's player while it
    // follows (so that the player goes round the list at its end as the
    // host's does): the mode it put there, and the user's own, which
    // `giveBack` returns to the player when the session is left.
    [[nodiscard]] const std::optional<RepeatState> &sessionRepeat() const { return sessionRepeat_; }
    [[nodiscard]] const std::optional<RepeatState> &userRepeat() const { return userRepeat_; }
    void noteSessionRepeat(RepeatState user, RepeatState session,
                           std::function<QCoro::Task<void>(RepeatState)> giveBack);

    // No current-play bloc commands the system player in this mode.
    [[nodiscard]] bool isRemoteControlMode() const;
    [[nodiscard]] bool isListeningController() const;
    [[nodiscard]] bool shouldAdvanceAfterDislike() const;

    // True when the session now decides (the caller does nothing locally).
    QCoro::Task<bool> requestListeningControllerIntent(std::optional<CurrentPlayViewModel> model);
    QCoro::Task<void> requestRemoteForward(std::optional<QString> dislikedIsrc = std::nullopt,
                                           std::optional<QString> dislikedCatalogId = std::nullopt);

    // Where the debug console line of a controller mode change goes.
    std::function<void(const QString &)> debugPrint;

private:
    void setConnectionStatus(ShareConnectionStatus status);

    bool hasSharedSession_ = false;
    std::optional<ShareLink> link_;
    SessionRole role_ = SessionRole::Owner;
    ControllerMode controllerMode_ = ControllerMode::listenLoose;
    std::optional<QString> connectionId_;
    bool isDeviceSwitching_ = false;
    ShareConnectionStatus connectionStatus_ = ShareConnectionStatus::disconnected;
    std::optional<QString> connectionError_;
    double driftThreshold_ = kMinDriftThreshold;
    bool driftPending_ = false;
    std::optional<QString> songStartAnchor_;
    bool hostsSharedSession_ = false;
    std::optional<RepeatState> sessionRepeat_;
    std::optional<RepeatState> userRepeat_;
    std::function<QCoro::Task<void>(RepeatState)> giveBackRepeat_;
};

} // namespace lirva::app::playback
