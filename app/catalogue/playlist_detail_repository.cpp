#include "app/catalogue/playlist_detail_repository.h"

#include "app/apple/common/resource_json.h"
#include "cache/drift_manager.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <qcoro/qcorofuture.h>

namespace lirva::app::catalogue {
namespace {

const QString kPlaylistRepositoryTag = QStringLiteral("BaseRepository");

apple::ReadContext playlistRepositoryContext(const QString &storeFront) {
    apple::ReadContext context;
    context.currentStoreFront = storeFront;
    return context;
}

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
    utils::spawn(writeAsync(key(storeFront, *playlist.id), playlistRepositoryStored(playlist)));
}

QCoro::Task<void> PlaylistDetailRepository::savePlaylistAsync(apple::Playlist playlist,
                                                              QString storeFront) {
    if (!playlist.id) {
        co_return;
    }
    co_await writeAsync(key(storeFront, *playlist.id), playlistRepositoryStored(playlist));
}

QCoro::Task<std::optional<apple::Playlist>>
PlaylistDetailRepository::getPlaylistCacheAsync(QString id, std::optional<QString> storeFront) {
    const QString sf = storeFront && !storeFront->isEmpty() ? *storeFront : m_selectedStoreFront();
    try {
        std::optional<apple::Json> map = co_await m_cache.getItemAsync(key(sf, id));
        if (!map || !map->is_object()) {
            co_return std::nullopt;
        }
        // A long playlist is a thousand songs: it is read off the UI
        // thread, from the copy the worker owns.
        QFuture<apple::Playlist> reading =
            QtConcurrent::run([map = std::move(*map), context = playlistRepositoryContext(sf)]() {
                return apple::Playlist::fromMap(map, context);
            });
        apple::Playlist playlist = co_await reading;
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
    const apple::ReadContext context = playlistRepositoryContext(sf);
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
    ++m_writes;
    try {
        co_await m_cache.putItemAsync(key, std::move(map));
    } catch (const std::exception &error) {
        // Only a later visit loses: it fetches the playlist again.
        m_logger.e(QString::fromUtf8(error.what()), std::current_exception(),
                   kPlaylistRepositoryTag);
    }
    --m_writes;
}

} // namespace lirva::app::catalogue
