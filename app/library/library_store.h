#pragma once

#include "app/services/network/https/apis/library_models.h"
#include "utils/async_semaphore.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace lirva::cache {
class DriftManager;
}

namespace lirva::app::library {

class LibraryProvider;
using services::network::LibraryPlaylist;

// The user's library playlists, newest first: in memory, in the cache under
// "LibraryPlaylistStore" (kept across restarts), from the web library when
// forced or when the cache holds none.
//
// Fills run one after another, so the list and the cache never interleave
// two fills' results. A fill that fails leaves the list as it was (absent
// before the first good fill) and fails its caller: an unreachable library
// is an error, never an empty library. Playlists added before any fill are
// kept and joined to the first list a fill brings.
class LibraryStore final : public QObject {
    Q_OBJECT

public:
    static constexpr const char *kStoreKey = "LibraryPlaylistStore";

    LibraryStore(cache::DriftManager &cache, LibraryProvider &provider, QObject *parent = nullptr);
    ~LibraryStore() override;

    // The current list; when there is none yet, starts a fill (not awaited)
    // and answers none.
    [[nodiscard]] const std::optional<std::vector<LibraryPlaylist>> &libraryPlaylists();
    // The current list without starting anything.
    [[nodiscard]] const std::optional<std::vector<LibraryPlaylist>> &current() const {
        return m_playlists;
    }

    // Not forced: the cached list when it holds a playlist, else the web
    // library. Forced: the web library. Throws when the library cannot be
    // read.
    [[nodiscard]] QCoro::Task<void> fillStore(bool force = false);

    // Adds the playlist unless an equal one is there, keeps the order and
    // tells the listeners.
    void addPlaylist(const LibraryPlaylist &playlist);

signals:
    void playlistAdded(const services::network::LibraryPlaylist &playlist);

private:
    void merge(std::vector<LibraryPlaylist> &list, const LibraryPlaylist &playlist) const;
    void writeCache();
    [[nodiscard]] services::network::Json snapshot() const;

    cache::DriftManager &m_cache;
    LibraryProvider &m_provider;
    std::optional<std::vector<LibraryPlaylist>> m_playlists;
    // Added before any fill brought a list.
    std::vector<LibraryPlaylist> m_pending;
    utils::AsyncSemaphore m_fills{1};
};

} // namespace lirva::app::library
