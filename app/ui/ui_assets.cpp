#include "app/ui/ui_assets.h"

#include "app/ui/box_shadow.h"

#include <QtCore/QCache>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QThreadPool>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <future>
#include <memory>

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

namespace {

// The decoded sizes, and the decodes running on the pool, by path and size.
struct DecodedAssets {
    QMutex mutex;
    QCache<QString, QImage> decoded{16 * 1024 * 1024};
    QHash<QString, std::shared_future<QImage>> running;
    // Running decodes whose picture is not to be kept.
    QSet<QString> forgotten;
};

// Never destroyed: a decode on the pool may still finish as the program ends.
DecodedAssets &decodedAssets() {
    static auto *assets = new DecodedAssets;
    return *assets;
}

// The thread of the decodes started ahead. Not the shared pool: a decodeAt
// waits for a decode started ahead, which on the shared pool could sit
// queued behind jobs that themselves wait (on the caller, or on a decodeAt
// of their own). Its jobs only decode, so a wait for one always ends. Never
// destroyed either; the program's end waits for its job (a post routine
// runs while the application object goes, before Qt's own statics do).
QThreadPool &prefetchThread() {
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        threads->setObjectName(QStringLiteral("lirva-asset-prefetch"));
        qAddPostRoutine([]() { prefetchThread().waitForDone(); });
        return threads;
    }();
    return *pool;
}

QString decodedKey(const QString &path, const QSize &pixelSize) {
    return path + u'@' + QString::number(pixelSize.width()) + u'x' +
           QString::number(pixelSize.height());
}

} // namespace

QImage UiAssets::decodeAt(const QString &path, const QSize &pixelSize) {
    // The bundled pictures never change, and a grid asks for the same one at
    // the same size once per tile (and placeholders once per paint): each
    // size is decoded once and shared.
    DecodedAssets &assets = decodedAssets();
    const QString key = decodedKey(path, pixelSize);
    std::shared_future<QImage> running;
    {
        const QMutexLocker lock(&assets.mutex);
        if (const QImage *hit = assets.decoded.object(key)) {
            return *hit;
        }
        running = assets.running.value(key);
    }
    if (running.valid()) {
        // A decode ahead that failed leaves the picture to this one.
        if (QImage ahead = running.get(); !ahead.isNull()) {
            return ahead;
        }
    }
    QImage image = decodeAssetAt(path, pixelSize);
    if (!image.isNull()) {
        const QMutexLocker lock(&assets.mutex);
        assets.decoded.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
    }
    return image;
}

void UiAssets::prefetchAt(const QString &path, const QSize &pixelSize) {
    DecodedAssets &assets = decodedAssets();
    const QString key = decodedKey(path, pixelSize);
    auto promise = std::make_shared<std::promise<QImage>>();
    {
        const QMutexLocker lock(&assets.mutex);
        if (assets.decoded.contains(key) || assets.running.contains(key)) {
            return;
        }
        assets.running.insert(key, promise->get_future().share());
    }
    prefetchThread().start([path, pixelSize, key, promise]() {
        QImage image;
        try {
            image = decodeAssetAt(path, pixelSize);
        } catch (...) {
            // A failed decode leaves the picture to decodeAt's own.
        }
        DecodedAssets &assets = decodedAssets();
        {
            const QMutexLocker lock(&assets.mutex);
            if (!assets.forgotten.remove(key) && !image.isNull()) {
                assets.decoded.insert(key, new QImage(image),
                                      qMax<qsizetype>(1, image.sizeInBytes()));
            }
            assets.running.remove(key);
        }
        promise->set_value(std::move(image));
    });
}

void UiAssets::forget(const QString &path, const QSize &pixelSize) {
    DecodedAssets &assets = decodedAssets();
    const QString key = decodedKey(path, pixelSize);
    const QMutexLocker lock(&assets.mutex);
    assets.decoded.remove(key);
    if (assets.running.contains(key)) {
        assets.forgotten.insert(key);
    }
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
