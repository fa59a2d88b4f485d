#pragma once

#include "app/core/theme/ui_kit_styles.h"

namespace lirva::app::screens::playlist {

// The playlist pages' and tile's metrics.
struct PlaylistStyle {
    int desktopFrom = 769;
    int skeletonRowsDesktop = 55;
    int skeletonRowsNarrow = 33;
    int smallMobileMax = 375;
    int gap = 8;
    int side = 16;
    int maxContentWidth = 1240;
    // The narrow header: the height over the window's, and what is added.
    double smallMobileDivisor = 2.5;
    double divisor = 3.0;
    int headerExtra = 68;
    int smallMobileExtra = 24;
    int sharedExtra = 40;
    int toolbarHeight = 56;
    // The tile.
    double tileRadius = 12;
    double tileArtworkRadius = 8;
    int scrollToSongMs = 400;
    // Ask for the next track page this close to the end of the list.
    int pagingMarginRows = 20;
    // The author panel's count chips.
    int chipMinWidth = 48;
    int chipMinHeight = 32;
    double chipAlpha = 0.82;
    double wideDescriptionAlpha = 0.78;
    double wideFactsAlpha = 0.82;
};
inline constexpr PlaylistStyle kPlaylist{};

} // namespace lirva::app::screens::playlist
