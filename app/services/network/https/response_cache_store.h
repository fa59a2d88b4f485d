#pragma once

#include "app/services/network/https/http_headers.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <list>
#include <optional>
#include <unordered_map>

namespace lirva::app::services::network {

// One stored reply: status, headers and the body as UTF-8 JSON text (or the
// reply's own text when it was not JSON).
struct CachedResponse {
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;
    bool bodyIsJson = true;
    // Monotonic time after which the entry is no longer served.
    qint64 maxStaleAtMs = 0;

    [[nodiscard]] qsizetype byteSize() const { return body.size() + headers.byteSize(); }
};

// An in-memory least-recently-used store of replies, bounded in all and per
// entry. Used from the UI loop only.
class ResponseCacheStore {
public:
    static constexpr qsizetype kDefaultMaxTotalBytes = 7'340'032;
    static constexpr qsizetype kDefaultMaxEntryBytes = 512'000;

    explicit ResponseCacheStore(qsizetype maxTotalBytes = kDefaultMaxTotalBytes,
                                qsizetype maxEntryBytes = kDefaultMaxEntryBytes);

    // The cache key of an address: a name-based (version 5) UUID of the full
    // address text in the URL namespace.
    [[nodiscard]] static QString keyFor(const QUrl &url);

    // Whether an entry of `size` bytes may be stored at all; asked before a
    // body is prepared for the store.
    [[nodiscard]] bool fits(qsizetype size) const { return size <= m_maxEntryBytes; }

    // Marks the entry as most recently used.
    [[nodiscard]] std::optional<CachedResponse> get(const QString &key);
    // False (and nothing stored) when the entry is larger than one entry may
    // be; otherwise evicts the least recently used entries until all fit.
    bool put(const QString &key, CachedResponse entry);
    void remove(const QString &key);
    void clear();

    [[nodiscard]] std::size_t count() const { return m_entries.size(); }
    [[nodiscard]] qsizetype totalBytes() const { return m_totalBytes; }
    [[nodiscard]] bool contains(const QString &key) const { return m_entries.contains(key); }

private:
    struct Slot {
        CachedResponse response;
        std::list<QString>::iterator position;
    };

    qsizetype m_maxTotalBytes;
    qsizetype m_maxEntryBytes;
    qsizetype m_totalBytes = 0;
    // Most recently used first.
    std::list<QString> m_order;
    std::unordered_map<QString, Slot> m_entries;
};

} // namespace lirva::app::services::network
