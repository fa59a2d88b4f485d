#pragma once

#include <QtCore/QtGlobal>

namespace lirva::app::components::images {

// How many cards a row of a grid holds and how big each is, for a grid of
// width `gridWidth` (logical pixels).
struct ResourceGridLayout {
    int columns = 1;
    // Width over height of a cell.
    qreal cellAspectRatio = 1;
    qreal cardWidth = 0;

    static constexpr int kSpacing = 8;

    // `compact`: the content area is a phone's width (below 441).
    // `titleSmallSize`: the title-small font size (0 when the theme has
    // none); `textScale`: the desktop's text scaling.
    [[nodiscard]] static ResourceGridLayout compute(qreal gridWidth, bool compact,
                                                    qreal titleSmallSize, qreal textScale);
    // Columns for a width: compact, a card per 130 pixels (at most 4, at
    // least 1); otherwise one per 140 pixels with the spacing, 2 to 8.
    [[nodiscard]] static int lengthCardInRow(bool compact, qreal gridWidth);
    // A content area narrower than this is compact.
    [[nodiscard]] static bool isCompactWidth(qreal contentWidth) { return contentWidth < 441; }
};

} // namespace lirva::app::components::images
