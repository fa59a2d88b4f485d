/*
 * Keeps images in a list ordered by last use, with a hash from key to list position so that a
 * lookup need not walk the list. The list, the hash and the byte total describe the same entries
 * and must change together. No method takes a lock, so callers must keep calls from overlapping.
 */
#include "utils/image_cache.h"

namespace lirva::utils {

void ImageCache::setMaximumSize(int count) {
    m_maxCount = std::max(count, 0);
    evict();
}

void ImageCache::setMaximumSizeBytes(qint64 bytes) {
    m_maxBytes = std::max<qint64>(bytes, 0);
    evict();
}

void ImageCache::insert(const QString &key, const QImage &image) {
    // The old entry goes first, even if the new image is then refused, so a stale image is not
    // served.
    if (const auto it = m_index.find(key); it != m_index.end()) {
        m_bytes -= it.value()->bytes;
        m_entries.erase(it.value());
        m_index.erase(it);
    }
    const qint64 bytes = image.sizeInBytes();
    // An image larger than the whole budget would only flush everything else.
    if (bytes > m_maxBytes || m_maxCount == 0) {
        return;
    }
    m_entries.push_front(Entry{key, image, bytes});
    m_index.insert(key, m_entries.begin());
    m_bytes += bytes;
    evict();
}

std::optional<QImage> ImageCache::find(const QString &key) {
    const auto it = m_index.find(key);
    if (it == m_index.end()) {
        return std::nullopt;
    }
    // Splicing moves the node without invalidating its iterator, so the hash needs no update.
    m_entries.splice(m_entries.begin(), m_entries, it.value());
    return m_entries.front().image;
}

void ImageCache::clear() {
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

void ImageCache::evict() {
    while (!m_entries.empty() &&
           (static_cast<int>(m_entries.size()) > m_maxCount || m_bytes > m_maxBytes)) {
        // This refers into the list node, so its size and key must be used before pop_back
        // destroys it.
        const Entry &last = m_entries.back();
        m_bytes -= last.bytes;
        m_index.remove(last.key);
        m_entries.pop_back();
    }
}

ImageCache &ImageCache::instance() {
    static ImageCache cache;
    return cache;
}

} // namespace lirva::utils
