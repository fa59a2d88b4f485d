#include "app/core/ui/navigation/remembered_navigation_list.h"

#include "app/core/theme/custom_theme.h"
#include "app/core/theme/navigation_styles.h"
#include "app/core/theme/ui_kit_colors.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lirva::app::core::ui::navigation {

namespace {

// A thin rounded thumb without arrows or groove, in the theme's ink: the
// navigation's scroll bar stays out of the way of its entries.
class NavigationScrollBar final : public QScrollBar {
public:
    NavigationScrollBar(UiContext ui, QWidget *parent) : QScrollBar(Qt::Vertical, parent), ui_(ui) {
        setFixedWidth(theme::kit::sideNavigation.scrollBar);
        connect(&ui_.theme, &theme::CustomTheme::themeChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (maximum() <= minimum()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double total = maximum() - minimum() + pageStep();
        const double length = std::max<double>(height() * pageStep() / total, width() * 4);
        const double top = (height() - length) * (value() - minimum()) / (maximum() - minimum());
        const double inset = theme::kit::sideNavigation.scrollBarInset;
        const QRectF thumb(inset, top + inset, width() - 2 * inset, length - 2 * inset);
        QPainterPath path;
        path.addRoundedRect(thumb, thumb.width() / 2, thumb.width() / 2);
        painter.fillPath(path, theme::faded(ui_.theme.colors().onSurface,
                                            theme::kit::sideNavigation.scrollBarOpacity));
    }

private:
    UiContext ui_;
};

} // namespace

double &NavigationScrollMemory::sideOffset() {
    static double offset = 0;
    return offset;
}

double &NavigationScrollMemory::drawerOffset() {
    static double offset = 0;
    return offset;
}

RememberedNavigationList::RememberedNavigationList(UiContext ui, const QString &storageKey,
                                                   double initialOffset,
                                                   std::function<void(double)> onOffset,
                                                   QMargins padding, QWidget *parent)
    : QScrollArea(parent), onOffset_(std::move(onOffset)), initialOffset_(initialOffset) {
    setObjectName(storageKey);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new NavigationScrollBar(ui, this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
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

} // namespace lirva::app::core::ui::navigation
