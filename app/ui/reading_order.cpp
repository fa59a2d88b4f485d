#include "app/ui/reading_order.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <unordered_set>

namespace lirva::app::ui {

namespace {

bool readingOrderTakesTab(const QWidget *widget) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisible() &&
           widget->isEnabled() && widget->focusProxy() == nullptr;
}

void readingOrderVisit(const QWidget *widget, std::vector<QWidget *> &out);

// A layout's items in the order they read: a grid's by row, then column
// (the way the language reads, as the grid mirrors its columns); a box's by
// index, the other way round when it runs against the reading direction.
std::vector<QLayoutItem *> readingOrderItems(const QLayout *layout) {
    std::vector<QLayoutItem *> items;
    if (const auto *grid = qobject_cast<const QGridLayout *>(layout)) {
        struct Placed {
            int row;
            int column;
            QLayoutItem *item;
        };
        std::vector<Placed> placed;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0;
            int column = 0;
            int rows = 0;
            int columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            placed.push_back({row, column, grid->itemAt(i)});
        }
        std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        for (const Placed &p : placed) {
            items.push_back(p.item);
        }
        return items;
    }
    for (int i = 0; i < layout->count(); ++i) {
        items.push_back(layout->itemAt(i));
    }
    if (const auto *box = qobject_cast<const QBoxLayout *>(layout)) {
        if (box->direction() == QBoxLayout::RightToLeft ||
            box->direction() == QBoxLayout::BottomToTop) {
            std::reverse(items.begin(), items.end());
        }
    }
    return items;
}

void readingOrderVisitLayout(const QLayout *layout, std::unordered_set<const QWidget *> &placed,
                             std::vector<QWidget *> &out) {
    for (QLayoutItem *item : readingOrderItems(layout)) {
        if (item == nullptr) {
            continue;
        }
        if (QWidget *child = item->widget()) {
            placed.insert(child);
            if (!child->isWindow()) {
                readingOrderVisit(child, out);
            }
        } else if (const QLayout *inner = item->layout()) {
            readingOrderVisitLayout(inner, placed, out);
        }
    }
}

void readingOrderChildren(const QWidget *widget, const std::vector<QWidget *> &first,
                          std::vector<QWidget *> &out) {
    std::unordered_set<const QWidget *> placed;
    if (const QLayout *layout = widget->layout()) {
        readingOrderVisitLayout(layout, placed, out);
    }
    for (QWidget *child : first) {
        if (child != nullptr && child->parentWidget() == widget && placed.insert(child).second &&
            !child->isWindow()) {
            readingOrderVisit(child, out);
        }
    }
    for (QObject *object : widget->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child != nullptr && !child->isWindow() && placed.insert(child).second) {
            readingOrderVisit(child, out);
        }
    }
}

void readingOrderVisit(const QWidget *widget, std::vector<QWidget *> &out) {
    // A hidden part holds nothing Tab reaches.
    if (!widget->isVisible()) {
        return;
    }
    if (readingOrderTakesTab(widget)) {
        out.push_back(const_cast<QWidget *>(widget));
    }
    readingOrderChildren(widget, {}, out);
}

} // namespace

std::vector<QWidget *> ReadingOrder::controls(const QWidget *root,
                                              const std::vector<QWidget *> &regions) {
    std::vector<QWidget *> out;
    if (root == nullptr || !root->isVisible()) {
        return out;
    }
    readingOrderChildren(root, regions, out);
    return out;
}

QWidget *ReadingOrder::step(const std::vector<QWidget *> &order, const QWidget *from, bool next) {
    if (order.empty() || from == nullptr) {
        return nullptr;
    }
    auto at = std::find(order.begin(), order.end(), from);
    if (at == order.end()) {
        // Inside a control (a field's inner editor): the innermost one.
        at = std::find_if(order.rbegin(), order.rend(), [from](const QWidget *control) {
                 return control->isAncestorOf(from);
             }).base();
        if (at == order.begin()) {
            return nullptr;
        }
        --at;
    }
    const auto index = static_cast<std::size_t>(at - order.begin());
    const std::size_t count = order.size();
    return order[next ? (index + 1) % count : (index + count - 1) % count];
}

} // namespace lirva::app::ui
