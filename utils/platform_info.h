#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>

namespace lirva::utils {

// Fixed facts of the platform, read once.
class PlatformInfo {
public:
    static constexpr const char *kPlatformName = "macos";

    // The platform's locale name as the system reports it ("en_US").
    [[nodiscard]] static QString localeName();
    [[nodiscard]] static bool isDesktop() { return true; }
};

// The window's layout constraints and the design size used for relative
// sizing; equal when all of them are.
struct ScreenInfo {
    static constexpr QSize kDesignSize{375, 812};

    int minWidth = 0;
    int maxWidth = 0;
    int minHeight = 0;
    int maxHeight = 0;
    QSize designSize = kDesignSize;

    friend bool operator==(const ScreenInfo &, const ScreenInfo &) = default;
};

} // namespace lirva::utils
