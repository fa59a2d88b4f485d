/*
 * Holds playlists in a list ordered by last use, with a hash from id to list position, so a
 * lookup, a move to the back and a removal need no search. Reading refreshes an entry's place,
 * while storing replaces the old entry, sweeps out expired ones and then evicts from the front
 * until the limits hold. The list, the hash and the byte total describe the same entries and have
 * to change together.
 */
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify_memory_cache.h"

namespace lirva::app::services::network {

PlaylistSpotifyMemoryCache::PlaylistSpotifyMemoryCache(const utils::Clock &clock,
                                                       std::optional<qint64> maxEntries,
                                                       std::optional<qint64> maxBytes)
    : m_clock(&clock), m_maxEntries(maxEntries), m_maxBytes(maxBytes) {}

qint64 PlaylistSpotifyMemoryCache::sizeOf(const PlaylistSpotify &playlist) {
    return 2 * static_cast<qint64>(playlist.toJson().size());
}

void PlaylistSpotifyMemoryCache::remove(Order::iterator entry) {
    // The entry's size and id are read first, because erasing the node destroys both.
    m_totalBytes -= entry->sizeBytes;
    m_byId.remove(entry->id);
    m_order.erase(entry);
}

std::optional<PlaylistSpotify> PlaylistSpotifyMemoryCache::get(const QString &playlistId) {
    const auto found = m_byId.constFind(playlistId);
    if (found == m_byId.constEnd()) {
        return std::nullopt;
    }
    const Order::iterator entry = *found;
    // The comparison is strict, so an entry is still served in the very millisecond it expires.
    if (entry->expiresAtMs < m_clock->nowMs()) {
        remove(entry);
        return std::nullopt;
    }
    // Splicing relinks the node without copying it, so the iterator stored in the hash stays
    // valid.
    m_order.splice(m_order.end(), m_order, entry);
    return entry->value;
}

void PlaylistSpotifyMemoryCache::set(const QString &playlistId, const PlaylistSpotify &playlist) {
    const qint64 size = sizeOf(playlist);
    if (m_maxBytes && size > *m_maxBytes) {
        return;
    }
    if (const auto found = m_byId.constFind(playlistId); found != m_byId.constEnd()) {
        remove(*found);
    }
    const qint64 now = m_clock->nowMs();
    m_order.push_back(Entry{playlistId, playlist, size, now + kTimeToLiveMs});
    m_byId.insert(playlistId, std::prev(m_order.end()));
    m_totalBytes += size;
    for (auto it = m_order.begin(); it != m_order.end();) {
        // The successor is taken first, since removal invalidates the current iterator.
        const auto next = std::next(it);
        if (it->expiresAtMs < now) {
            remove(it);
        }
        it = next;
    }
    // With a limit of 100 entries, the 101st pushes out the front one. The byte limit alone never
    // evicts the new entry, which sits last and was checked to fit by itself.
    while (!m_order.empty() &&
           ((m_maxEntries && static_cast<qint64>(m_order.size()) > *m_maxEntries) ||
            (m_maxBytes && m_totalBytes > *m_maxBytes))) {
        remove(m_order.begin());
    }
}

} // namespace lirva::app::services::network
