/*
 * Runs the events of the playlist list: loading it, opening a random entry and marking a failed
 * refresh. The provider reports a failed refresh through a callback, which only adds an event, so
 * the state changes in an event handler like the others.
 */
#include "app/catalogue/all_playlist_bloc.h"

#include "app/catalogue/all_playlist_provider.h"

namespace lirva::app::catalogue {

AllPlaylistBloc::AllPlaylistBloc(Deps deps)
    : QvBloc(AllPlaylistState(0, true, std::nullopt, {}), QStringLiteral("flowAllPlaylist"))
    , m_deps(std::move(deps)) {
    QvBloc *self = this;
    m_deps.provider.setOnRefreshFailed([self](std::exception_ptr) {
        self->add(std::make_shared<AllPlaylistRefreshFailedEvent>());
    });
}

AllPlaylistBloc::~AllPlaylistBloc() {
    // The callback holds a plain pointer to this bloc; left in place, a later failure would call
    // into a destroyed object.
    m_deps.provider.setOnRefreshFailed({});
}

QCoro::Task<void> LoadAllPlaylistEvent::applyAsync(AllPlaylistBloc &bloc,
                                                   bloc::Emitter<AllPlaylistState> emitter) {
    const std::optional<AllPlaylistViewModel> &data = bloc.state().data();
    // The loading state is shown only when there is nothing to show; a filled list stays visible
    // while it is read again.
    if (!data || data->playlists.empty()) {
        emitter(bloc.state().copy({.error = {}, .isLoading = true, .clearError = true}));
    }
    std::vector<apple::Playlist> playlists =
        co_await bloc.deps().provider.getAllPlaylistsAsync(version);
    if (emitter.isDone()) {
        co_return;
    }
    emitter(
        bloc.state().copyWithoutError(AllPlaylistViewModel{std::move(playlists), version}, false));
}

QCoro::Task<void> RandomAllPlaylistEvent::applyAsync(AllPlaylistBloc &bloc,
                                                     bloc::Emitter<AllPlaylistState> emitter) {
    Q_UNUSED(emitter);
    const std::optional<AllPlaylistViewModel> &data = bloc.state().data();
    if (!data) {
        co_return;
    }
    const std::vector<apple::Playlist> &list = playlists ? *playlists : data->playlists;
    if (list.empty() || !bloc.deps().random) {
        co_return;
    }
    // With 7 playlists a draw of 0.5 gives 3.5, cut to index 3. The min keeps a draw of 1.0 at
    // index 6 instead of past the end.
    const auto index = std::min(
        list.size() - 1, static_cast<std::size_t>(bloc.deps().random() * double(list.size())));
    if (bloc.deps().logRandom) {
        bloc.deps().logRandom();
    }
    if (bloc.deps().openRandom) {
        bloc.deps().openRandom(list[index]);
    }
}

QCoro::Task<void>
AllPlaylistRefreshFailedEvent::applyAsync(AllPlaylistBloc &bloc,
                                          bloc::Emitter<AllPlaylistState> emitter) {
    const std::optional<AllPlaylistViewModel> &data = bloc.state().data();
    if (!data) {
        co_return;
    }
    // Works on a copy, as the state is read-only. The next load builds a new view model, whose
    // refreshFailed is false again.
    AllPlaylistViewModel marked = *data;
    marked.refreshFailed = true;
    emitter(bloc.state().copyWithoutError(std::move(marked)));
    co_return;
}

} // namespace lirva::app::catalogue
