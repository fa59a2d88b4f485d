#include "app/ui/plain_scroll_area.h"

#include <QtWidgets/QScrollArea>

namespace lirva::app::ui {

QScrollArea *plainScrollArea(QWidget *parent) {
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    return area;
}

} // namespace lirva::app::ui
