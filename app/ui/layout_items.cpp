/*
 * Helpers for building box layouts without margins and for emptying a layout before it is filled
 * again.
 */
#include "app/ui/layout_items.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

namespace lirva::app::ui {

void deleteLayoutItems(QLayout &layout) {
    while (QLayoutItem *item = layout.takeAt(0)) {
        // The widget goes first, as it is reached through the item; spacers give null, which
        // delete ignores.
        delete item->widget();
        delete item;
    }
}

QVBoxLayout *marginlessColumn(QWidget *parent, int spacing) {
    auto *column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QHBoxLayout *marginlessRow(QWidget *parent, int spacing) {
    auto *row = new QHBoxLayout(parent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace lirva::app::ui
