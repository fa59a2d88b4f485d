/*
 * Writes song lists into the user's library through the network service and keeps the local store
 * in step. Both copying paths take the model's songs, swap in catalogue songs by ISRC where
 * entries still lack an id, and drop what cannot or should not be copied. A new playlist goes into
 * the folder named after the app, which is found or made first; an existing one is fetched first,
 * so that songs it already holds are left out. Coroutine parameters are taken by value, so they
 * outlive the waits.
 */
#include "app/library/copy_to_library_provider.h"

#include "app/apple/song/song_attributes.h"
#include "app/library/library_errors.h"
#include "app/library/library_provider.h"
#include "app/library/library_store.h"
#include "app/services/network/https/apis/library_apple_https_service.h"
#include "utils/scheduler.h"
#include "utils/spawn.h"

#include <QtCore/QSet>

namespace lirva::app::library {
namespace {

// Reads the song without a null test, so callers check the pointer before they call this.
bool copyIsDisliked(const apple::SongPtr &song) {
    return song->attributes && song->rating() == -1;
}

// An entry with no id yet that may still be found by its ISRC; one already marked unavailable does
// not count, so it alone starts no lookup.
bool copyIsPlaceholder(const apple::SongPtr &song) {
    return song && (!song->id || song->id->isEmpty()) &&
           song->loadedIsrc != apple::LoadedState::unavailable;
}

// Prefers the catalogue id from the play parameters over the song's own id, so that a library song
// and its catalogue version compare as the same. Empty when there is neither.
QString copyCatalogueId(const apple::Song &song) {
    if (song.attributes && song.attributes->playParams && song.attributes->playParams->catalogId &&
        !song.attributes->playParams->catalogId->isEmpty()) {
        return *song.attributes->playParams->catalogId;
    }
    return song.id.value_or(QString());
}

} // namespace

QString copyToLibraryDescription(const CopyToLibraryModel &model) {
    const QString source = model.sourceId.value_or(QString());
    // The source prefix wins over hasResources: a list with id "sp.p-1" is described as coming
    // from Spotify even if it is a collection.
    if (source.startsWith(QStringLiteral("sp.p-")) || source.startsWith(QStringLiteral("sp.a-"))) {
        return QStringLiteral("From Spotify");
    }
    return model.hasResources ? QStringLiteral("From collection playlists") : QString();
}

CopyToLibraryProvider::CopyToLibraryProvider(Deps deps) : m_deps(std::move(deps)) {}

QString CopyToLibraryProvider::defaultName() const {
    return m_deps.nameId + QStringLiteral("(*)");
}

// Returns a folder that has an id, or throws. An empty app name fails before any request, since it
// could neither find nor name a folder.
QCoro::Task<services::network::LibraryPlaylistFolders> CopyToLibraryProvider::prepareFolder() {
    if (m_deps.nameId.isEmpty()) {
        throw LibraryFolderError();
    }
    std::optional<services::network::LibraryPlaylistFoldersResponse> folders =
        co_await m_deps.service.getFolderLibraryAppleRequest();
    if (folders) {
        for (const services::network::LibraryPlaylistFolders &folder : folders->data) {
            // The name must match exactly, and a match without an id is passed over, because the
            // new playlist needs the id to point to its parent.
            if (folder.name == m_deps.nameId && folder.id) {
                co_return folder;
            }
        }
    }
    services::network::LibraryPlaylistFolderCreationRequest request{m_deps.nameId};
    std::optional<services::network::LibraryPlaylistFoldersResponse> created =
        co_await m_deps.service.createLibraryFolder(request);
    if (!created || created->data.empty() || !created->data.front().id) {
        throw LibraryFolderError();
    }
    co_return created->data.front();
}

// The caller must have checked that the model has songs, as value() throws on an empty optional.
QCoro::Task<std::vector<apple::SongPtr>> CopyToLibraryProvider::songs(CopyToLibraryModel model) {
    const std::vector<apple::SongPtr> &list = model.songs.value();
    const bool placeholders = std::any_of(list.begin(), list.end(), &copyIsPlaceholder);
    // With no placeholder, or no lookup function, the list goes back unchanged; entries still
    // without an id are then skipped by the callers.
    if (!placeholders || !m_deps.songsByIsrc) {
        co_return list;
    }
    QStringList isrcs;
    // One placeholder is enough to send the whole list through the lookup, so the result comes
    // from a single source in one order. Only songs with both an ISRC and an ISRC key are asked
    // for.
    for (const apple::SongPtr &song : list) {
        if (song && song->attributes && song->attributes->isrc && song->isrcKey()) {
            isrcs.push_back(*song->attributes->isrc);
        }
    }
    std::vector<apple::SongPtr> resolved = co_await m_deps.songsByIsrc(isrcs);
    std::vector<apple::SongPtr> kept;
    for (apple::SongPtr &song : resolved) {
        if (song) {
            kept.push_back(std::move(song));
        }
    }
    co_return kept;
}

QCoro::Task<CopyToLibraryCreated> CopyToLibraryProvider::createNew(CopyToLibraryModel model) {
    if (!model.songs) {
        throw LibraryUnavailableError();
    }
    // The folder comes before the songs and the playlist, so a failure here ends the copy before a
    // playlist has been made.
    const services::network::LibraryPlaylistFolders folder = co_await prepareFolder();
    const std::vector<apple::SongPtr> list = co_await songs(model);
    services::network::LibraryPlaylistCreationRequest request;
    request.name = model.name && !model.name->isEmpty() ? *model.name : defaultName();
    request.description = copyToLibraryDescription(model);
    for (const apple::SongPtr &song : list) {
        // The null test must stay first, since the tests after it read through the pointer.
        if (!song || copyIsDisliked(song) || !song->id || song->id->isEmpty()) {
            continue;
        }
        request.tracks.push_back({*song->id, QStringLiteral("songs")});
    }
    request.parent.push_back({folder.id.value_or(QString()), folder.type.value_or(QString())});
    std::optional<services::network::LibraryPlaylistsResponse> answer =
        co_await m_deps.service.createLibraryPlaylist(request);
    if (!answer || !answer->data || answer->data->empty()) {
        co_return CopyToLibraryCreated{};
    }
    LibraryPlaylist playlist = answer->data->front();
    m_deps.store.addPlaylist(playlist);
    // The count comes from the request, not from the service's answer: 12 songs with one disliked
    // and one without id give 10.
    co_return CopyToLibraryCreated{playlist, static_cast<int>(request.tracks.size())};
}

QCoro::Task<int> CopyToLibraryProvider::addTo(CopyToLibraryModel model, LibraryPlaylist playlist) {
    if (!model.songs) {
        co_return 0;
    }
    const std::optional<LibraryPlaylist> target =
        co_await m_deps.library.fetchAsync(playlist.id, std::nullopt, false);
    if (!target) {
        throw LibraryPlaylistMissingError();
    }
    // Two sets, because either match is enough: the ISRC key catches the same recording under
    // another catalogue id, and the id catches songs that have no key. Both stay empty when the
    // target comes without tracks, and then no song counts as present.
    QSet<QString> presentKeys;
    QSet<QString> presentIds;
    if (target->relationships && target->relationships->is_object() &&
        target->relationships->contains("tracks") &&
        (*target->relationships)["tracks"].is_object()) {
        const services::network::Json &data = (*target->relationships)["tracks"]["data"];
        if (data.is_array()) {
            for (const services::network::Json &item : data) {
                const apple::SongPtr song = apple::Song::fromMap(item, apple::ReadContext{});
                if (!song) {
                    continue;
                }
                if (const std::optional<QString> key = song->isrcKey()) {
                    presentKeys.insert(*key);
                }
                const QString id = copyCatalogueId(*song);
                if (!id.isEmpty()) {
                    presentIds.insert(id);
                }
            }
        }
    }
    const std::vector<apple::SongPtr> list = co_await songs(model);
    QStringList ids;
    for (const apple::SongPtr &song : list) {
        if (!song || copyIsDisliked(song) || !song->id || song->id->isEmpty()) {
            continue;
        }
        const std::optional<QString> key = song->isrcKey();
        const QString id = copyCatalogueId(*song);
        if ((key && presentKeys.contains(*key)) || presentIds.contains(id)) {
            continue;
        }
        ids.push_back(id);
    }
    // Nothing new to add is a normal result, so it returns 0 without a write or a refresh.
    if (ids.isEmpty()) {
        co_return 0;
    }
    co_await m_deps.service.addTracksLibraryPlaylist(
        target->id, services::network::LibraryPlaylistTracksRequest::fromIds(ids));
    // The target as it is now: its page, opened next, reads the cached copy,
    // which would otherwise still lack the songs just added (the cache runs
    // its jobs in order, so that read comes after this write). The songs
    // are in the library whatever happens here; a failed reading leaves the
    // page to show the older copy until it is refreshed.
    try {
        (void)co_await m_deps.library.fetchAsync(target->id, std::nullopt, false);
    } catch (const std::exception &) {
    }
    // Started without waiting, so the caller gets its count while the store is still refilling.
    utils::spawn(m_deps.store.fillStore(true));
    co_return static_cast<int>(ids.size());
}

QCoro::Task<void> CopyToLibraryProvider::addToLibrary(QString id) {
    // If this request throws, neither the wait nor the refresh takes place.
    co_await m_deps.service.addResourceLibraryAppleRequest(id);
    // The service lists an added playlist only after a while.
    co_await m_deps.scheduler.sleepAsync(kAddToLibraryRefreshMs);
    // Awaited, unlike the refill after addTo, so the task ends only once the store has been filled
    // again.
    co_await m_deps.store.fillStore(true);
}

} // namespace lirva::app::library
