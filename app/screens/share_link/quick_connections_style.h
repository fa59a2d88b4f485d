#pragma once

namespace lirva::app::screens::share_link {

// The metrics of the quick connections block, on the 4/8 grid.
struct QuickConnectionsStyle {
    // Between the header, the progress bar and the groups.
    int gap = 12;
    int progressHeight = 2;
    // A group: its rim's corners, its padding, its header row and glyph.
    double groupRadius = 16;
    int groupPaddingX = 12;
    int groupPaddingY = 4;
    int groupHeaderMinHeight = 48;
    int groupGlyph = 20;
    int groupGap = 8;
    // A tile: its padding, the glyph before the title and the gaps.
    int tilePaddingY = 8;
    int tileGlyph = 20;
    int tileGap = 8;
    int tileLineGap = 2;
    int statusGlyph = 18;
    // Side by side from this tile width on, and while the 14-pixel body
    // text is drawn at most this large; otherwise the button goes under.
    int tileRowMinWidth = 300;
    int bodyTextPixels = 14;
    int tileRowMaxBodyPixels = 18;
    // The refresh line after a failed load.
    int retryGlyph = 16;
    int retryMinHeight = 32;
    int retryPaddingX = 4;
    int retryGap = 6;
    double retryRadius = 8;
};
inline constexpr QuickConnectionsStyle kQuickConnections{};

} // namespace lirva::app::screens::share_link
