#include "app/ui/skeleton_base.h"

#include "app/ui/animation_clock.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtCore/QEasingCurve>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace lirva::app::ui {

using theme::UiKitRolesB;

qreal shimmerProgress(qint64 nowMs) {
    const qint64 within = ((nowMs % kShimmerPeriodMs) + kShimmerPeriodMs) % kShimmerPeriodMs;
    static const QEasingCurve curve(QEasingCurve::InOutSine);
    return curve.valueForProgress(static_cast<qreal>(within) / kShimmerPeriodMs);
}

namespace {

// Paints the skeleton box `box` as it is: the rounded fill and the shimmer's
// band over it at `progress`.
void paintSkeletonBox(QPainter &painter, const QRectF &box, const theme::AppTheme &theme,
                      qreal progress) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const qreal radius = qMin<qreal>(UiKitRolesB::kCardRadius, qMin(box.width(), box.height()) / 2);
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, theme.colors.surface);
    painter.fillPath(shape, UiKitRolesB::skeletonFill(theme));
    // The highlight band is as wide as the box and sweeps from fully before
    // it to fully past it.
    const qreal band = box.width();
    const qreal centre = box.left() - band / 2 + progress * (box.width() + band);
    QLinearGradient gradient(centre - band / 2, 0, centre + band / 2, 0);
    const QColor highlight = UiKitRolesB::shimmerHighlight(theme);
    QColor clear = highlight;
    clear.setAlpha(0);
    gradient.setColorAt(0, clear);
    gradient.setColorAt(0.5, highlight);
    gradient.setColorAt(1, clear);
    // The band filled in the shape itself: a clip path costs a mask of its
    // own for every box (every loading row's image).
    painter.fillPath(shape, gradient);
    painter.restore();
}

// The last skeleton box painted, at device pixels: the rows of a list paint
// the same box (size, colours and shimmer phase) one under another in a
// frame, so every row after the first copies it instead of filling three
// antialiased shapes again.
struct SkeletonStamp {
    QSizeF size;
    qreal ratio = 0;
    qreal progress = -1;
    QRgb surface = 0;
    QRgb fill = 0;
    QRgb highlight = 0;
    QImage image;
};

bool isWhole(qreal value) {
    return qAbs(value - qRound(value)) < 1e-6;
}

} // namespace

void paintSkeleton(QPainter &painter, const QRectF &box, const theme::AppTheme &theme,
                   qint64 nowMs) {
    if (box.isEmpty()) {
        return;
    }
    const qreal progress = shimmerProgress(nowMs);
    // A copy is the same picture only where it lands on whole device pixels
    // with nothing but a shift, drawn over what is there.
    const QPaintDevice *device = painter.device();
    const qreal ratio = device != nullptr ? device->devicePixelRatioF() : 1;
    const QTransform &transform = painter.worldTransform();
    const QPointF origin = transform.map(box.topLeft()) * ratio;
    const bool copyable = transform.type() <= QTransform::TxTranslate &&
                          painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                          qFuzzyCompare(painter.opacity(), 1.0) && isWhole(origin.x()) &&
                          isWhole(origin.y()) && isWhole(box.width() * ratio) &&
                          isWhole(box.height() * ratio);
    if (!copyable) {
        paintSkeletonBox(painter, box, theme, progress);
        return;
    }
    thread_local SkeletonStamp stamp;
    const QRgb surface = theme.colors.surface.rgba();
    const QRgb fill = UiKitRolesB::skeletonFill(theme).rgba();
    const QRgb highlight = UiKitRolesB::shimmerHighlight(theme).rgba();
    if (stamp.size != box.size() || stamp.ratio != ratio || stamp.progress != progress ||
        stamp.surface != surface || stamp.fill != fill || stamp.highlight != highlight) {
        QImage image(qRound(box.width() * ratio), qRound(box.height() * ratio),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter stampPainter(&image);
        paintSkeletonBox(stampPainter, QRectF(QPointF(0, 0), box.size()), theme, progress);
        stampPainter.end();
        stamp =
            SkeletonStamp{box.size(), ratio, progress, surface, fill, highlight, std::move(image)};
    }
    painter.drawImage(box.topLeft(), stamp.image);
}

SkeletonBase::SkeletonBase(const theme::CustomTheme &theme, qreal width, qreal height,
                           QWidget *parent, AnimationClock *clock)
    : QWidget(parent)
    , m_theme(theme)
    , m_width(width)
    , m_height(height)
    , m_ticket(new AnimationTicket(this, clock)) {
    setObjectName(QStringLiteral("skeleton_base"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&theme, &theme::CustomTheme::themeChanged, this, [this]() { update(); });
}

SkeletonBase *SkeletonBase::line(const theme::CustomTheme &theme, qreal height, qreal widthFactor,
                                 QWidget *parent, AnimationClock *clock) {
    auto *skeleton = new SkeletonBase(theme, 0, height, parent, clock);
    skeleton->m_factor = widthFactor;
    skeleton->setObjectName(QStringLiteral("skeleton_line"));
    skeleton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return skeleton;
}

SkeletonBase *SkeletonBase::templateSkeleton(const theme::CustomTheme &theme, QWidget *parent) {
    auto *skeleton = new SkeletonBase(theme, 200, 30, parent);
    skeleton->setObjectName(QStringLiteral("template_skeleton"));
    return skeleton;
}

QSize SkeletonBase::sizeHint() const {
    return {qCeil(m_width), qCeil(m_height)};
}

QRectF SkeletonBase::boxRect() const {
    const qreal w = m_factor > 0 ? m_factor * width() : m_width;
    const qreal h = qMin<qreal>(m_height, height());
    const qreal x = layoutDirection() == Qt::RightToLeft ? width() - w : 0;
    return {x, (height() - h) / 2, w, h};
}

void SkeletonBase::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintSkeleton(painter, boxRect(), m_theme.theme(), m_ticket->clock().nowMs());
}

void SkeletonBase::showEvent(QShowEvent *event) {
    m_ticket->setActive(true);
    QWidget::showEvent(event);
}

void SkeletonBase::hideEvent(QHideEvent *event) {
    m_ticket->setActive(false);
    QWidget::hideEvent(event);
}

} // namespace lirva::app::ui
