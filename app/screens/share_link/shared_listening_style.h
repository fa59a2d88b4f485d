#pragma once

namespace lirva::app::screens::share_link {

// Where the shared-listening pages put their section bar.
struct SharedListeningStyle {
    // The bar shows icons alone, in equal shares, below this offered width.
    int compactBarBelow = 560;
    // Windows narrower than this show the bar above the screen, wider ones
    // beside the page title in the app bar.
    int barInAppBarFrom = 600;
    // The bar above the screen: its insets from the page's edges and the
    // gap to the screen below it.
    int inlineBarSide = 12;
    int inlineBarTop = 8;
    int inlineBarBottom = 8;
};
inline constexpr SharedListeningStyle kSharedListening{};

} // namespace lirva::app::screens::share_link
