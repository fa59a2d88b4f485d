#pragma once

#include "app/ui/theme/contrast.h"

#include <QtGui/QColor>

#include <algorithm>

// Sizes, timings and fixed colours of the navigation frame: the scaffold,
// the rail and side bar, the drawer, the resize handle and the app bar.
// Views of the frame read these and the theme's colour roles only.
namespace lirva::app::ui::theme::kit {

struct ScaffoldStyle {
    // Below this content width the navigation hides in a drawer; below the
    // next one it is the rail.
    double drawerBelow = 600;
    double railBelow = 1024;
    int railWidth = 80;
    double sideBarDefault = 240;
    double sideBarMin = 208;
    double sideBarMax = 360;
    double keyboardStep = 16;
    int expandedInset = 16;
    int forwardMs = 240;
    int reverseMs = 180;
    double slideFraction = 0.018;
};
inline constexpr ScaffoldStyle scaffold{};

struct ResizeHandleStyle {
    int strip = 10;
    double activeLine = 2;
    double idleLine = 1;
    double draggedOpacity = 0.72; // brand
    double hoveredOpacity = 0.48; // brand
    double idleOpacity = 0.5;     // separator
    int durationMs = 120;
};
inline constexpr ResizeHandleStyle resizeHandle{};

struct SideNavigationStyle {
    int expandedHeader = 92;
    int compactHeader = 76;
    int expandedHeaderInset = 24;
    int compactHeaderInset = 8;
    int logoHeight = 44;
    int brandTile = 40;
    double brandRadius = 14;
    int brandGlyph = 27;
    int listBottom = 16;
    int dividerExpandedInset = 24, dividerCompactInset = 16;
    int firstDividerExpandedGap = 8, firstDividerCompactGap = 4;
    int dividerGap = 4;
    double dividerThickness = 0.5;
    double borderOpacity = 0.9; // outline variant
    // The entries.
    int highlightHeight = 50;
    int height = 48;
    int expandedSide = 16, compactSide = 8;
    int neighbourGap = 3;
    double radius = 14;
    int leading = 16;
    int tile = 30, compactTile = 36;
    double tileRadius = 10;
    int glyph = 24;
    int titleGap = 12;
    int trailing = 8;
    int durationMs = 180;
    // What an entry asks for before the side bar gives it its width.
    int preferredWidth = 160;
    double hoverOpacity = 0.045; // on-surface
    double pressOpacity = 0.06;  // accent
    double tileLight = 0.09, tileDark = 0.13;
    double titleLetterSpacing = -0.15;
    // Section labels.
    int labelSize = 10;
    int labelStart = 24, labelEnd = 16, labelTop = 5, labelBottom = 6;
    // Light theme: accents mixed this far towards the ink of the light theme.
    double lightMix = 0.16;
};
inline constexpr SideNavigationStyle sideNavigation{};

struct DrawerStyle {
    double widthFraction = 0.82;
    double blurSigma = 40;
    // The page background over the blurred grab: enough to read the
    // entries, thin enough to feel the page behind.
    double fillOpacity = 0.86;
    double scrimOpacity = 0.32;
    int openMs = 250;
    int logoHeight = 48;
    int headerSide = 24, headerTop = 32, headerBottom = 20;
    int listVertical = 16;
    int groupGap = 12;
    int dividerSide = 24, dividerTop = 12, dividerBottom = 8;
    double dividerOpacity = 0.72; // outline variant
    int footerInset = 16;
    // On-surface: enough for the wordmark to read (4.5:1) on the drawer's
    // backdrop in both themes, also where a dark or light page shows
    // through it.
    double footerOpacity = 0.64;
    double footerLetterSpacing = 2;
    // The entries.
    int highlightTile = 38, tile = 34;
    double tileRadius = 11;
    int glyph = 24;
    int titleGap = 13;
    int highlightTitle = 17, title = 16;
    double titleLetterSpacing = -0.5;
    int inside = 14;
    int highlightVertical = 9, vertical = 8;
    int side = 16;
    int neighbourGap = 3;
    double radius = 16;
    int durationMs = 250;
    double splashOpacity = 0.10, highlightOpacity = 0.05;
};
inline constexpr DrawerStyle drawer{};

struct AppBarStyle {
    int wideFrom = 600;
    int wideHeight = 72;
    int height = 56;
    int titleStart = 8;
    double hairline = 0.5;
    double hairlineOpacity = 0.055; // on-surface
    int minTarget = 44;
    double wideRadius = 24;
    double compactRadius = 15;
    int trailingGap = 24, compactTrailingGap = 8;
    int trailingMaxWidth = 560;
    int actionGap = 8;
    // The page title.
    int titleSize = 28;
    double titleLetterSpacing = -0.65;
    // The page pill.
    int iconOnlyBelow = 92;
    double pillRadius = 15, widePillRadius = 16;
    int pillSide = 8, pillVertical = 6;
    int pillGlyph = 17, widePillGlyph = 19;
    int pillTile = 30;
    double pillTileRadius = 10;
    int pillGap = 8;
    int pillTitle = 16;
    double pillLetterSpacing = -0.28, widePillLetterSpacing = -0.25;
    int chevronGap = 7, wideChevronGap = 4;
    int chevron = 14, wideChevron = 18;
    int chevronTile = 25;
    double chevronTileRadius = 8;
    double tintOpacity = 0.10;
    double tileTintOpacity = 0.16;
    double tileBorderOpacity = 0.45;
    double shadowOpacityLight = 0.06, shadowOpacityDark = 0.24;
    double shadowBlur = 4, shadowY = 1;
    double chevronOpacity = 0.72; // on-surface
    // The tour.
    double tourOverlayOpacity = 0.6;
    double tourTargetRadius = 8;
    int tourBubbleWidth = 260;
    int tourPadding = 14;
    int tourLineGap = 4;
    int confirmationSeconds = 11;
};
inline constexpr AppBarStyle appBar{};

// The fixed colours of the frame, the same in both themes.
struct NavigationColors {
    // Ink on a selected (accent-filled) entry.
    QColor ink = QColor(0x07, 0x09, 0x12);
    // What accents are mixed towards in the light theme.
    QColor lightMixTarget = QColor(0x10, 0x15, 0x22);
    // The raised surface of the wide page pill in the dark theme.
    QColor raisedDark = QColor(0x11, 0x15, 0x22);
};

[[nodiscard]] inline const NavigationColors &navigationColors() {
    static const NavigationColors colors;
    return colors;
}

// A destination's accent as a selected entry's fill: itself in the dark
// theme, mixed a little towards the ink in the light one, and further where
// neither the ink nor white would read on it (a mid violet).
[[nodiscard]] inline QColor navigationAccentFill(const QColor &accent, bool dark) {
    if (dark) {
        return accent;
    }
    const QColor &to = navigationColors().lightMixTarget;
    const auto mixed = [&accent, &to](double t) {
        return QColor::fromRgbF(
            static_cast<float>(accent.redF() + (to.redF() - accent.redF()) * t),
            static_cast<float>(accent.greenF() + (to.greenF() - accent.greenF()) * t),
            static_cast<float>(accent.blueF() + (to.blueF() - accent.blueF()) * t),
            accent.alphaF());
    };
    double t = sideNavigation.lightMix;
    QColor fill = mixed(t);
    while (t < 1 && std::max(contrastRatio(navigationColors().ink, fill),
                             contrastRatio(QColor(0xFF, 0xFF, 0xFF), fill)) < kTextContrast) {
        t += 0.02;
        fill = mixed(t);
    }
    return fill;
}

// The title and glyph of a selected entry on its fill: the ink, or white
// on the darker fills, where the ink read at only 4.3:1.
[[nodiscard]] inline QColor navigationSelectedInk(const QColor &fill) {
    return contentOn(fill, navigationColors().ink, QColor(0xFF, 0xFF, 0xFF));
}

} // namespace lirva::app::ui::theme::kit
