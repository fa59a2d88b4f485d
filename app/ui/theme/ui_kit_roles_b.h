#pragma once

#include "app/ui/theme/app_theme.h"

#include <QtGui/QColor>

namespace lirva::app::ui::theme {

// The colours and sizes of the cards, images, skeletons, loaders and the logo
// that Qt's palette and the base colour scheme have no role for. Views of
// those pieces read them from here only.
struct UiKitRolesB {
    // Fixed accents, the same in both themes.
    [[nodiscard]] static QColor heartAccent();  // loaders, focus
    [[nodiscard]] static QColor cardTint();     // gradients and tints of cards and badges
    [[nodiscard]] static QColor stationBadge(); // the disc behind a station's radio glyph
    [[nodiscard]] static QColor recommendationAmber();
    // Text and the brand mark on the amber: white reads at 1.6:1 there.
    [[nodiscard]] static QColor onRecommendationAmber();
    [[nodiscard]] static QColor onArtwork(); // text and glyphs over artwork

    // Derived colours of one theme.
    [[nodiscard]] static QColor cardDivider(const AppTheme &theme);
    [[nodiscard]] static QColor countBadgeFill(const AppTheme &theme);
    [[nodiscard]] static QColor countBadgeText(const AppTheme &theme);
    [[nodiscard]] static QColor duplicateBadgeFill(const AppTheme &theme);
    // A warning badge (a disabled invitation): orange text on a light orange
    // ground in the light theme, light orange on a deep one in the dark; the
    // text reads at 4.5:1 or more on its ground in both.
    [[nodiscard]] static QColor warningBadgeFill(const AppTheme &theme);
    [[nodiscard]] static QColor warningBadgeText(const AppTheme &theme);
    [[nodiscard]] static QColor explicitGlyph(const AppTheme &theme);
    [[nodiscard]] static QColor skeletonFill(const AppTheme &theme);
    [[nodiscard]] static QColor shimmerHighlight(const AppTheme &theme);
    [[nodiscard]] static QColor loaderBackdrop(const AppTheme &theme);
    [[nodiscard]] static QColor placeholderFill(const AppTheme &theme);

    // Sizes in logical pixels.
    static constexpr int kGapSmall = 4;
    static constexpr int kGap = 8;
    static constexpr int kCardRadius = 12;
    static constexpr int kPillRadius = 999;
    static constexpr int kDividerHeight = 8;
    static constexpr qreal kDividerLine = 0.5;
    static constexpr int kBadgeMinWidth = 20;
    static constexpr int kBadgePadH = 5;
    static constexpr int kBadgePadV = 1;
    static constexpr int kDuplicateRadius = 8;
    static constexpr int kDuplicatePadH = 4;
    static constexpr int kDuplicatePadV = 1;
    static constexpr int kExplicitGlyph = 24;
    static constexpr int kStationBadgeInset = 12;
    static constexpr int kStationGlyph = 20;
    static constexpr int kStationGlyphPad = 8;
    static constexpr int kEmptyMaxWidth = 560;
    static constexpr int kEmptyMargin = 16;
    static constexpr int kSearchStateMaxWidth = 780;
    static constexpr int kSearchStateMargin = 24;
    static constexpr int kLoaderHeart = 50;
    static constexpr int kProgressPadding = 8;
    static constexpr qreal kMarqueeSpeed = 30; // logical pixels a second
    static constexpr int kMarqueeGap = 32;
    // The refresh indicator: its disc, the wheel travel that pulls it past
    // the top (two notches) and how long it turns after firing.
    static constexpr int kRefreshIndicator = 40;
    static constexpr int kRefreshInset = 12;
    static constexpr int kRefreshPull = 240;
    static constexpr int kRefreshSpinMs = 600;
    static constexpr qreal kRefreshStroke = 2.5;

    // The text scaling the desktop asks for: its font size against the
    // 14-pixel body size the type scale is drawn for.
    [[nodiscard]] static qreal textScale();
    // The height of a song row's text column (and of its square artwork).
    [[nodiscard]] static qreal songCardHeight(const AppTheme &theme, qreal textScale);
};

} // namespace lirva::app::ui::theme
