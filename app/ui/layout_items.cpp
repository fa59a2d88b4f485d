#include "app/ui/layout_items.h"

#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

namespace lirva::app::ui {

void deleteLayoutItems(QLayout &layout) {
    while (QLayoutItem *item = layout.takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace lirva::app::ui
