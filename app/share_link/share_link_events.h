#pragma once

#include "app/share_link/share_link_state.h"
#include "bloc/qv_bloc_event.h"

#include <QtCore/QString>

#include <optional>

namespace lirva::app::share_link {

class ShareLinkBloc;

// Every event of the share-link bloc carries its fields and its own handler.
// Events made from notifications of the coordinator or the manager carry the
// connection they were made for: they are handled later than the
// notification, and are dropped when the session has moved on meanwhile.
class ShareLinkEvent : public bloc::QvBlocEvent<ShareLinkBloc, ShareLinkState> {};

// The manager attached an updated link, or a session's authority ended
// (no link; `closedConnectionId` names the connection that ended, and the
// notice is dropped once another connection holds the session).
class UpdateSessionStateInternalEvent final : public ShareLinkEvent {
public:
    UpdateSessionStateInternalEvent(std::optional<ShareSessionLink> link, SessionRole role,
                                    std::optional<QString> closedConnectionId = std::nullopt)
        : link(std::move(link)), role(role), closedConnectionId(std::move(closedConnectionId)) {}
    std::optional<ShareSessionLink> link;
    SessionRole role;
    std::optional<QString> closedConnectionId;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

class UpdateConnectionStatusInternalEvent final : public ShareLinkEvent {
public:
    UpdateConnectionStatusInternalEvent(ShareConnectionStatus status, std::optional<QString> error)
        : status(status), error(std::move(error)) {}
    ShareConnectionStatus status;
    std::optional<QString> error;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

class UpdatePublishStatusInternalEvent final : public ShareLinkEvent {
public:
    UpdatePublishStatusInternalEvent(SharePublishStatus status, std::optional<QString> error,
                                     std::optional<int> errorCode)
        : status(status), error(std::move(error)), errorCode(errorCode) {}
    SharePublishStatus status;
    std::optional<QString> error;
    std::optional<int> errorCode;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

class UpdateLocalPlaybackLoadingInternalEvent final : public ShareLinkEvent {
public:
    UpdateLocalPlaybackLoadingInternalEvent(QString connectionId, bool loading)
        : connectionId(std::move(connectionId)), loading(loading) {}
    QString connectionId;
    bool loading;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

class UpdateSharedPresenceInternalEvent final : public ShareLinkEvent {
public:
    UpdateSharedPresenceInternalEvent(QString connectionId,
                                      std::optional<SharePresenceView> presence)
        : connectionId(std::move(connectionId)), presence(std::move(presence)) {}
    QString connectionId;
    std::optional<SharePresenceView> presence;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

class UpdateSharedPlaybackStatusInternalEvent final : public ShareLinkEvent {
public:
    UpdateSharedPlaybackStatusInternalEvent(SharedPlaybackUiStatus status,
                                            std::optional<QString> error)
        : status(status), error(std::move(error)) {}
    SharedPlaybackUiStatus status;
    std::optional<QString> error;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

class ClearShareErrorInternalEvent final : public ShareLinkEvent {
public:
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

// This computer offers itself as an owner playback device and enters its
// personal session (or, in it already, brings that session back). While a
// session of another kind runs, only the device list is loaded.
// Handled with the owner devices (share_link_owner_devices.cpp).
class RegisterOwnerPlaybackDeviceEvent final : public ShareLinkEvent {
public:
    explicit RegisterOwnerPlaybackDeviceEvent(bool silent) : silent(silent) {}
    bool silent;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

} // namespace lirva::app::share_link
