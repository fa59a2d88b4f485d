#include "app/catalogue/album_bloc.h"

#include "app/apple/album/album_relationships.h"
#include "app/catalogue/album_provider.h"
#include "utils/spawn.h"

namespace lirva::app::catalogue {

std::vector<apple::SongPtr> AlbumViewModel::getCopySongs() const {
    if (!songs) {
        return {};
    }
    return apple::Song::copiesOf(*songs);
}

std::optional<std::vector<apple::SongPtr>> albumTracks(const apple::Album &album) {
    if (!album.relationships || !album.relationships->tracks) {
        return std::nullopt;
    }
    return album.relationships->tracks->data;
}

bool isImportedResourceId(const QString &id) {
    return id.startsWith(QStringLiteral("sp.p-")) || id.startsWith(QStringLiteral("sp.a-"));
}

AlbumBloc::AlbumBloc(AlbumProvider &provider, ImportedAlbumSource imported)
    : QvBloc(AlbumState(0, false, std::nullopt, {}), QStringLiteral("flowAlbum"))
    , provider_(provider)
    , imported_(std::move(imported)) {}

QCoro::Task<void> LoadAlbumEvent::applyAsync(AlbumBloc &bloc, bloc::Emitter<AlbumState> emitter) {
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    std::optional<apple::Album> album;
    std::exception_ptr failure;
    if (isImportedResourceId(id)) {
        // A playlist id on this path yields no album.
        if (id.startsWith(QStringLiteral("sp.a-")) && bloc.imported()) {
            // Called through a copy in this frame: a coroutine source reads
            // its captures from the function it was called on, and the bloc
            // holding the original may go (the page left) before it answers.
            const ImportedAlbumSource imported = bloc.imported();
            auto task = imported(id);
            album = co_await std::move(task);
        }
    } else {
        AlbumLookup lookup = co_await bloc.provider().lookUpAlbumAsync(id, store, useCache);
        album = std::move(lookup.album);
        failure = lookup.failure;
    }
    if (emitter.isDone()) {
        co_return;
    }
    // The tracks on screen are the objects the lookup fills: they gain their
    // catalogue data and ratings when it ends.
    utils::spawn(bloc.provider().fetchSongAsync(album));
    if (!album) {
        // A catalogue that could not be reached is an error the page offers
        // to retry, never "not found"; an album already shown stays.
        if (failure && bloc.state().hasNoData()) {
            emitter(bloc.state().copy({.error = failure, .isLoading = false}));
            co_return;
        }
        emitter(bloc.state().copyWithoutError(std::nullopt, false));
        co_return;
    }
    std::optional<std::vector<apple::SongPtr>> songs = albumTracks(*album);
    emitter(
        bloc.state().copyWithoutError(AlbumViewModel{std::move(songs), std::move(*album)}, false));
}

} // namespace lirva::app::catalogue
