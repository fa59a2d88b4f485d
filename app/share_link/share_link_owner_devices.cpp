// This computer and the account's other computers as owner playback devices.
#include "app/share_link/share_link_bloc.h"

namespace lirva::app::share_link {

void ShareLinkBloc::activateCurrentPlayDevice(const QString &deviceId, bool isCurrentDevice) {
    (void)deviceId;
    (void)isCurrentDevice;
}

void ShareLinkBloc::activatePrimaryCurrentPlayDevice() {}

void ShareLinkBloc::syncCurrentPlayDevices(const std::vector<OwnerPlaybackDeviceDto> &devices) {
    (void)devices;
}

void ShareLinkBloc::removeCurrentPlayDevice(const QString &deviceId) {
    (void)deviceId;
}

} // namespace lirva::app::share_link
