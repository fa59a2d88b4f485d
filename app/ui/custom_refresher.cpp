/*
 * Wraps a scroll area so that wheeling on past its top or bottom edge starts a refresh or loads
 * more. The event filter on the viewport adds up wheel travel at an edge until it reaches the pull
 * threshold, then calls the matching trigger, which spins an indicator and runs the owner's
 * action. Keyboard shortcuts enter at the same refresh trigger. The spin runs for a fixed time and
 * doesn't follow how long the action's work takes.
 */
#include "app/ui/custom_refresher.h"

#include "app/ui/motion.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace lirva::app::ui {

using theme::UiKitRolesB;

// The round indicator: shown, turns once on the kit's clock, hides.
class CustomRefresher::Indicator final : public QWidget {
public:
    Indicator(UiContext ui, QWidget *parent)
        : QWidget(parent), m_ui(ui), m_turn(ui.scheduler, this, [this]() { onStep(); }) {
        setFixedSize(UiKitRolesB::kRefreshIndicator, UiKitRolesB::kRefreshIndicator);
        // The indicator lies over the scroll area, so mouse input must pass through to the content
        // below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    void fire() {
        show();
        raise();
        // A finished turn rests at 1; without going back to 0, the next one would have no distance
        // to run.
        m_turn.jumpTo(0);
        m_turn.animateTo(1, UiKitRolesB::kRefreshSpinMs, QEasingCurve::InOutCubic);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_ui.theme.colors().primary);
        painter.drawEllipse(QRectF(rect()));
        const qreal inset = UiKitRolesB::kRefreshInset;
        QPen pen(m_ui.theme.colors().onPrimary, UiKitRolesB::kRefreshStroke, Qt::SolidLine,
                 Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Qt measures arcs counterclockwise from three o'clock in sixteenths of a degree.
        // Subtracting from 90 starts the arc at the top and turns it clockwise: at a value of 0.25
        // it starts at 0 degrees. The 270-degree span leaves a quarter open, which makes the
        // turning visible.
        const int start = static_cast<int>(90 - 360 * m_turn.value());
        painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), start * 16,
                        270 * 16);
    }

private:
    void onStep() {
        update();
        // Both conditions are needed, so that a motion stopped short of its end doesn't hide the
        // indicator.
        if (!m_turn.isRunning() && m_turn.value() >= 1) {
            hide();
        }
    }

    UiContext m_ui;
    Motion m_turn;
};

CustomRefresher::CustomRefresher(UiContext ui, QAbstractScrollArea *child, Action refresh,
                                 Action loadMore, QWidget *parent)
    : QWidget(parent)
    , m_ui(ui)
    , m_child(child)
    , m_refresh(std::move(refresh))
    , m_loadMore(std::move(loadMore)) {
    setObjectName(QStringLiteral("custom_refresher"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // Wheel events arrive at the viewport, not at the scroll area, so the filter sits there.
    child->viewport()->installEventFilter(this);
    OverlayScrollBar::install(ui.theme, child);
    m_header = new Indicator(ui, this);
    m_header->setObjectName(QStringLiteral("refresh_indicator"));
    // Tests the member, because the parameter has been moved from. The footer exists exactly when
    // there is a load action, which triggerLoadMore relies on.
    if (m_loadMore) {
        m_footer = new Indicator(ui, this);
        m_footer->setObjectName(QStringLiteral("load_more_indicator"));
    }
    for (const QKeySequence &key :
         {QKeySequence(QKeySequence::Refresh), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto *shortcut = new QShortcut(key, this);
        // The keys act only while focus is within this widget, which keeps several refreshers in
        // one window apart.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this]() { triggerRefresh(); });
    }
}

CustomRefresher::~CustomRefresher() = default;

bool CustomRefresher::isHeaderShown() const {
    // Asks for the explicit hidden state, so the answer doesn't depend on whether the parents are
    // on screen.
    return !m_header->isHidden();
}

bool CustomRefresher::isFooterShown() const {
    return m_footer != nullptr && !m_footer->isHidden();
}

void CustomRefresher::triggerRefresh() {
    // Stops pulls and shortcuts alike, before the indicator appears.
    if (!m_refreshEnabled) {
        return;
    }
    m_header->fire();
    if (m_refresh) {
        m_refresh();
    }
}

void CustomRefresher::holdHeaderForPreview() {
    // No turn is started, so no step comes to hide the indicator again.
    m_header->show();
    m_header->raise();
}

void CustomRefresher::setHeaderInset(int inset) {
    m_headerInset = std::max(0, inset);
    placeIndicators();
}

void CustomRefresher::triggerLoadMore() {
    if (!m_loadMore) {
        return;
    }
    m_footer->fire();
    m_loadMore();
}

bool CustomRefresher::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_child->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const int dy = wheel->angleDelta().y();
        const QScrollBar *bar = m_child->verticalScrollBar();
        // Upward travel counts only at the top edge: two notches of 120 add 240. Each direction
        // clears the other's sum.
        if (dy > 0 && bar->value() == bar->minimum()) {
            m_pullEnd = 0;
            m_pullTop += dy;
            if (m_pullTop >= UiKitRolesB::kRefreshPull) {
                // Cleared before the action runs; travel beyond the threshold is dropped, and the
                // next refresh needs a full pull.
                m_pullTop = 0;
                triggerRefresh();
            }
        } else if (dy < 0 && bar->value() == bar->maximum() && m_loadMore) {
            m_pullTop = 0;
            // dy is negative here, so subtracting it makes the sum grow.
            m_pullEnd -= dy;
            if (m_pullEnd >= UiKitRolesB::kRefreshPull) {
                m_pullEnd = 0;
                triggerLoadMore();
            }
        } else {
            // Ordinary scrolling, or an event without vertical travel, breaks off a pull that was
            // under way.
            m_pullTop = 0;
            m_pullEnd = 0;
        }
    }
    // The wheel event is only observed; it still goes on to the scroll area.
    return QWidget::eventFilter(watched, event);
}

void CustomRefresher::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeIndicators();
}

void CustomRefresher::placeIndicators() {
    const int inset = UiKitRolesB::kRefreshInset;
    // Serves both indicators, as they share one fixed size.
    const int x = (width() - m_header->width()) / 2;
    m_header->move(x, m_headerInset + inset);
    if (m_footer != nullptr) {
        m_footer->move(x, height() - inset - m_footer->height());
    }
}

} // namespace lirva::app::ui
