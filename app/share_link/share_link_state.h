#pragma once

#include "app/playback/shared_session_modes.h"
#include "app/share_link/views/session_views.h"
#include "app/share_link/views/share_link_views.h"
#include "app/shared_playback/shared_playback_coordinator.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::api::models {
// The backend's records, for the bloc's own files: the state holds their
// views (ShareSessionLink, ShareRole).
struct ConnectionHistoryItem;
enum class SessionRole;
struct ShareLink;
} // namespace lirva::api::models

namespace lirva::app::share_link {

using api::models::ConnectionHistoryItem;
using api::models::SessionRole;
using api::models::ShareLink;
using playback::ControllerMode;
using playback::ShareConnectionStatus;
using playback::SharePublishStatus;
using shared_playback::SharedPlaybackUiStatus;

// The user's choice before joining an invitation: play here, or only steer
// playback that happens elsewhere.
enum class ShareJoinMode {
    listen,
    remoteControl
};

// The session a conflict blocks and how to resolve it; made by the session
// lifecycle.
struct ShareSessionConflict;
// Progress of a connection to an owner playback device.
struct OwnerPlaybackConnectionAttempt;

// "Enum.value", the form the log lines use.
[[nodiscard]] QString enumText(ShareConnectionStatus value);
[[nodiscard]] QString enumText(SharePublishStatus value);
[[nodiscard]] QString enumText(ControllerMode value);
[[nodiscard]] QString enumText(ShareJoinMode value);
[[nodiscard]] QString enumText(SessionRole value);
[[nodiscard]] QString enumText(ShareRole value);
[[nodiscard]] QString enumText(SharedPlaybackUiStatus value);

// The status the screens show: the coordinator's status wins where it says
// more than the connection status.
[[nodiscard]] ShareConnectionStatus
effectiveShareConnectionStatus(ShareConnectionStatus connectionStatus,
                               SharedPlaybackUiStatus sharedPlaybackStatus);

// What copyWith changes; an unset member keeps the current value, so only a
// clear flag can clear a field.
struct ShareLinkStateChanges {
    std::optional<ShareSessionLink> activeSession{};
    bool clearConnectionError = false;
    bool clearPresence = false;
    bool clearPublishError = false;
    bool clearSelectedOwnerDeviceId = false;
    bool clearSharedPlaybackError = false;
    std::optional<QString> connectionError{};
    std::optional<ShareConnectionStatus> connectionStatus{};
    std::optional<ControllerMode> controllerMode{};
    std::optional<QString> error{};
    std::optional<bool> isLoading{};
    std::optional<bool> localPlaybackLoading{};
    std::optional<ShareRole> myRole{};
    std::shared_ptr<const OwnerPlaybackConnectionAttempt> ownerDeviceConnectionAttempt{};
    std::optional<SharePresenceView> presence{};
    std::optional<QString> publishError{};
    std::optional<int> publishErrorCode{};
    std::optional<SharePublishStatus> publishStatus{};
    std::optional<QString> selectedOwnerDeviceId{};
    std::shared_ptr<const ShareSessionConflict> sessionConflict{};
    std::optional<QString> sharedPlaybackError{};
    std::optional<SharedPlaybackUiStatus> sharedPlaybackStatus{};
};

// What copyWithoutError changes; the result never has an error or a
// conflict.
struct ShareLinkStateChangesWithoutError {
    std::optional<QString> activeFamilyDeviceId{};
    std::optional<QString> activeFamilyRelationshipId{};
    std::optional<ShareSessionLink> activePublicInvitation{};
    std::optional<ShareSessionLink> activeSession{};
    bool clearActiveFamilySession = false;
    bool clearActivePublicInvitation = false;
    bool clearPresence = false;
    std::optional<ShareConnectionStatus> connectionStatus{};
    std::optional<ControllerMode> controllerMode{};
    std::optional<bool> isLoading{};
    std::optional<bool> localPlaybackLoading{};
    std::optional<ShareRole> myRole{};
    std::shared_ptr<const OwnerPlaybackConnectionAttempt> ownerDeviceConnectionAttempt{};
    std::optional<QString> selectedOwnerDeviceId{};
    std::optional<SharedPlaybackUiStatus> sharedPlaybackStatus{};
};

// The immutable state of the share-link bloc: the session this computer is
// in, its role and mode, the connection's status, the account's device it
// plays on or steers and this computer's connection attempt, and the error
// to show once. The user's invitations and history are the links bloc's
// (links/share_links_bloc.h), the account's devices the devices bloc's
// (devices/owner_devices_bloc.h).
// Every state a handler yields is a new state: two states are equal only
// when one is a copy of the other (`sameAs`), never by their fields.
class ShareLinkState {
public:
    std::optional<SharePresenceView> presence;
    bool localPlaybackLoading = false;
    bool isLoading = false;
    std::optional<ShareSessionLink> activeSession;
    std::optional<ShareSessionLink> activePublicInvitation;
    std::optional<ShareRole> myRole;
    ControllerMode controllerMode = ControllerMode::listenLoose;
    std::optional<QString> error;
    std::shared_ptr<const ShareSessionConflict> sessionConflict;
    ShareConnectionStatus connectionStatus = ShareConnectionStatus::disconnected;
    std::optional<QString> connectionError;
    SharePublishStatus publishStatus = SharePublishStatus::idle;
    std::optional<QString> publishError;
    std::optional<int> publishErrorCode;
    SharedPlaybackUiStatus sharedPlaybackStatus = SharedPlaybackUiStatus::idle;
    std::optional<QString> sharedPlaybackError;
    std::optional<QString> selectedOwnerDeviceId;
    std::shared_ptr<const OwnerPlaybackConnectionAttempt> ownerDeviceConnectionAttempt;
    std::optional<QString> activeFamilyRelationshipId;
    std::optional<QString> activeFamilyDeviceId;

    [[nodiscard]] bool hasActiveSession() const;
    [[nodiscard]] bool hasActivePublicSession() const;
    // This computer sits in its own personal session as its owner: the
    // normal signed-in state, not a session a user joined. Steering another
    // own device or a family device is a session of its own.
    [[nodiscard]] bool isOwnPersonalSession() const;
    // The session the screens show as the current one, which another join
    // has to leave first: an invitation activated on the personal session,
    // else the session unless it is this computer's own personal one.
    [[nodiscard]] std::optional<ShareSessionLink> currentSessionLink() const;
    // The account's device this computer plays on or steers: the chosen
    // one, else the owner of the personal session it is in; none while it
    // steers a family member's device. Ids count without blanks around
    // them; a blank id is none.
    [[nodiscard]] std::optional<QString> chosenOwnerDeviceId() const;
    [[nodiscard]] bool isChosenOwnerDevice(const std::optional<QString> &deviceId) const;

    [[nodiscard]] ShareLinkState copyWith(ShareLinkStateChanges changes) const;
    [[nodiscard]] ShareLinkState copyWithoutError(ShareLinkStateChangesWithoutError changes) const;
    [[nodiscard]] ShareLinkState copyWithoutError() const { return copyWithoutError({}); }
    [[nodiscard]] ShareLinkState clearSession() const;

    [[nodiscard]] QString toString() const;

    // What the bloc base asks for when an event fails: this state again, as
    // a new state (the handlers report their failures in the state).
    struct FailedEventChanges {
        std::optional<int> data{};
        std::exception_ptr error{};
        std::optional<bool> isLoading{};
    };
    [[nodiscard]] ShareLinkState copy(const FailedEventChanges &) const { return next(); }

    // Whether `other` is this very state (a copy of it), not merely equal.
    [[nodiscard]] bool sameAs(const ShareLinkState &other) const {
        return serial_ == other.serial_;
    }
    friend bool operator==(const ShareLinkState &a, const ShareLinkState &b) { return a.sameAs(b); }

private:
    [[nodiscard]] ShareLinkState next() const;

    quint64 serial_ = 0;
};

} // namespace lirva::app::share_link

Q_DECLARE_METATYPE(lirva::app::share_link::ShareLinkState)
