#pragma once

#include "utils/base_exception.h"

namespace lirva::app::library {

// The library list could not be read: no answer from the service and
// nothing cached, or a cached list that is damaged.
class LibraryUnavailableError final : public utils::BaseException {
public:
    LibraryUnavailableError();
};

// The service answered a single library playlist without the playlist.
class LibraryPlaylistMissingError final : public utils::BaseException {
public:
    LibraryPlaylistMissingError();
};

// No folder for the app's playlists could be found or created.
class LibraryFolderError final : public utils::BaseException {
public:
    LibraryFolderError();
};

} // namespace lirva::app::library
