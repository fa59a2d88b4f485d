#include "app/ui/box_shadow.h"

#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmapCache>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace lirva::app::ui {

namespace {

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

// Three box passes of `r` over every listed channel of each row, then of
// each column: close to a Gaussian. `channels` are the byte shifts of the
// channels to blur; the others come out as zero.
void blurChannels(QImage &image, int r, std::initializer_list<int> channels) {
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line;
    std::vector<QRgb> out;
    out.assign(std::max(w, h), 0);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(out.begin(), out.begin() + w, 0);
        for (const int shift : channels) {
            line.assign(w, 0);
            for (int x = 0; x < w; ++x)
                line[x] = static_cast<int>((row[x] >> shift) & 0xFF);
            for (int pass = 0; pass < 3; ++pass)
                boxShadowPass(line, r);
            for (int x = 0; x < w; ++x)
                out[x] |= static_cast<QRgb>(line[x] & 0xFF) << shift;
        }
        std::copy(out.begin(), out.begin() + w, row);
    }
    for (int x = 0; x < w; ++x) {
        std::fill(out.begin(), out.begin() + h, 0);
        for (const int shift : channels) {
            line.assign(h, 0);
            for (int y = 0; y < h; ++y)
                line[y] = static_cast<int>(
                    (reinterpret_cast<QRgb *>(image.scanLine(y))[x] >> shift) & 0xFF);
            for (int pass = 0; pass < 3; ++pass)
                boxShadowPass(line, r);
            for (int y = 0; y < h; ++y)
                out[y] |= static_cast<QRgb>(line[y] & 0xFF) << shift;
        }
        for (int y = 0; y < h; ++y)
            reinterpret_cast<QRgb *>(image.scanLine(y))[x] = out[y];
    }
}

} // namespace

void blurAlpha(QImage &image, int radius) {
    if (radius <= 0 || image.isNull()) {
        return;
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    blurChannels(image, std::max(1, radius / 3), {24});
}

void blurImage(QImage &image, qreal sigma) {
    if (sigma <= 0 || image.isNull()) {
        return;
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three boxes of width w have the variance of a Gaussian of sigma when
    // w² = 4σ² + 1; premultiplied channels blur without dark fringes.
    const int r =
        std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    blurChannels(image, r, {0, 8, 16, 24});
}

qreal devicePixelScale(const QPainter &painter) {
    // The device transform holds both the target's pixel ratio and any
    // scale the painter was given; the widget a painter was opened on may
    // be redirected into a device of another ratio.
    const QTransform t = painter.deviceTransform();
    const qreal scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    if (scale > 0 && std::isfinite(scale)) {
        return std::clamp(scale, 0.25, 8.0);
    }
    const QPaintEngine *engine = painter.paintEngine();
    if (engine != nullptr && engine->paintDevice() != nullptr) {
        return engine->paintDevice()->devicePixelRatioF();
    }
    return 1.0;
}

void paintBoxShadow(QPainter &painter, const QRectF &rect, double radius, const BoxShadow &shadow) {
    if (shadow.color.alpha() == 0) {
        return;
    }
    const QRectF shape =
        rect.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
    if (shape.width() <= 0 || shape.height() <= 0) {
        return;
    }
    const qreal dpr = devicePixelScale(painter);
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
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(mask.rect(), shadow.color);
        tint.end();
        pixmap = QPixmap::fromImage(mask);
        pixmap.setDevicePixelRatio(dpr);
        QPixmapCache::insert(key, pixmap);
    }
    painter.drawPixmap(shape.topLeft() + shadow.offset - QPointF(margin, margin), pixmap);
}

} // namespace lirva::app::ui
