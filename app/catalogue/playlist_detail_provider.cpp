/*
 * Loads playlists cache first, falls back to the catalogue source, and writes what it fetched back
 * to the repository. A single fetch returns just the tracks the cache or the first answer holds,
 * while the batch lookup can follow each playlist's next link to the end. Both the batch lookup
 * and the one-page step meet in the paging helpers, which take a playlist by value and hand back a
 * longer one. Request and parse failures are logged and turned into an empty result, so callers
 * see missing playlists or shorter track lists instead of exceptions.
 */
#include "app/catalogue/playlist_detail_provider.h"

#include "app/apple/common/resource_json.h"
#include "app/apple/playlist/playlist_lists.h"
#include "app/apple/playlist/playlist_relationships.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/catalogue/playlist_catalog_source.h"
#include "app/catalogue/playlist_detail_repository.h"
#include "app/catalogue/read_context.h"
#include "utils/logger.h"

#include <QtCore/QHash>

#include <nlohmann/json.hpp>

namespace lirva::app::catalogue {
namespace {

const QString kPlaylistProviderTag = QStringLiteral("PlaylistDetailProvider");

// Reads every playlist out of an answer; a missing answer, one without data and one that throws
// while being read all give an empty list. Songs and playlists are read in the context of the
// storefront passed in, so it must be the one the request was made for.
std::vector<apple::Playlist> playlistProviderRead(const std::optional<apple::Json> &answer,
                                                  const QString &storeFront,
                                                  utils::Logger &logger) {
    if (!answer) {
        return {};
    }
    try {
        std::optional<apple::PlaylistResponse> response =
            apple::PlaylistResponse::fromMap(*answer, storeFrontReadContext(storeFront));
        if (response && response->data) {
            return std::move(*response->data);
        }
    } catch (const std::exception &error) {
        // A malformed answer is as good as none.
        logger.e(QString::fromUtf8(error.what()), std::current_exception(), kPlaylistProviderTag);
    }
    return {};
}

} // namespace

// Paging stops when this gives none, so an empty link and the literal text "null" must count as no
// link; otherwise they would be requested as pages.
std::optional<QString> playlistTracksNext(const apple::Playlist &playlist) {
    if (!playlist.relationships || !playlist.relationships->tracks) {
        return std::nullopt;
    }
    const std::optional<QString> &next = playlist.relationships->tracks->next;
    if (!next || next->isEmpty() || *next == QStringLiteral("null")) {
        return std::nullopt;
    }
    return next;
}

std::vector<apple::SongPtr> playlistTracks(const apple::Playlist &playlist) {
    if (!playlist.relationships || !playlist.relationships->tracks ||
        !playlist.relationships->tracks->data) {
        return {};
    }
    return *playlist.relationships->tracks->data;
}

PlaylistDetailProvider::PlaylistDetailProvider(PlaylistDetailRepository &repository,
                                               PlaylistCatalogSource &source,
                                               const auth::AuthStoreReader &authStore,
                                               utils::Logger &logger, RatingFill ratings)
    : m_repository(repository)
    , m_source(source)
    , m_authStore(authStore)
    , m_logger(logger)
    , m_ratings(std::move(ratings)) {}

// A cache hit returns without any request. A failed request leaves the answer unset, which reads
// as an empty list and so ends as none; nothing is stored then, and the next call asks again.
QCoro::Task<std::optional<apple::Playlist>>
PlaylistDetailProvider::fetchAsync(QString storeFront, QString id, bool useCache) {
    m_logger.i(QStringLiteral("fetchAsync"), kPlaylistProviderTag);
    if (useCache) {
        std::optional<apple::Playlist> cached =
            co_await m_repository.getPlaylistCacheAsync(id, storeFront);
        if (cached) {
            co_return cached;
        }
    }
    std::optional<apple::Json> answer;
    try {
        answer = co_await m_source.playlist(storeFront, id);
    } catch (const std::exception &error) {
        // A failed request ends as "not found".
        m_logger.e(QString::fromUtf8(error.what()), std::current_exception(), kPlaylistProviderTag);
    }
    std::vector<apple::Playlist> playlists = playlistProviderRead(answer, storeFront, m_logger);
    if (playlists.empty()) {
        co_return std::nullopt;
    }
    // Stored under the storefront asked for, whatever storefront answered.
    m_repository.savePlaylistCacheAsync(playlists.front(), storeFront);
    // Moving is fine here although the write may still be running: the save has built its own map
    // from the playlist before it returned.
    co_return std::move(playlists.front());
}

QCoro::Task<void> PlaylistDetailProvider::fetchSongsAsync(apple::Playlist playlist) {
    if (m_ratings) {
        co_await m_ratings(std::move(playlist));
    }
}

// Each round replaces the playlist with its grown copy, so a first page of 100 songs followed by
// pages of 100 and 50 ends with 250. When a later page fails, the pages gathered so far are
// returned with the next link still pointing at the failed one, so a later call can resume there.
QCoro::Task<apple::Playlist> PlaylistDetailProvider::getPlaylistNextAsync(apple::Playlist playlist,
                                                                          QString storeFront) {
    while (true) {
        std::optional<apple::Playlist> grown = co_await nextTracksPageAsync(playlist, storeFront);
        if (!grown) {
            break;
        }
        playlist = std::move(*grown);
    }
    co_return playlist;
}

QCoro::Task<std::optional<apple::Playlist>>
PlaylistDetailProvider::nextTracksPageAsync(apple::Playlist playlist, QString storeFront) {
    // A link is found only through the relationships and their tracks, so both are known to exist
    // when they are dereferenced below.
    const std::optional<QString> next = playlistTracksNext(playlist);
    if (!next) {
        co_return std::nullopt;
    }
    std::optional<apple::Json> answer;
    try {
        answer = co_await m_source.nextPage(*next);
    } catch (const std::exception &error) {
        m_logger.e(QString::fromUtf8(error.what()), std::current_exception(), kPlaylistProviderTag);
    }
    if (!answer || !answer->is_object()) {
        co_return std::nullopt;
    }
    apple::TrackRelationship page;
    try {
        page = apple::TrackRelationship::fromMap(*answer, storeFrontReadContext(storeFront));
    } catch (const std::exception &error) {
        m_logger.e(QString::fromUtf8(error.what()), std::current_exception(), kPlaylistProviderTag);
        co_return std::nullopt;
    }
    // An empty page ends the paging even if it carries a link of its own, which keeps the loop in
    // getPlaylistNextAsync from running on without gaining songs.
    if (!page.data || page.data->empty()) {
        co_return std::nullopt;
    }
    // The relationships are shared read-only: the grown list is a new object
    // holding the same songs.
    auto relationships = std::make_shared<apple::PlaylistRelationships>(*playlist.relationships);
    std::vector<apple::SongPtr> songs =
        relationships->tracks->data.value_or(std::vector<apple::SongPtr>{});
    songs.insert(songs.end(), page.data->begin(), page.data->end());
    relationships->tracks->data = std::move(songs);
    // The link must move on together with the songs: with the old one left in place the next round
    // would fetch and append the same page again.
    relationships->tracks->next = page.next;
    playlist.relationships = std::move(relationships);
    co_return playlist;
}

void PlaylistDetailProvider::savePlaylist(const apple::Playlist &playlist,
                                          const QString &storeFront) {
    m_repository.savePlaylistCacheAsync(playlist, storeFront);
}

QCoro::Task<std::vector<apple::Playlist>>
PlaylistDetailProvider::getPlaylistsByIdAsync(QStringList ids, bool includeTracks) {
    m_logger.i(QStringLiteral("getPlaylistsByIdAsync"), kPlaylistProviderTag);
    // An empty id would otherwise become a cache key and an empty entry in the joined request.
    // Duplicates go too, so that each id gives at most one result.
    ids.removeAll(QString());
    ids.removeDuplicates();
    if (ids.isEmpty()) {
        co_return std::vector<apple::Playlist>{};
    }
    PlaylistDetailRepository::CacheLookup cached = co_await m_repository.getFromCacheAsync(ids);
    QHash<QString, apple::Playlist> byId;
    const QString storeFront = m_authStore.selectedStoreFrontId();
    for (apple::Playlist &playlist : cached.found) {
        // A cached playlist can still be partly paged, for example when it was stored by
        // fetchAsync. It is completed and stored here once; one without a next link is used as it
        // is, with no request or write.
        if (includeTracks && playlistTracksNext(playlist)) {
            playlist = co_await getPlaylistNextAsync(std::move(playlist), storeFront);
            co_await m_repository.savePlaylistAsync(playlist, storeFront);
        }
        if (playlist.id) {
            byId.insert(*playlist.id, playlist);
        }
    }
    // Built from the ids rather than from the set itself, whose iteration order is unspecified, so
    // that the chunks follow the order of the request.
    QStringList missing;
    for (const QString &id : ids) {
        if (cached.missing.contains(id)) {
            missing.push_back(id);
        }
    }
    // One chunk after another, never in parallel.
    for (qsizetype start = 0; start < missing.size(); start += kBatchSize) {
        // With 50 missing ids the chunks hold 24, 24 and 2, since mid stops at the end of the
        // list.
        const QString joined = missing.mid(start, kBatchSize).join(QLatin1Char(','));
        std::vector<apple::Playlist> fetched = co_await getPlaylistsIdsAsync(joined, includeTracks);
        for (apple::Playlist &playlist : fetched) {
            if (playlist.id) {
                byId.insert(*playlist.id, std::move(playlist));
            }
        }
    }
    std::vector<apple::Playlist> result;
    result.reserve(static_cast<std::size_t>(ids.size()));
    // Cached and fetched playlists arrive in separate groups, so the requested order is restored
    // here. The match is on the playlist's own id: one that came back under a different id is not
    // returned.
    for (const QString &id : ids) {
        if (const auto found = byId.constFind(id); found != byId.constEnd()) {
            result.push_back(*found);
        }
    }
    co_return result;
}

QCoro::Task<std::vector<apple::Playlist>>
PlaylistDetailProvider::getPlaylistsIdsAsync(QString ids, bool includeTracks) {
    const QString storeFront = m_authStore.selectedStoreFrontId();
    std::optional<apple::Json> answer;
    try {
        answer = co_await m_source.playlists(storeFront, ids);
    } catch (const std::exception &error) {
        // A failed chunk contributes nothing.
        m_logger.e(QString::fromUtf8(error.what()), std::current_exception(), kPlaylistProviderTag);
    }
    std::vector<apple::Playlist> playlists = playlistProviderRead(answer, storeFront, m_logger);
    for (apple::Playlist &playlist : playlists) {
        if (includeTracks) {
            playlist = co_await getPlaylistNextAsync(std::move(playlist), storeFront);
        }
        // Stored even when only the first tracks were read: the kept next link lets a later call
        // with includeTracks page on from the cached copy.
        co_await m_repository.savePlaylistAsync(playlist, storeFront);
    }
    co_return playlists;
}

} // namespace lirva::app::catalogue
