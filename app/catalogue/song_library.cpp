#include "app/catalogue/song_library.h"

#include "app/catalogue/song_store.h"
#include "utils/logger.h"
#include "utils/spawn.h"

namespace lirva::app::catalogue {
namespace {

// Library lines carry the song provider's tag, as its other lines do.
const QString kSongLibraryTag = QStringLiteral("SongProvider");

} // namespace

SongLibrary::SongLibrary(SongStore &store, utils::Logger &logger)
    : m_store(store), m_logger(logger) {}

const std::optional<QHash<QString, NativeSong>> &SongLibrary::librarySong() {
    if (!m_libraryLoaded) {
        utils::spawn(loadLibrary());
    }
    return m_store.m_librarySongs;
}

QCoro::Task<void> SongLibrary::loadLibrary() {
    m_libraryLoaded = true;
    // The system's library is out of this app's reach here: the native
    // player reports no songs, so the map starts empty and nothing is
    // published; the songs liked in this run join it.
    m_store.m_librarySongs = QHash<QString, NativeSong>();
    co_return;
}

QCoro::Task<void> SongLibrary::addSongToLibrary(QString id) {
    // What the native player's add does on this platform: it only logs.
    m_logger.i(QStringLiteral("addSongToLibrary"), kSongLibraryTag);
    m_logger.i(QStringLiteral("addSongToLibrary ") + id, kSongLibraryTag);
    if (!m_libraryLoaded) {
        co_await loadLibrary();
    }
    if (m_store.m_librarySongs) {
        m_store.m_librarySongs->insert(id, NativeSong::withId(id));
        emit m_store.library(id);
    }
}

} // namespace lirva::app::catalogue
