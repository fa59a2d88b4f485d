/*
 * Places items in wrapping rows with a single walk, `place`, which either only measures or also
 * moves the items. `heightForWidth` and `setGeometry` share it, so the promised height matches the
 * rows for the same width. The layout owns its items until `takeAt` hands one to the caller.
 */
#include "app/components/pill_flow_layout.h"

#include <QtWidgets/QWidget>

#include <algorithm>

namespace lirva::app::components {

PillFlowLayout::PillFlowLayout(int gap, QWidget *parent) : QLayout(parent), gap_(gap) {
    setContentsMargins(0, 0, 0, 0);
}

PillFlowLayout::~PillFlowLayout() {
    // `takeAt(0)` gives null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0)) {
        delete item;
    }
}

void PillFlowLayout::addItem(QLayoutItem *item) {
    items_.push_back(item);
}

QLayoutItem *PillFlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem *PillFlowLayout::takeAt(int index) {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    QLayoutItem *item = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    return item;
}

int PillFlowLayout::heightForWidth(int width) const {
    return place(QRect(0, 0, width, 0), false);
}

QSize PillFlowLayout::sizeHint() const {
    return minimumSize();
}

QSize PillFlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem *item : items_) {
        // The widest and the tallest item set the minimum, not the sum, since each item can have a
        // row to itself.
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void PillFlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

int PillFlowLayout::place(const QRect &rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool rtl = parentWidget() != nullptr && parentWidget()->isRightToLeft();
    int x = 0;
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem *item : items_) {
        if (item->isEmpty()) {
            continue;
        }
        QSize hint = item->sizeHint();
        // An item wider than the area is cut to it, and to no less than 1 when the margins use up
        // the width.
        hint.setWidth(std::min(hint.width(), std::max(area.width(), 1)));
        // With width 100 and gap 8, items of 40, 40 and 30 start at 0, 48 and, as 96 + 30 is over
        // 100, a new row. The test on x keeps a row from being left empty.
        if (x > 0 && x + hint.width() > area.width()) {
            x = 0;
            y += rowHeight + gap_;
            rowHeight = 0;
        }
        if (apply) {
            // `right()` is the last pixel inside, hence the + 1: in an area from 0 to 99, x = 48
            // and a width of 40 give 12.
            const int left = rtl ? area.right() + 1 - x - hint.width() : area.x() + x;
            item->setGeometry(QRect(QPoint(left, y), hint));
        }
        x += hint.width() + gap_;
        rowHeight = std::max(rowHeight, hint.height());
    }
    const QMargins margins = contentsMargins();
    // Subtracting the rect's top leaves a plain height that already includes the top margin.
    return y + rowHeight - rect.y() + margins.bottom();
}

} // namespace lirva::app::components
