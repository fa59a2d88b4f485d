/*
 * Paints single-colour glyphs with optional blurred shadows, and offers them as a widget. A glyph
 * first becomes a white mask in device pixels, from an SVG resource or, for the two artist glyphs,
 * from painter paths; tinting then replaces the white. paintGlyph() looks for finished pixmaps in
 * QPixmapCache and builds the mask when a lookup fails. Mirroring flips the painter and not the
 * pixmap, so both directions share the cached entries.
 */
#include "app/components/lirva_icon.h"

#include "app/ui/box_shadow.h"

#include <QtCore/QEvent>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmapCache>
#include <QtSvg/QSvgRenderer>

#include <cmath>
#include <numbers>

namespace lirva::app::components {

namespace {

// The glyph's coverage at `pixels` device pixels, white on transparent.
QImage lirvaIconMask(Glyph glyph, int pixels) {
    QImage mask(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    if (LirvaIcon::isArtistPreference(glyph)) {
        paintArtistPreference(p, QRectF(0, 0, pixels, pixels), glyph == Glyph::followArtist,
                              Qt::white);
    } else {
        QSvgRenderer renderer(glyphResource(glyph));
        renderer.render(&p, QRectF(0, 0, pixels, pixels));
    }
    return mask;
}

// SourceIn keeps the mask's alpha and takes the colour from the fill: a pixel half covered in the
// mask ends up with half the colour's alpha. The mask comes in by value, so the caller's image
// stays white for further tints.
QImage lirvaIconTinted(QImage mask, const QColor &color) {
    QPainter p(&mask);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(mask.rect(), color);
    return mask;
}

} // namespace

void paintArtistPreference(QPainter &painter, const QRectF &box, bool follow, const QColor &color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // The shapes below use a grid of 24 by 24. In a box 48 wide and high the scale is 2, so the
    // head's centre (8, 6) lands at (16, 12) with a radius of 7.
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(8, 6), 3.5, 3.5);
    QPainterPath shoulders;
    shoulders.moveTo(1, 20);
    shoulders.cubicTo(1, 14, 3.5, 12, 8, 12);
    shoulders.cubicTo(12.5, 12, 15, 14, 15, 20);
    shoulders.quadTo(15, 21, 14, 21);
    shoulders.lineTo(2, 21);
    shoulders.quadTo(1, 21, 1, 20);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
    if (follow) {
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            // Ten points stand 36 degrees apart, from the top onwards, with outer radius 5 and
            // inner radius 2.3 in turn. The first is at -90 degrees, which gives (19, 5.5).
            const double angle = i * std::numbers::pi / 5 - std::numbers::pi / 2;
            const double radius = i % 2 == 0 ? 5 : 2.3;
            const QPointF point(19 + radius * std::cos(angle), 10.5 + radius * std::sin(angle));
            i == 0 ? star.moveTo(point) : star.lineTo(point);
        }
        star.closeSubpath();
        painter.drawPath(star);
    } else {
        // The pen width is in grid units too and scales with the box.
        QPen pen(color, 2.4, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(QPointF(16, 7.5), QPointF(22, 13.5));
        painter.drawLine(QPointF(22, 7.5), QPointF(16, 13.5));
    }
    painter.restore();
}

void paintGlyph(QPainter &painter, const QRectF &box, Glyph glyph, const QColor &color,
                const std::vector<GlyphShadow> &shadows) {
    const qreal dpr = ui::devicePixelScale(painter);
    // The width alone sets the size, as masks are square. A box 24 wide at ratio 1.5 gives 36
    // pixels, and the lower bound of 1 keeps an empty box from asking for an image without pixels.
    const int pixels = std::max(1, static_cast<int>(std::lround(box.width() * dpr)));
    const QString base =
        QStringLiteral("lirva-glyph:%1:%2").arg(static_cast<int>(glyph)).arg(pixels);
    // The tinted glyph and each blurred shadow are drawn once per size,
    // ratio and colour: a page shows the same few glyphs on every open.
    QImage mask;
    // Drawn at the first cache miss and then reused by the other shadows and the glyph in this
    // call; when all lookups succeed it is never drawn.
    const auto maskAt = [&mask, glyph, pixels]() -> const QImage & {
        if (mask.isNull()) {
            mask = lirvaIconMask(glyph, pixels);
        }
        return mask;
    };
    for (const GlyphShadow &shadow : shadows) {
        // Room on each side for the blur to run out without a cut edge. Blur 4 and spread 1 at
        // ratio 2 give 10 + 1 = 11 pixels.
        const int margin = static_cast<int>(std::ceil((shadow.blur + shadow.spread) * dpr)) + 1;
        // The ratio is part of this key because the blur radius depends on it: 24 at ratio 2 and
        // 48 at ratio 1 both have 48 pixels, but need different blurs.
        const QString shadowKey = base + QStringLiteral(":shadow:%1:%2:%3:%4")
                                             .arg(shadow.color.rgba(), 0, 16)
                                             .arg(shadow.blur)
                                             .arg(shadow.spread)
                                             .arg(dpr);
        QPixmap shade;
        if (!QPixmapCache::find(shadowKey, &shade)) {
            QImage image(pixels + 2 * margin, pixels + 2 * margin,
                         QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                // The block ends this painter before the blur changes the image's pixels.
                QPainter p(&image);
                p.drawImage(margin, margin, maskAt());
            }
            ui::blurAlpha(image,
                          static_cast<int>(std::lround((shadow.blur + shadow.spread) * dpr)));
            shade = QPixmap::fromImage(lirvaIconTinted(std::move(image), shadow.color));
            QPixmapCache::insert(shadowKey, shade);
        }
        shade.setDevicePixelRatio(dpr);
        // The margin was added in device pixels, so it is divided by the ratio to shift the shadow
        // back in the painter's units.
        painter.drawPixmap(box.topLeft() + shadow.offset - QPointF(margin / dpr, margin / dpr),
                           shade);
    }
    QPixmap maskPixmap;
    const QString maskKey = base + QStringLiteral(":%1").arg(color.rgba(), 0, 16);
    if (!QPixmapCache::find(maskKey, &maskPixmap)) {
        maskPixmap = QPixmap::fromImage(lirvaIconTinted(maskAt(), color));
        QPixmapCache::insert(maskKey, maskPixmap);
    }
    // Set after the lookup, since one cached pixmap can serve 24 at ratio 2 and 48 at ratio 1.
    maskPixmap.setDevicePixelRatio(dpr);
    painter.drawPixmap(box.topLeft(), maskPixmap);
}

void paintGlyphInDirection(QPainter &painter, const QRectF &box, Glyph glyph, const QColor &color,
                           Qt::LayoutDirection direction) {
    if (direction != Qt::RightToLeft) {
        paintGlyph(painter, box, glyph, color);
        return;
    }
    painter.save();
    // With the flip below, x becomes left + right - x, so the glyph stays in its box: for a box
    // from 10 to 34, x 10 lands at 34 and 34 at 10.
    painter.translate(box.left() + box.right(), 0);
    painter.scale(-1, 1);
    paintGlyph(painter, box, glyph, color);
    painter.restore();
}

LirvaIcon::LirvaIcon(Glyph glyph, int size, QColor color, QWidget *parent)
    : QWidget(parent)
    , glyph_(glyph)
    , size_(size)
    , color_(color.isValid() ? color : QColor(Qt::black)) {
    setFixedSize(size_, size_);
    // Clicks pass through to the widget underneath, so an icon inside a button doesn't block it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void LirvaIcon::setGlyph(Glyph glyph) {
    glyph_ = glyph;
    update();
}

void LirvaIcon::setColor(const QColor &color) {
    color_ = color;
    update();
}

void LirvaIcon::setShadows(std::vector<GlyphShadow> shadows) {
    shadows_ = std::move(shadows);
    update();
}

void LirvaIcon::setGlyphSize(int size) {
    size_ = size;
    setFixedSize(size_, size_);
    update();
}

bool LirvaIcon::isArtistPreference(Glyph glyph) {
    return glyph == Glyph::followArtist || glyph == Glyph::unfollowArtist;
}

// The default for glyphs that point along the reading direction; setFollowsReadingDirection()
// overrides it for one icon.
bool LirvaIcon::mirrorsRightToLeft(Glyph glyph) {
    return glyph == Glyph::back || glyph == Glyph::forward;
}

// True flips whatever glyph is set in a right-to-left layout, and false keeps it unflipped there.
// Left to right this has no effect.
void LirvaIcon::setFollowsReadingDirection(bool follows) {
    followsDirection_ = follows;
    update();
}

void LirvaIcon::setMirrored(bool mirrored) {
    mirrored_ = mirrored;
    update();
}

bool LirvaIcon::drawsMirrored() const {
    const bool turns = layoutDirection() == Qt::RightToLeft &&
                       followsDirection_.value_or(mirrorsRightToLeft(glyph_));
    // Two flips cancel out: a back glyph in a right-to-left layout with mirrored_ set is drawn as
    // it is in the resource.
    return turns != mirrored_;
}

void LirvaIcon::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        update();
    }
}

void LirvaIcon::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (drawsMirrored()) {
        // The shift by size_ brings the flipped drawing back into the widget, as the scale alone
        // would put it at negative x. Shadow offsets are flipped along with the glyph.
        p.translate(size_, 0);
        p.scale(-1, 1);
    }
    // The painted artist glyphs draw no shadows.
    paintGlyph(p, QRectF(0, 0, size_, size_), glyph_, color_,
               isArtistPreference(glyph_) ? std::vector<GlyphShadow>{} : shadows_);
}

} // namespace lirva::app::components
