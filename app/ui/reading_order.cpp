/*
 * Works out the order of Tab stops from layouts and moves the keyboard along it. controls() walks
 * the widget tree depth first, a widget before what it holds, and step() and stepPast() pick a
 * neighbour in the resulting list. keep() marks a root with a child object; moveOn() climbs from a
 * widget to the nearest marked root, collects the list afresh and sets the focus. As the list is
 * not cached, widgets added, hidden or moved since the last key press are taken into account.
 */
#include "app/ui/reading_order.h"

#include <QtCore/QObject>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <unordered_set>

namespace lirva::app::ui {

namespace {

// The mark of a root kept in reading order, a child of the root.
class ReadingOrderRoot final : public QObject {
public:
    ReadingOrderRoot(QWidget *root, std::function<std::vector<QWidget *>()> regions)
        : QObject(root), regions_(std::move(regions)) {
        setObjectName(QStringLiteral("lirva_reading_order"));
    }
    [[nodiscard]] std::vector<QWidget *> regions() const {
        return regions_ ? regions_() : std::vector<QWidget *>{};
    }

private:
    std::function<std::vector<QWidget *>()> regions_;
};

// Recognises the mark by its object name, since the class has no Q_OBJECT for qobject_cast to use.
// The static_cast holds only as long as no other non-widget child bears that name.
const ReadingOrderRoot *readingOrderRootOf(const QWidget *widget) {
    for (const QObject *child : widget->children()) {
        if (child->objectName() == QLatin1String("lirva_reading_order") && !child->isWidgetType()) {
            return static_cast<const ReadingOrderRoot *>(child);
        }
    }
    return nullptr;
}

// Widgets with a focus proxy are left out: focus given to them goes to the proxy, which can be
// listed itself, and both together would make two stops of one.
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
        // Items at (1,0), (0,1), (0,0) come out as (0,0), (0,1), (1,0); spans play no part, and
        // items sharing a cell keep their index order.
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

// Visits the widgets of a layout and of the layouts nested in it, which share one parent widget
// and so one `placed` set. Spacers are neither widget nor layout and drop out.
void readingOrderVisitLayout(const QLayout *layout, std::unordered_set<const QWidget *> &placed,
                             std::vector<QWidget *> &out) {
    for (QLayoutItem *item : readingOrderItems(layout)) {
        if (item == nullptr) {
            continue;
        }
        if (QWidget *child = item->widget()) {
            // Noted even when it is a window or hidden, so the later passes of
            // readingOrderChildren() do not take it up again.
            placed.insert(child);
            if (!child->isWindow()) {
                readingOrderVisit(child, out);
            }
        } else if (const QLayout *inner = item->layout()) {
            readingOrderVisitLayout(inner, placed, out);
        }
    }
}

// Lists what is under `widget` in three passes: the layout's items, then the children named in
// `first`, then the rest in child order. `placed` keeps the later passes from visiting a child
// that an earlier one has met.
void readingOrderChildren(const QWidget *widget, const std::vector<QWidget *> &first,
                          std::vector<QWidget *> &out) {
    std::unordered_set<const QWidget *> placed;
    if (const QLayout *layout = widget->layout()) {
        readingOrderVisitLayout(layout, placed, out);
    }
    for (QWidget *child : first) {
        // Null entries and widgets of another parent are passed over; the latter turn up, if at
        // all, under their own parent.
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
    // The regions order the root's children alone, so deeper levels get none.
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
        // In a list from controls() a parent precedes its children, so the last ancestor is the
        // innermost. base() points one past that match, hence the step back below, and equals
        // begin() when nothing matched.
        if (at == order.begin()) {
            return nullptr;
        }
        --at;
    }
    const auto index = static_cast<std::size_t>(at - order.begin());
    const std::size_t count = order.size();
    // With three controls, next from index 2 gives 3 % 3 = 0 and back from 0 gives 2; adding
    // `count` first keeps the unsigned index from wrapping below zero.
    return order[next ? (index + 1) % count : (index + count - 1) % count];
}

QWidget *ReadingOrder::stepPast(const std::vector<QWidget *> &order, const QWidget *part,
                                bool next) {
    if (order.empty() || part == nullptr) {
        return nullptr;
    }
    // Counts controls that hold the part as well as those within it, so a part inside a focusable
    // container steps past that container too.
    const auto inside = [part](const QWidget *control) {
        return control == part || part->isAncestorOf(control) || control->isAncestorOf(part);
    };
    const auto first = std::find_if(order.begin(), order.end(), inside);
    if (first == order.end()) {
        return nullptr;
    }
    // Exists because `first` does. In a, p1, p2, b with the part holding p1 and p2, first is at 1
    // and last at 2: next leads to b, back to a.
    const auto last = std::find_if(order.rbegin(), order.rend(), inside).base() - 1;
    const std::size_t count = order.size();
    const auto from = static_cast<std::size_t>((next ? last : first) - order.begin());
    QWidget *to = order[next ? (from + 1) % count : (from + count - 1) % count];
    // A part that holds every control has nowhere to hand the keyboard on.
    return inside(to) ? nullptr : to;
}

void ReadingOrder::keep(QWidget *root, std::function<std::vector<QWidget *>()> regions) {
    // A second call for the same root changes nothing: the first regions stay.
    if (root != nullptr && readingOrderRootOf(root) == nullptr) {
        new ReadingOrderRoot(root, std::move(regions));
    }
}

bool ReadingOrder::moveOn(const QWidget *from, bool next, bool past) {
    if (from == nullptr) {
        return false;
    }
    // Starts at the parent, so a kept root passed as `from` moves within the next kept root
    // outside it.
    for (const QWidget *root = from->parentWidget(); root != nullptr; root = root->parentWidget()) {
        const ReadingOrderRoot *kept = readingOrderRootOf(root);
        if (kept == nullptr) {
            continue;
        }
        const std::vector<QWidget *> order = controls(root, kept->regions());
        QWidget *to = past ? stepPast(order, from, next) : step(order, from, next);
        if (to == nullptr) {
            // The nearest kept root decides; roots further out are not tried.
            return false;
        }
        // The reason tells the control which way the focus came; a line edit, for one, selects its
        // text on it.
        to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

} // namespace lirva::app::ui
