/*
 * Builds lists of box shadows and paints them as blurred pixmaps. paintBoxShadows() turns a
 * rectangle into a path for paintPathShadows(), which gets a pixmap for each shadow from
 * shadowListsBlurred(), by way of Qt's pixmap cache, and draws it at the shadow's offset.
 * ShadowBoxHalo is a sibling kept directly under its target: an event filter calls follow() on
 * changes of the target, and paintEvent() draws around the target's rectangle.
 */
#include "app/ui/shadow_lists.h"

#include "app/ui/box_shadow.h"

#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtGui/QPixmapCache>

#include <algorithm>
#include <cmath>

namespace lirva::app::ui {

namespace {

// Replaces the colour's alpha instead of scaling it.
QColor shadowListsAlpha(QColor color, qreal alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// The blurred shape of `path` (in its own coordinates), as a coloured pixmap
// that covers `area` (the shape's bounds and the shadow's reach).
QPixmap shadowListsBlurred(const QPainterPath &path, const BoxShadow &shadow, qreal dpr,
                           QRectF &area) {
    const qreal margin = shadow.blur + shadow.spread;
    const QRectF bounds = path.boundingRect().adjusted(-margin, -margin, margin, margin);
    // Set before the cache lookup, as the caller needs it on a hit too.
    area = bounds;
    size_t shapeHash = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        shapeHash = qHashMulti(shapeHash, element.x, element.y, static_cast<int>(element.type));
    }
    // The offset is not in the key, because it is applied only when drawing: the four entries of
    // Constants::shadow() need two pixmaps, one per alpha, and those of iconShadow() one.
    const QString key = QStringLiteral("lirva_shadow:%1:%2:%3:%4:%5")
                            .arg(shapeHash)
                            .arg(shadow.color.rgba())
                            .arg(shadow.blur)
                            .arg(shadow.spread)
                            .arg(dpr);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    // The blur works at a reduced scale for large radii: a shadow of blur 100
    // has no detail finer than a few pixels.
    const qreal scale = shadow.blur > 8 ? 0.25 * dpr : dpr;
    // A 200x50 box with blur 100 and spread 20 has bounds of 440x290, so at ratio 1 and scale 0.25
    // the image is 110x73. At least one pixel each way keeps empty bounds from giving a null
    // image.
    const QSize size(qMax(1, qCeil(bounds.width() * scale)),
                     qMax(1, qCeil(bounds.height() * scale)));
    QImage alpha(size, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        // Applied in path units, as the scale is set already: the corner of the bounds lands on
        // the image's origin.
        p.translate(-bounds.topLeft());
        QPainterPathStroker stroker;
        // A stroke lies half on each side of the outline, so twice the spread grows the shape by
        // the spread.
        stroker.setWidth(2 * shadow.spread);
        const QPainterPath grown =
            shadow.spread > 0 ? path.united(stroker.createStroke(path)) : path;
        p.fillPath(grown, Qt::black);
    }
    // A shadow's blur radius is a Gaussian of deviation 0.57735 × radius +
    // 0.5, as the designs are drawn; three box passes of radius r come
    // within a few per cent of a Gaussian of deviation r.
    const qreal sigma = shadow.blur > 0 ? 0.57735 * shadow.blur + 0.5 : 0;
    // Blur 100 at ratio 1 gives a sigma of 58.235, scaled to 14.56, rounded to 15 and passed as
    // 45.
    blurAlpha(alpha, 3 * qMax(0, qRound(sigma * scale)));
    QImage coloured(size, QImage::Format_ARGB32_Premultiplied);
    coloured.fill(Qt::transparent);
    {
        QPainter p(&coloured);
        p.drawImage(0, 0, alpha);
        // Keeps the mask's coverage and takes the colour from the fill, so a half covered pixel
        // gets half the shadow's alpha.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(coloured.rect(), shadow.color);
    }
    // Its ratio stays 1: it is drawn into `area` explicitly, since a pixmap
    // of a ratio below 1 (a blur made at a quarter of the size) is placed
    // and scaled wrongly by the painter.
    pixmap = QPixmap::fromImage(coloured);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

std::vector<BoxShadow> Constants::shadow(std::optional<QColor> color) {
    const QColor base = color.value_or(QColor(0, 0, 0, qRound(0.26 * 255)));
    // Where all four shadows cover fully they add up to an alpha of about 0.35, which is 1 - 0.85
    // x 0.85 x 0.95 x 0.95.
    const QColor strong = shadowListsAlpha(base, 0.15);
    const QColor soft = shadowListsAlpha(base, 0.05);
    return {
        {strong, QPointF(-0.1, -0.1), 100, 20},
        {strong, QPointF(0.1, -0.1), 100, 20},
        {soft, QPointF(0.1, 0.1), 100, 20},
        {soft, QPointF(-0.1, 0.1), 100, 20},
    };
}

std::vector<BoxShadow> Constants::iconShadow(std::optional<QColor> color) {
    QColor shade;
    // QColor compares alpha too, so only fully opaque white takes this branch; a translucent white
    // gets 0.15 like other colours.
    if (color && *color == QColor(Qt::white)) {
        shade = shadowListsAlpha(QColor(Qt::white), 0.35);
    } else {
        shade = shadowListsAlpha(color.value_or(QColor(0, 0, 0, qRound(0.38 * 255))), 0.15);
    }
    return {
        {shade, QPointF(-0.1, -0.1), 1, 1},
        {shade, QPointF(0.1, -0.1), 1, 1},
        {shade, QPointF(0.1, 0.1), 1, 1},
        {shade, QPointF(-0.1, 0.1), 1, 1},
    };
}

void paintPathShadows(QPainter &painter, const QPainterPath &path,
                      const std::vector<BoxShadow> &shadows) {
    const qreal dpr = devicePixelScale(painter);
    painter.save();
    // A blur made at a reduced size is stretched smoothly, not in blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const BoxShadow &shadow : shadows) {
        QRectF area;
        const QPixmap pixmap = shadowListsBlurred(path, shadow, dpr, area);
        painter.drawPixmap(area.translated(shadow.offset), pixmap, QRectF(pixmap.rect()));
    }
    painter.restore();
}

// The halo is a child of the target's parent, since a child of the target would be clipped to it.
// As it reaches over neighbouring widgets, it lets the mouse through. `target` must not be null.
ShadowBoxHalo::ShadowBoxHalo(QWidget *target, qreal radius, std::vector<BoxShadow> shadows)
    : QWidget(target->parentWidget())
    , target_(target)
    , radius_(radius)
    , shadows_(std::move(shadows)) {
    setObjectName(QStringLiteral("shadow_box_halo"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    // Gone with the view.
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

QRectF ShadowBoxHalo::targetRect() const {
    if (!target_) {
        return {};
    }
    // Both positions are in the parent's coordinates, so the difference is the target's place
    // inside the halo.
    return QRectF(QRect(target_->pos() - pos(), target_->size()));
}

bool ShadowBoxHalo::eventFilter(QObject *watched, QEvent *event) {
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    // The filter only watches; the event still reaches the target.
    return QWidget::eventFilter(watched, event);
}

// Brings parent, geometry, visibility and stacking in line with the target, in that order:
// setParent() hides a widget, so visibility comes after it, and stackUnder() works only between
// siblings.
void ShadowBoxHalo::follow() {
    if (!target_) {
        return;
    }
    if (parentWidget() != target_->parentWidget()) {
        setParent(target_->parentWidget());
    }
    if (parentWidget() == nullptr) {
        hide();
        return;
    }
    qreal reach = 0;
    for (const BoxShadow &shadow : shadows_) {
        reach =
            std::max(reach, shadow.blur + shadow.spread +
                                std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y())));
    }
    // For Constants::shadow() the reach is 100 + 20 + 0.1, so the margin is 121.
    const int margin = qCeil(reach);
    setGeometry(target_->geometry().adjusted(-margin, -margin, margin, margin));
    // isVisibleTo() asks whether the target would show along with the parent, so the halo is ready
    // while the parent itself is still hidden.
    setVisible(target_->isVisibleTo(parentWidget()));
    stackUnder(target_);
    update();
}

void ShadowBoxHalo::setParentCornerRadius(qreal radius) {
    parentRadius_ = radius;
    update();
}

void ShadowBoxHalo::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Qt clips a child to its parent's rectangle but not to rounded corners drawn there, so those
    // are clipped here; a radius of 0 or less leaves this out.
    if (parentRadius_ > 0 && parentWidget() != nullptr) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(parentWidget()->rect()).translated(-QPointF(pos())),
                             parentRadius_, parentRadius_);
        painter.setClipPath(shape);
    }
    paintBoxShadows(painter, targetRect(), radius_, shadows_);
}

void paintBoxShadows(QPainter &painter, const QRectF &rect, qreal radius,
                     const std::vector<BoxShadow> &shadows) {
    QPainterPath path;
    // Built at the origin with the painter moved instead, so boxes of one size and radius share a
    // cached pixmap wherever they stand.
    path.addRoundedRect(QRectF(QPointF(0, 0), rect.size()), radius, radius);
    painter.save();
    painter.translate(rect.topLeft());
    paintPathShadows(painter, path, shadows);
    painter.restore();
}

} // namespace lirva::app::ui
