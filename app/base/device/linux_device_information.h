#pragma once

#include "app/base/device/device_information.h"

#include <QtDBus/QDBusConnection>

#include <functional>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::base::device {

// The computer's name on a Linux desktop: the pretty host name that
// systemd-hostnamed keeps ("Anna's laptop"), else its static host name,
// else the kernel's host name. hostnamed is asked on the system bus; a
// machine without it (a container, another init system) still has a name.
class LinuxDeviceInformation final : public DeviceInformation {
public:
    static constexpr auto kHostnameService = "org.freedesktop.hostname1";
    static constexpr auto kHostnamePath = "/org/freedesktop/hostname1";
    static constexpr auto kHostnameInterface = "org.freedesktop.hostname1";
    // Each D-Bus read waits at most this long.
    static constexpr int kReadTimeoutMs = 2'000;

    using HostName = std::function<QString()>;

    // `hostName` is the last resort (the kernel's host name by default).
    LinuxDeviceInformation(QDBusConnection systemBus, utils::Logger &logger,
                           HostName hostName = {});

    [[nodiscard]] QCoro::Task<QString> computerNameAsync() override;

private:
    [[nodiscard]] QCoro::Task<QString> readProperty(QString name);

    QDBusConnection bus_;
    utils::Logger &logger_;
    HostName hostName_;
};

} // namespace lirva::app::base::device
