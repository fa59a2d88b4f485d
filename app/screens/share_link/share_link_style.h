#pragma once

namespace lirva::app::screens::share_link {

// The metrics of the shared-listening dialog and prompt.
struct ShareLinkStyle {
    // The conflict dialog.
    int dialogWidth = 420;
    int dialogPadding = 24;
    int dialogGap = 16;
    int buttonGap = 8;
    // The join-mode prompt's column.
    int promptSide = 20;
    int promptTop = 8;
    int promptBottom = 16;
    int promptGap = 12;
    // One join-mode row: at least this high, its icon and chevron, padding.
    int actionMinHeight = 64;
    int actionIcon = 24;
    int actionChevron = 16;
    int actionPadding = 14;
    int actionGap = 12;
    double actionRadius = 14;
    // The not-filled row's tint: the primary colour at this opacity.
    double actionTintOpacity = 0.10;
    // The plain Cancel button under the rows.
    int cancelPaddingY = 10;
    // The prompt's sheet: share of the window's height.
    double promptHeightFraction = 0.5;
};
inline constexpr ShareLinkStyle kShareLink{};

} // namespace lirva::app::screens::share_link
