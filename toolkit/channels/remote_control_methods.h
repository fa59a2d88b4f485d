#pragma once

#include <array>
#include <cstddef>

// The "/remote-controls" channel: the app tells the host whether it wants
// the media keys (and for which session), the host forwards presses back.
namespace lirva::toolkit::channels::remote_controls {

// App to host.
// Turns the media keys on or off for a binding; answers the capture status.
inline constexpr auto kUpdate = "update";
// Whether the host may capture the keys at all (a boolean).
inline constexpr auto kAccessibilityPermission = "accessibilityPermission";
// Opens the desktop's place for that permission, where there is one.
inline constexpr auto kOpenAccessibilitySettings = "openAccessibilitySettings";

inline constexpr std::size_t kHostMethodCount = 3;
[[nodiscard]] const std::array<const char *, kHostMethodCount> &hostMethods();

// Host to app.
// The capture status changed (a text).
inline constexpr auto kStatus = "status";
// A key was pressed: {"binding", "action", "fine"}.
inline constexpr auto kCommand = "command";

inline constexpr std::size_t kAppMethodCount = 2;
[[nodiscard]] const std::array<const char *, kAppMethodCount> &appMethods();

// The "update" map.
inline constexpr auto kEnabledKey = "enabled";
inline constexpr auto kBindingKey = "binding";
// The "command" map (with kBindingKey).
inline constexpr auto kActionKey = "action";
inline constexpr auto kFineKey = "fine";

// The actions a "command" carries.
inline constexpr auto kVolumeUp = "volumeUp";
inline constexpr auto kVolumeDown = "volumeDown";
inline constexpr auto kMute = "mute";
inline constexpr auto kTogglePlayPause = "togglePlayPause";
inline constexpr auto kNext = "next";
inline constexpr auto kPrevious = "previous";

} // namespace lirva::toolkit::channels::remote_controls
