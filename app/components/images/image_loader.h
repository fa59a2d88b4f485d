#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace lirva::utils {
class ImageCache;
}

namespace lirva::app::services::network {
class HttpClient;
}

namespace lirva::app::components::images {

class ImageCacheManager;

// Why an image could not be shown: it did not download, or what came was
// not a picture.
class ImageLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads artwork at an exact pixel edge: from the decoded-image memory cache,
// else the disk cache, else the network through the app's HTTP client.
// Reading files and decoding run on the worker pool. Only a picture that
// decoded is kept, on disk and in memory: a failure is never cached, so the
// next request tries again.
class ImageLoader {
public:
    ImageLoader(services::network::HttpClient &client, ImageCacheManager &disk,
                utils::ImageCache &memory);

    // The loader of the app's views: the shared disk cache, the shared
    // memory cache and a client of its own on the shared network access.
    [[nodiscard]] static ImageLoader &shared();
    static void setShared(ImageLoader *loader);

    // The picture of `url` decoded at `pixelEdge` × `pixelEdge`. Throws
    // ImageLoadError.
    [[nodiscard]] QCoro::Task<QImage> loadAsync(QString url, int pixelEdge);

    // Keeps `image` as the picture of `url` at `pixelEdge`, as if it had been
    // loaded: for pictures the app makes itself (the gallery's samples).
    void remember(const QString &url, int pixelEdge, const QImage &image);

    [[nodiscard]] int networkFetches() const { return m_networkFetches; }

private:
    services::network::HttpClient *m_client;
    ImageCacheManager *m_disk;
    utils::ImageCache *m_memory;
    int m_networkFetches = 0;
};

} // namespace lirva::app::components::images
