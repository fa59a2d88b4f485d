/*
 * Turns pointer drags and arrow keys on a narrow strip into callbacks, and reads the resulting
 * width back through another callback to describe itself to assistive technology. A press starts a
 * drag, moves report deltas, and release, Esc or loss of focus end it through endDrag(). Hover and
 * drag flags set the targets of two animations, active_ and dragged_; their ticks call
 * refreshLook(), which makes the child line repaint with the width and colour computed here. The
 * strip never stores a width, so a callback has to apply its change before it returns for the
 * description to be current.
 */
#include "app/components/scaffold/navigation_resize_handle.h"

#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/navigation_styles.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace lirva::app::components::scaffold {

namespace kit = ui::theme::kit;
using ui::theme::faded;

namespace {

// Blends each channel in a straight line, alpha included, because the two colours also differ in
// opacity: t = 0 gives a, t = 1 gives b, and alpha 0.2 towards 0.6 at t = 0.5 gives 0.4.
QColor resizeHandleMix(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// The keyed line in the middle of the strip; the handle decides its look.
class ResizeHandleLine final : public QWidget {
public:
    explicit ResizeHandleLine(NavigationResizeHandle *handle) : QWidget(handle), handle_(handle) {
        setObjectName(QStringLiteral("adaptive_navigation_resize_line"));
        // The line covers the whole strip, so without this it would take the presses and moves
        // meant for the handle.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double w = handle_->lineWidth();
        // Centred with fractions kept, so the line grows evenly on both sides: 2 pixels wide in a
        // strip of 10 starts at x = 4, 3 pixels wide at 3.5.
        painter.fillRect(QRectF((width() - w) / 2.0, 0, w, height()), handle_->lineColor());
    }

private:
    // Not owned: the handle is this widget's parent and deletes it.
    NavigationResizeHandle *handle_;
};

} // namespace

NavigationResizeHandle::NavigationResizeHandle(ui::UiContext ui, Callbacks callbacks,
                                               QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , callbacks_(std::move(callbacks))
    , active_(ui.scheduler, this, [this] { refreshLook(); })
    , dragged_(ui.scheduler, this, [this] { refreshLook(); }) {
    ui::installKitAccessibility();
    setObjectName(QStringLiteral("adaptive_navigation_resize_handle"));
    setAccessibleName(QStringLiteral("Resize navigation sidebar"));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setCursor(Qt::SplitHCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedWidth(kit::resizeHandle.strip);
    // No pointer is kept: Qt's parent owns the line and refreshLook() reaches it as a direct
    // child.
    new ResizeHandleLine(this);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { refreshLook(); });
    refreshDescription();
}

QString NavigationResizeHandle::pixelsText(double width) {
    return QStringLiteral("%1 pixels").arg(static_cast<long long>(std::round(width)));
}

QString NavigationResizeHandle::valueText() const {
    return pixelsText(callbacks_.width ? callbacks_.width() : 0);
}

// The width one step up, passed through clamp so that the text doesn't promise more than the
// limits allow. Without a clamp callback the present width is read out unchanged, and without a
// width callback the step starts from 0.
QString NavigationResizeHandle::increasedValueText() const {
    const double w = callbacks_.width ? callbacks_.width() : 0;
    return pixelsText(callbacks_.clamp ? callbacks_.clamp(w + kit::scaffold.keyboardStep) : w);
}

QString NavigationResizeHandle::decreasedValueText() const {
    const double w = callbacks_.width ? callbacks_.width() : 0;
    return pixelsText(callbacks_.clamp ? callbacks_.clamp(w - kit::scaffold.keyboardStep) : w);
}

// Reads the width afresh, so it has to run after the callback that changed it. Moves during a drag
// don't refresh it; endDrag() does so once.
void NavigationResizeHandle::refreshDescription() {
    // Assistive technology has no slots for the values a step would give;
    // they are read out with the description.
    setAccessibleDescription(QStringLiteral("Increase: %1. Decrease: %2.")
                                 .arg(increasedValueText(), decreasedValueText()));
}

double NavigationResizeHandle::lineWidth() const {
    const auto &s = kit::resizeHandle;
    return s.idleLine + (s.activeLine - s.idleLine) * active_.value();
}

// Two blends in a row: dragged_ first picks the brand colour's opacity between hovered and
// dragged, then active_ mixes that with the idle separator colour. With active_ at 0 the drag
// value has no effect.
QColor NavigationResizeHandle::lineColor() const {
    const auto &s = kit::resizeHandle;
    const auto &colors = ui::theme::UiKitColors::of(ui_.theme.brightness());
    const QColor idle = faded(colors.separator, s.idleOpacity);
    const QColor active = faded(
        colors.brand, s.hoveredOpacity + (s.draggedOpacity - s.hoveredOpacity) * dragged_.value());
    return resizeHandleMix(idle, active, active_.value());
}

void NavigationResizeHandle::refreshLook() {
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        child->setGeometry(rect());
        // Needed besides setGeometry(), which repaints nothing when the rectangle is unchanged, as
        // on an animation tick.
        child->update();
    }
}

void NavigationResizeHandle::setHovered(bool hovered) {
    if (hovered_ == hovered) {
        return;
    }
    hovered_ = hovered;
    // A drag counts as active too, so the line stays wide when the pointer leaves the strip with
    // the button held.
    active_.animateTo(hovered_ || dragging_ ? 1 : 0, kit::resizeHandle.durationMs,
                      QEasingCurve::OutQuad);
}

void NavigationResizeHandle::setDragging(bool dragging) {
    if (dragging_ == dragging) {
        return;
    }
    dragging_ = dragging;
    active_.animateTo(hovered_ || dragging_ ? 1 : 0, kit::resizeHandle.durationMs,
                      QEasingCurve::OutQuad);
    // Animated apart from active_: a release over the strip lowers only this one, and the line
    // falls back to its hovered look instead of the idle one.
    dragged_.animateTo(dragging_ ? 1 : 0, kit::resizeHandle.durationMs, QEasingCurve::OutQuad);
}

// The single way out of a drag. The guard keeps dragEnd to one call per drag, for instance when
// Esc ends it and the button is released later. The flag is cleared before the callback, which
// therefore sees isDragging() as false.
void NavigationResizeHandle::endDrag() {
    if (!dragging_) {
        return;
    }
    setDragging(false);
    if (callbacks_.dragEnd) {
        callbacks_.dragEnd();
    }
    refreshDescription();
}

void NavigationResizeHandle::accessibleIncrease() {
    if (callbacks_.increase) {
        callbacks_.increase();
    }
    refreshDescription();
}

void NavigationResizeHandle::accessibleDecrease() {
    if (callbacks_.decrease) {
        callbacks_.decrease();
    }
    refreshDescription();
}

void NavigationResizeHandle::paintEvent(QPaintEvent *) {
    // The strip itself is invisible; its line is a child.
}

void NavigationResizeHandle::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The line is in no layout, so it is fitted to the new size by hand.
    refreshLook();
}

void NavigationResizeHandle::enterEvent(QEnterEvent *event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void NavigationResizeHandle::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

void NavigationResizeHandle::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Screen coordinates, because the strip can move along with the border it resizes, and
    // positions relative to it would shift under the pointer.
    lastX_ = event->globalPosition().x();
    setDragging(true);
}

void NavigationResizeHandle::mouseMoveEvent(QMouseEvent *event) {
    // Mouse tracking delivers moves with no button held; those must not resize.
    if (!dragging_) {
        return;
    }
    const double x = event->globalPosition().x();
    // The distance since the last move, not since the press: a press at 100 followed by moves to
    // 104 and 109 reports 4 and then 5. Right is positive in both layout directions.
    const double delta = x - lastX_;
    lastX_ = x;
    if (delta != 0 && callbacks_.dragUpdate) {
        callbacks_.dragUpdate(delta);
    }
}

void NavigationResizeHandle::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        endDrag();
    }
}

void NavigationResizeHandle::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    // A drag that loses the pointer grab is cancelled, and still stored.
    endDrag();
}

void NavigationResizeHandle::keyPressEvent(QKeyEvent *event) {
    // The arrow that points away from the side bar widens it.
    // Only the bare arrows, and Esc only during a drag: the handle keeps the
    // keyboard after a page changes, and Alt+Left or Esc there go back (the
    // frame takes the keys the handle leaves).
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The keypad flag is masked out because arrow keys can carry it, as they do on macOS.
    const bool bare = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Right:
        if (bare) {
            rtl ? accessibleDecrease() : accessibleIncrease();
            return;
        }
        break;
    case Qt::Key_Left:
        if (bare) {
            rtl ? accessibleIncrease() : accessibleDecrease();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (dragging_) {
            // Ends the drag like a release: dragEnd is called and the width from before the drag
            // is not restored.
            endDrag();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

} // namespace lirva::app::components::scaffold
