/*
 * Turns picture bytes into a square of exactly the asked edge. The size the header claims is
 * checked before any pixels are decoded; then the reader is told to scale and crop as it reads,
 * and a last crop covers formats that do not.
 */
#include "app/components/images/image_decode.h"

#include <QtCore/QBuffer>
#include <QtGui/QImageReader>

namespace lirva::app::components::images {

QImage decodeImageAtEdge(const QByteArray &bytes, int pixelEdge) {
    if (pixelEdge < 1 || bytes.isEmpty()) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // A decode of the scaled picture never needs more than this (MB).
    reader.setAllocationLimit(256);
    const QSize source = reader.size();
    if (!source.isValid() || source.width() > kMaxSourceEdge || source.height() > kMaxSourceEdge) {
        return {};
    }
    // The larger ratio makes both sides cover the square. A 400x200 source at edge 100 has ratios
    // 0.25 and 0.5; 0.5 gives 200x100, and the clip starts at x = 50.
    const qreal scale = qMax(static_cast<qreal>(pixelEdge) / source.width(),
                             static_cast<qreal>(pixelEdge) / source.height());
    // The small subtraction keeps a rounding error just above 100 from becoming 101, and `qMax`
    // keeps the result from falling below the edge.
    const QSize scaled(qMax(pixelEdge, qCeil(source.width() * scale - 1e-9)),
                       qMax(pixelEdge, qCeil(source.height() * scale - 1e-9)));
    reader.setScaledSize(scaled);
    if (scaled != QSize(pixelEdge, pixelEdge)) {
        reader.setScaledClipRect(QRect((scaled.width() - pixelEdge) / 2,
                                       (scaled.height() - pixelEdge) / 2, pixelEdge, pixelEdge));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    if (image.size() != QSize(pixelEdge, pixelEdge)) {
        // A format that ignores the clip gives the whole scaled picture.
        image = image.copy(QRect((image.width() - pixelEdge) / 2, (image.height() - pixelEdge) / 2,
                                 pixelEdge, pixelEdge));
    }
    // `QPainter` blends premultiplied pixels fastest, so the conversion is paid once here and not
    // at each paint.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace lirva::app::components::images
