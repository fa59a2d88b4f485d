#pragma once

#include <QtGui/QColor>
#include <QtGui/QPalette>

class QAbstractScrollArea;
class QScrollArea;
class QWidget;

namespace lirva::app::ui {

// A frameless scroll area of a page's or a sheet's widgets that keeps the
// platform's own bar (or none), where the kit's bar does not lie over it.
// Like an area with the kit's bar it is no stop of Tab's own: Tab goes to
// the controls it holds and scrolls each into view, and the keys a control
// leaves still scroll the area (a screen reader heard a nameless frame with
// nothing to read between them).
[[nodiscard]] QScrollArea *plainScrollArea(QWidget *parent = nullptr);

// Makes `area` frameless and scrolling up and down only: its widget is as
// wide as the view, with no bar across.
void scrollVerticallyOnly(QScrollArea &area);

// Fills `area`'s viewport with `ground` in `role` when `opaque`, else leaves
// it see-through: an opaque viewport is what lets Qt move its pixels on a
// scroll instead of painting the whole view again.
void setViewportGround(QAbstractScrollArea &area, bool opaque, const QColor &ground,
                       QPalette::ColorRole role);

} // namespace lirva::app::ui
