/*
 * Holds the arithmetic of a sliding row as functions without state: pane width, drag direction,
 * offset limits, release target and action rectangles. Offsets are logical, positive for the start
 * pane, and only the rectangles are mirrored for right-to-left layouts.
 */
#include "app/components/slide_pane.h"

#include "app/ui/theme/ui_kit_styles_c.h"

#include <algorithm>
#include <cmath>

namespace lirva::app::components {

namespace kit = ui::theme::kit;

double slidePaneExtent(int width) {
    return std::floor(width * kit::swipe.paneExtent);
}

SlideDrag slideDragDirection(const QPointF &delta) {
    if (std::max(std::abs(delta.x()), std::abs(delta.y())) < kit::swipe.slop) {
        return SlideDrag::undecided;
    }
    // A tie counts as vertical, so an exact diagonal goes to the list.
    return std::abs(delta.y()) >= std::abs(delta.x()) ? SlideDrag::vertical : SlideDrag::horizontal;
}

double slideClampRevealed(double value, double extent, bool hasStart, bool hasEnd) {
    // A side without actions has a limit of 0 and cannot be opened.
    const double most = hasStart ? extent : 0;
    const double least = hasEnd ? -extent : 0;
    return std::clamp(value, least, most);
}

double slideReleaseTarget(double revealed, double pressRevealed, double extent, bool hasStart,
                          bool hasEnd) {
    const double travelled = std::abs(revealed);
    const bool wasOpen = pressRevealed != 0;
    // Opening and closing need the same travel. With an extent of 100 and a threshold of 0.3, a
    // closed row opens from 30 on, and an open one closes at 70 or less.
    const double needed =
        wasOpen ? extent * (1.0 - kit::swipe.openThreshold) : extent * kit::swipe.openThreshold;
    const bool stayOpen = wasOpen ? travelled > needed : travelled >= needed;
    if (!stayOpen) {
        return 0;
    }
    return slideClampRevealed(revealed > 0 ? extent : -extent, extent, hasStart, hasEnd);
}

std::vector<QRect> slidePaneActionRects(QSize size, double revealed, int count, bool startPane,
                                        Qt::LayoutDirection direction) {
    const double span = startPane ? std::max(0.0, revealed) : std::max(0.0, -revealed);
    std::vector<QRect> rects;
    if (count <= 0 || span < 1) {
        return rects;
    }
    const int w = size.width();
    const double each = span / count;
    rects.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        // Logical position from the leading edge, then mirrored.
        const double from = startPane ? index * each : w - span + index * each;
        // Rounding both edges, not the width, makes neighbours meet: a span of 101 for two actions
        // gives 0 to 51 and 51 to 101.
        const int left = static_cast<int>(std::lround(from));
        const int right = static_cast<int>(std::lround(from + each));
        const int x = direction == Qt::RightToLeft ? w - right : left;
        rects.emplace_back(x, 0, right - left, size.height());
    }
    return rects;
}

} // namespace lirva::app::components
