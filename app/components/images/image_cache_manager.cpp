/*
 * Keeps an index in memory of the artwork files on disk, keyed by their hashed names. The first
 * call that needs the index builds it from the folder's file times; later calls change the index
 * and the files together. Storing takes three steps: ask `filePathFor` for the path, write the
 * file there, then call `recordStored`, which makes it known and evicts any surplus. Lookups
 * refresh the time of last use, which decides what eviction takes first.
 */
#include "app/components/images/image_cache_manager.h"

#include "utils/qt_scheduler.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <algorithm>
#include <vector>

namespace lirva::app::components::images {

namespace {

constexpr const char *kImageCacheSuffix = ".img";

// Returns the pointer by reference so that `setShared` can assign through it.
ImageCacheManager *&imageCacheOverride() {
    static ImageCacheManager *cache = nullptr;
    return cache;
}

} // namespace

ImageCacheManager::ImageCacheManager(QString root, utils::Clock &clock, int maxFiles,
                                     qint64 stalePeriodMs)
    : m_directory(QDir(root).filePath(QString::fromLatin1(kStoreKey)))
    , m_clock(&clock)
    , m_maxFiles(maxFiles)
    , m_stalePeriodMs(stalePeriodMs) {}

ImageCacheManager &ImageCacheManager::shared() {
    if (ImageCacheManager *cache = imageCacheOverride()) {
        return *cache;
    }
    static ImageCacheManager cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
                                   utils::QtScheduler::instance());
    return cache;
}

// The cache is not owned: the caller keeps it alive until another one, or null, is set.
void ImageCacheManager::setShared(ImageCacheManager *cache) {
    imageCacheOverride() = cache;
}

QString ImageCacheManager::fileNameFor(const QString &url) {
    return QString::fromLatin1(
               QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex()) +
           QLatin1String(kImageCacheSuffix);
}

QString ImageCacheManager::filePathFor(const QString &url) const {
    return QDir(m_directory).filePath(fileNameFor(url));
}

void ImageCacheManager::scan() {
    if (m_scanned) {
        return;
    }
    m_scanned = true;
    QDir().mkpath(m_directory);
    const QFileInfoList files =
        QDir(m_directory)
            .entryInfoList({QStringLiteral("*") + QLatin1String(kImageCacheSuffix)}, QDir::Files);
    // The modification time holds the moment of download and the access time the last use,
    // matching what `touch` writes.
    for (const QFileInfo &file : files) {
        m_entries.insert(file.fileName(),
                         Entry{file.fileTime(QFile::FileModificationTime).toMSecsSinceEpoch(),
                               file.fileTime(QFile::FileAccessTime).toMSecsSinceEpoch()});
    }
    // The folder may hold more files than this instance allows, so it is trimmed before the first
    // answer.
    evict();
}

void ImageCacheManager::touch(const QString &name, const Entry &entry) const {
    QFile file(QDir(m_directory).filePath(name));
    // `ReadWrite` keeps the contents, where `WriteOnly` alone would truncate the picture. If the
    // open fails, the new times live on only in the index, and the next run reads whatever times
    // the file has.
    if (file.open(QIODevice::ReadWrite)) {
        file.setFileTime(QDateTime::fromMSecsSinceEpoch(entry.storedMs, Qt::UTC),
                         QFile::FileModificationTime);
        file.setFileTime(QDateTime::fromMSecsSinceEpoch(entry.usedMs, Qt::UTC),
                         QFile::FileAccessTime);
    }
}

std::optional<QString> ImageCacheManager::freshFile(const QString &url) {
    scan();
    const QString name = fileNameFor(url);
    const auto found = m_entries.find(name);
    if (found == m_entries.end()) {
        return std::nullopt;
    }
    const qint64 now = m_clock->nowMs();
    // The age counts from the download, and use does not extend it. With the default 17 days a
    // file is still served after 16 days and 23 hours, and is removed at exactly 17 days.
    if (now - found->storedMs >= m_stalePeriodMs) {
        m_entries.erase(found);
        QFile::remove(QDir(m_directory).filePath(name));
        return std::nullopt;
    }
    found->usedMs = now;
    touch(name, *found);
    return QDir(m_directory).filePath(name);
}

void ImageCacheManager::recordStored(const QString &url) {
    scan();
    const qint64 now = m_clock->nowMs();
    const QString name = fileNameFor(url);
    // Without a file on disk no entry is made, so a failed write does not take up a place in the
    // count.
    if (!QFileInfo::exists(QDir(m_directory).filePath(name))) {
        return;
    }
    const Entry entry{now, now};
    m_entries.insert(name, entry);
    touch(name, entry);
    evict();
}

void ImageCacheManager::remove(const QString &url) {
    scan();
    const QString name = fileNameFor(url);
    m_entries.remove(name);
    QFile::remove(QDir(m_directory).filePath(name));
}

int ImageCacheManager::fileCount() {
    scan();
    return static_cast<int>(m_entries.size());
}

void ImageCacheManager::evict() {
    if (m_entries.size() <= m_maxFiles) {
        return;
    }
    // The names are collected first, because removing from the hash while iterating over it would
    // invalidate the iterator.
    std::vector<std::pair<qint64, QString>> byUse;
    byUse.reserve(static_cast<std::size_t>(m_entries.size()));
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        byUse.emplace_back(it->usedMs, it.key());
    }
    // Pairs sort by last use, then by name on equal times. With 503 entries and a maximum of 500,
    // the first three go.
    std::sort(byUse.begin(), byUse.end());
    const auto excess = static_cast<std::size_t>(m_entries.size() - m_maxFiles);
    for (std::size_t i = 0; i < excess; ++i) {
        m_entries.remove(byUse[i].second);
        QFile::remove(QDir(m_directory).filePath(byUse[i].second));
    }
}

} // namespace lirva::app::components::images
