#include "app/catalogue/playlist_detail_repository.h"

#include "app/apple/common/resource_json.h"
#include "app/apple/playlist/playlist_relationships.h"
#include "app/apple/song/song.h"
#include "app/catalogue/collected_genre_names.h"
#include "app/catalogue/counted_cache_write.h"
#include "app/catalogue/kept_resources.h"
#include "app/catalogue/read_context.h"
#include "cache/drift_manager.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace lirva::app::catalogue {
namespace {

const QString kPlaylistRepositoryTag = QStringLiteral("BaseRepository");

// The stored form: the playlist's map, with the service's count of all its
// tracks kept beside the pages read so far, so that a warm cache still knows
// how long the playlist is.
apple::Json playlistRepositoryStored(const apple::Playlist &playlist) {
    apple::Json map = playlist.toMap();
    if (playlist.relationships && playlist.relationships->tracks &&
        playlist.relationships->tracks->meta && map.contains("relationships") &&
        map["relationships"].is_object() && map["relationships"].contains("tracks") &&
        map["relationships"]["tracks"].is_object()) {
        map["relationships"]["tracks"]["meta"] = playlist.relationships->tracks->meta->toMap();
    }
    return map;
}

// A stored playlist read on the cache's thread, its tracks built one by one
// as the stored text is read (the cache's list taker) rather than from a
// parsed tree of the whole playlist: the same playlist as
// `Playlist::fromMap` of the stored object, the same genre names collected.
class PlaylistStoredDecoder {
public:
    PlaylistStoredDecoder(QString storeFront, bool collect)
        : m_context(storeFrontReadContext(storeFront)), m_collect(collect) {}

    // One element of the tracks' "data", as the tracks' own reader reads it.
    void element(const apple::Json &element) {
        apple::TrackRelationship::readElement(element, context(), m_tracks);
    }

    StoredWithGenres<apple::Playlist> finish(const apple::Json &rest, bool tracksTaken) {
        StoredWithGenres<apple::Playlist> result{apple::Playlist::fromMap(rest, context()), {}};
        apple::Playlist &playlist = *result.resource;
        if (tracksTaken && playlist.relationships && playlist.relationships->tracks &&
            playlist.relationships->tracks->data) {
            auto relationships =
                std::make_shared<apple::PlaylistRelationships>(*playlist.relationships);
            relationships->tracks->data = std::move(m_tracks);
            playlist.relationships = std::move(relationships);
        }
        result.genreNames = m_genres.take();
        return result;
    }

private:
    // Made for each call: the decoder is moved after it is made.
    [[nodiscard]] apple::ReadContext context() {
        apple::ReadContext context = m_context;
        context.genres = m_collect ? &m_genres : nullptr;
        return context;
    }

    apple::ReadContext m_context;
    bool m_collect;
    CollectedGenreNames m_genres;
    std::vector<apple::SongPtr> m_tracks;
};

} // namespace

PlaylistDetailRepository::PlaylistDetailRepository(cache::DriftManager &cache,
                                                   Storefront selectedStoreFront,
                                                   utils::Logger &logger)
    : m_cache(cache), m_selectedStoreFront(std::move(selectedStoreFront)), m_logger(logger) {}

QString PlaylistDetailRepository::key(const QString &storeFront, const QString &id) {
    return storeFront + QLatin1Char('.') + id;
}

void PlaylistDetailRepository::savePlaylistCacheAsync(const apple::Playlist &playlist,
                                                      const QString &storeFront) {
    if (!playlist.id) {
        return;
    }
    m_remembered.keep(key(storeFront, *playlist.id), playlist);
    utils::spawn(writeAsync(key(storeFront, *playlist.id), playlistRepositoryStored(playlist)));
}

QCoro::Task<void> PlaylistDetailRepository::savePlaylistAsync(apple::Playlist playlist,
                                                              QString storeFront) {
    if (!playlist.id) {
        co_return;
    }
    m_remembered.keep(key(storeFront, *playlist.id), playlist);
    co_await writeAsync(key(storeFront, *playlist.id), playlistRepositoryStored(playlist));
}

QCoro::Task<std::optional<apple::Playlist>>
PlaylistDetailRepository::getPlaylistCacheAsync(QString id, std::optional<QString> storeFront) {
    const QString sf = storeFront && !storeFront->isEmpty() ? *storeFront : m_selectedStoreFront();
    const QString rowKey = key(sf, id);
    if (std::optional<apple::Playlist> playlist = m_remembered.find(rowKey)) {
        // The stored row decides: a playlist whose row expired or was
        // cleared is read no more (a row still being written counts).
        bool stored = *m_writes > 0;
        try {
            if (!stored) {
                stored = co_await m_cache.containsKeyAsync(rowKey);
            }
        } catch (const std::exception &error) {
            m_logger.e(QString::fromUtf8(error.what()), std::current_exception(),
                       kPlaylistRepositoryTag);
        }
        if (stored) {
            co_return playlist;
        }
        m_remembered.forget(rowKey);
        co_return std::nullopt;
    }
    try {
        // A long playlist is a thousand songs: it is built off the UI thread,
        // in the cache's own job that reads and parses its row, so neither the
        // row's text nor the parsed JSON goes to another thread (reading the
        // text for a second job to parse and build, which then freed the
        // parsed JSON before the playlist went back, was most of the open).
        // Its tracks are built as the text is read, each from its own small
        // parsed value, instead of from a tree of the whole playlist built and
        // freed at once (most of a long playlist's open).
        const bool collect = apple::GenreNameSink::app() != nullptr;
        auto makeDecoder = [sf, collect] { return PlaylistStoredDecoder(sf, collect); };
        auto reading = m_cache.getListDecodedItemAsync(rowKey, {"relationships", "tracks", "data"},
                                                       std::move(makeDecoder));
        StoredWithGenres<apple::Playlist> read = co_await std::move(reading);
        std::optional<apple::Playlist> playlist = std::move(read).deliverGenres();
        if (playlist) {
            m_remembered.keep(rowKey, *playlist);
        }
        co_return playlist;
    } catch (const std::exception &error) {
        m_logger.e(QString::fromUtf8(error.what()), std::current_exception(),
                   kPlaylistRepositoryTag);
    }
    co_return std::nullopt;
}

QCoro::Task<PlaylistDetailRepository::CacheLookup>
PlaylistDetailRepository::getFromCacheAsync(QStringList ids) {
    ids.removeDuplicates();
    const QString sf = m_selectedStoreFront();
    CacheLookup lookup;
    QStringList keys;
    keys.reserve(ids.size());
    for (const QString &id : ids) {
        keys.push_back(key(sf, id));
    }
    std::vector<std::optional<apple::Json>> maps;
    try {
        maps = co_await m_cache.getItemsAsync(keys);
    } catch (const std::exception &error) {
        m_logger.e(QString::fromUtf8(error.what()), std::current_exception(),
                   kPlaylistRepositoryTag);
    }
    const apple::ReadContext context = storeFrontReadContext(sf);
    for (qsizetype index = 0; index < ids.size(); ++index) {
        const auto position = static_cast<std::size_t>(index);
        if (position >= maps.size() || !maps[position] || !maps[position]->is_object()) {
            lookup.missing.insert(ids[index]);
            continue;
        }
        try {
            lookup.found.push_back(apple::Playlist::fromMap(*maps[position], context));
        } catch (const std::exception &error) {
            m_logger.e(QString::fromUtf8(error.what()), std::current_exception(),
                       kPlaylistRepositoryTag);
            lookup.missing.insert(ids[index]);
        }
    }
    co_return lookup;
}

QCoro::Task<void> PlaylistDetailRepository::writeAsync(QString key, apple::Json map) {
    return countedCacheWrite(m_cache, std::move(key), std::move(map), m_writes, &m_logger,
                             kPlaylistRepositoryTag);
}

} // namespace lirva::app::catalogue
