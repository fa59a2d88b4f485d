/*
 * Loads artwork through three levels: decoded squares in memory, downloaded files on disk, then
 * the network. `loadAsync` walks them in that order, and what a lower level finds is put into
 * memory for the next call. Reading, decoding and writing files run on the worker pool, while the
 * cache index is touched only in the coroutine itself, between its waits. Failed downloads and
 * undecodable bytes reach the caller as `ImageLoadError`.
 */
#include "app/components/images/image_loader.h"

#include "app/components/images/image_cache_manager.h"
#include "app/components/images/image_decode.h"
#include "app/services/network/https/http_client.h"
#include "app/services/network/https/transport_error.h"
#include "utils/image_cache.h"
#include "utils/qt_scheduler.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <qcoro/qcorofuture.h>

namespace lirva::app::components::images {

namespace {

ImageLoader *&imageLoaderOverride() {
    static ImageLoader *loader = nullptr;
    return loader;
}

// Memory holds decoded squares, so the edge is part of the key: one URL at 100 and at 200 pixels
// makes two entries ("...#100" and "...#200"), though both share one file on disk.
QString imageLoaderMemoryKey(const QString &url, int pixelEdge) {
    return url + QStringLiteral("#") + QString::number(pixelEdge);
}

// Reads a cached file (bounded) and decodes it; null when either fails.
QImage imageLoaderDecodeFile(const QString &path, int pixelEdge) {
    QFile file(path);
    // The size is checked before `readAll`, so an oversized file is never pulled into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > ImageCacheManager::kMaxFileBytes) {
        return {};
    }
    return decodeImageAtEdge(file.readAll(), pixelEdge);
}

// Writes a download atomically, so a crash leaves no half-written file.
bool imageLoaderWriteFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(bytes);
    // Only `commit` moves the finished file to its real name. It also returns false if the write
    // before it failed, so that result needs no check of its own.
    return file.commit();
}

} // namespace

// Named types for what the loading coroutine keeps across its waits: a type
// local to this file or to the function would give its frame no linkage.
namespace image_loader_detail {

// The two results are separate because a picture can be shown even when its file could not be
// written.
struct Decoded {
    QImage image;
    bool stored = false;
};

QImage readCached(const QString &path, int pixelEdge) {
    return imageLoaderDecodeFile(path, pixelEdge);
}

// Decodes first, so bytes that are not a picture do not reach the disk. The file gets the bytes as
// downloaded, not the scaled square, so another edge can be decoded from it later.
Decoded decodeAndStore(const QByteArray &bytes, int pixelEdge, const QString &target) {
    Decoded result;
    result.image = decodeImageAtEdge(bytes, pixelEdge);
    if (!result.image.isNull()) {
        result.stored = imageLoaderWriteFile(target, bytes);
    }
    return result;
}

} // namespace image_loader_detail

ImageLoader::ImageLoader(services::network::HttpClient &client, ImageCacheManager &disk,
                         utils::ImageCache &memory)
    : m_client(&client), m_disk(&disk), m_memory(&memory) {}

ImageLoader &ImageLoader::shared() {
    if (ImageLoader *loader = imageLoaderOverride()) {
        return *loader;
    }
    // Declared before the loader, which keeps a pointer to it: statics are destroyed in reverse
    // order, so the client outlives the loader.
    static services::network::HttpClient client(utils::QtScheduler::instance(), [] {
        services::network::ClientSettings settings;
        // Artwork that does not arrive in time is a placeholder, not a wait.
        settings.connectTimeoutMs = 20'000;
        settings.receiveTimeoutMs = 20'000;
        settings.sendTimeoutMs = 20'000;
        return settings;
    }());
    // The disk cache is picked once, on first use. A later `ImageCacheManager::setShared` does not
    // reach this loader.
    static ImageLoader loader(client, ImageCacheManager::shared(), utils::ImageCache::instance());
    return loader;
}

void ImageLoader::setShared(ImageLoader *loader) {
    imageLoaderOverride() = loader;
}

// Puts an already decoded picture where `loadAsync` looks first, so a load of the same URL and
// edge returns without disk or network.
void ImageLoader::remember(const QString &url, int pixelEdge, const QImage &image) {
    m_memory->insert(imageLoaderMemoryKey(url, pixelEdge), image);
}

// The URL is taken by value because the coroutine's frame keeps it across the waits, when the
// caller's string may be gone.
QCoro::Task<QImage> ImageLoader::loadAsync(QString url, int pixelEdge) {
    const QString memoryKey = imageLoaderMemoryKey(url, pixelEdge);
    if (std::optional<QImage> cached = m_memory->find(memoryKey)) {
        co_return *cached;
    }
    if (const std::optional<QString> path = m_disk->freshFile(url)) {
        const QString filePath = *path;
        // Started first: g++ 12 destroys a temporary with captures in a
        // co_await expression twice.
        QFuture<QImage> reading =
            QtConcurrent::run(&image_loader_detail::readCached, filePath, pixelEdge);
        QImage fromDisk = co_await reading;
        if (!fromDisk.isNull()) {
            m_memory->insert(memoryKey, fromDisk);
            co_return fromDisk;
        }
        // Truncated or damaged on disk: dropped, and fetched again below.
        m_disk->remove(url);
    }

    // Counts attempts, not successes: it goes up before the request is sent.
    ++m_networkFetches;
    QByteArray bytes;
    try {
        services::network::RequestOptions request =
            m_client->newRequest(QStringLiteral("GET"), QUrl(url));
        services::network::HttpResponse response = co_await m_client->fetch(std::move(request));
        bytes = response.rawBody;
    } catch (const std::exception &error) {
        // Rethrown as the loader's own type with the cause's text kept, so callers can handle one
        // kind of error.
        throw ImageLoadError(std::string("Artwork download failed: ") + error.what());
    }
    // The same limit applies when a cached file is read back, so a file stored here is not refused
    // later for its size.
    if (bytes.isEmpty() || bytes.size() > ImageCacheManager::kMaxFileBytes) {
        throw ImageLoadError("Artwork download was empty or too large");
    }
    // Worked out before the work is handed over, so the worker gets a plain path and does not
    // touch the cache manager.
    const QString target = m_disk->filePathFor(url);
    QFuture<image_loader_detail::Decoded> decoding =
        QtConcurrent::run(&image_loader_detail::decodeAndStore, bytes, pixelEdge, target);
    image_loader_detail::Decoded decoded = co_await decoding;
    // A null image also means nothing was written, so there is no file to remove.
    if (decoded.image.isNull()) {
        throw ImageLoadError("Artwork is not a picture");
    }
    // A failed write costs only the disk copy: the picture is still remembered and returned, and
    // can be downloaded again once memory lets it go.
    if (decoded.stored) {
        m_disk->recordStored(url);
    }
    m_memory->insert(memoryKey, decoded.image);
    co_return decoded.image;
}

} // namespace lirva::app::components::images
