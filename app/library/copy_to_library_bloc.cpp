/*
 * Drives the picker that copies a song list into the library. Its events run as coroutines that
 * emit a loading state, await the store or the provider and then emit a view model with the
 * result. The load event has to come first, since the two copying events do nothing while the
 * state holds no data. After each wait the handlers ask the emitter whether it is done before they
 * touch the bloc again, because the picker can close in the meantime.
 */
#include "app/library/copy_to_library_bloc.h"

#include "app/library/library_order.h"
#include "app/library/library_store.h"

namespace lirva::app::library {

// The model field takes no part, so view models that differ only there are equal. Playlists are
// compared pairwise in order, and lists of different lengths are unequal.
bool CopyToLibraryViewModel::operator==(const CopyToLibraryViewModel &other) const {
    const auto same = [](const std::vector<LibraryPlaylist> &a,
                         const std::vector<LibraryPlaylist> &b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), &librarySamePlaylist);
    };
    // Presence is compared first, so the other side's playlist is read only when both have one.
    const bool samePlaylist = playlist.has_value() == other.playlist.has_value() &&
                              (!playlist || librarySamePlaylist(*playlist, *other.playlist));
    return same(playlists, other.playlists) && isDone == other.isDone && samePlaylist &&
           songsAddedLength == other.songsAddedLength && name == other.name;
}

QCoro::Task<void> LoadCopyToLibraryEvent::applyAsync(CopyToLibraryBloc &bloc,
                                                     bloc::Emitter<CopyToLibraryState> emitter) {
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    LibraryStore &store = bloc.provider().store();
    co_await store.fillStore(false);
    if (emitter.isDone()) {
        co_return;
    }
    CopyToLibraryViewModel model;
    if (store.current()) {
        for (const LibraryPlaylist &playlist : *store.current()) {
            // A playlist without attributes, or with no word on canEdit, counts as not editable
            // and stays out of the picker.
            if (playlist.attributes && playlist.attributes->canEdit.value_or(false)) {
                model.playlists.push_back(playlist);
            }
        }
    }
    model.model = bloc.model();
    model.name = bloc.model().name && !bloc.model().name->isEmpty() ? *bloc.model().name
                                                                    : bloc.provider().defaultName();
    emitter(bloc.state().copyWithoutError(std::move(model), false));
}

QCoro::Task<void>
CreateNewCopyToLibraryEvent::applyAsync(CopyToLibraryBloc &bloc,
                                        bloc::Emitter<CopyToLibraryState> emitter) {
    if (!bloc.state().data()) {
        co_return;
    }
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    // createNew takes the model by value, so its coroutine works on its own copy through every
    // wait. If it throws, the state is never marked done here.
    CopyToLibraryCreated created = co_await bloc.provider().createNew(bloc.model());
    // The copy is made; a picker closed meanwhile has no one to tell.
    if (emitter.isDone()) {
        co_return;
    }
    CopyToLibraryViewModel done = *bloc.state().data();
    done.isDone = true;
    if (created.playlist) {
        done.playlist = std::move(created.playlist);
        // How many songs the copy holds: what the picker confirms.
        done.songsAddedLength = created.songCount;
    }
    emitter(bloc.state().copyWithoutError(std::move(done), false));
    bloc.log(QStringLiteral("createNewCopy"));
}

QCoro::Task<void> AddCopyToLibraryEvent::applyAsync(CopyToLibraryBloc &bloc,
                                                    bloc::Emitter<CopyToLibraryState> emitter) {
    if (!bloc.state().data()) {
        co_return;
    }
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    // Counts the songs really sent: with 10 songs of which 4 are already in the playlist it is 6.
    // Zero still ends as a finished copy.
    const int added = co_await bloc.provider().addTo(bloc.model(), playlist);
    if (emitter.isDone()) {
        co_return;
    }
    CopyToLibraryViewModel done = *bloc.state().data();
    done.isDone = true;
    done.playlist = playlist;
    done.songsAddedLength = added;
    emitter(bloc.state().copyWithoutError(std::move(done), false));
    bloc.log(QStringLiteral("addToPlaylist"));
}

CopyToLibraryBloc::CopyToLibraryBloc(CopyToLibraryProvider &provider, CopyToLibraryModel model,
                                     std::function<void(const QString &event)> analytics)
    : QvBloc(CopyToLibraryState(), QStringLiteral("flowCopyToLibrary"))
    , m_provider(provider)
    , m_model(std::move(model))
    , m_analytics(std::move(analytics)) {}

CopyToLibraryBloc::~CopyToLibraryBloc() {
    // Called in this destructor's body, while the provider reference, the model and the analytics
    // callback still exist.
    close();
}

} // namespace lirva::app::library
