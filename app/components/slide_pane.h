#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRect>

#include <vector>

namespace lirva::app::components {

// The geometry and decisions of a row that slides sideways to reveal its
// swipe actions, shared by the widget row (SlidableWrapper) and painted list
// rows, so both feel the same under the pointer.

// How far a pane opens in a row `width` wide.
[[nodiscard]] double slidePaneExtent(int width);

// Where a drag stands once it has moved `delta` from its press: undecided
// within the slop, then for good vertical (the list's) when it moved up or
// down at least as far as sideways, else horizontal (the row slides).
enum class SlideDrag {
    undecided,
    vertical,
    horizontal
};
[[nodiscard]] SlideDrag slideDragDirection(const QPointF &delta);

// `value` kept within the panes that exist: positive reveals the start pane.
[[nodiscard]] double slideClampRevealed(double value, double extent, bool hasStart, bool hasEnd);

// Where a released slide comes to rest: from closed a pane opens past the
// threshold share of its extent; from open it closes once dragged back past
// the same share measured from its open edge.
[[nodiscard]] double slideReleaseTarget(double revealed, double pressRevealed, double extent,
                                        bool hasStart, bool hasEnd);

// The rectangles of a pane's `count` actions within a row of `size` slid by
// `revealed` (positive: the start pane), sharing the uncovered strip; each
// follows the row in as it slides. Leading side first; empty when the pane is
// hidden. Mirrored for right-to-left rows.
[[nodiscard]] std::vector<QRect> slidePaneActionRects(QSize size, double revealed, int count,
                                                      bool startPane,
                                                      Qt::LayoutDirection direction);

} // namespace lirva::app::components
