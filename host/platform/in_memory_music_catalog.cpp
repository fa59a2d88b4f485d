/*
 * Answers song, station and library requests from containers filled through the add methods. Each
 * request waits one turn of the loop, then uses up a planned failure if one is left, and only then
 * looks at the data, so it sees the containers as they stand on resumption. Catalogue songs and
 * library songs are kept apart: adding to one does not show in the other.
 */
#include "host/platform/in_memory_music_catalog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <coroutine>

namespace lirva::host::platform {

namespace {

// Resumes on a later turn of the main loop (a posted event), never
// synchronously: callers see the ordering a real service would give.
struct NextTurn {
    // Without an application object there is no loop to post to, so the await goes straight on
    // instead of suspending.
    [[nodiscard]] bool await_ready() const noexcept {
        return QCoreApplication::instance() == nullptr;
    }
    void await_suspend(std::coroutine_handle<> handle) const {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle]() { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

QCoro::Task<void> nextTurnAsync() {
    NextTurn turn;
    co_await turn;
}

} // namespace

void InMemoryMusicCatalog::addSong(Song song) {
    // The key is copied out before the song is moved from. A second song with the same id replaces
    // the first.
    const QString id = song.id;
    m_songs.insert(id, std::move(song));
}

void InMemoryMusicCatalog::addStation(Station station) {
    const QString id = station.id;
    m_stations.insert(id, std::move(station));
}

void InMemoryMusicCatalog::addLibrarySong(Song song) {
    m_library.append(std::move(song));
}

void InMemoryMusicCatalog::failNextRequests(int count, PlayerError error) {
    m_failuresLeft = count;
    m_failure = std::move(error);
}

void InMemoryMusicCatalog::throwIfFailing() {
    // The count drops as requests resume, not as they are made: with a count of 2, the first two
    // to resume throw and the third succeeds.
    if (m_failuresLeft > 0 && m_failure) {
        --m_failuresLeft;
        throw *m_failure;
    }
}

QCoro::Task<QList<Song>> InMemoryMusicCatalog::songsAsync(QStringList ids) {
    // Recorded before the wait and the failure check, so a request that fails is listed too, with
    // its duplicate and unknown ids.
    m_songRequests.append(ids);
    co_await nextTurnAsync();
    throwIfFailing();
    QList<Song> found;
    QStringList seen;
    for (const QString &id : ids) {
        if (seen.contains(id)) {
            continue;
        }
        seen << id;
        const auto it = m_songs.constFind(id);
        if (it != m_songs.cend()) {
            found.append(*it);
        }
    }
    co_return found;
}

QCoro::Task<std::optional<Station>> InMemoryMusicCatalog::stationAsync(QString id,
                                                                       QString storefront) {
    static_cast<void>(storefront);
    co_await nextTurnAsync();
    throwIfFailing();
    const auto it = m_stations.constFind(id);
    if (it == m_stations.cend()) {
        co_return std::nullopt;
    }
    co_return *it;
}

QCoro::Task<QList<Song>> InMemoryMusicCatalog::songsAsync(int limit) {
    co_await nextTurnAsync();
    throwIfFailing();
    // A negative length would make mid() return the whole list; clamped to 0 it gives none.
    co_return m_library.mid(0, std::max(limit, 0));
}

} // namespace lirva::host::platform
