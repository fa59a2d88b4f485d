#pragma once

#include "app/ui/theme/ui_kit_styles.h"

#include <QtGui/QColor>

namespace lirva::app::screens::album {

// The album page's and tile's metrics.
struct AlbumStyle {
    // Skeleton rows while loading: many on desktop widths, fewer below.
    int desktopFrom = 769;
    int skeletonRowsDesktop = 33;
    int skeletonRowsNarrow = 11;
    int smallMobileMax = 375;
    int gap = 8;
    int side = 16;
    int maxContentWidth = 1240;
    // The tile.
    double tileRadius = 12;
    double tileArtworkRadius = 8;
    double badgeRadius = 6;
    int badgePadding = 4;
    int scrollToSongMs = 400;
    // The wide header's facts and record label, a little quieter than its title.
    double wideFactsAlpha = 0.82;
};
inline constexpr AlbumStyle kAlbum{};

} // namespace lirva::app::screens::album
