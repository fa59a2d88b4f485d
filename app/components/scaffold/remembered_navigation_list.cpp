#include "app/components/scaffold/remembered_navigation_list.h"

#include "app/components/scaffold/navigation_menu.h"
#include "app/components/settings_list.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/navigation_styles.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lirva::app::components::scaffold {

double &NavigationScrollMemory::sideOffset() {
    static double offset = 0;
    return offset;
}

double &NavigationScrollMemory::drawerOffset() {
    static double offset = 0;
    return offset;
}

RememberedNavigationList::RememberedNavigationList(ui::UiContext ui, const QString &storageKey,
                                                   double initialOffset,
                                                   std::function<void(double)> onOffset,
                                                   QMargins padding, QWidget *parent)
    : QScrollArea(parent), ui_(ui), onOffset_(std::move(onOffset)), initialOffset_(initialOffset) {
    setObjectName(storageKey);
    ui::scrollVerticallyOnly(*this);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab and the arrow keys stop on the entries, which scroll into view;
    // the list itself is no stop of its own (a screen reader heard a
    // nameless frame there). The arrow keys still reach it from an entry.
    setFocusPolicy(Qt::NoFocus);
    // The kit's thin bar: the list keeps its whole width for the entries
    // and nothing opaque is drawn over the navigation's backdrop.
    ui::OverlayScrollBar::install(ui.theme, this);
    viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(this);
    content->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(padding);
    column_->setSpacing(0);
    setWidget(content);
    // The scroll area paints its page behind the column; the navigation's
    // own backdrop shows through instead.
    content->setAutoFillBackground(false);
    // The range is known only once the column is laid out; the remembered
    // offset goes in then, before it is first reported.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { applyInitialOffset(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { rememberScrollOffset(); });
}

RememberedNavigationList::~RememberedNavigationList() {
    rememberScrollOffset();
}

double RememberedNavigationList::offset() const {
    return verticalScrollBar()->value();
}

void RememberedNavigationList::applyInitialOffset() {
    if (initialApplied_) {
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    if (bar->maximum() <= 0 && initialOffset_ > 0) {
        return;
    }
    initialApplied_ = true;
    bar->setValue(static_cast<int>(std::lround(initialOffset_)));
}

void RememberedNavigationList::rememberScrollOffset() {
    // Until the remembered offset is in place, the list's own zero is not
    // where the user left it.
    if (!initialApplied_ || !onOffset_) {
        return;
    }
    onOffset_(verticalScrollBar()->value());
}

void RememberedNavigationList::addSectionLabel(const QString &text, const QString &key) {
    const auto &s = kit::sideNavigation;
    auto *label = new components::LirvaSectionLabel(
        ui_, text, QMargins(s.labelStart, s.labelTop, s.labelEnd, s.labelBottom), s.labelSize,
        widget());
    label->setObjectName(key);
    column_->addWidget(label);
}

void RememberedNavigationList::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    if ((key != Qt::Key_Up && key != Qt::Key_Down) || event->modifiers() != Qt::NoModifier) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    const std::vector<QWidget *> entries = keyboardEntries();
    QWidget *focused = QApplication::focusWidget();
    const auto at = std::find(entries.begin(), entries.end(), focused);
    if (at == entries.end()) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    // At either end the keyboard stays where it is.
    event->accept();
    if (key == Qt::Key_Up && at != entries.begin()) {
        (*std::prev(at))->setFocus(Qt::TabFocusReason);
    } else if (key == Qt::Key_Down && std::next(at) != entries.end()) {
        (*std::next(at))->setFocus(Qt::TabFocusReason);
    }
}

bool RememberedNavigationList::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto *entry = qobject_cast<QWidget *>(watched)) {
            ensureWidgetVisible(entry, 0, 0);
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

std::vector<QWidget *> RememberedNavigationList::keyboardEntries() const {
    std::vector<QWidget *> entries;
    if (widget() == nullptr) {
        return entries;
    }
    // In the column's order, which is also the order Tab takes.
    for (QWidget *child : widget()->findChildren<QWidget *>()) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isEnabled() &&
            child->isVisibleTo(widget())) {
            entries.push_back(child);
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [this](const QWidget *a, const QWidget *b) {
        return a->mapTo(widget(), QPoint(0, 0)).y() < b->mapTo(widget(), QPoint(0, 0)).y();
    });
    return entries;
}

void RememberedNavigationList::addEntryRow(QWidget *entry, bool opensGroup, int side,
                                           int neighbourGap) {
    entry->installEventFilter(this);
    auto *holder = new QWidget(widget());
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(side, 0, side, 0);
    row->addWidget(entry);
    if (!opensGroup) {
        column_->addSpacing(neighbourGap);
    }
    column_->addWidget(holder);
}

} // namespace lirva::app::components::scaffold
