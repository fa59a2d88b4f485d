/*
 * Paints a row of page dots and puts an unseen child tab over each one for the keyboard and screen
 * readers. The row holds the shared state (count, current page, names, press handler), and a tab
 * reads it by casting its parent, keeping just its own index. Changes of count or names go through
 * `syncDots`, which makes or deletes tabs, names them, then places them and sets the Tab stop.
 * `setCurrent` moves the tabs at once while the painted bar slides after them, so painting and
 * `placeDots` must keep the same origin, widths and mirroring.
 */
#include "app/components/onboarding/page_dots.h"

#include "app/ui/focus_rings.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_d.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "app/ui/theme/ui_kit_styles_d.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace lirva::app::components::onboarding {

namespace kit = ui::theme::kit;

// The parent must be a `PageDots`: the methods below cast `parentWidget()` to it without a check.
PageDot::PageDot(int index, QWidget *parent) : QWidget(parent), index_(index) {
    ui::installKitAccessibility();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void PageDot::accessibleState(QAccessible::State &state) const {
    const auto *dots = static_cast<const PageDots *>(parentWidget());
    state.selectable = true;
    state.selected = dots->current() == index_;
}

bool PageDot::accessiblePressable() const {
    return static_cast<bool>(static_cast<const PageDots *>(parentWidget())->select_);
}

void PageDot::accessiblePress() {
    auto *dots = static_cast<PageDots *>(parentWidget());
    if (dots->select_) {
        // Copy first: the handler may replace the dots.
        const std::function<void(int)> select = dots->select_;
        // The call comes last because a handler that lowers the count deletes this dot in
        // `syncDots`.
        select(index_);
    }
}

void PageDot::keyPressEvent(QKeyEvent *event) {
    // The arrows show the page beside this one, the way the reading goes.
    auto *dots = static_cast<PageDots *>(parentWidget());
    if ((event->key() == Qt::Key_Right || event->key() == Qt::Key_Left) && dots->select_) {
        // Left to right, Right gives true != false, so forward. Right to left, Right gives true !=
        // true, so back, and Left goes forward.
        const bool forward =
            (event->key() == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft);
        const int to = index_ + (forward ? 1 : -1);
        // Past either end nothing is called: with 5 pages, Right on index 4 gives 5 and is
        // dropped.
        if (to >= 0 && to < dots->count()) {
            // Copy first: the handler may replace the dots.
            const std::function<void(int)> select = dots->select_;
            select(to);
        }
        // The arrow counts as handled even at the ends, so it does not travel on to the parent
        // widget.
        return;
    }
    // Other keys, and arrows while no handler is set, go to the base class, which lets them pass
    // to the parent.
    QWidget::keyPressEvent(event);
}

void PageDot::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    update();
}

void PageDot::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    update();
}

void PageDot::paintEvent(QPaintEvent *) {
    if (!ui::FocusRings::shownOn(this)) {
        return;
    }
    // The keyboard's ring around the dot, as on every other kit control.
    const auto *dots = static_cast<const PageDots *>(parentWidget());
    const double ring = ui::theme::kit::surface.focusRingWidth;
    // The pen is centred on the outline, so the box moves in by half its width to keep the stroke
    // inside the widget: a ring of 2 moves each side in by 1.
    const QRectF box = QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(dots->ui_.theme.theme().focusRing, ring));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

PageDots::PageDots(ui::UiContext ui, int count, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , count_(std::max(count, 0))
    , position_(ui.scheduler, this, [this] { update(); }) {
    ui::installKitAccessibility();
    // The ring's room is added above and below the dots; `paintEvent` starts them that far down.
    setFixedHeight(kit::pageDots.dot + 2 * ringRoom());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
    syncDots();
}

void PageDots::setCount(int count) {
    count_ = std::max(count, 0);
    // The current page stays on a dot that exists: at index 4 of 5, a count of 3 moves it to 2.
    // The inner max keeps the upper bound at 0 when there are no pages, as clamp needs a range
    // that is not reversed.
    current_ = std::clamp(current_, 0, std::max(count_ - 1, 0));
    position_.jumpTo(current_);
    syncDots();
    // The size policy is fixed, so a parent layout learns of the new width only by reading
    // `sizeHint` again.
    updateGeometry();
    update();
}

// Out-of-range indexes go to the nearest page. This does not call `select_`, so a handler may call
// it without starting a loop.
void PageDots::setCurrent(int index) {
    const int clamped = std::clamp(index, 0, std::max(count_ - 1, 0));
    if (clamped == current_) {
        return;
    }
    const int was = current_;
    current_ = clamped;
    // `current_` already holds the new page; only the painted position takes time to reach it.
    position_.animateTo(current_, kit::pageDots.durationMs, QEasingCurve::OutCubic);
    setAccessibleName(accessibleValue());
    placeDots();
    // The tab that lost its page and the one that got it say so.
    for (const int index : {was, current_}) {
        if (index < static_cast<int>(dots_.size())) {
            QAccessible::State changed;
            // The event carries which state bits changed, not their new values. Those come from
            // `accessibleState`, so `current_` has to be updated before this.
            changed.selected = true;
            QAccessibleStateChangeEvent event(dots_[static_cast<std::size_t>(index)], changed);
            QAccessible::updateAccessibility(&event);
        }
    }
    placeFocus();
}

// The list may be shorter or longer than the count: dots without a name get their place, and extra
// names stay unused until there are dots for them.
void PageDots::setPageNames(const QStringList &names) {
    names_ = names;
    syncDots();
}

void PageDots::setOnSelect(std::function<void(int)> select) {
    select_ = std::move(select);
    // Whether a handler exists decides if the current tab is a stop of Tab, so the policies are
    // worked out again.
    placeFocus();
}

// Focus moves only if one of the dots already had it; a page change made from elsewhere leaves the
// keyboard where it is.
void PageDots::placeFocus() {
    const bool hadFocus =
        std::any_of(dots_.begin(), dots_.end(), [](const PageDot *dot) { return dot->hasFocus(); });
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        dots_[i]->setFocusPolicy(static_cast<int>(i) == current_ && select_ ? Qt::TabFocus
                                                                            : Qt::NoFocus);
    }
    // The keyboard moves with the page: a screen reader says the tab it
    // lands on, named after its page and selected.
    if (hadFocus && select_ && current_ < static_cast<int>(dots_.size())) {
        dots_[static_cast<std::size_t>(current_)]->setFocus(Qt::OtherFocusReason);
    }
}

int PageDots::ringRoom() {
    return kit::pageDots.ringRoom;
}

// Tabs are added and removed only at the end, so a tab's `index_` stays equal to its place in
// `dots_`, and the remaining tabs survive a change of count.
void PageDots::syncDots() {
    while (static_cast<int>(dots_.size()) > count_) {
        delete dots_.back();
        dots_.pop_back();
    }
    while (static_cast<int>(dots_.size()) < count_) {
        auto *dot = new PageDot(static_cast<int>(dots_.size()), this);
        // Tab reads a tab made later (the connect page's) where its dot
        // lies, not after the controls made since.
        if (!dots_.empty()) {
            QWidget::setTabOrder(dots_.back(), dot);
        }
        // A child made after its parent is already on screen stays hidden until it is shown.
        dot->show();
        dots_.push_back(dot);
    }
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        const int index = static_cast<int>(i);
        // All tabs are named again, not just new ones, because the fallback holds the count: the
        // third of 5 is "3 / 5" and becomes "3 / 6" when a page is added.
        dots_[i]->setAccessibleName(index < names_.size() && !names_[index].isEmpty()
                                        ? names_[index]
                                        : QString::number(index + 1) + QStringLiteral(" / ") +
                                              QString::number(count_));
    }
    setAccessibleName(accessibleValue());
    placeDots();
    placeFocus();
}

void PageDots::placeDots() {
    // Each tab where its dot rests (the current one as the bar), with the
    // room for its ring around it.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int room = ringRoom();
    // Centres the row in the widget's width, then steps over the ring's room to the first dot's
    // edge.
    double x = (width() - sizeHint().width()) / 2.0 + room;
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        const int w = static_cast<int>(static_cast<int>(i) == current_ ? kit::pageDots.activeWidth
                                                                       : kit::pageDots.dot);
        // Mirrors the dot about the middle: in a width of 100, x = 10 and w = 6 give 84, which
        // leaves 10 free on the right.
        const int left = static_cast<int>(rtl ? width() - x - w : x);
        dots_[i]->setGeometry(left - room, 0, w + 2 * room,
                              static_cast<int>(kit::pageDots.dot) + 2 * room);
        x += w + kit::pageDots.gap;
    }
}

void PageDots::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeDots();
}

QSize PageDots::sizeHint() const {
    const int room = 2 * ringRoom();
    // Without this case the formula below would count minus one dots and still add the bar.
    if (count_ == 0) {
        return {0, kit::pageDots.dot + room};
    }
    // One dot is counted at the bar's width and the others as dot plus gap: 5 pages give 4 dots, 4
    // gaps and the bar, plus the ring's room on both sides.
    return {(count_ - 1) * (kit::pageDots.dot + kit::pageDots.gap) + kit::pageDots.activeWidth +
                room,
            kit::pageDots.dot + room};
}

QString PageDots::accessibleValue() const {
    return QString::number(current_ + 1) + QStringLiteral(" / ") + QString::number(count_);
}

void PageDots::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto &theme = ui_.theme.theme();
    const double dot = kit::pageDots.dot;
    const double wide = kit::pageDots.activeWidth;
    const double pos = position_.value();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double top = ringRoom();
    double x = (width() - sizeHint().width()) / 2.0 + top;
    for (int index = 0; index < count_; ++index) {
        // How much of the active bar this dot holds now (sliding between two).
        const double share = std::max(0.0, 1.0 - std::abs(pos - index));
        // At position 1.25, dot 1 has a share of 0.75, dot 2 has 0.25 and the rest 0. The shares
        // add up to 1, so the row keeps the width from `sizeHint` while the bar slides.
        const double w = dot + (wide - dot) * share;
        QPainterPath path;
        const double left = rtl ? width() - x - w : x;
        path.addRoundedRect(QRectF(left, top, w, dot), dot / 2, dot / 2);
        QColor color = ui::theme::UiKitRolesD::idleDot(theme);
        const QColor active = ui::theme::UiKitRolesD::brand();
        // Each channel, alpha included, moves from the idle colour to the active one by the same
        // share as the width.
        color = QColor::fromRgbF(color.redF() + (active.redF() - color.redF()) * share,
                                 color.greenF() + (active.greenF() - color.greenF()) * share,
                                 color.blueF() + (active.blueF() - color.blueF()) * share,
                                 color.alphaF() + (active.alphaF() - color.alphaF()) * share);
        p.fillPath(path, color);
        x += w + kit::pageDots.gap;
    }
}

} // namespace lirva::app::components::onboarding
