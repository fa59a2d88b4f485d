/*
 * Keeps the library list in memory and in step with the cache and the web service. A fill waits
 * for the single permit, picks its source, joins in the pending additions, sorts and then replaces
 * the list. Additions go to the pending list until a first list exists, and straight into the
 * sorted list afterwards. Writes to the cache use a JSON snapshot of the whole list.
 */
#include "app/library/library_store.h"

#include "app/library/library_errors.h"
#include "app/library/library_order.h"
#include "app/library/library_provider.h"
#include "cache/drift_manager.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>

namespace lirva::app::library {

using Json = services::network::Json;

namespace {

// Takes the cache and the list as parameters and no store, so a write already under way does not
// touch the store's members. The cache must outlive it.
QCoro::Task<void> libraryStorePut(cache::DriftManager *cache, nlohmann::ordered_json list) {
    co_await cache->putItemAsync(QString::fromLatin1(LibraryStore::kStoreKey), std::move(list));
}

} // namespace

LibraryStore::LibraryStore(cache::DriftManager &cache, LibraryProvider &provider, QObject *parent)
    : QObject(parent), m_cache(cache), m_provider(provider) {}

LibraryStore::~LibraryStore() = default;

const std::optional<std::vector<LibraryPlaylist>> &LibraryStore::libraryPlaylists() {
    if (!m_playlists) {
        // Each call made while there is no list starts another fill; they queue at the semaphore.
        utils::spawn(fillStore(false));
    }
    return m_playlists;
}

QCoro::Task<void> LibraryStore::fillStore(bool force) {
    QPointer<LibraryStore> self(this);
    utils::AsyncSemaphore::Permit permit = co_await m_fills.acquireAsync();
    // The store may be destroyed while the coroutine is suspended, so the pointer is checked after
    // each wait before a member is used.
    if (!self) {
        co_return;
    }
    std::optional<std::vector<LibraryPlaylist>> list;
    if (!force) {
        const QString key = QString::fromLatin1(kStoreKey);
        std::optional<Json> stored = co_await m_cache.getListItemAsync(key);
        if (!self) {
            co_return;
        }
        std::vector<LibraryPlaylist> cached;
        if (stored && stored->is_array()) {
            for (const Json &item : *stored) {
                // One entry that is not an object fails the whole fill, before the list in memory
                // is touched and without asking the service.
                if (!item.is_object()) {
                    throw LibraryUnavailableError();
                }
                cached.push_back(*LibraryPlaylist::fromMap(item));
            }
        }
        // A cached empty array counts as no cache, so the service is asked.
        if (!cached.empty()) {
            list = std::move(cached);
        }
    }
    const bool fromService = !list.has_value();
    if (fromService) {
        list = co_await m_provider.getAllPlaylistsAsync();
        if (!self) {
            co_return;
        }
        if (!list) {
            throw LibraryUnavailableError();
        }
    }
    // Reached only with a good list, so a failed fill keeps the pending additions for the next
    // one.
    for (const LibraryPlaylist &added : m_pending) {
        merge(*list, added);
    }
    m_pending.clear();
    librarySortNewestFirst(*list);
    m_playlists = std::move(list);
    if (fromService) {
        if (force) {
            // A forced fill ends only after the cache write; an unforced one leaves the write
            // running.
            co_await libraryStorePut(&m_cache, snapshot());
        } else {
            writeCache();
        }
    }
}

void LibraryStore::merge(std::vector<LibraryPlaylist> &list,
                         const LibraryPlaylist &playlist) const {
    const bool known =
        std::any_of(list.begin(), list.end(), [&playlist](const LibraryPlaylist &each) {
            return librarySamePlaylist(each, playlist);
        });
    if (!known) {
        list.push_back(playlist);
    }
}

void LibraryStore::addPlaylist(const LibraryPlaylist &playlist) {
    if (!m_playlists) {
        const bool known =
            std::any_of(m_pending.begin(), m_pending.end(), [&playlist](const auto &each) {
                return librarySamePlaylist(each, playlist);
            });
        if (known) {
            return;
        }
        m_pending.push_back(playlist);
        emit playlistAdded(playlist);
        return;
    }
    const std::size_t before = m_playlists->size();
    merge(*m_playlists, playlist);
    // merge reports nothing, so an unchanged size means the playlist was known, and there is
    // nothing to write or signal.
    if (m_playlists->size() == before) {
        return;
    }
    librarySortNewestFirst(*m_playlists);
    writeCache();
    emit playlistAdded(playlist);
}

Json LibraryStore::snapshot() const {
    if (!m_playlists) {
        return Json(nullptr);
    }
    Json list = Json::array();
    for (const LibraryPlaylist &playlist : *m_playlists) {
        list.push_back(playlist.toMap());
    }
    return list;
}

void LibraryStore::writeCache() {
    // The snapshot is taken before the write starts, so later changes to the list do not reach it.
    utils::spawn(libraryStorePut(&m_cache, snapshot()));
}

} // namespace lirva::app::library
