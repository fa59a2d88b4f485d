#include "app/core/ui/navigation/remembered_navigation_list.h"

#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace lirva::app::core::ui::navigation {

double &NavigationScrollMemory::sideOffset() {
    static double offset = 0;
    return offset;
}

double &NavigationScrollMemory::drawerOffset() {
    static double offset = 0;
    return offset;
}

RememberedNavigationList::RememberedNavigationList(const QString &storageKey, double initialOffset,
                                                   std::function<void(double)> onOffset,
                                                   QMargins padding, QWidget *parent)
    : QScrollArea(parent), onOffset_(std::move(onOffset)), initialOffset_(initialOffset) {
    setObjectName(storageKey);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(this);
    content->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(padding);
    column_->setSpacing(0);
    setWidget(content);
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

} // namespace lirva::app::core::ui::navigation
