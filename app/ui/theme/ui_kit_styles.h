#pragma once

// Sizes, radii, insets and durations of the UI kit's components, one typed
// style per component kind with its named default. Views read these and the
// colour roles; they hold no numbers of their own.
namespace lirva::app::ui::theme::kit {

// Where a page's content starts and how its parts are spaced: one inset
// for every page and one gap per context, so that edges line up from page
// to page. Components that bring an inset of their own keep it.
struct PageStyle {
    int inset = 24;      // the start and end edge of a page's content
    int top = 16;        // above the first section
    int bottom = 24;     // below the last
    int sectionGap = 16; // above a section's label
    int labelGap = 8;    // from a section's label to its content
    int itemGap = 12;    // between the samples of a row
    int stackGap = 16;   // between samples stacked in a column
};
inline constexpr PageStyle page{};

struct SurfaceStyle {
    int durationMs = 140; // fill and border changes
    // Every control that takes the keyboard focus shows it with a ring of
    // this width in the theme's focus colour (3:1 against what is around).
    double focusRingWidth = 2;
    double borderWidth = 1.5;    // an idle border
    double hoverOpacity = 0.055; // default hover fill: on-surface
    double pressOpacity = 0.05;  // press highlight: brand
    double splashOpacity = 0.08;
    int longPressMs = 500;
};
inline constexpr SurfaceStyle surface{};

struct IconButtonStyle {
    int box = 44;
    double radius = 22;
    int glyph = 24;
    double glyphOpacity = 0.72;  // default glyph colour: on-surface
    double hoverOpacity = 0.075; // on-surface
    double focusOpacity = 0.055; // on-surface
    double pressOpacity = 0.10;  // primary
    double shadowBlur = 1;
    double shadowSpread = 1;
    double shadowOffset = 0.1;
    double shadowDarkOpacity = 0.35;  // white shadow on dark
    double shadowLightOpacity = 0.15; // black shadow on light
};
inline constexpr IconButtonStyle iconButton{};

struct SegmentedStyle {
    int height = 42;
    int inset = 3;
    double trackRadius = 14;
    double selectionRadius = 11;
    int glyph = 17;
    int gap = 6;
    int trailingGap = 4; // before a tab's count
    int labelPadding = 12;
    int iconPadding = 8;
    int durationMs = 190;
    double trackFillDark = 0.035, trackFillLight = 0.02;
    double trackBorderDark = 0.34, trackBorderLight = 0.46;
    double selectionFillDark = 0.16, selectionFillLight = 0.11;
    double selectionBorderDark = 0.58, selectionBorderLight = 0.42;
    double glowDark = 0.12, glowLight = 0.08;
    double glowBlur = 10, glowSpread = -2, glowY = 2;
    double dropDark = 0.16, dropLight = 0.06;
    double dropBlur = 3, dropY = 1;
    double idleForeground = 0.78;
    // A segment that cannot be chosen: the scheme's disabled opacity.
    double disabledForeground = 0.38;
    double hoverTint = 0.075, focusTint = 0.09, splashTint = 0.12;
    double letterSpacingSelected = -0.15, letterSpacingIdle = -0.1;
    int tabsGapBelow = 8;
    int tabsSideInset = 12;
};
inline constexpr SegmentedStyle segmented{};

struct InputStyle {
    double radius = 18;
    int padding = 16;
    double border = 1;
    // A focused field has the kit's focus ring as its border.
    double focusedBorder = 2;
    double hintOpacity = 0.42; // on-surface, raised where it would not read
    int suffixGlyph = 16;
    int suffixGap = 4;
    int minSuffixHeight = 44;
    int suffixButton = 32;
};
inline constexpr InputStyle input{};

// The kit's text buttons (filled and outlined pills).
struct ButtonStyle {
    int height = 44;
    int padding = 20;
    double hoverVeil = 0.08; // the label's colour over the fill
};
inline constexpr ButtonStyle button{};

struct SearchStyle {
    int height = 48;
    double radius = 999;
    int debounceMs = 600;
    int edge = 56;
    int compactEdge = 44;
    double compactRadius = 22;
    int unboundedWidth = 560;
    int expandMs = 360;
    int fadeMs = 180;
    double launchBorderOpacity = 0.8;
    double launchPressOpacity = 0.08;
};
inline constexpr SearchStyle search{};

struct LinkFieldStyle {
    int labelInset = 2;
    int labelGap = 7;
    int rowHeight = 48;
    int buttonGap = 10;
    int errorGap = 6;
    int errorInset = 16;
    double radius = 16;
    int compactBelow = 520;
    int wideButton = 174;
    int buttonPadding = 20;
    int glyph = 19;
    int spinner = 18;
    double spinnerStroke = 2;
    double disabledFill = 0.07, disabledForeground = 0.36;
};
inline constexpr LinkFieldStyle linkField{};

struct PanelStyle {
    double rimRadius = 26, compactRimRadius = 20;
    int padding = 28, compactPadding = 20;
    int badge = 58, compactBadge = 48;
    int badgeGap = 18, compactBadgeGap = 14;
    int messageGap = 8;
    int sectionGap = 22, compactSectionGap = 16;
    int actionSpacing = 10;
    double rimPink = 0.28, rimViolet = 0.18, rimOutline = 0.22;
    double fillLight = 0.015, fillDark = 0.025;
    double shadowLight = 0.07, shadowDark = 0.22;
    double shadowBlur = 28, shadowSpread = -18, shadowY = 14;
    double titleLetterSpacing = -0.35;
    double messageLineHeight = 1.35;
    int viewMaxWidth = 780;
    // Narrower than this (when there is room) its message wraps too early.
    int viewPreferredWidth = 420;
    int viewInset = 24;
    // Badge proportions of its edge.
    double badgeRadius = 0.31, badgeGlyph = 0.47;
    double badgeTop = 0.22, badgeBottom = 0.11, badgeBorder = 0.16;
    double badgeRimOpacity = 0.14;
    double badgeGlowLight = 0.14, badgeGlowDark = 0.22;
    double badgeGlowBlur = 0.42, badgeGlowSpread = -0.12, badgeGlowY = 0.12;
    // Inline notice.
    double noticeFill = 0.09, noticeBorder = 0.18, noticeRadius = 16;
    int noticeSide = 14, noticeVertical = 12, noticeGlyph = 20, noticeGap = 10;
};
inline constexpr PanelStyle panel{};

struct SettingsStyle {
    int labelStart = 12, labelBottom = 6;
    int labelSize = 10;
    // On-surface-variant at this opacity, raised where it would not read.
    double labelLetterSpacing = 1.25, labelOpacity = 0.62;
    double cardRadius = 18;
    double cardTintLight = 0.01, cardTintDark = 0.018;
    double cardBorder = 0.42;
    double shadowLight = 0.045, shadowDark = 0.16;
    double shadowBlur = 24, shadowSpread = -18, shadowY = 10;
    double dividerThickness = 0.5, dividerOpacity = 0.32;
    int dividerIndent = 16;
    int badge = 36, badgeGlyph = 24;
    int gap = 12, trailingGap = 8, chevronGap = 4, chevron = 16, subtitleGap = 4;
    int side = 12, vertical = 10, minHeight = 44;
    // The switch.
    int switchWidth = 51, switchHeight = 31, switchKnobInset = 2;
    int switchMs = 200;
};
inline constexpr SettingsStyle settings{};

struct SnackBarStyle {
    int durationSeconds = 15;
    int gap = 8;
    int margin = 16;
    int padding = 14;
    double radius = 14;
    int maxWidth = 560;
    double shadowOpacity = 0.18;
    int shadowBlur = 24;
};
inline constexpr SnackBarStyle snackBar{};

// The thin overlay scroll bar of every scrolling view.
struct ScrollBarStyle {
    int width = 6;
    double inset = 1;
    double minimumThumb = 24;
    double thumbOpacity = 0.22; // on-surface, raised where it would not show
};
inline constexpr ScrollBarStyle scrollBar{};

struct ModalStyle {
    int sheetBelow = 600;
    int dialogInset = 32;
    int dialogMaxWidth = 780;
    double barrierOpacity = 0.28;
    double dialogRadius = 28;
    double sheetRadius = 16;
    int sheetTopGap = 48;
    int openMs = 250;
};
inline constexpr ModalStyle modal{};

struct MetricsBreakpoints {
    double desktopFrom = 769;
    double mobileBelow = 441;
    double smallMobileUpTo = 375;
    double smallDeviceUpTo = 667;
};
inline constexpr MetricsBreakpoints breakpoints{};

} // namespace lirva::app::ui::theme::kit
