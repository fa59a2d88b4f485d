#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QtGlobal>
#include <QtGui/QColor>

class QPainter;
class QPainterPath;
class QImage;

namespace lirva::app::ui {

// One box shadow: a blurred copy of the shape, grown by `spread`, moved by
// `offset`.
struct BoxShadow {
    QColor color;
    QPointF offset;
    qreal blur = 0;
    qreal spread = 0;

    friend bool operator==(const BoxShadow &, const BoxShadow &) = default;
};

// How many device pixels one logical pixel of `painter` covers: the pixel
// ratio of the device actually painted on (a widget rendered into a 2x
// pixmap reports 1 itself) times the painter's own scale. Cached rasters
// are made at this ratio so they land one pixel on one pixel.
[[nodiscard]] qreal devicePixelScale(const QPainter &painter);

// Paints `shadow` under the rounded rectangle `rect`. The blurred shape is
// cached by size, radius, blur and device pixel ratio, so repaints only
// draw a pixmap. `cacheKey`, when given, receives its key in QPixmapCache:
// for a view whose shadow no other view draws, to drop it when it goes.
void paintBoxShadow(QPainter &painter, const QRectF &rect, double radius, const BoxShadow &shadow,
                    QString *cacheKey = nullptr);

// A blur of `image`'s alpha in place (three box passes, close to a Gaussian
// of the given radius in device pixels).
void blurAlpha(QImage &image, int radius);

// A Gaussian-like blur of every channel of `image` in place, `sigma` in
// device pixels (the backdrop of panels that lie over content).
void blurImage(QImage &image, qreal sigma);

} // namespace lirva::app::ui
