#pragma once

#include <QtGui/QColor>

namespace lirva::app::components::resource_header {

// The metrics and the two fixed tones of the resource header.
struct ResourceHeaderStyle {
    // Windows from this width use the wide layout.
    int wideFrom = 1100;
    double wideHeightFactor = 0.38;
    int wideMinHeight = 320;
    int wideMaxHeight = 380;
    int toolbarHeight = 56;
    // The glass grows over the last this-many pixels before the toolbar.
    double glassDistance = 56;
    double glassBlurSigma = 20;
    double glassAlpha = 0.94;
    double glassBorder = 0.5;
    double glassBorderAlpha = 0.09;
    // The wide header.
    QColor ground = QColor(0x07, 0x09, 0x12);
    QColor gradientEnd = QColor(0x11, 0x15, 0x22);
    double tintAlphaDark = 0.3;
    double tintAlphaLight = 0.24;
    double gradientStartAlpha = 0.58;
    double gradientEndAlpha = 0.84;
    int ambientEdge = 640;
    double ambientSigma = 26;
    double ambientOpacity = 0.42;
    // A picture of at least this edge holds every detail the ambient's blur
    // leaves: the same artwork loaded larger gives an ambient at most 2 of
    // 255 apart in any channel, so it is not blurred again.
    int ambientDetailEdge = 160;
    int topGap = 14;
    int side = 24;
    int bottom = 22;
    int maxContentWidth = 1240;
    int artworkGap = 30;
    int maxArtworkEdge = 264;
    double artworkRadius = 20;
    double artworkShadowAlpha = 0.3;
    double artworkShadowY = 14;
    double artworkShadowBlur = 28;
    int titleGap = 10;
    int actionsGap = 14;
    int maxActionsWidth = 620;
    double titleLetterSpacing = -0.6;
    // The title leaves its shadow box behind once this far collapsed.
    double titleCollapsedFrom = 0.5;
    double titleBoxRadius = 12;
};
inline constexpr ResourceHeaderStyle kResourceHeader{};

} // namespace lirva::app::components::resource_header
