#include "app/components/onboarding/page_dots.h"

#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_d.h"
#include "app/ui/theme/ui_kit_styles_d.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace lirva::app::components::onboarding {

namespace kit = ui::theme::kit;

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
        select(index_);
    }
}

PageDots::PageDots(ui::UiContext ui, int count, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , count_(std::max(count, 0))
    , position_(ui.scheduler, this, [this] { update(); }) {
    ui::installKitAccessibility();
    setFixedHeight(kit::pageDots.dot);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
    syncDots();
}

void PageDots::setCount(int count) {
    count_ = std::max(count, 0);
    current_ = std::clamp(current_, 0, std::max(count_ - 1, 0));
    position_.jumpTo(current_);
    syncDots();
    updateGeometry();
    update();
}

void PageDots::setCurrent(int index) {
    const int clamped = std::clamp(index, 0, std::max(count_ - 1, 0));
    if (clamped == current_) {
        return;
    }
    const int was = current_;
    current_ = clamped;
    position_.animateTo(current_, kit::pageDots.durationMs, QEasingCurve::OutCubic);
    setAccessibleName(accessibleValue());
    placeDots();
    // The tab that lost its page and the one that got it say so.
    for (const int index : {was, current_}) {
        if (index < static_cast<int>(dots_.size())) {
            QAccessible::State changed;
            changed.selected = true;
            QAccessibleStateChangeEvent event(dots_[static_cast<std::size_t>(index)], changed);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void PageDots::setPageNames(const QStringList &names) {
    names_ = names;
    syncDots();
}

void PageDots::setOnSelect(std::function<void(int)> select) {
    select_ = std::move(select);
}

void PageDots::syncDots() {
    while (static_cast<int>(dots_.size()) > count_) {
        delete dots_.back();
        dots_.pop_back();
    }
    while (static_cast<int>(dots_.size()) < count_) {
        auto *dot = new PageDot(static_cast<int>(dots_.size()), this);
        dot->show();
        dots_.push_back(dot);
    }
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        const int index = static_cast<int>(i);
        dots_[i]->setAccessibleName(index < names_.size() && !names_[index].isEmpty()
                                        ? names_[index]
                                        : QString::number(index + 1) + QStringLiteral(" / ") +
                                              QString::number(count_));
    }
    setAccessibleName(accessibleValue());
    placeDots();
}

void PageDots::placeDots() {
    // Each tab where its dot rests (the current one as the bar).
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = (width() - sizeHint().width()) / 2.0;
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        const int w = static_cast<int>(static_cast<int>(i) == current_ ? kit::pageDots.activeWidth
                                                                       : kit::pageDots.dot);
        const int left = static_cast<int>(rtl ? width() - x - w : x);
        dots_[i]->setGeometry(left, 0, w, static_cast<int>(kit::pageDots.dot));
        x += w + kit::pageDots.gap;
    }
}

void PageDots::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeDots();
}

QSize PageDots::sizeHint() const {
    if (count_ == 0) {
        return {0, kit::pageDots.dot};
    }
    return {(count_ - 1) * (kit::pageDots.dot + kit::pageDots.gap) + kit::pageDots.activeWidth,
            kit::pageDots.dot};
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
    double x = (width() - sizeHint().width()) / 2.0;
    for (int index = 0; index < count_; ++index) {
        // How much of the active bar this dot holds now (sliding between two).
        const double share = std::max(0.0, 1.0 - std::abs(pos - index));
        const double w = dot + (wide - dot) * share;
        QPainterPath path;
        const double left = rtl ? width() - x - w : x;
        path.addRoundedRect(QRectF(left, 0, w, dot), dot / 2, dot / 2);
        QColor color = ui::theme::UiKitRolesD::idleDot(theme);
        const QColor active = ui::theme::UiKitRolesD::brand();
        color = QColor::fromRgbF(color.redF() + (active.redF() - color.redF()) * share,
                                 color.greenF() + (active.greenF() - color.greenF()) * share,
                                 color.blueF() + (active.blueF() - color.blueF()) * share,
                                 color.alphaF() + (active.alphaF() - color.alphaF()) * share);
        p.fillPath(path, color);
        x += w + kit::pageDots.gap;
    }
}

} // namespace lirva::app::components::onboarding
