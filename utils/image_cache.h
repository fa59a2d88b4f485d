#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <list>
#include <optional>

namespace lirva::utils {

// In-memory cache of decoded images, bounded both by count and by bytes;
// the least recently used images go first.
class ImageCache {
public:
    static constexpr int kDefaultMaximumSize = 1000;
    static constexpr qint64 kDefaultMaximumSizeBytes = 100LL * 1024 * 1024;

    void setMaximumSize(int count);
    void setMaximumSizeBytes(qint64 bytes);
    [[nodiscard]] int maximumSize() const { return m_maxCount; }
    [[nodiscard]] qint64 maximumSizeBytes() const { return m_maxBytes; }

    void insert(const QString &key, const QImage &image);
    [[nodiscard]] std::optional<QImage> find(const QString &key);
    void clear();

    [[nodiscard]] int count() const { return static_cast<int>(m_entries.size()); }
    [[nodiscard]] qint64 currentSizeBytes() const { return m_bytes; }

    // The application's one image cache.
    static ImageCache &instance();

private:
    struct Entry {
        QString key;
        QImage image;
        qint64 bytes;
    };
    void evict();

    int m_maxCount = kDefaultMaximumSize;
    qint64 m_maxBytes = kDefaultMaximumSizeBytes;
    qint64 m_bytes = 0;
    std::list<Entry> m_entries; // front = most recently used
    QHash<QString, std::list<Entry>::iterator> m_index;
};

} // namespace lirva::utils
