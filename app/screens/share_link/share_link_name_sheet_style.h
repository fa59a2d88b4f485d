#pragma once

namespace lirva::app::screens::share_link {

// The metrics of the create and rename sheets of an invitation.
struct ShareLinkNameSheetStyle {
    // The column: 8 on each side and at the bottom, the gap between blocks.
    int side = 8;
    int bottom = 8;
    int gap = 12;
    int fieldGap = 4;
    // The name field keeps one height whether or not its clear button shows.
    int fieldHeight = 52;
    // The longest name the field takes, in UTF-16 code units.
    int maxNameLength = 64;
    // An access mode tile: padding, corner, icon and the gap between tiles.
    int modePadding = 12;
    double modeRadius = 12;
    int modeIcon = 24;
    int modeGap = 8;
    int buttonGap = 8;
};
inline constexpr ShareLinkNameSheetStyle kShareLinkNameSheet{};

} // namespace lirva::app::screens::share_link
