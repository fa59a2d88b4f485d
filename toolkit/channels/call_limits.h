#pragma once

#include <QtCore/QString>

#include <optional>
#include <span>

namespace lirva::toolkit::channels {

// How long the app waits for the host's answer to one method of one channel.
struct CallLimit {
    // The channel's suffix (toolkit::channel_suffix).
    const char *channelSuffix;
    const char *method;
    qint64 limitMs;
};

// Every method the app calls on "/music", "/volume" and "/identity", each
// with its limit. The reasons stand beside the table.
[[nodiscard]] std::span<const CallLimit> callLimits();

// The limit of `method` on the channel with `channelSuffix`; none for a
// method the app does not call.
[[nodiscard]] std::optional<qint64> callLimitMs(const char *channelSuffix, const QString &method);

} // namespace lirva::toolkit::channels
