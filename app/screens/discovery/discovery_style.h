#pragma once

#include "app/ui/theme/ui_kit_styles.h"

namespace lirva::app::screens::discovery {

// The metrics of the discovery pages.
struct DiscoveryStyle {
    // From this width the search control sits in the app bar.
    int headerSearchFrom = 1024;
    int searchSlot = 360;
    // The content column: at most this wide, centred, with side margins by
    // the width available.
    int contentMax = 780;
    int sideWide = 24;
    int sideWideFrom = 900;
    int sideMedium = 16;
    int sideMediumFrom = 600;
    // Below this width the window is a phone's (the kit's mobile width):
    // the filter bar takes margins and the tabs lose their icons.
    int mobileBelow = static_cast<int>(ui::theme::kit::breakpoints.mobileBelow);
    int filterSide = 16;
    int tabHeight = 42;
    int gap = 8;
    int bottomMargin = 16;
    // A row: at least this tall, rounded, its artwork square.
    int rowMinHeight = 72;
    int rowRadius = 12;
    int artwork = 56;
    int artworkRadius = 8;
    int chevron = 20;
    int chevronGap = 12;
    double chevronOpacity = 0.32;
    // Rows are made in batches as the list scrolls near its end.
    int rowBatch = 30;
    int rowsAheadPx = 400;
    // Placeholders while nothing is loaded.
    int feedSkeletons = 10;
    int notificationSkeletons = 11;
    int recommendationSkeletonGroups = 5;
    int recommendationSkeletonTiles = 11;
    // The group title row.
    int headerMinHeight = 44;
    int headerRadius = 12;
    int headerFontSize = 14;
    double headerSkeletonWidth = 0.7;
    int playButton = 32;
};
inline constexpr DiscoveryStyle kDiscovery{};

} // namespace lirva::app::screens::discovery
