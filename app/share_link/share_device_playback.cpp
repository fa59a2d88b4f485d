/*
 * Passes each device call on to the registry first and then hands the bloc that is active
 * afterwards to the follow callback, so the callback sees the selection after the change.
 */
#include "app/share_link/share_device_playback.h"

#include "api/models/owner_playback_device_dto.h"
#include "app/playback/current_play_device_registry.h"

namespace lirva::app::share_link {

ShareDevicePlayback::ShareDevicePlayback(
    std::shared_ptr<playback::CurrentPlayDeviceRegistry> registry, Follow follow)
    : registry_(std::move(registry)), follow_(std::move(follow)) {}

void ShareDevicePlayback::activateDevice(const QString &deviceId, bool isCurrentDevice) {
    if (!registry_) {
        return;
    }
    follow_(registry_->activate(deviceId, isCurrentDevice));
}

void ShareDevicePlayback::activatePrimaryDevice() {
    if (!registry_) {
        return;
    }
    follow_(registry_->activatePrimary());
}

void ShareDevicePlayback::syncDevices(
    const std::vector<api::models::OwnerPlaybackDeviceDto> &devices) {
    if (!registry_) {
        return;
    }
    // Syncing or removing devices need not change the selection, but follow_ runs either way, so
    // it can be handed the bloc it already follows.
    registry_->syncDevices(devices);
    follow_(registry_->activeBloc());
}

void ShareDevicePlayback::removeDevice(const QString &deviceId) {
    if (!registry_) {
        return;
    }
    registry_->removeDevice(deviceId);
    follow_(registry_->activeBloc());
}

} // namespace lirva::app::share_link
