#pragma once

#include "app/catalogue/native_song.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::catalogue {

class SongStore;

// The songs of the user's own library on the device, kept in the song store
// and published on its `library` stream as they become known.
class SongLibrary {
public:
    SongLibrary(SongStore &store, utils::Logger &logger);
    SongLibrary(const SongLibrary &) = delete;
    SongLibrary &operator=(const SongLibrary &) = delete;

    // Library songs by id: unknown (none) until the first load, which the
    // first call starts.
    [[nodiscard]] const std::optional<QHash<QString, NativeSong>> &librarySong();
    QCoro::Task<void> loadLibrary();
    // Adds the song and publishes its id once the library is known.
    QCoro::Task<void> addSongToLibrary(QString id);

private:
    SongStore &m_store;
    utils::Logger &m_logger;
    bool m_libraryLoaded = false;
};

} // namespace lirva::app::catalogue
