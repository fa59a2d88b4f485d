#pragma once

#include "app/apple/song/song.h"
#include "app/services/network/https/apis/https_apis_fwd.h"
#include "app/services/network/https/apis/library_models.h"

#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::library {

class LibraryProvider;
class LibraryStore;
using services::network::LibraryPlaylist;

// A list of songs the app shows, as copy-to-library reads it.
struct CopyToLibraryModel {
    std::optional<QString> name;
    std::optional<std::vector<apple::SongPtr>> songs;
    // The id of the list the songs came from ("sp.p-…" for an import).
    std::optional<QString> sourceId;
    // The list gathers other lists (a collection).
    bool hasResources = false;
};

// A new copy: the playlist the service made (none when it returned none)
// and how many songs were put into it.
struct CopyToLibraryCreated {
    std::optional<LibraryPlaylist> playlist;
    int songCount = 0;
};

// The description of a new copy: "From Spotify" for an imported list,
// "From collection playlists" for a collection, else empty.
[[nodiscard]] QString copyToLibraryDescription(const CopyToLibraryModel &model);

// Writes song lists into the user's library: a new playlist in the app's
// own library folder, songs appended to an editable playlist, or a
// catalogue playlist added whole.
class CopyToLibraryProvider {
public:
    struct Deps {
        LibraryProvider &library;
        LibraryStore &store;
        services::network::LibraryAppleHttpsService &service;
        // The app's name: the folder's name and the default list name.
        QString nameId;
        // Catalogue songs for ISRCs, in order, unresolved ones left out.
        std::function<QCoro::Task<std::vector<apple::SongPtr>>(QStringList isrcs)> songsByIsrc;
        utils::Scheduler &scheduler;
    };

    static constexpr qint64 kAddToLibraryRefreshMs = 7'000;

    explicit CopyToLibraryProvider(Deps deps);

    // The new playlist, or none when the service returned none; added to
    // the store. Its songs are those neither disliked nor without id. Fails
    // without a song list or without a folder.
    [[nodiscard]] QCoro::Task<CopyToLibraryCreated> createNew(CopyToLibraryModel model);
    // How many songs were appended: those neither disliked, without id, nor
    // already in the playlist (by ISRC key or catalogue id).
    [[nodiscard]] QCoro::Task<int> addTo(CopyToLibraryModel model, LibraryPlaylist playlist);
    // Adds a catalogue playlist, then refreshes the store 7 s later.
    [[nodiscard]] QCoro::Task<void> addToLibrary(QString id);

    [[nodiscard]] QString defaultName() const;
    [[nodiscard]] LibraryStore &store() const { return m_deps.store; }

private:
    [[nodiscard]] QCoro::Task<services::network::LibraryPlaylistFolders> prepareFolder();
    [[nodiscard]] QCoro::Task<std::vector<apple::SongPtr>> songs(CopyToLibraryModel model);

    Deps m_deps;
};

} // namespace lirva::app::library
