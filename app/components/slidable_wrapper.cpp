/*
 * Lets a list row follow a sideways drag and uncover the action widgets lying under it. An event
 * filter on the row and its descendants feeds presses, moves and releases to onPress(), onMove()
 * and onRelease(), whose result decides whether the row still sees the event. They share gesture_
 * and the offset revealed_, which drags set directly and snapTo() animates through motion_.
 * relayout() turns that offset into geometry for the row and both panes, while settled_ remembers
 * the pane to restore after a resize.
 */
#include "app/components/slidable_wrapper.h"

#include "app/components/slide_actions.h"
#include "app/components/slide_pane.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_styles_c.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>

#include <cmath>

namespace lirva::app::components {

namespace kit = ui::theme::kit;

SlidableWrapper::SlidableWrapper(ui::UiContext ui, QWidget *child, SlidableHandlers handlers,
                                 QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , child_(child)
    , handlers_(std::move(handlers))
    , motion_(ui.scheduler, this, [this] { setRevealed(motion_.value()); }) {
    setObjectName(QStringLiteral("slidable_wrapper"));
    child_->setParent(this);
    setSizePolicy(child_->sizePolicy());
    watch(this);
    watch(child_);
    buildActions();
    // Each theme gets actions of its own colours.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { buildActions(); });
    relayout();
}

// Reports the side uncovered right now, even in the middle of a drag or animation; settled_ holds
// the side the row is heading for.
SlidableWrapper::Pane SlidableWrapper::openPane() const {
    if (revealed_ > 0) {
        return Pane::start;
    }
    return revealed_ < 0 ? Pane::end : Pane::none;
}

double SlidableWrapper::paneExtent() const {
    return slidePaneExtent(width());
}

void SlidableWrapper::open(Pane pane) {
    if (pane == Pane::none) {
        close();
        return;
    }
    settled_ = pane;
    // At width zero the extent is 0, so snapTo() gets 0 and records Pane::none; the assignment
    // after it puts the wanted pane back for resizeEvent().
    snapTo(clampRevealed(pane == Pane::start ? paneExtent() : -paneExtent()));
    // Before the row has a width, the pane opens once it gets one.
    settled_ = pane;
}

void SlidableWrapper::close() {
    snapTo(0);
}

QSize SlidableWrapper::sizeHint() const {
    return child_->sizeHint();
}

QSize SlidableWrapper::minimumSizeHint() const {
    return child_->minimumSizeHint();
}

bool SlidableWrapper::hasHeightForWidth() const {
    return child_->hasHeightForWidth();
}

int SlidableWrapper::heightForWidth(int width) const {
    return child_->heightForWidth(width);
}

// Walks down the whole row, because Qt delivers a mouse event to the innermost widget under the
// pointer. Children added later are picked up through ChildAdded in eventFilter().
void SlidableWrapper::watch(QWidget *widget) {
    widget->installEventFilter(this);
    for (QWidget *inner : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (widget == this) {
            continue; // the actions handle their own presses
        }
        watch(inner);
    }
}

// Replaces all actions, as their colours are fixed at construction. The old ones are hidden at
// once but deleted later, so an action whose handler is still running survives the rebuild. The
// order of install() calls is the order from the leading edge: like, follow, and on the other side
// unfollow, dislike.
void SlidableWrapper::buildActions() {
    for (BaseSlideAction *action : startActions_) {
        action->deleteLater();
        action->hide();
    }
    for (BaseSlideAction *action : endActions_) {
        action->deleteLater();
        action->hide();
    }
    startActions_.clear();
    endActions_.clear();
    const auto install = [this](BaseSlideAction *action, std::vector<BaseSlideAction *> &pane) {
        action->setAfterTap([this] { close(); });
        action->hide();
        pane.push_back(action);
    };
    if (handlers_.like) {
        install(new LikeAction(ui_, handlers_.like, this), startActions_);
    }
    install(new FollowAction(ui_, handlers_.follow, this), startActions_);
    install(new UnFollowAction(ui_, handlers_.unfollow, this), endActions_);
    if (handlers_.dislike) {
        install(new DislikeAction(ui_, handlers_.dislike, this), endActions_);
    }
    // New child widgets are stacked on top, so the row must be raised again to cover them.
    child_->raise();
    relayout();
}

// Converts between logical offsets and screen x. In a right-to-left layout a revealed_ of 60 puts
// the row at x = -60.
double SlidableWrapper::direction() const {
    return layoutDirection() == Qt::RightToLeft ? -1.0 : 1.0;
}

double SlidableWrapper::clampRevealed(double value) const {
    return slideClampRevealed(value, paneExtent(), !startActions_.empty(), !endActions_.empty());
}

void SlidableWrapper::setRevealed(double value) {
    if (value == revealed_) {
        return;
    }
    revealed_ = value;
    relayout();
}

// Records the resting pane at once, before the animation ends, so that a resize in between aims at
// the right side.
void SlidableWrapper::snapTo(double target) {
    if (target == revealed_ && !motion_.isRunning()) {
        settled_ = target > 0 ? Pane::start : (target < 0 ? Pane::end : Pane::none);
        return;
    }
    settled_ = target > 0 ? Pane::start : (target < 0 ? Pane::end : Pane::none);
    // Drags change revealed_ without telling motion_, so it is brought up to date first; otherwise
    // the animation would start from an old offset.
    motion_.jumpTo(revealed_);
    motion_.animateTo(target, kit::swipe.snapMs, QEasingCurve::OutCubic);
}

void SlidableWrapper::relayout() {
    const int w = width();
    const int h = height();
    const double dir = direction();
    child_->setGeometry(static_cast<int>(std::lround(revealed_ * dir)), 0, w, h);
    // Both panes sit under the row; the revealed one shares the uncovered
    // strip among its actions, which follow the row in as it slides.
    const auto place = [&](const std::vector<BaseSlideAction *> &actions, bool startPane) {
        // A closed pane gets an empty list, which hides its actions. Since revealed_ has one sign
        // at a time, at most one pane shows.
        const std::vector<QRect> rects = slidePaneActionRects(
            QSize(w, h), revealed_, static_cast<int>(actions.size()), startPane, layoutDirection());
        for (std::size_t index = 0; index < actions.size(); ++index) {
            if (index < rects.size()) {
                actions[index]->setGeometry(rects[index]);
                actions[index]->show();
            } else {
                actions[index]->hide();
            }
        }
    };
    place(startActions_, true);
    place(endActions_, false);
}

void SlidableWrapper::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // During a swipe the pointer decides the offset, so the resize leaves it alone. Otherwise, if
    // the extent grows from 150 to 200, a row resting at 150 moves to 200.
    if (settled_ != Pane::none && gesture_ != Gesture::swiping) {
        // An open pane keeps its share of the new width.
        const double target = clampRevealed(settled_ == Pane::start ? paneExtent() : -paneExtent());
        if (motion_.isRunning()) {
            motion_.animateTo(target, kit::swipe.snapMs, QEasingCurve::OutCubic);
        } else {
            // Written directly, since relayout() follows below anyway.
            revealed_ = target;
        }
    }
    relayout();
}

bool SlidableWrapper::event(QEvent *event) {
    if (event->type() == QEvent::LayoutRequest) {
        // The row's size changed: the list around it lays out again.
        updateGeometry();
        relayout();
    }
    return QWidget::event(event);
}

void SlidableWrapper::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // revealed_ is a logical offset, so a change of direction needs only new geometry.
        relayout();
    }
}

bool SlidableWrapper::eventFilter(QObject *watched, QEvent *event) {
    auto *target = qobject_cast<QWidget *>(watched);
    // Events the wrapper sends itself pass through this filter too. They must reach the row
    // untouched and not start or advance a gesture.
    if (target == nullptr || forwarding_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::ChildAdded: {
        auto *added = static_cast<QChildEvent *>(event)->child();
        // ChildAdded can arrive while the child is still being constructed, so only its widget
        // flag is tested. The wrapper's own new children are left out, as they are actions.
        if (added->isWidgetType() && target != this) {
            watch(static_cast<QWidget *>(added));
        }
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        return onPress(target, mouse->globalPosition(),
                       event->type() == QEvent::MouseButtonDblClick);
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!(mouse->buttons() & Qt::LeftButton)) {
            return false;
        }
        return onMove(target, mouse->globalPosition());
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        return onRelease();
    }
    default:
        return false;
    }
}

// Starts a gesture from the current offset, also when the row is caught in mid-slide. Returning
// true keeps the press from the row.
bool SlidableWrapper::onPress(QWidget *target, const QPointF &global, bool fromDoubleClick) {
    gesture_ = Gesture::pending;
    pressGlobal_ = global;
    motion_.jumpTo(revealed_);
    pressRevealed_ = revealed_;
    pressedTarget_ = nullptr;
    // Every press uses up the flag, so only the one right after a slide can be turned from a
    // double click into a plain press.
    const bool pairsWithSlide = fromDoubleClick && breakDoubleClick_;
    breakDoubleClick_ = false;
    if (revealed_ != 0) {
        // A press on an open row only moves or closes it.
        pressSwallowed_ = true;
        return true;
    }
    pressSwallowed_ = false;
    // A press that a widget ignores goes on to its parent and passes the filter again, so this
    // ends up as the last widget offered the press.
    pressedTarget_ = target;
    if (!pairsWithSlide) {
        return false;
    }
    // The first click of this pair was a slide: the row gets a plain press.
    const QPointF local = target->mapFromGlobal(global);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    forwarding_ = true;
    QCoreApplication::sendEvent(target, &press);
    forwarding_ = false;
    return true;
}

bool SlidableWrapper::onMove(QWidget *, const QPointF &global) {
    const QPointF delta = global - pressGlobal_;
    if (gesture_ == Gesture::pending) {
        const SlideDrag drag = slideDragDirection(delta);
        if (drag == SlideDrag::undecided) {
            // On an open row the press never reached the row, so the moves are withheld as well.
            return pressSwallowed_;
        }
        if (drag == SlideDrag::vertical) {
            // Up or down first: the list's gesture, for good.
            gesture_ = Gesture::vertical;
            return pressSwallowed_;
        }
        gesture_ = Gesture::swiping;
        if (pressedTarget_) {
            // Let the pressed view forget the press: a release away from it
            // is no click.
            QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-1e6, -1e6), QPointF(-1e6, -1e6),
                               Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            forwarding_ = true;
            QCoreApplication::sendEvent(pressedTarget_, &cancel);
            forwarding_ = false;
            pressedTarget_ = nullptr;
        }
    }
    if (gesture_ != Gesture::swiping) {
        return pressSwallowed_;
    }
    // Measured from the press point, not added up move by move. With an extent of 150 and a closed
    // row, a drag of 200 shows 150, and the row starts back only once the pointer returns below
    // 150.
    setRevealed(clampRevealed(pressRevealed_ + delta.x() * direction()));
    return true;
}

// Ends the gesture: a swipe snaps, a plain click on a closed row returns false so that the row
// gets its release, and a vertical drag on an open row leaves the offset as it is.
bool SlidableWrapper::onRelease() {
    const Gesture gesture = gesture_;
    gesture_ = Gesture::idle;
    pressedTarget_ = nullptr;
    if (gesture == Gesture::swiping) {
        breakDoubleClick_ = true;
        snapTo(slideReleaseTarget(revealed_, pressRevealed_, paneExtent(), !startActions_.empty(),
                                  !endActions_.empty()));
        return true;
    }
    if (pressSwallowed_) {
        pressSwallowed_ = false;
        breakDoubleClick_ = true;
        if (gesture == Gesture::pending) {
            close(); // a click on an open row closes it
        }
        return true;
    }
    return false;
}

} // namespace lirva::app::components
