/*
 * Sets up Qt scroll areas: their frame, focus, scroll direction and the fill of their viewport.
 */
#include "app/ui/plain_scroll_area.h"

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollArea>

namespace lirva::app::ui {

QScrollArea *plainScrollArea(QWidget *parent) {
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    return area;
}

void scrollVerticallyOnly(QScrollArea &area) {
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void setViewportGround(QAbstractScrollArea &area, bool opaque, const QColor &ground,
                       QPalette::ColorRole role) {
    QWidget *viewport = area.viewport();
    if (opaque) {
        QPalette palette = viewport->palette();
        palette.setColor(role, ground);
        viewport->setPalette(palette);
    }
    // The automatic fill paints with the viewport's own background role, so `role` has to be that
    // one for `ground` to show. When not opaque, the palette stays as it was and only the fill is
    // off.
    viewport->setAutoFillBackground(opaque);
}

} // namespace lirva::app::ui
