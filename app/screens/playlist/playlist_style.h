#pragma once

#include "app/ui/theme/ui_kit_styles.h"

namespace lirva::app::screens::playlist {

// The playlist pages' and tile's metrics.
struct PlaylistStyle {
    int desktopFrom = 769;
    // The all-playlists grid's placeholder tiles, from `desktopFrom` and
    // below it; the width of its search slot in the app bar.
    int allPlaylistsPlaceholdersDesktop = 110;
    int allPlaylistsPlaceholdersNarrow = 55;
    int searchSlot = 360;
    int skeletonRowsDesktop = 55;
    int skeletonRowsNarrow = 33;
    int smallMobileMax = 375;
    int gap = 8;
    // After the add-to-library button in the narrow header's facts row.
    int narrowFactsGap = 4;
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
    // How long the list waits for the playlist's next tracks.
    int pageWaitMs = 30000;
    // The author panel's count chips.
    int chipMinWidth = 48;
    int chipMinHeight = 32;
    double chipAlpha = 0.82;
    double wideFactsAlpha = 0.82;
    // The owner's page: the checkbox, the artist rows and the toolbar.
    int checkboxBox = 44;
    int checkboxEdge = 18;
    double checkboxRadius = 5;
    double checkboxBorder = 1.4;
    double checkboxBorderAlpha = 0.35;
    double checkboxDisabledAlpha = 0.16;
    int authorArtwork = 44;
    int authorRowPadding = 4;
    int authorRatingGap = 24;
    double authorIconAlpha = 0.72;
    double authorDividerAlpha = 0.08;
    int authorToolbarMaxWidth = 400;
    double authorToolbarRadius = 12;
    double authorToolbarTint = 0.06;
    int authorBulkMinHeight = 44;
    int authorContentMaxWidth = 900;
    int authorHiddenPadding = 24;
};
inline constexpr PlaylistStyle kPlaylist{};

} // namespace lirva::app::screens::playlist
