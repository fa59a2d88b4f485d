#include "app/components/onboarding/page_dots.h"

#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_d.h"
#include "app/ui/theme/ui_kit_styles_d.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace lirva::app::components::onboarding {

namespace kit = ui::theme::kit;

PageDots::PageDots(ui::UiContext ui, int count, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , count_(std::max(count, 0))
    , position_(ui.scheduler, this, [this] { update(); }) {
    ui::installKitAccessibility();
    setFixedHeight(kit::pageDots.dot);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

void PageDots::setCount(int count) {
    count_ = std::max(count, 0);
    current_ = std::clamp(current_, 0, std::max(count_ - 1, 0));
    position_.jumpTo(current_);
    updateGeometry();
    update();
}

void PageDots::setCurrent(int index) {
    const int clamped = std::clamp(index, 0, std::max(count_ - 1, 0));
    if (clamped == current_) {
        return;
    }
    current_ = clamped;
    position_.animateTo(current_, kit::pageDots.durationMs, QEasingCurve::OutCubic);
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
