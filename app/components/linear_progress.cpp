#include "app/components/linear_progress.h"

#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace lirva::app::components {

LinearProgress::LinearProgress(ui::UiContext ui, const LinearProgressStyle &st, QWidget *parent)
    : QWidget(parent), ui_(ui), st_(st) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(st_.height);
    setAccessibleName(QStringLiteral("progress"));
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

void LinearProgress::setValue(double fraction) {
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    if (clamped == value_) {
        return;
    }
    value_ = clamped;
    setAccessibleDescription(QStringLiteral("%1%").arg(qRound(value_ * 100)));
    update();
}

QSize LinearProgress::sizeHint() const {
    return {st_.height * 30, st_.height};
}

void LinearProgress::paintEvent(QPaintEvent *) {
    const auto &t = ui_.theme.theme();
    const auto &k = ui::theme::UiKitColors::of(t.brightness);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    const double radius = track.height() / 2;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    p.fillPath(trackPath, ui::theme::faded(t.colors.outlineVariant, st_.trackOpacity));
    if (value_ <= 0) {
        return;
    }
    // At least a round dot, so a started download shows at once.
    const double width = std::max(track.height(), track.width() * value_);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF fill(rtl ? track.right() - width : track.left(), track.top(), width,
                      track.height());
    QLinearGradient gradient(rtl ? fill.topRight() : fill.topLeft(),
                             rtl ? fill.topLeft() : fill.topRight());
    gradient.setColorAt(0, k.brand);
    gradient.setColorAt(1, k.accentViolet);
    QPainterPath fillPath;
    fillPath.addRoundedRect(fill, radius, radius);
    p.fillPath(fillPath, gradient);
}

} // namespace lirva::app::components
