#pragma once

#include "toolkit/value.h"

#include <QtCore/QString>

#include <array>
#include <optional>

// The "/volume" channel and its "/volume/events" stream, for the host's
// output volume and the app's holder of it.
namespace lirva::toolkit::channels::volume {

// Answers the output map, after a companion refresh when one is needed.
inline constexpr auto kGet = "get";
// Changes the output and answers the map after the change.
inline constexpr auto kSet = "set";

inline constexpr std::size_t kMethodCount = 2;
[[nodiscard]] const std::array<const char *, kMethodCount> &allMethods();

// The output map that "get", "set" and every event carry.
inline constexpr auto kOutputIdKey = "outputId";
inline constexpr auto kOutputNameKey = "outputName";
inline constexpr auto kVolumeKey = "volume";
inline constexpr auto kMutedKey = "muted";
inline constexpr auto kCanSetVolumeKey = "canSetVolume";
inline constexpr auto kCanMuteKey = "canMute";

// "set": {"outputId", "volume" (only when changed), "muted" (only when
// changed)}. The output id names the output the change was meant for.
struct SetArgs {
    QString outputId;
    std::optional<double> volume;
    std::optional<bool> muted;

    [[nodiscard]] Value toMap() const;
    // Needs "outputId" (a text); a volume that is no number or a mute state
    // that is no boolean reads as unchanged.
    [[nodiscard]] static std::optional<SetArgs> fromMap(const Value &map);
    bool operator==(const SetArgs &) const = default;
};

} // namespace lirva::toolkit::channels::volume
