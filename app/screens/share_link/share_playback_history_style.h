#pragma once

namespace lirva::app::screens::share_link {

// The metrics of an invitation's playback history sheet.
struct SharePlaybackHistoryStyle {
    // The sheet's share of the window's height.
    double heightFraction = 0.86;
    // The header: its padding and the gap between title and subtitle.
    int headerSide = 16;
    int headerTop = 0;
    int headerBottom = 8;
    int headerGap = 2;
    int hairline = 1;
    // A tile: padding, the artwork (48 with 8 corners), the gap after it.
    int tilePaddingX = 16;
    int tilePaddingY = 8;
    int artwork = 48;
    double artworkRadius = 8;
    int artworkGlyph = 24;
    int tileGap = 12;
    int lineGap = 2;
    // The trailing marks and the busy mark of a starting track.
    int mark = 20;
    int markGap = 8;
    int spinner = 20;
    // The dividers between tiles start past the artwork.
    int dividerIndent = 84;
    // The states' column.
    int statePadding = 24;
    int spinnerLarge = 32;
};
inline constexpr SharePlaybackHistoryStyle kSharePlaybackHistory{};

} // namespace lirva::app::screens::share_link
