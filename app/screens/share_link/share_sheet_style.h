#pragma once

namespace lirva::app::screens::share_link {

// The metrics of the share sheet, its cards and the share button.
struct ShareSheetStyle {
    // The sheet: share of the window's height, side and top padding of its
    // column, the gap between its blocks, the header strip.
    double sheetHeightFraction = 0.9;
    int sheetSide = 20;
    int sheetBottom = 16;
    int sheetGap = 16;
    int headerHeight = 44;
    int closeGlyph = 20;
    // A section: the title above a rounded group.
    int sectionTitleGap = 6;
    int sectionTitleInset = 4;
    double sectionRadius = 14;
    int sectionPadding = 12;
    int sectionGap = 10;
    // A tile with a mode icon (cards and mode buttons).
    int tile = 40;
    int tileGlyph = 22;
    double tileRadius = 10;
    double tintOpacity = 0.12;
    // Action buttons of the cards: at least this high, their glyph and the
    // busy mark that replaces glyph and label.
    int actionMinHeight = 44;
    int reconnectMinHeight = 42;
    int actionGlyph = 18;
    int actionPaddingX = 12;
    int actionGap = 8;
    double actionRadius = 12;
    // Disabled controls: their content at this opacity.
    double disabledOpacity = 0.48;
    // A pill of the quick reconnect card.
    int pillGlyph = 14;
    int pillPaddingX = 10;
    int pillPaddingY = 4;
    int pillGap = 6;
    double pillRadius = 12;
    // The mode button row and its divider's indent past the icons.
    int modePadding = 12;
    int modeGap = 12;
    int modeChevron = 16;
    int modeSpinner = 16;
    int dividerIndent = 58;
    int hairline = 1;
    int badgePaddingX = 8;
    int badgePaddingY = 2;
    double badgeRadius = 10;
    // The link field keeps this much room below it when it scrolls into
    // view, and the scroll's timing.
    int fieldRoomBelow = 140;
    int fieldScrollDelayMs = 220;
    int fieldScrollMs = 220;
    double fieldScrollAlignment = 0.35;
    // The share address box of a link item and its compact buttons.
    int addressPadding = 8;
    int compactGlyph = 18;
    int compactButton = 32;
    // The chooser: at most this share of the window's height.
    double chooserHeightFraction = 0.7;
    // The share button: sizes of the icon-button form (plain and dense),
    // the label form's minimum and the label's widest.
    int buttonExtent = 44;
    int buttonGlyph = 24;
    int buttonPadding = 8;
    int denseExtent = 36;
    int denseGlyph = 20;
    int labelMaxWidth = 112;
    int labelGap = 6;
    // The status dot: its diameter, its ring and how far it sits outside
    // the icon's corner; the pulse's half period and range.
    int dot = 8;
    int dotRing = 2;
    int dotOutside = 2;
    int pulseMs = 800;
    double pulseLow = 0.2;
    double pulseHigh = 1.0;
    // An inactive icon: the text colour at this opacity.
    double idleIconOpacity = 0.42;
};
inline constexpr ShareSheetStyle kShareSheet{};

} // namespace lirva::app::screens::share_link
