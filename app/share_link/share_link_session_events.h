#pragma once

#include "app/share_link/share_link_events.h"
#include "app/share_link/share_link_session.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace lirva::app::share_link {

// Makes an invitation and, when asked, shares it. On the personal session
// the invitation is played by this computer's own session; without one it
// starts a session of its own with this computer as host.
class CreateShareLinkEvent final : public ShareLinkEvent {
public:
    CreateShareLinkEvent(QString name, ShareLinkMode mode, bool shareAfterCreate)
        : name(std::move(name)), mode(mode), shareAfterCreate(shareAfterCreate) {}
    QString name;
    ShareLinkMode mode;
    bool shareAfterCreate;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

// Enters an invitation: one of this computer's own is activated on the
// personal session; any other is joined after the personal session is left.
class JoinShareLinkEvent final : public ShareLinkEvent {
public:
    JoinShareLinkEvent(QString shortId, ShareJoinMode joinMode)
        : shortId(std::move(shortId)), joinMode(joinMode) {}
    QString shortId;
    ShareJoinMode joinMode;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;

    [[nodiscard]] static QString remoteControlNeedsControlLinkMessage(const ShareLinkBloc &bloc);
    // The id is not of the short-id form; nothing was sent.
    [[nodiscard]] static QString invalidShortIdMessage(const ShareLinkBloc &bloc);
};

// Leaves the session (ends it for everyone when this user owns it); the
// server side finishes in the background. An invitation activated on the
// personal session is only deactivated.
class CloseShareSessionEvent final : public ShareLinkEvent {
public:
    explicit CloseShareSessionEvent(std::function<void()> onDone = {},
                                    bool reRegisterOwnerDevice = true)
        : onDone(std::move(onDone)), reRegisterOwnerDevice(reRegisterOwnerDevice) {}
    std::function<void()> onDone;
    bool reRegisterOwnerDevice;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

// A conflict's retry: leaves the session the conflict was about (when it
// still runs), waits for the server leave, then runs the blocked event.
class DisconnectAndRetryShareSessionEvent final : public ShareLinkEvent {
public:
    DisconnectAndRetryShareSessionEvent(std::shared_ptr<ShareLinkEvent> blockedEvent,
                                        ShareSessionIdentity sessionIdentity)
        : blockedEvent(std::move(blockedEvent)), sessionIdentity(std::move(sessionIdentity)) {}
    std::shared_ptr<ShareLinkEvent> blockedEvent;
    ShareSessionIdentity sessionIdentity;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

} // namespace lirva::app::share_link
