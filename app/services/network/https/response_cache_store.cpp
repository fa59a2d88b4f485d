/*
 * Holds replies in memory and drops the least recently used ones when their total size passes the
 * limit. The map finds a reply by key, and each slot points to its key's place in the order list.
 * Map, list and byte total describe the same entries, so they have to change together.
 */
#include "app/services/network/https/response_cache_store.h"

#include <QtCore/QUuid>

namespace lirva::app::services::network {

ResponseCacheStore::ResponseCacheStore(qsizetype maxTotalBytes, qsizetype maxEntryBytes)
    : m_maxTotalBytes(maxTotalBytes), m_maxEntryBytes(maxEntryBytes) {}

QString ResponseCacheStore::keyFor(const QUrl &url) {
    // The URL namespace of RFC 4122.
    static const QUuid kUrlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    return QUuid::createUuidV5(kUrlNamespace, url.toString(QUrl::FullyEncoded))
        .toString(QUuid::WithoutBraces);
}

std::optional<CachedResponse> ResponseCacheStore::get(const QString &key) {
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        return std::nullopt;
    }
    // splice moves the node without invalidating iterators, so the slot's position stays right.
    m_order.splice(m_order.begin(), m_order, found->second.position);
    return found->second.response;
}

bool ResponseCacheStore::put(const QString &key, CachedResponse entry) {
    // Measured before the entry is moved into its slot.
    const qsizetype size = entry.byteSize();
    if (!fits(size)) {
        return false;
    }
    // Removing an older entry first keeps its bytes from being counted twice and its key from
    // being listed twice.
    remove(key);
    m_order.push_front(key);
    m_entries.emplace(key, Slot{std::move(entry), m_order.begin()});
    m_totalBytes += size;
    // At 7,300,000 bytes, adding 100,000 passes the default 7,340,032, so keys go from the back;
    // the new one, at the front, would go last.
    while (m_totalBytes > m_maxTotalBytes && !m_order.empty()) {
        remove(m_order.back());
    }
    return true;
}

void ResponseCacheStore::remove(const QString &key) {
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        return;
    }
    m_totalBytes -= found->second.response.byteSize();
    // The key may refer to this very list node, as it does during eviction, so it must not be used
    // after this; the map entry is erased by iterator.
    m_order.erase(found->second.position);
    m_entries.erase(found);
}

void ResponseCacheStore::clear() {
    m_entries.clear();
    m_order.clear();
    m_totalBytes = 0;
}

} // namespace lirva::app::services::network
