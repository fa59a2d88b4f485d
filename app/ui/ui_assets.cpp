#include "app/ui/ui_assets.h"

#include "app/ui/box_shadow.h"

#include <QtCore/QCache>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

static void lirvaInitUiAssets() {
    Q_INIT_RESOURCE(ui_assets);
}

namespace lirva::app::ui {

void UiAssets::ensureLoaded() {
    static const bool loaded = [] {
        lirvaInitUiAssets();
        return true;
    }();
    Q_UNUSED(loaded);
}

QImage UiAssets::decodeAt(const QString &path, const QSize &pixelSize) {
    // The bundled pictures never change, and a grid asks for the same one at
    // the same size once per tile (and placeholders once per paint): each
    // size is decoded once and shared.
    static QMutex mutex;
    static QCache<QString, QImage> decoded(16 * 1024 * 1024);
    const QString key = path + u'@' + QString::number(pixelSize.width()) + u'x' +
                        QString::number(pixelSize.height());
    {
        const QMutexLocker lock(&mutex);
        if (const QImage *hit = decoded.object(key)) {
            return *hit;
        }
    }
    QImage image = decodeAssetAt(path, pixelSize);
    if (!image.isNull()) {
        const QMutexLocker lock(&mutex);
        decoded.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
    }
    return image;
}

QImage UiAssets::decodeAssetAt(const QString &path, const QSize &pixelSize) {
    ensureLoaded();
    QImageReader reader(path);
    const QSize source = reader.size();
    if (!source.isValid() || pixelSize.isEmpty()) {
        return {};
    }
    const qreal scale = qMax(static_cast<qreal>(pixelSize.width()) / source.width(),
                             static_cast<qreal>(pixelSize.height()) / source.height());
    const QSize scaled(qCeil(source.width() * scale), qCeil(source.height() * scale));
    reader.setScaledSize(scaled);
    reader.setScaledClipRect(QRect(QPoint((scaled.width() - pixelSize.width()) / 2,
                                          (scaled.height() - pixelSize.height()) / 2),
                                   pixelSize));
    return reader.read();
}

void paintBrandMark(QPainter &painter, const QRectF &box, const QColor &color) {
    UiAssets::ensureLoaded();
    static QSvgRenderer renderer(QString::fromLatin1(UiAssets::kBrandMark));
    if (!renderer.isValid()) {
        return;
    }
    const qreal edge = 0.6 * qMin(box.width(), box.height());
    const QRectF target(box.center().x() - edge / 2, box.center().y() - edge / 2, edge, edge);
    // Drawn as a silhouette in the requested colour.
    const qreal dpr = devicePixelScale(painter);
    QImage mask(qCeil(edge * dpr), qCeil(edge * dpr), QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(dpr);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, edge, edge));
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(0, 0, edge, edge), color);
    }
    painter.drawImage(target, mask);
}

} // namespace lirva::app::ui
