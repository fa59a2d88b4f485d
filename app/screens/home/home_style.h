#pragma once

namespace lirva::app::screens::home {

// Home's metrics, on the 4/8-pixel grid.
struct HomeStyle {
    // The page's margins: narrow windows, then from `wideFrom` on.
    int margin = 16;
    int wideMargin = 32;
    int wideFrom = 600;
    int top = 8;
    int bottom = 32;
    // Between the title, the sections and their parts.
    int titleGap = 16;
    int sectionGap = 32;
    int labelGap = 8;
    int rowGap = 8;
    // Shortcut columns: one in a narrow content area, two from
    // `twoColumnsFrom`, three from `threeColumnsFrom`.
    int twoColumnsFrom = 560;
    int threeColumnsFrom = 960;
    // The recently played shelf: tiles of `tileWidth` at most `shelfCount`.
    int tileWidth = 148;
    int narrowTileWidth = 128;
    int shelfCount = 12;
    int shelfGap = 16;
    int sectionLabelSize = 13;
    // The note shown in the shelf's place while nothing was played.
    int emptyWidth = 440;
};

inline constexpr HomeStyle kHome{};

} // namespace lirva::app::screens::home
