/*
 * Gathers the opener's layout, artwork and progress numbers as member defaults of one compile-time
 * constant, kLinkOpener, which is inline so that including files share a single object.
 */
#pragma once

namespace lirva::app::screens::link_opener {

// The link opener's metrics.
struct LinkOpenerStyle {
    int maxWidth = 780;
    int side = 16;
    int top = 24;
    int bottom = 120;
    int gapSmall = 8;
    int gap = 16;
    int gapLarge = 24;
    int progressHeight = 2;
    int progressTickMs = 16;
    double progressStep = 0.02;
    int artwork = 88;
    int artworkRequest = 240;
    int badge = 48;
    int rowIcon = 24;
    int rowPadding = 12;
};
inline constexpr LinkOpenerStyle kLinkOpener{};

} // namespace lirva::app::screens::link_opener
