#include "app/catalogue/album_repository.h"

#include "app/apple/album/album_relationships.h"
#include "app/apple/common/resource_json.h"
#include "app/catalogue/collected_genre_names.h"
#include "app/catalogue/counted_cache_write.h"
#include "app/catalogue/read_context.h"
#include "cache/drift_manager.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <nlohmann/json.hpp>

namespace lirva::app::catalogue {
namespace {

const QString kAlbumRepositoryTag = QStringLiteral("AlbumProvider");

} // namespace

AlbumRepository::AlbumRepository(cache::DriftManager &cache, utils::Logger &logger)
    : m_cache(cache), m_logger(logger) {}

QString AlbumRepository::key(const QString &storeFront, const QString &id) {
    return storeFront + QLatin1Char('.') + id;
}

QCoro::Task<bool> AlbumRepository::containsCache(QString key) {
    m_logger.i(QStringLiteral("containsCache"), kAlbumRepositoryTag);
    co_return co_await m_cache.containsKeyAsync(key);
}

QCoro::Task<std::optional<apple::Album>> AlbumRepository::getAlbumCacheAsync(QString key,
                                                                             QString storeFront) {
    m_logger.i(QStringLiteral("getAlbumCacheAsync"), kAlbumRepositoryTag);
    // The repository may go while the read is on the cache's thread (the
    // user's scope closing): a read that comes back after it keeps nothing.
    const std::weak_ptr<Kept> kept = m_kept;
    if (std::optional<apple::Album> album = m_kept->find(key)) {
        // The stored row decides: an album whose row expired or was cleared
        // is read no more (a row still being written counts).
        if (*m_writes > 0) {
            co_return album;
        }
        const bool stored = co_await m_cache.containsKeyAsync(key);
        if (stored) {
            co_return album;
        }
        if (const std::shared_ptr<Kept> still = kept.lock()) {
            still->forget(key);
        }
        co_return std::nullopt;
    }
    // A long album is hundreds of songs: it is built off the UI thread, in
    // the cache's own job that reads and parses it, so the parsed JSON never
    // waits for another thread to take it up.
    auto decode = genreCollectingDecoder<apple::Album>(
        storeFront, [](const apple::Json &map, const apple::ReadContext &context) {
            return apple::Album::fromMap(map, context);
        });
    auto reading = m_cache.getDecodedItemAsync(key, std::move(decode));
    StoredWithGenres<apple::Album> read = co_await std::move(reading);
    std::optional<apple::Album> album = std::move(read).deliverGenres();
    if (const std::shared_ptr<Kept> still = kept.lock(); still && album) {
        still->keep(key, *album);
    }
    co_return album;
}

QCoro::Task<std::vector<std::optional<apple::Album>>>
AlbumRepository::getAlbumsCacheAsync(QStringList keys, QString storeFront) {
    m_logger.i(QStringLiteral("_getAlbumsFromCacheAsync"), kAlbumRepositoryTag);
    const std::vector<std::optional<apple::Json>> maps = co_await m_cache.getItemsAsync(keys);
    std::vector<std::optional<apple::Album>> albums;
    albums.reserve(maps.size());
    const apple::ReadContext context = storeFrontReadContext(storeFront);
    for (const std::optional<apple::Json> &map : maps) {
        if (!map) {
            albums.emplace_back();
            continue;
        }
        try {
            albums.push_back(apple::Album::fromMap(*map, context));
        } catch (const std::exception &error) {
            // A broken row is a miss: the album is fetched again.
            m_logger.e(QString::fromUtf8(error.what()), error, kAlbumRepositoryTag);
            albums.emplace_back();
        }
    }
    co_return albums;
}

void AlbumRepository::saveAlbumCache(const apple::Album &album, const QString &storeFront) {
    if (!album.id) {
        return;
    }
    m_logger.i(QStringLiteral("saveAlbumCache"), kAlbumRepositoryTag);
    m_kept->keep(key(storeFront, *album.id), album);
    utils::spawn(writeAsync(key(storeFront, *album.id), album.toMap()));
}

QCoro::Task<void> AlbumRepository::saveEmptyAlbumCache(QString id, QString storeFront) {
    m_logger.i(QStringLiteral("saveEmptyAlbumCache"), kAlbumRepositoryTag);
    m_kept->forget(key(storeFront, id));
    co_await m_cache.putStringItemAsync(key(storeFront, id), QStringLiteral("null"));
}

QCoro::Task<void> AlbumRepository::writeAsync(QString key, apple::Json map) {
    return countedCacheWrite(m_cache, std::move(key), std::move(map), m_writes, &m_logger,
                             kAlbumRepositoryTag);
}

} // namespace lirva::app::catalogue
