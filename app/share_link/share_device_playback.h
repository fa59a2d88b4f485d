#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

namespace lirva::api::models {
struct OwnerPlaybackDeviceDto;
}

namespace lirva::app::playback {
class CurrentPlayBloc;
class CurrentPlayDeviceRegistry;
} // namespace lirva::app::playback

namespace lirva::app::share_link {

// The share-link bloc's part for the account's playback devices: one
// current-play bloc per device, and the share-link bloc follows the one of
// the device it plays on. Each change of the registry's selection hands the
// bloc it made active to `follow` (the share-link bloc rehooks itself to it).
// Where the app has one current-play bloc only there is no registry, and
// every call is a no-op.
class ShareDevicePlayback {
public:
    using Follow = std::function<void(std::shared_ptr<playback::CurrentPlayBloc>)>;

    ShareDevicePlayback(std::shared_ptr<playback::CurrentPlayDeviceRegistry> registry,
                        Follow follow);
    ShareDevicePlayback(const ShareDevicePlayback &) = delete;
    ShareDevicePlayback &operator=(const ShareDevicePlayback &) = delete;

    void activateDevice(const QString &deviceId, bool isCurrentDevice = false);
    void activatePrimaryDevice();
    void syncDevices(const std::vector<api::models::OwnerPlaybackDeviceDto> &devices);
    void removeDevice(const QString &deviceId);

    // None where there is one current-play bloc only.
    [[nodiscard]] const std::shared_ptr<playback::CurrentPlayDeviceRegistry> &registry() const {
        return registry_;
    }

private:
    std::shared_ptr<playback::CurrentPlayDeviceRegistry> registry_;
    Follow follow_;
};

} // namespace lirva::app::share_link
