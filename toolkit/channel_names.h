#pragma once

#include <QtCore/QString>

namespace lirva::toolkit {

// The six channels between the host and the application library. Each full
// name is the configured prefix followed by the suffix; both sides read the
// same prefix.
namespace channel_suffix {
inline constexpr auto kMusic = "/music";
inline constexpr auto kPlayer = "/player";
inline constexpr auto kVolume = "/volume";
inline constexpr auto kVolumeEvents = "/volume/events";
inline constexpr auto kRemoteControls = "/remote-controls";
inline constexpr auto kIdentity = "/identity";
// The updater: its progress to the app, and the app's "check" and "install".
inline constexpr auto kUpdate = "/update";
} // namespace channel_suffix

class ChannelPrefix {
public:
    // Used until configuration says otherwise.
    static constexpr auto kDefault = "app.lirva";

    [[nodiscard]] static QString value();
    // Set once from configuration before any channel is created.
    static void set(const QString &prefix);

    [[nodiscard]] static QString channelName(const char *suffix) {
        return value() + QLatin1String(suffix);
    }
};

} // namespace lirva::toolkit
