#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>

namespace lirva::utils {
class Clock;
}

namespace lirva::app::components::images {

// The on-disk cache of downloaded artwork files. A file is named after the
// SHA-256 of its URL (never the URL's text, which may hold anything), lives
// for the stale period from its download, and the least recently used files
// go first once there are more than the maximum. Times come from the
// injected clock and are kept as the files' times, so the cache needs no
// index file that could be lost or corrupted. UI thread only; the file
// reads and writes of the loader run on the worker pool.
class ImageCacheManager {
public:
    static constexpr const char *kStoreKey = "image_cache_v6";
    static constexpr qint64 kStalePeriodMs = 17LL * 24 * 60 * 60 * 1000;
    static constexpr int kMaxFiles = 500;
    // A body larger than this is not kept (nor decoded).
    static constexpr qint64 kMaxFileBytes = 16LL * 1024 * 1024;

    // `root`: the folder that holds the store folder.
    ImageCacheManager(QString root, utils::Clock &clock, int maxFiles = kMaxFiles,
                      qint64 stalePeriodMs = kStalePeriodMs);

    // The one cache of the app, made on first use in the user's cache folder.
    [[nodiscard]] static ImageCacheManager &shared();
    // Points `shared()` at another cache (tests); null restores the default.
    static void setShared(ImageCacheManager *cache);

    // The path of the fresh file for `url`, marked as used now; none when
    // there is none or it is stale (a stale file is removed).
    [[nodiscard]] std::optional<QString> freshFile(const QString &url);
    // The path a download for `url` is written to.
    [[nodiscard]] QString filePathFor(const QString &url) const;
    // Records a file the loader has written, then evicts down to the maximum.
    void recordStored(const QString &url);
    // Forgets and deletes the file of `url` (it could not be decoded).
    void remove(const QString &url);

    [[nodiscard]] int fileCount();
    [[nodiscard]] QString storeDirectory() const { return m_directory; }
    [[nodiscard]] static QString fileNameFor(const QString &url);

private:
    struct Entry {
        qint64 storedMs = 0;
        qint64 usedMs = 0;
    };
    void scan();
    void evict();
    void touch(const QString &name, const Entry &entry) const;

    QString m_directory;
    utils::Clock *m_clock;
    int m_maxFiles;
    qint64 m_stalePeriodMs;
    bool m_scanned = false;
    QHash<QString, Entry> m_entries; // by file name
};

} // namespace lirva::app::components::images
