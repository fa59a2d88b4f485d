/*
 * A scrolling column for navigation entries that keeps its position across rebuilds. The initial
 * offset is put back when the scroll range first allows it, and from then on changes are reported
 * through the callback, with a last report on destruction. The native scroll bars are hidden, but
 * the vertical one still holds the range and value that drive the painted thumb. Labels and
 * entries are appended to the column in call order.
 */
#include "app/core/ui/navigation/remembered_navigation_list.h"

#include "app/components/settings_list.h"
#include "app/core/theme/custom_theme.h"
#include "app/core/theme/navigation_styles.h"
#include "app/core/theme/ui_kit_colors.h"
#include "app/core/ui/navigation/navigation_menu.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lirva::app::core::ui::navigation {

namespace {

// A thin rounded thumb over the list's trailing edge, without arrows or
// groove, in the theme's ink: the list keeps its whole width for the
// entries and nothing opaque is drawn over the navigation's backdrop.
class NavigationScrollThumb final : public QWidget {
public:
    NavigationScrollThumb(UiContext ui, QScrollBar *bar, QWidget *parent)
        : QWidget(parent), ui_(ui), bar_(bar) {
        setObjectName(QStringLiteral("navigation_scroll_thumb"));
        // The thumb lies over the entries, so clicks and wheel events have to pass through to
        // them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(bar_, &QScrollBar::valueChanged, this, [this] { update(); });
        connect(bar_, &QScrollBar::rangeChanged, this, [this] { update(); });
        connect(&ui_.theme, &theme::CustomTheme::themeChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // With nothing to scroll there is no thumb, and span, a divisor below, can't be zero.
        if (bar_->maximum() <= bar_->minimum()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double span = bar_->maximum() - bar_->minimum();
        const double total = span + bar_->pageStep();
        // The thumb takes the visible share of the content, but at least four times its width so
        // that it stays easy to see. With a height and page step of 600 and a range of 0 to 1800,
        // total is 2400 and the length 150; at value 900 the top is 450 * 900 / 1800 = 225.
        const double length = std::max<double>(height() * bar_->pageStep() / total, width() * 4);
        const double top = (height() - length) * (bar_->value() - bar_->minimum()) / span;
        const double inset = theme::kit::sideNavigation.scrollBarInset;
        const QRectF thumb(inset, top + inset, width() - 2 * inset, length - 2 * inset);
        QPainterPath path;
        path.addRoundedRect(thumb, thumb.width() / 2, thumb.width() / 2);
        painter.fillPath(path, theme::faded(ui_.theme.colors().onSurface,
                                            theme::kit::sideNavigation.scrollBarOpacity));
    }

private:
    UiContext ui_;
    QScrollBar *bar_;
};

} // namespace

// Returned by reference so that callers can both read and store it. The value lasts for the
// process and isn't written to disk here; the side bar and the drawer have separate ones.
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
    : QScrollArea(parent), ui_(ui), onOffset_(std::move(onOffset)), initialOffset_(initialOffset) {
    setObjectName(storageKey);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is hidden, not disabled: it still tracks the range and value that the thumb and the
    // offset memory use.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    thumb_ = new NavigationScrollThumb(ui, verticalScrollBar(), this);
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

void RememberedNavigationList::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    const int w = theme::kit::sideNavigation.scrollBar;
    // The trailing edge is the left one in right-to-left layouts.
    thumb_->setGeometry(layoutDirection() == Qt::RightToLeft ? 0 : width() - w, 0, w, height());
    // Keeps the thumb above the viewport, which is a sibling and would otherwise be able to cover
    // it.
    thumb_->raise();
}

// The scroll bar still exists here, as the base class is destroyed afterwards. Whatever the
// callback writes to must outlive this list.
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
    // An empty range with a remembered offset means there is nowhere to scroll yet, so this waits
    // for the next range change. If the content never overflows, nothing is reported and the
    // stored offset survives.
    if (bar->maximum() <= 0 && initialOffset_ > 0) {
        return;
    }
    // Set before setValue, because the resulting valueChanged runs rememberScrollOffset, which
    // ignores values until this flag is on. The bar clamps to its range: a remembered 500 with a
    // maximum of 300 lands on 300, and that is what gets reported.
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

// The index counts entries across the groups, not within one. The first entry of a group gets no
// gap above it: if kHighlights were 2 and kMusic 3, indices 0, 2 and 5 would go without. The
// holder carries the side margins, so the entry itself needs none.
void RememberedNavigationList::addEntryRow(QWidget *entry, std::size_t index, int side,
                                           int neighbourGap) {
    auto *holder = new QWidget(widget());
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(side, 0, side, 0);
    row->addWidget(entry);
    if (index != 0 && index != NavigationMenu::kHighlights &&
        index != NavigationMenu::kHighlights + NavigationMenu::kMusic) {
        column_->addSpacing(neighbourGap);
    }
    column_->addWidget(holder);
}

} // namespace lirva::app::core::ui::navigation
