#pragma once

namespace lirva::app::screens::share_link {

// The metrics of the shared-session card, on the 4/8 grid.
struct SharedSessionPanelStyle {
    // The card: its rim's corners, its padding and the gap between lines.
    double radius = 16;
    int padding = 16;
    int gap = 8;
    // A larger gap before the counters and before the actions.
    int sectionGap = 12;
    // The thin progress bar while the connection is busy.
    int progressHeight = 2;
    // The Remote / Listen and control switch.
    int modeSwitchHeight = 42;
    // The Sync and Disconnect text buttons: glyph, gap, padding, height.
    int actionGlyph = 20;
    int actionGap = 8;
    int actionPaddingX = 12;
    int actionMinHeight = 40;
    double actionRadius = 12;
    // Between the three counters side by side.
    int counterGap = 16;
};
inline constexpr SharedSessionPanelStyle kSharedSessionPanel{};

} // namespace lirva::app::screens::share_link
