/*
 * Reads library playlists from the web service and keeps single ones in the cache. A fetch of one
 * playlist asks the repository first if allowed, then makes two service calls, one for the
 * playlist and one for its tracks, joins them into a new playlist and hands that to the
 * repository. The full list bypasses the repository.
 */
#include "app/library/library_provider.h"

#include "app/library/library_errors.h"
#include "app/services/network/https/apis/library_apple_https_service.h"

namespace lirva::app::library {

using Json = services::network::Json;

// An empty storefront counts as none given. Reading and saving both go through here, so they form
// their keys by the same rule.
QString LibraryRepository::storeFrontOr(const std::optional<QString> &storeFront) const {
    return storeFront && !storeFront->isEmpty() ? *storeFront : m_selected.selectedStorefrontId();
}

QCoro::Task<std::optional<LibraryPlaylist>>
LibraryRepository::getPlaylistCacheAsync(QString id, std::optional<QString> storeFront) {
    co_return co_await getCacheAsync(std::move(id), storeFrontOr(storeFront));
}

void LibraryRepository::savePlaylistCacheAsync(const LibraryPlaylist &playlist,
                                               const std::optional<QString> &storeFront) {
    saveCacheAsync(playlist.id, storeFrontOr(storeFront), playlist.toMap());
}

LibraryPlaylist LibraryRepository::fromMap(const Json &map, const QString &storefrontId) const {
    Q_UNUSED(storefrontId);
    std::optional<LibraryPlaylist> playlist = LibraryPlaylist::fromMap(map);
    // fromMap must return a playlist by value, so a map that yields none can only be reported by
    // throwing.
    if (!playlist) {
        throw LibraryUnavailableError();
    }
    return *playlist;
}

LibraryProvider::LibraryProvider(services::network::LibraryAppleHttpsService &service,
                                 LibraryRepository &repository)
    : m_service(service), m_repository(repository) {}

QCoro::Task<std::optional<std::vector<LibraryPlaylist>>> LibraryProvider::getAllPlaylistsAsync() {
    std::optional<services::network::LibraryPlaylistsResponse> answer =
        co_await m_service.getAllLibraryApple();
    // No answer and an empty library must stay apart: LibraryStore::fillStore turns the first into
    // an error and accepts the second.
    if (!answer) {
        co_return std::nullopt;
    }
    co_return answer->data.value_or(std::vector<LibraryPlaylist>{});
}

QCoro::Task<std::optional<LibraryPlaylist>>
LibraryProvider::fetchAsync(QString id, std::optional<QString> storeFront, bool useCache) {
    if (useCache) {
        std::optional<LibraryPlaylist> cached =
            co_await m_repository.getPlaylistCacheAsync(id, storeFront);
        if (cached) {
            co_return cached;
        }
    }
    std::optional<services::network::LibraryPlaylistsResponse> answer =
        co_await m_service.getLibraryPlaylistApple(id);
    if (!answer || !answer->data || answer->data->empty()) {
        throw LibraryPlaylistMissingError();
    }
    const LibraryPlaylist first = answer->data->front();
    // Having no tracks answer does not fail the fetch. The "tracks" entry is then null, while an
    // answer without songs gives an object whose "data" is an empty array.
    std::optional<services::network::LibraryPlaylistsTracksRelationshipResponse> tracks =
        co_await m_service.getLibraryRelationshipApple(id);
    LibraryPlaylist result;
    result.id = first.id;
    result.attributes = first.attributes;
    Json songs = Json::array();
    if (tracks) {
        for (const apple::SongPtr &song : tracks->data) {
            // Null song pointers are skipped, so the array can be shorter than the answer.
            if (song) {
                songs.push_back(song->toMap());
            }
        }
    }
    Json relationships = Json::object();
    relationships["curator"] = nullptr;
    relationships["catalog"] = nullptr;
    relationships["tracks"] = tracks ? Json{{"data", songs}} : Json(nullptr);
    result.relationships = std::move(relationships);
    m_repository.savePlaylistCacheAsync(result, storeFront);
    co_return result;
}

} // namespace lirva::app::library
