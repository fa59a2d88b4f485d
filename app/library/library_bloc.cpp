/*
 * Shows the library's playlists from the shared store, filling the store when needed. A load
 * without force is answered at once from a list the store already has; otherwise a loading state
 * comes first and the filled list follows. A playlist added to the store leads to a refresh event,
 * which in turn queues a forced load.
 */
#include "app/library/library_bloc.h"

#include "app/library/library_store.h"

namespace lirva::app::library {

services::network::Json LibraryViewModel::toMap() const {
    // A list not yet loaded is written as null, an empty library as an empty array, so the two
    // stay distinct.
    if (!items) {
        return services::network::Json{{"items", nullptr}};
    }
    services::network::Json list = services::network::Json::array();
    for (const LibraryPlaylist &playlist : *items) {
        list.push_back(playlist.toMap());
    }
    return services::network::Json{{"items", list}};
}

QCoro::Task<void> LoadLibraryEvent::applyAsync(LibraryBloc &bloc,
                                               bloc::Emitter<LibraryState> emitter) {
    LibraryStore &store = bloc.store();
    if (!force && store.current()) {
        emitter(bloc.state().copyWithoutError(LibraryViewModel{store.current()}, false));
        co_return;
    }
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    co_await store.fillStore(force);
    // The page may have gone while the fill waited: the bloc and the store
    // it reads may be gone with it.
    if (emitter.isDone()) {
        co_return;
    }
    emitter(bloc.state().copyWithoutError(LibraryViewModel{store.current()}, false));
}

QCoro::Task<void> RefreshLibraryEvent::applyAsync(LibraryBloc &bloc,
                                                  bloc::Emitter<LibraryState> emitter) {
    Q_UNUSED(emitter);
    bloc.add(std::make_shared<LoadLibraryEvent>(true));
    co_return;
}

LibraryBloc::LibraryBloc(LibraryStore &store)
    : QvBloc(LibraryState(), QStringLiteral("flowLibrary")), m_store(store) {
    // With m_context as the receiver, the connection ends when that object is destroyed, and the
    // captured this is not used afterwards.
    QObject::connect(
        &m_store, &LibraryStore::playlistAdded, &m_context,
        [this](const LibraryPlaylist &) { add(std::make_shared<RefreshLibraryEvent>()); });
}

LibraryBloc::~LibraryBloc() {
    close();
}

} // namespace lirva::app::library
