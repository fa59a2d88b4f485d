#include "app/screens/library/library_playlist_access.h"

#include "app/library/copy_to_library_provider.h"
#include "app/library/library_store.h"
#include "utils/spawn.h"

#include <algorithm>

namespace lirva::app::screens::library {

bool LibraryPlaylistAccessOverStore::isLoaded() const {
    return m_store.current().has_value();
}

void LibraryPlaylistAccessOverStore::fillStore() {
    utils::spawn(m_store.fillStore(false));
}

bool LibraryPlaylistAccessOverStore::containsGlobalId(const QString &globalId) const {
    const std::optional<std::vector<app::library::LibraryPlaylist>> &list = m_store.current();
    if (!list || globalId.isEmpty()) {
        return false;
    }
    return std::any_of(list->begin(), list->end(), [&globalId](const auto &playlist) {
        return playlist.attributes && playlist.attributes->playParams &&
               playlist.attributes->playParams->globalId == globalId;
    });
}

void LibraryPlaylistAccessOverStore::addToLibrary(const QString &globalId) {
    utils::spawn(m_copier.addToLibrary(globalId));
}

} // namespace lirva::app::screens::library
