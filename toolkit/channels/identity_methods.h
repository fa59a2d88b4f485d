#pragma once

#include "toolkit/value.h"

#include <QtCore/QString>

#include <array>
#include <optional>

// The "/identity" channel: the device identity the host keeps for the app.
// Every answer but that of "setToken" is the identity map {"deviceId",
// "token"}, or null from "read" when the host keeps none.
namespace lirva::toolkit::channels::identity {

inline constexpr auto kRead = "read";
inline constexpr auto kInitialize = "initialize";
inline constexpr auto kSetToken = "setToken";

inline constexpr std::size_t kMethodCount = 3;
[[nodiscard]] const std::array<const char *, kMethodCount> &allMethods();

inline constexpr auto kDeviceIdKey = "deviceId";
inline constexpr auto kTokenKey = "token";

// "initialize": {"deviceId", "token"}, each a text or null: the identity an
// earlier installation kept, used only when the host has none.
struct InitializeArgs {
    std::optional<QString> deviceId;
    std::optional<QString> token;

    [[nodiscard]] Value toMap() const;
    // Null when `map` is no map; an entry that is no text reads as null.
    [[nodiscard]] static std::optional<InitializeArgs> fromMap(const Value &map);
    bool operator==(const InitializeArgs &) const = default;
};

// "setToken": {"token"}, a text, or null to forget the token.
struct SetTokenArgs {
    std::optional<QString> token;

    [[nodiscard]] Value toMap() const;
    // Null when `map` is no map, or "token" is missing or neither a text nor
    // null.
    [[nodiscard]] static std::optional<SetTokenArgs> fromMap(const Value &map);
    bool operator==(const SetTokenArgs &) const = default;
};

} // namespace lirva::toolkit::channels::identity
