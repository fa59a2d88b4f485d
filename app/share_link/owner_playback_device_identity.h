#pragma once

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace lirva::app::base::device {
class DeviceInformation;
}

namespace lirva::app::share_link {

// The name and platform under which this computer registers as an owner
// playback device.
struct OwnerPlaybackDeviceIdentity {
    // The platform this build registers as.
    static constexpr auto kPlatform = "linux";

    QString name;
    QString platform;

    // This computer's identity: its name from the system, else
    // "Lirva on Linux". Never fails.
    [[nodiscard]] static QCoro::Task<OwnerPlaybackDeviceIdentity>
    current(std::shared_ptr<base::device::DeviceInformation> information);

    // What a platform is called in a sentence ("Linux", "Mac").
    [[nodiscard]] static QString platformLabel(const QString &platform);
};

} // namespace lirva::app::share_link
