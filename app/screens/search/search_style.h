#pragma once

namespace lirva::app::screens::search {

// The search page's metrics.
struct SearchStyle {
    // Below this width the page is compact: narrower margins.
    int compactBelow = 600;
    int sideCompact = 12;
    int side = 24;
    // The panel's widest, before and after the results show.
    int panelMaxCentred = 680;
    int panelMaxRevealed = 760;
    int gap = 8;
    int promptGap = 16;
    int progressHeight = 2;
    // The sweep of the progress line.
    int progressTickMs = 16;
    double progressStep = 0.02;
    // Rows and tiles shown while a kind waits for its first page.
    int pendingSongRows = 22;
    int pendingTilesDesktop = 33;
    int pendingTilesNarrow = 11;
    int desktopFrom = 769;
    // How near the end of a list the next page is asked for.
    int pageAheadPx = 20;
    int loadingHeart = 50;
};
inline constexpr SearchStyle kSearch{};

} // namespace lirva::app::screens::search
