/*
 * Draws a beating heart as a pure function of time and wraps it in widgets. heartScale turns a
 * time into a size factor, and paintLoadingHeart scales the outline by it. LoadingHeart takes the
 * time from its ticket's clock at each paint and keeps the ticket active only between its show and
 * hide events. CustomLoader paints a backdrop and centres a LoadingHeart on it.
 */
#include "app/components/skeletons/loading_heart.h"

#include "app/ui/animation_clock.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace lirva::app::components::skeletons {

using ui::theme::UiKitRolesB;

namespace {

// A smooth bump of `width` (fraction of the cycle) centred at `at`.
qreal loadingHeartBump(qreal phase, qreal at, qreal width) {
    // The bump falls to 0 at `width` on either side of `at`: centre 0.12 and width 0.1 cover 0.02
    // to 0.22.
    const qreal d = (phase - at) / width;
    return std::abs(d) >= 1 ? 0 : 0.5 * (1 + std::cos(M_PI * d));
}

QPainterPath loadingHeartShape(const QRectF &box) {
    // Two lobes and a point, in a unit square scaled to the box.
    QPainterPath path;
    const auto at = [&box](qreal x, qreal y) {
        return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
    };
    // The path runs from the bottom point up the left side to the notch, then down the right. The
    // right half mirrors the left (x becomes 1 - x), so a control point moved on one side needs
    // its twin moved too.
    path.moveTo(at(0.5, 0.92));
    path.cubicTo(at(0.2, 0.72), at(0.02, 0.52), at(0.04, 0.32));
    path.cubicTo(at(0.06, 0.12), at(0.3, 0.04), at(0.5, 0.24));
    path.cubicTo(at(0.7, 0.04), at(0.94, 0.12), at(0.96, 0.32));
    path.cubicTo(at(0.98, 0.52), at(0.8, 0.72), at(0.5, 0.92));
    path.closeSubpath();
    return path;
}

} // namespace

qreal heartScale(qint64 nowMs) {
    // The second modulo keeps negative times in range: -100 gives 2300, a phase of about 0.96.
    const qreal phase =
        static_cast<qreal>(((nowMs % kHeartCycleMs) + kHeartCycleMs) % kHeartCycleMs) /
        kHeartCycleMs;
    // The bumps meet at 0.22 without overlapping, so the scale peaks at 1.16 (288 ms) and 1.1 (768
    // ms), and is 1 from 1008 ms to the cycle's end. The divisor 1.16 in paintLoadingHeart must
    // follow the larger peak.
    return 1 + 0.16 * loadingHeartBump(phase, 0.12, 0.1) + 0.1 * loadingHeartBump(phase, 0.32, 0.1);
}

void paintLoadingHeart(QPainter &painter, const QRect &rect, int size, const QColor &color,
                       qint64 nowMs) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The beat never grows past the heart's box: at rest it fills 80 % of it.
    const qreal edge = size * 0.8 * heartScale(nowMs) / 1.16;
    // QRect::center() is a whole pixel, so the half moves to that pixel's middle: a width of 51
    // gives 25.5.
    const QRectF box(rect.center().x() + 0.5 - edge / 2, rect.center().y() + 0.5 - edge / 2, edge,
                     edge);
    painter.fillPath(loadingHeartShape(box), color);
    painter.restore();
}

LoadingHeart::LoadingHeart(int size, std::optional<QColor> color, QWidget *parent,
                           ui::AnimationClock *clock)
    : QWidget(parent)
    , m_size(size)
    , m_color(color.value_or(UiKitRolesB::heartAccent()))
    , m_ticket(new ui::AnimationTicket(this, clock)) {
    setObjectName(QStringLiteral("loading_heart"));
    setMinimumSize(size, size);
    setAccessibleName(QStringLiteral("Loading"));
}

void LoadingHeart::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintLoadingHeart(painter, rect(), m_size, m_color, m_ticket->clock().nowMs());
}

void LoadingHeart::showEvent(QShowEvent *event) {
    m_ticket->setActive(true);
    QWidget::showEvent(event);
}

void LoadingHeart::hideEvent(QHideEvent *event) {
    m_ticket->setActive(false);
    QWidget::hideEvent(event);
}

CustomLoader::CustomLoader(const ui::theme::CustomTheme &theme,
                           std::optional<QColor> backgroundColor, QWidget *parent,
                           ui::AnimationClock *clock)
    : QWidget(parent), m_theme(theme), m_background(std::move(backgroundColor)) {
    setObjectName(QStringLiteral("custom_loader"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new LoadingHeart(UiKitRolesB::kLoaderHeart, std::nullopt, this, clock), 0,
                      Qt::AlignCenter);
    // The default backdrop is looked up at each paint, so a repaint is enough to take on a new
    // theme. The theme is kept by reference and must outlive the loader.
    connect(&theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { update(); });
}

void CustomLoader::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background.value_or(UiKitRolesB::loaderBackdrop(m_theme.theme())));
}

} // namespace lirva::app::components::skeletons
