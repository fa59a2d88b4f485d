#pragma once

#include "app/share_link/share_link_events.h"

#include <QtCore/QString>

#include <vector>

namespace lirva::api::models {
struct OwnerPlaybackDeviceDto;
}

namespace lirva::app::share_link {

// Lists the account's playback devices: silently (only the list changes,
// failures only logged) or with a loading state; optionally registers this
// computer when the list has no usable entry for it and nothing else runs.
class LoadOwnerPlaybackDevicesEvent final : public ShareLinkEvent {
public:
    LoadOwnerPlaybackDevicesEvent(bool silent, bool registerIfMissing)
        : silent(silent), registerIfMissing(registerIfMissing) {}
    bool silent;
    bool registerIfMissing;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

// A list loaded in the background. Made and destroyed where the backend's
// record is known.
class UpdateOwnerPlaybackDevicesInternalEvent final : public ShareLinkEvent {
public:
    explicit UpdateOwnerPlaybackDevicesInternalEvent(
        std::vector<api::models::OwnerPlaybackDeviceDto> devices);
    ~UpdateOwnerPlaybackDevicesInternalEvent() override;
    std::vector<api::models::OwnerPlaybackDeviceDto> devices;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

// Removes one of the account's devices; its personal session, when this
// computer is in it, is left first.
class RevokeOwnerPlaybackDeviceEvent final : public ShareLinkEvent {
public:
    explicit RevokeOwnerPlaybackDeviceEvent(QString deviceId) : deviceId(std::move(deviceId)) {}
    QString deviceId;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

} // namespace lirva::app::share_link
