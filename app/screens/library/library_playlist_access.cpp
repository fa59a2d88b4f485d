/*
 * Answers the add button's questions from the store's current list, and runs its load and its add
 * as coroutines nobody waits for. An add goes through the copier and then calls the callbacks
 * gathered by whenRefreshed(), so a listener has to be registered before the add ends to hear of
 * it. The lookups read only what the store holds and start no load.
 */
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

// Also false while no list is loaded, so the answer means "not in the library" only once
// isLoaded() is true.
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
    utils::spawn(addThenTell(globalId));
}

void LibraryPlaylistAccessOverStore::whenRefreshed(QObject *context,
                                                   std::function<void()> changed) {
    m_listeners.push_back({context, std::move(changed)});
}

// Takes the id by value: the caller's reference may be gone once the coroutine has been suspended.
QCoro::Task<void> LibraryPlaylistAccessOverStore::addThenTell(QString globalId) {
    // A failed add throws past the listeners: the store did not change.
    co_await m_copier.addToLibrary(globalId);
    // A context turns null when its object is destroyed, and its entry is dropped here.
    std::erase_if(m_listeners, [](const Listener &listener) { return !listener.context; });
    // A listener may add another; call the ones there are now.
    const std::vector<Listener> listeners = m_listeners;
    for (const Listener &listener : listeners) {
        // Tested again, because a listener called earlier in this loop may have destroyed this
        // one's context.
        if (listener.context && listener.changed) {
            listener.changed();
        }
    }
}

} // namespace lirva::app::screens::library
