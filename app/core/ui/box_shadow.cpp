/*
 * Draws a soft shadow as a cached pixmap. A black rounded rectangle is rendered at device
 * resolution with room around it, its alpha is blurred, and the result is tinted and stored in the
 * pixmap cache, so later paints with the same key just draw it. The blur works on alpha alone,
 * first along rows and then along columns.
 */
#include "app/core/ui/box_shadow.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmapCache>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lirva::app::core::ui {

namespace {

// Box average with a running sum, so the cost per sample doesn't grow with the radius. Samples
// past either end repeat the edge value, which needs a line that isn't empty. With radius 1 the
// window is 3, and {0, 0, 255, 0, 0} becomes {0, 85, 85, 85, 0}.
void boxShadowPass(std::vector<int> &line, int radius) {
    const int n = static_cast<int>(line.size());
    std::vector<int> out(line.size());
    int sum = 0;
    const int window = 2 * radius + 1;
    for (int i = -radius; i <= radius; ++i) {
        sum += line[std::clamp(i, 0, n - 1)];
    }
    for (int i = 0; i < n; ++i) {
        out[i] = sum / window;
        sum += line[std::clamp(i + radius + 1, 0, n - 1)] - line[std::clamp(i - radius, 0, n - 1)];
    }
    line.swap(out);
}

} // namespace

void blurAlpha(QImage &image, int radius) {
    if (radius <= 0 || image.isNull()) {
        return;
    }
    // The row casts to QRgb below rely on 32-bit pixels, whatever format came in.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes come close to a Gaussian, and their reaches add up: radius 12 gives r = 4,
    // so alpha spreads 12 pixels. The minimum of 1 keeps a radius below 3 from rounding down to no
    // blur.
    const int r = std::max(1, radius / 3);
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line;
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        line.assign(w, 0);
        for (int x = 0; x < w; ++x)
            line[x] = qAlpha(row[x]);
        for (int pass = 0; pass < 3; ++pass)
            boxShadowPass(line, r);
        for (int x = 0; x < w; ++x)
            row[x] = qRgba(0, 0, 0, line[x]);
    }
    for (int x = 0; x < w; ++x) {
        line.assign(h, 0);
        for (int y = 0; y < h; ++y)
            line[y] = qAlpha(reinterpret_cast<QRgb *>(image.scanLine(y))[x]);
        for (int pass = 0; pass < 3; ++pass)
            boxShadowPass(line, r);
        for (int y = 0; y < h; ++y)
            reinterpret_cast<QRgb *>(image.scanLine(y))[x] = qRgba(0, 0, 0, line[y]);
    }
}

void paintBoxShadow(QPainter &painter, const QRectF &rect, double radius, const BoxShadow &shadow) {
    if (shadow.color.alpha() == 0) {
        return;
    }
    // A negative spread shrinks the shape, possibly to nothing, hence the check that follows.
    const QRectF shape =
        rect.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
    if (shape.width() <= 0 || shape.height() <= 0) {
        return;
    }
    const qreal dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    // Room on both sides for the blur to fade out: a 100 by 40 shape with blur 12 gets a 124 by 64
    // image.
    const int margin = static_cast<int>(std::ceil(shadow.blur));
    const QSize logical(static_cast<int>(std::ceil(shape.width())) + 2 * margin,
                        static_cast<int>(std::ceil(shape.height())) + 2 * margin);
    const double r = std::max(0.0, radius + shadow.spread);
    const QString key = QStringLiteral("lirva-shadow:%1x%2:%3:%4:%5:%6")
                            .arg(logical.width())
                            .arg(logical.height())
                            .arg(r)
                            .arg(shadow.blur)
                            .arg(dpr)
                            .arg(shadow.color.rgba(), 0, 16);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        QImage mask(logical * dpr, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the blur reads and replaces the image.
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(dpr, dpr);
            QPainterPath path;
            path.addRoundedRect(QRectF(margin, margin, shape.width(), shape.height()), r, r);
            p.fillPath(path, Qt::black);
        }
        // Blur "radius" of a box shadow reads as twice the deviation.
        blurAlpha(mask, static_cast<int>(std::round(shadow.blur * dpr)));
        QPainter tint(&mask);
        // SourceIn keeps the blurred alpha as coverage and takes the colour from the fill, so a
        // translucent shadow colour thins it further.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(mask.rect(), shadow.color);
        tint.end();
        pixmap = QPixmap::fromImage(mask);
        pixmap.setDevicePixelRatio(dpr);
        QPixmapCache::insert(key, pixmap);
    }
    // Stepping back by the margin puts the shape itself, not the edge of its blur, at the offset
    // position.
    painter.drawPixmap(shape.topLeft() + shadow.offset - QPointF(margin, margin), pixmap);
}

} // namespace lirva::app::core::ui
