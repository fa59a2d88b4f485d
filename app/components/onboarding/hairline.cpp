/*
 * Paints two small marks: a divider that reads its colour from the theme at each paint and
 * repaints when the theme changes, and a bar that keeps the colour it was given until setColor()
 * replaces it.
 */
#include "app/components/onboarding/hairline.h"

#include "app/ui/theme/custom_theme.h"

#include <QtGui/QPainter>

namespace lirva::app::components::onboarding {

Hairline::Hairline(ui::UiContext ui, QWidget *parent) : QWidget(parent), ui_(ui) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

void Hairline::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), ui_.theme.theme().divider);
}

AccentBar::AccentBar(QColor color, QSize size, QWidget *parent)
    : QWidget(parent), color_(std::move(color)) {
    setFixedSize(size);
}

void AccentBar::setColor(const QColor &color) {
    color_ = color;
    update();
}

void AccentBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half the height as the radius turns the ends into half circles: a bar 4 high gets a radius
    // of 2.
    const double radius = height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawRoundedRect(QRectF(rect()), radius, radius);
}

} // namespace lirva::app::components::onboarding
