#pragma once

namespace lirva::app::screens::share_link {

// The metrics of the share-links overview: the one scrolling column, its
// section headers and the session section's cards.
struct ShareLinksStyle {
    // Above this width the column is centred at `columnWidth`; at or below
    // it the column has `sidePadding` on each side.
    int centredAbove = 812;
    int columnWidth = 780;
    int sidePadding = 16;
    int topPadding = 12;
    int bottomPadding = 32;
    // Gaps under the list's children.
    int gapAfterQuick = 20;
    int gapAfterDescription = 16;
    int gapAfterHeader = 8;
    int gapAfterSection = 20;
    // A section header: the tile, its glyph, the text beside it, the dot of
    // an active section.
    int headerTile = 36;
    int headerGlyph = 20;
    int headerGap = 12;
    int activeDot = 8;
    int subtitleLines = 2;
    // The session cards.
    double cardRadius = 16;
    int cardPadding = 16;
    int cardGap = 12;
    int buttonGap = 8;
    int sessionButtonGap = 12;
    int buttonHeight = 44;
    int fieldGlyph = 20;
    // The session card's tile and status pill.
    int sessionTile = 44;
    int sessionGlyph = 24;
    int pillPaddingX = 10;
    int pillPaddingY = 3;
    double pillRadius = 10;
    double pillTint = 0.14;
    // The "or" line between joining and creating.
    int dividerThickness = 1;
    int dividerGap = 12;
    // Keeping the focused link field in view: after the next frame and this
    // pause, scrolled to this share of the viewport, over this time, with
    // this much room below it.
    int fieldScrollDelayMs = 60;
    double fieldScrollAlignment = 0.35;
    int fieldScrollMs = 220;
    int fieldRoomBelow = 160;
    // The overview is listed again this long after an invitation was made.
    int reloadAfterCreateMs = 500;
    // The wrapper refreshes devices, family and history this often.
    int availabilityRefreshMs = 15'000;
};
inline constexpr ShareLinksStyle kShareLinks{};

} // namespace lirva::app::screens::share_link
