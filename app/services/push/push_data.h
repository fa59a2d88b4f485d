#pragma once

#include "toolkit/value.h"

#include <QtCore/QString>

#include <optional>

namespace lirva::app::services::push {

// The keys of a push message's data map that the application acts on.
struct PushData {
    static constexpr const char *kLink = "link";
    static constexpr const char *kLanding = "landing";
    static constexpr const char *kAction = "action";
    static constexpr const char *kSessionId = "sessionId";
    static constexpr const char *kSharedPlaybackWakeHost = "sharedPlaybackWakeHost";

    // Absent when missing or not a text.
    std::optional<QString> link;
    // A boolean, 1 or the text "true" in any case; false otherwise.
    bool landing = false;
    // The text form of "action" (numbers and booleans as their JSON text).
    std::optional<QString> action;
    std::optional<QString> sessionId;

    // Never fails: a data map that is not an object reads as empty.
    [[nodiscard]] static PushData parse(const toolkit::Value &data);

    [[nodiscard]] bool isSharedPlaybackWake() const;
};

// What a tap on a message leads to.
enum class PushTapAction {
    sharedPlaybackWake, // handled by the wake dispatcher, nothing else
    none,               // no usable link: only the analytics event
    openOutside,        // "landing": an allowed web or mail link opened outside
    refusedOutside,     // "landing" with a link that may not leave the app
    openDeepLink,       // handed to the deep-link service
};

// What a message that arrives while the app is in front leads to.
enum class PushForegroundAction {
    sharedPlaybackWake,
    showBanner,
};

[[nodiscard]] PushTapAction planTap(const PushData &data);
[[nodiscard]] PushForegroundAction planForeground(const PushData &data);

} // namespace lirva::app::services::push
