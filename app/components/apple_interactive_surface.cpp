/*
 * Turns mouse, hover, key and focus events into taps, double taps and long presses, and paints the
 * matching fill, border and focus ring. Events set flags and steer two animations between 0 and 1;
 * painting mixes the idle colours towards the hover and focus colours by those values. Having a
 * tap handler is what makes a surface interactive, so refreshInteractivity realigns cursor, focus
 * policy and both animations whenever that handler is set. Handlers may delete the surface, so
 * they run as the last step of an event.
 */
#include "app/components/apple_interactive_surface.h"

#include "app/ui/focus_rings.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/contrast.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

namespace lirva::app::components {

namespace kit = ui::theme::kit;
using ui::theme::faded;

namespace {

// Mixes from `a` (t = 0) to `b` (t = 1). A fully transparent end borrows the other's red, green
// and blue, so only alpha moves: from transparent to opaque blue, t = 0.5 gives the same blue at
// half alpha.
QColor surfaceMix(const QColor &a, const QColor &b, qreal t) {
    const auto lerp = [t](float x, float y) { return x + (y - x) * static_cast<float>(t); };
    // Blend in premultiplied terms so a fade from transparent keeps its hue.
    const QColor pa = a.alpha() == 0 ? QColor(b.red(), b.green(), b.blue(), 0) : a;
    const QColor pb = b.alpha() == 0 ? QColor(a.red(), a.green(), a.blue(), 0) : b;
    return QColor::fromRgbF(lerp(pa.redF(), pb.redF()), lerp(pa.greenF(), pb.greenF()),
                            lerp(pa.blueF(), pb.blueF()), lerp(pa.alphaF(), pb.alphaF()));
}

} // namespace

AppleInteractiveSurface::AppleInteractiveSurface(ui::UiContext ui, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , hover_(ui.scheduler, this, [this] { update(); })
    , focus_(ui.scheduler, this, [this] { update(); })
    , longPressTimer_(ui.scheduler) {
    ui::installKitAccessibility();
    layout_ = ui::marginlessRow(this);
    setAttribute(Qt::WA_Hover);
    // Theme colours are read while painting, so a repaint is enough to follow a new theme.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
    // No tap handler exists yet, so a new surface starts inert, with the arrow cursor and no
    // keyboard focus.
    refreshInteractivity();
}

// Adds to the row without removing an earlier child: a second call places the new child beside the
// first.
void AppleInteractiveSurface::setChild(QWidget *child) {
    child->setParent(this);
    layout_->addWidget(child, 0, Qt::AlignCenter);
}

void AppleInteractiveSurface::setOnTap(Handler handler) {
    onTap_ = std::move(handler);
    refreshInteractivity();
}

// Neither this nor a long-press handler makes the surface tappable: the mouse events consult them
// only while a tap handler is set.
void AppleInteractiveSurface::setOnDoubleTap(Handler handler) {
    onDoubleTap_ = std::move(handler);
}

void AppleInteractiveSurface::setOnLongPress(Handler handler) {
    onLongPress_ = std::move(handler);
}

void AppleInteractiveSurface::setOnHover(std::function<void(bool)> callback) {
    onHover_ = std::move(callback);
}

void AppleInteractiveSurface::setSemanticLabel(const QString &label) {
    setAccessibleName(label);
}

void AppleInteractiveSurface::setTooltipText(const QString &text) {
    setToolTip(text);
}

void AppleInteractiveSurface::setInset(QMargins inset) {
    layout_->setContentsMargins(inset);
}

void AppleInteractiveSurface::setCornerRadius(double radius) {
    radius_ = radius;
    update();
}

void AppleInteractiveSurface::setMinimumExtent(QSize size) {
    setMinimumSize(size);
}

void AppleInteractiveSurface::setIdleFill(const QColor &color) {
    idleFill_ = color;
    update();
}

void AppleInteractiveSurface::setIdleBorder(const QColor &color) {
    idleBorder_ = color;
    update();
}

void AppleInteractiveSurface::setHoverFill(const QColor &color) {
    hoverFill_ = color;
    update();
}

// Must run after each change of the tap handler, as the cursor and the focus policy are stored in
// the widget and not worked out on demand.
void AppleInteractiveSurface::refreshInteractivity() {
    const bool tappable = isTappable();
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Keyboard focus only: a click does not move the focus (and its ring)
    // to a button, as on the desktop's own controls.
    setFocusPolicy(tappable ? Qt::TabFocus : Qt::NoFocus);
    // The hovered and focused flags are kept up to date even while the surface is inert, so a
    // handler set under a resting pointer starts the hover fade at once.
    hover_.animateTo(tappable && hovered_ ? 1 : 0, kit::surface.durationMs, QEasingCurve::OutQuad);
    focus_.animateTo(tappable && focused_ ? 1 : 0, kit::surface.durationMs, QEasingCurve::OutQuad);
}

QColor AppleInteractiveSurface::hoverColor() const {
    if (hoverFill_) {
        // A hover fill set by the caller is used as given, without being blended over the idle
        // fill.
        return *hoverFill_;
    }
    const QColor tint = faded(ui_.theme.colors().onSurface, kit::surface.hoverOpacity);
    // The default tint lies over a surface's own fill: in its place, a filled
    // button (the accent "Create invitation") turned a pale grey under the
    // pointer, its white label all but gone, and read as switched off.
    return idleFill_.alpha() == 0 ? tint : ui::theme::blendOver(tint, idleFill_);
}

// Halfway through the hover animation over a transparent idle fill, this gives the hover colour at
// half its alpha.
QColor AppleInteractiveSurface::currentFill() const {
    return surfaceMix(idleFill_, hoverColor(), hover_.value());
}

QColor AppleInteractiveSurface::currentBorder() const {
    return surfaceMix(idleBorder_, ui_.theme.theme().focusRing, shownFocus());
}

// Tells whether the ring is due, at once; shownFocus tells how much of it is painted, which may
// still be fading after the focus has left.
bool AppleInteractiveSurface::isFocusRingShown() const {
    return focused_ && isTappable() && ui::FocusRings::shown();
}

// The shared switch hides the ring immediately, whatever the animation says. The animation keeps
// its value meanwhile, so a repaint after the switch is back on shows the ring again without a new
// focus event.
qreal AppleInteractiveSurface::shownFocus() const {
    return ui::FocusRings::shown() ? focus_.value() : 0;
}

QAccessible::Role AppleInteractiveSurface::accessibleRole() const {
    return isTappable() || alwaysButton_ ? QAccessible::Button : QAccessible::Grouping;
}

void AppleInteractiveSurface::accessibleState(QAccessible::State &state) const {
    // A surface without a tap is a group of what it shows, not a control
    // that is switched off: only a button reads as unavailable for it.
    state.disabled = !isEnabled() || (alwaysButton_ && !isTappable());
    state.focusable = isTappable();
    state.focused = hasFocus();
    if (accessibleChecked_) {
        state.checkable = true;
        state.checked = *accessibleChecked_;
    }
    if (accessibleExpanded_) {
        state.expandable = true;
        state.expanded = *accessibleExpanded_;
        state.collapsed = !*accessibleExpanded_;
    }
}

// Sends an event only when the on/off reading flips, with nullopt counting as off: nullopt to true
// is announced, nullopt to false is stored silently.
void AppleInteractiveSurface::setAccessibleChecked(std::optional<bool> checked) {
    if (checked == accessibleChecked_) {
        return;
    }
    const bool wasChecked = accessibleChecked_.value_or(false);
    accessibleChecked_ = checked;
    if (wasChecked != accessibleChecked_.value_or(false)) {
        QAccessible::State changed;
        // The event's flags name which states changed, not their new values. Those are read
        // through accessibleState, so the member must be updated before the event goes out.
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

// Unlike the checked state, every change is announced: even nullopt to false makes the surface
// expandable and collapsed.
void AppleInteractiveSurface::setAccessibleExpanded(std::optional<bool> expanded) {
    if (expanded == accessibleExpanded_) {
        return;
    }
    accessibleExpanded_ = expanded;
    QAccessible::State changed;
    changed.expandable = true;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

// The shared end of a mouse click, a key press and an assistive press. Callers must not touch
// members afterwards.
void AppleInteractiveSurface::tap() {
    if (onTap_) {
        // Copy first: the handler may replace itself or delete this surface.
        const Handler handler = onTap_;
        handler();
    }
}

void AppleInteractiveSurface::setHovered(bool hovered) {
    if (hovered != hovered_) {
        hovered_ = hovered;
        hover_.animateTo(isTappable() && hovered_ ? 1 : 0, kit::surface.durationMs,
                         QEasingCurve::OutQuad);
    }
    // Called on each enter and leave, also while the surface is inert.
    if (onHover_) {
        onHover_(hovered);
    }
}

void AppleInteractiveSurface::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor border = currentBorder();
    // The focus ring grows from the idle border to its full width.
    const qreal focus = shownFocus();
    double w = 0;
    if (focus > 0) {
        // Without an idle border the ring has its full width from the start and only its colour
        // fades in. With one, the width is interpolated: a border of 1 and a ring of 3 would give
        // 2 at half focus.
        const double from =
            idleBorder_.alpha() > 0 ? kit::surface.borderWidth : kit::surface.focusRingWidth;
        w = from + (kit::surface.focusRingWidth - from) * focus;
    } else if (border.alpha() > 0) {
        w = kit::surface.borderWidth;
    }
    // A pen is centred on its path, so the box shrinks by half the stroke on each side to keep the
    // whole line inside the widget.
    const QRectF box = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    // Caps the radius at half the shorter side: a radius of 100 on a 44 × 44 box becomes 22, a
    // circle.
    const double r = std::min(radius_, std::min(box.width(), box.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    p.fillPath(path, currentFill());
    // The tap handler can be removed while the button is held down, so tappability is checked
    // again here.
    if (pressed_ && isTappable()) {
        p.fillPath(path, faded(ui::theme::UiKitColors::of(ui_.theme.brightness()).brand,
                               kit::surface.splashOpacity));
    }
    if (w <= 0) {
        return;
    }
    const auto &t = ui_.theme.theme();
    // The fill may be translucent, so its contrast is judged as it looks over the theme's surface
    // colour.
    const QColor fill = ui::theme::blendOver(currentFill(), t.colors.surface);
    if (focus > 0 && currentFill().alphaF() > 0.5 &&
        ui::theme::contrastRatio(t.focusRing, fill) < ui::theme::kGraphicContrast) {
        // On a fill of its own tone the ring would not show: it is drawn
        // inside, in the fill's content colour.
        p.setPen(QPen(idleBorder_, w));
        p.drawPath(path);
        const auto &k = ui::theme::UiKitColors::of(t.brightness);
        // At one and a half ring widths in, the stroke covers the band from one to two widths from
        // the edge, leaving a strip of one width outside it. For a width of 2, the path lies at 3
        // and the ink spans 2 to 4.
        const double in = kit::surface.focusRingWidth * 1.5;
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), std::max(0.0, r - in),
                            std::max(0.0, r - in));
        // Fades in with the focus, since this inner ring has a constant width.
        p.setPen(QPen(faded(ui::theme::contentOn(fill, k.ink, k.white), focus),
                      kit::surface.focusRingWidth));
        p.drawPath(ring);
        return;
    }
    p.setPen(QPen(border, w));
    p.drawPath(path);
}

void AppleInteractiveSurface::enterEvent(QEnterEvent *event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void AppleInteractiveSurface::leaveEvent(QEvent *event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void AppleInteractiveSurface::mousePressEvent(QMouseEvent *event) {
    // The base class ignores the press, so it travels on to the parent widget.
    if (event->button() != Qt::LeftButton || !isTappable()) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    longPressed_ = false;
    if (onLongPress_) {
        longPressTimer_.startSingleShot(kit::surface.longPressMs, this, [this] {
            longPressed_ = true;
            // The long press fires while the button is still down. With this flag cleared, the
            // release that follows is not taken as a tap. Both flags are set before the handler
            // runs, as it may delete the surface.
            pressed_ = false;
            update();
            const Handler handler = onLongPress_;
            handler();
        });
    }
    update();
}

void AppleInteractiveSurface::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A release before the delay is up cancels the long press.
    longPressTimer_.stop();
    pressed_ = false;
    update();
    // The widget keeps receiving the mouse while the button is held, so a release can arrive from
    // outside; dragging off the surface thus cancels the tap.
    if (!longPressed_ && rect().contains(event->position().toPoint())) {
        tap();
    }
}

void AppleInteractiveSurface::mouseDoubleClickEvent(QMouseEvent *event) {
    // A double click arrives as press, release, double click, release. This branch leaves
    // `pressed_` false, so the last release does not tap again.
    if (event->button() == Qt::LeftButton && isTappable() && onDoubleTap_) {
        // The first click has already tapped: the desktop shows no delay
        // while it waits for a second one.
        const Handler handler = onDoubleTap_;
        handler();
        return;
    }
    // Without a double-tap action a quick second click is a second tap.
    mousePressEvent(event);
}

void AppleInteractiveSurface::keyPressEvent(QKeyEvent *event) {
    if (isTappable() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                         event->key() == Qt::Key_Enter)) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Focus is recorded even when no ring is due, so that refreshInteractivity can bring the ring in
// if a tap handler comes later.
void AppleInteractiveSurface::focusInEvent(QFocusEvent *event) {
    focused_ = true;
    focus_.animateTo(isTappable() ? 1 : 0, kit::surface.durationMs, QEasingCurve::OutQuad);
    QWidget::focusInEvent(event);
}

void AppleInteractiveSurface::focusOutEvent(QFocusEvent *event) {
    focused_ = false;
    focus_.animateTo(0, kit::surface.durationMs, QEasingCurve::OutQuad);
    QWidget::focusOutEvent(event);
}

} // namespace lirva::app::components
