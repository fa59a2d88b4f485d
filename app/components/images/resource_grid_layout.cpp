/*
 * Works out how many cards fit in a grid row and how large each is. The column count comes first,
 * the width left after the spacing is shared among the columns, and the title's height is added to
 * get a cell's aspect ratio.
 */
#include "app/components/images/resource_grid_layout.h"

#include <cmath>

namespace lirva::app::components::images {

int ResourceGridLayout::lengthCardInRow(bool compact, qreal gridWidth) {
    if (!std::isfinite(gridWidth) || gridWidth <= 0) {
        return compact ? 1 : 2;
    }
    if (compact) {
        // A grid narrower than one 130-pixel card still shows one column.
        return qBound(1, static_cast<int>(gridWidth / 130), 4);
    }
    // A width of 900 gives 908 / 140, so 6 columns.
    return qBound(2, static_cast<int>(std::floor((gridWidth + kSpacing) / 140)), 8);
}

ResourceGridLayout ResourceGridLayout::compute(qreal gridWidth, bool compact, qreal titleSmallSize,
                                               qreal textScale) {
    ResourceGridLayout layout;
    layout.columns = lengthCardInRow(compact, gridWidth);
    const qreal width = std::isfinite(gridWidth) ? qMax<qreal>(0, gridWidth) : 0;
    qreal card = (width - (layout.columns + 1) * kSpacing) / layout.columns;
    // Only a single column can exceed half the width: 200 leaves 184, so the card becomes 50.
    if (card > width / 2) {
        card = width / 4;
    }
    // A grid narrower than its own spacing would give a negative card.
    layout.cardWidth = qMax<qreal>(0, card);
    const qreal titleBlock = textScale * 2 * qMax<qreal>(0, titleSmallSize);
    const qreal extra = compact ? 16 : 24;
    const qreal height = titleBlock + layout.cardWidth + extra;
    layout.cellAspectRatio = height > 0 ? layout.cardWidth / height : 1;
    return layout;
}

} // namespace lirva::app::components::images
