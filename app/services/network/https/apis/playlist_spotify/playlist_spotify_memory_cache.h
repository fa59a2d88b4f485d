#pragma once

#include "app/services/network/https/apis/playlist_spotify/playlist_spotify.h"
#include "utils/clock.h"

#include <QtCore/QHash>

#include <list>
#include <optional>

namespace lirva::app::services::network {

// Imported playlists kept in memory for a day, least recently used first out
// once an entry or byte limit is passed. A playlist's size is estimated as
// twice the UTF-16 length of its JSON text.
class PlaylistSpotifyMemoryCache {
public:
    static constexpr qint64 kTimeToLiveMs = 24LL * 60 * 60 * 1000;

    PlaylistSpotifyMemoryCache(const utils::Clock &clock, std::optional<qint64> maxEntries,
                               std::optional<qint64> maxBytes);

    // A fresh entry becomes the most recently used; an expired one is dropped.
    [[nodiscard]] std::optional<PlaylistSpotify> get(const QString &playlistId);
    // A playlist larger than the byte limit is not kept (an older entry under
    // the id stays).
    void set(const QString &playlistId, const PlaylistSpotify &playlist);

    [[nodiscard]] qint64 totalBytes() const { return m_totalBytes; }
    [[nodiscard]] qint64 size() const { return static_cast<qint64>(m_order.size()); }
    [[nodiscard]] static qint64 sizeOf(const PlaylistSpotify &playlist);

private:
    struct Entry {
        QString id;
        PlaylistSpotify value;
        qint64 sizeBytes = 0;
        qint64 expiresAtMs = 0;
    };
    using Order = std::list<Entry>;

    void remove(Order::iterator entry);

    const utils::Clock *m_clock;
    std::optional<qint64> m_maxEntries;
    std::optional<qint64> m_maxBytes;
    // Oldest use first.
    Order m_order;
    QHash<QString, Order::iterator> m_byId;
    qint64 m_totalBytes = 0;
};

} // namespace lirva::app::services::network
