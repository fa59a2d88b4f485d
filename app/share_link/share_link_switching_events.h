#pragma once

#include "app/share_link/share_link_events.h"

#include <QtCore/QString>

#include <exception>
#include <functional>
#include <optional>

namespace lirva::app::share_link {

// Inside a running session: whether this computer plays the music itself
// (`listenLoose`) or only steers the session (`controlOnly`). A controller
// whose server-side connection has the other local mode is connected anew.
class ChangeControllerModeEvent final : public ShareLinkEvent {
public:
    explicit ChangeControllerModeEvent(ControllerMode mode) : mode(mode) {}
    ControllerMode mode;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;

    // "Could not switch this device mode: " and the error's text.
    [[nodiscard]] static QString modeChangeFailedMessage(const ShareLinkBloc &bloc,
                                                         const std::exception_ptr &error);
    [[nodiscard]] static QString ownerCannotUseRemoteControlMessage(const ShareLinkBloc &bloc);

private:
    bool changeOnlyLocally(ShareLinkBloc &bloc, bloc::Emitter<ShareLinkState> &emitter) const;
};

// Makes this computer the remote control of another of the account's
// playback devices.
class SelectOwnerPlaybackDeviceEvent final : public ShareLinkEvent {
public:
    explicit SelectOwnerPlaybackDeviceEvent(QString deviceId) : deviceId(std::move(deviceId)) {}
    QString deviceId;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

// Makes this computer the remote control of a family member's playback
// device; `onDone` (when given) hears the outcome of the switch.
class SelectFamilyPlaybackDeviceEvent final : public ShareLinkEvent {
public:
    SelectFamilyPlaybackDeviceEvent(QString relationshipId, QString deviceId,
                                    std::function<void(std::exception_ptr)> onDone = {})
        : relationshipId(std::move(relationshipId))
        , deviceId(std::move(deviceId))
        , onDone(std::move(onDone)) {}
    QString relationshipId;
    QString deviceId;
    std::function<void(std::exception_ptr)> onDone;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

} // namespace lirva::app::share_link
