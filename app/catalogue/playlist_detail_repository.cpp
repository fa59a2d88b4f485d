#include "app/catalogue/playlist_detail_repository.h"

#include "app/apple/common/resource_json.h"
#include "app/apple/playlist/playlist_relationships.h"
#include "app/apple/song/song.h"
#include "app/catalogue/kept_resources.h"
#include "app/catalogue/read_context.h"
#include "cache/cache_value_codec.h"
#include "cache/drift_manager.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <algorithm>

#include <qcoro/qcorofuture.h>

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
        // A long playlist is a thousand songs: its text is read and turned
        // into the playlist off the UI thread, in one go, so the large
        // document is never copied nor freed on the UI thread.
        const std::optional<QString> text = co_await m_cache.getStringItemAsync(rowKey);
        if (!text || text->isEmpty()) {
            co_return std::nullopt;
        }
        QFuture<std::optional<apple::Playlist>> reading = QtConcurrent::run(
            [text = *text,
             context = storeFrontReadContext(sf)]() -> std::optional<apple::Playlist> {
                cache::CacheValueCodec::Decoded decoded =
                    cache::CacheValueCodec::decode(text, cache::CacheValueCodec::JsonShape::object);
                if (decoded.status != cache::CacheValueCodec::DecodeStatus::ok ||
                    !decoded.value.is_object()) {
                    return std::nullopt;
                }
                return apple::Playlist::fromMap(decoded.value, context);
            });
        std::optional<apple::Playlist> playlist = co_await reading;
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
    // A write still on the cache's thread when the repository goes (a test's
    // teardown, the user's scope closing) must not touch it on its way out.
    const std::shared_ptr<int> writes = m_writes;
    utils::Logger *const logger = &m_logger;
    ++*writes;
    try {
        co_await m_cache.putItemAsync(key, std::move(map));
    } catch (const std::exception &error) {
        // Only a later visit loses: it fetches the playlist again.
        logger->e(QString::fromUtf8(error.what()), std::current_exception(),
                  kPlaylistRepositoryTag);
    }
    --*writes;
}

} // namespace lirva::app::catalogue
