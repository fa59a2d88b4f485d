/*
 * Finds the name and platform this computer registers with, preferring the system's name and
 * falling back to a phrase made from the platform's label.
 */
#include "app/share_link/owner_playback_device_identity.h"

#include "app/base/device/device_information.h"

namespace lirva::app::share_link {

// `information` is taken by value, so the coroutine holds its own share of the object while it is
// suspended.
QCoro::Task<OwnerPlaybackDeviceIdentity>
OwnerPlaybackDeviceIdentity::current(std::shared_ptr<base::device::DeviceInformation> information) {
    const QString platform = QString::fromLatin1(kPlatform);
    QString name;
    if (information) {
        try {
            name = (co_await information->computerNameAsync()).trimmed();
        } catch (...) {
            // The system's name is a nicety: any failure leaves the fallback.
            name.clear();
        }
    }
    // One test covers a null `information`, a blank name and a failed look-up.
    if (name.isEmpty()) {
        name = QStringLiteral("Lirva on ") + platformLabel(platform);
    }
    co_return OwnerPlaybackDeviceIdentity{name, platform};
}

// The comparison is case-sensitive: "macOS" gives "Mac", while "macos" falls through to "this
// device".
QString OwnerPlaybackDeviceIdentity::platformLabel(const QString &platform) {
    if (platform == u"macOS") {
        return QStringLiteral("Mac");
    }
    if (platform == u"iOS") {
        return QStringLiteral("iPhone or iPad");
    }
    if (platform == u"android") {
        return QStringLiteral("Android");
    }
    if (platform == u"windows") {
        return QStringLiteral("Windows");
    }
    if (platform == u"linux") {
        return QStringLiteral("Linux");
    }
    if (platform == u"web") {
        return QStringLiteral("Web");
    }
    return QStringLiteral("this device");
}

} // namespace lirva::app::share_link
