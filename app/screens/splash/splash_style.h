#pragma once

namespace lirva::app::screens::splash {

// The splash's proportions and tints.
struct SplashStyle {
    // The logo takes this part of the window's width, up to a limit.
    double logoWidthFactor = 0.78;
    double logoMaxWidth = 560;
    // The glow behind it: this part of the logo's width, a seventh of it
    // high, never lower than the minimum.
    double glowWidthFactor = 0.78;
    double glowHeightDivisor = 7;
    double glowMinHeight = 52;
    double glowOpacityLight = 0.22, glowOpacityDark = 0.32;
    // The two glows of the backdrop, a little stronger in the dark.
    double backdropGlowLight = 0.10, backdropGlowDark = 0.16;
    double backdropGlowRadius = 0.75;
};
inline constexpr SplashStyle kSplash{};

} // namespace lirva::app::screens::splash
