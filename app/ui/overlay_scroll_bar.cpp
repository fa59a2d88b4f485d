#include "app/ui/overlay_scroll_bar.h"

#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace lirva::app::ui {

namespace kit = theme::kit;

OverlayScrollBar *OverlayScrollBar::install(const theme::CustomTheme &theme,
                                            QAbstractScrollArea *area) {
    return new OverlayScrollBar(theme, area);
}

OverlayScrollBar::OverlayScrollBar(const theme::CustomTheme &theme, QAbstractScrollArea *area)
    : QWidget(area->viewport())
    , theme_(theme)
    , area_(area)
    , viewport_(area->viewport())
    , bar_(area->verticalScrollBar()) {
    setObjectName(QStringLiteral("overlay_scroll_bar"));
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_NoSystemBackground);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A page's scroll area is no stop of Tab's own: Tab goes to what it
    // holds and scrolls it into view, and the keys a control leaves still
    // scroll the area (a screen reader heard a nameless frame on every
    // page). A list keeps the keyboard: its rows are no widgets of their own.
    if (qobject_cast<QAbstractItemView *>(area) == nullptr) {
        area->setFocusPolicy(Qt::NoFocus);
    }
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    // The area scrolls its viewport first (it connected to the bar when it
    // was made), moving this bar with the rows; it goes back to the edge.
    connect(bar_, &QScrollBar::valueChanged, this, [this] {
        place();
        update();
    });
    connect(bar_, &QScrollBar::rangeChanged, this, [this] { refresh(); });
    connect(&theme_, &theme::CustomTheme::themeChanged, this, [this] { update(); });
    place();
    refresh();
}

bool OverlayScrollBar::eventFilter(QObject *watched, QEvent *event) {
    if (viewport_ && watched == viewport_) {
        if (event->type() == QEvent::Resize) {
            place();
        } else if (event->type() == QEvent::ChildAdded &&
                   static_cast<QChildEvent *>(event)->child() != this &&
                   static_cast<QChildEvent *>(event)->child()->isWidgetType()) {
            // A tile or footer made later would lie over the thumb.
            raise();
        }
    } else if (watched == area_ && event->type() == QEvent::LayoutDirectionChange) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

bool OverlayScrollBar::event(QEvent *event) {
    // What the thumb does not take goes to the area, as it did when the bar
    // lay beside the viewport: a right press or a menu over the thumb is no
    // press on the row under it.
    switch (event->type()) {
    case QEvent::ContextMenu: {
        if (!area_) {
            break;
        }
        auto *menu = static_cast<QContextMenuEvent *>(event);
        QContextMenuEvent moved(menu->reason(), mapTo(area_, menu->pos()), menu->globalPos(),
                                menu->modifiers());
        QCoreApplication::sendEvent(area_, &moved);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!area_ || mouse->button() == Qt::LeftButton ||
            (event->type() == QEvent::MouseButtonRelease && dragFrom_)) {
            break;
        }
        QMouseEvent moved(event->type(), mapTo(area_, mouse->position().toPoint()),
                          mouse->scenePosition(), mouse->globalPosition(), mouse->button(),
                          mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
        QCoreApplication::sendEvent(area_, &moved);
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void OverlayScrollBar::place() {
    if (!area_ || !viewport_) {
        return;
    }
    const QWidget *viewport = viewport_;
    const int w = kit::scrollBar.width;
    const bool rtl = area_->layoutDirection() == Qt::RightToLeft;
    setGeometry(rtl ? 0 : viewport->width() - w, 0, w, viewport->height());
    raise();
}

void OverlayScrollBar::refresh() {
    // Hidden while nothing scrolls, so it takes no clicks from the view.
    setVisible(bar_->maximum() > bar_->minimum());
    update();
}

QRectF OverlayScrollBar::thumbRect() const {
    const double span = bar_->maximum() - bar_->minimum();
    if (span <= 0) {
        return {};
    }
    const double total = span + bar_->pageStep();
    const double length =
        std::max<double>(height() * bar_->pageStep() / total, kit::scrollBar.minimumThumb);
    const double top = (height() - length) * (bar_->value() - bar_->minimum()) / span;
    const double inset = kit::scrollBar.inset;
    return {inset, top + inset, width() - 2 * inset, length - 2 * inset};
}

void OverlayScrollBar::paintEvent(QPaintEvent *) {
    const QRectF thumb = thumbRect();
    if (thumb.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(thumb, thumb.width() / 2, thumb.width() / 2);
    const auto &t = theme_.theme();
    painter.fillPath(path, hovered_ || dragFrom_ ? t.colors.onSurfaceVariant : t.scrollThumb);
}

void OverlayScrollBar::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QRectF thumb = thumbRect();
    const double y = event->position().y();
    if (thumb.contains(QPointF(thumb.center().x(), y))) {
        dragFrom_ = y;
        dragValue_ = bar_->value();
    } else {
        bar_->triggerAction(y < thumb.top() ? QAbstractSlider::SliderPageStepSub
                                            : QAbstractSlider::SliderPageStepAdd);
    }
    update();
}

void OverlayScrollBar::mouseMoveEvent(QMouseEvent *event) {
    if (!dragFrom_) {
        return;
    }
    const double span = bar_->maximum() - bar_->minimum();
    const double travel = height() - thumbRect().height() - 2 * kit::scrollBar.inset;
    if (travel <= 0) {
        return;
    }
    const double moved = event->position().y() - *dragFrom_;
    bar_->setValue(dragValue_ + static_cast<int>(std::lround(moved * span / travel)));
}

void OverlayScrollBar::mouseReleaseEvent(QMouseEvent *) {
    dragFrom_.reset();
    update();
}

void OverlayScrollBar::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void OverlayScrollBar::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace lirva::app::ui
