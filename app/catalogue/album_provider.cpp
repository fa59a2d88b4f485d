/*
 * Looks albums up by id, in the cache first and then in the catalogue, and stores what the
 * catalogue returned. A single lookup runs fetchOnceAsync for one storefront and sometimes again
 * for a second one; a batch reads its cached rows in one go and sends the rest to the catalogue in
 * chunks. The two paths treat errors differently: a single lookup catches a failed request and
 * hands it back inside AlbumLookup, while an exception from a batch request passes through to the
 * caller.
 */
#include "app/catalogue/album_provider.h"

#include "app/apple/album/album_lists.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/catalogue/album_repository.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/services/network/https/https_exception.h"
#include "utils/logger.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace lirva::app::catalogue {
namespace {

const QString kAlbumProviderTag = QStringLiteral("AlbumProvider");

} // namespace

// The repository, catalogue, auth store and logger are held by reference, so they must outlive the
// provider and its running coroutines. An empty trackLookup is allowed; fetchSongAsync then gives
// none.
AlbumProvider::AlbumProvider(AlbumRepository &repository,
                             services::network::CatalogAppleHttpsService &catalog,
                             const auth::AuthStoreReader &authStore, utils::Logger &logger,
                             TrackLookup trackLookup)
    : m_repository(repository)
    , m_catalog(catalog)
    , m_authStore(authStore)
    , m_logger(logger)
    , m_trackLookup(std::move(trackLookup)) {}

QCoro::Task<std::optional<apple::Album>>
AlbumProvider::fetchAlbumStateAsync(QString id, std::optional<QString> storeFront, bool useCache) {
    AlbumLookup lookup = co_await lookUpAlbumAsync(std::move(id), std::move(storeFront), useCache);
    // The failure is dropped here, so this caller gets none both for an unknown album and for a
    // request that failed.
    co_return std::move(lookup.album);
}

QCoro::Task<AlbumLookup>
AlbumProvider::lookUpAlbumAsync(QString id, std::optional<QString> storeFront, bool useCache) {
    m_logger.i(QStringLiteral("fetchAlbumStateAsync"), kAlbumProviderTag);
    // An empty storefront falls back to the selected one just as an absent one does, but only an
    // absent one allows the second try below.
    const QString browsing =
        storeFront && !storeFront->isEmpty() ? *storeFront : m_authStore.selectedStoreFrontId();
    AlbumLookup lookup = co_await fetchOnceAsync(id, browsing, useCache);
    const QString own = m_authStore.storeFront();
    // The user's own storefront is a second chance only when it is another
    // one: asking the same storefront twice cannot find more.
    if (!lookup.album && !storeFront && own.compare(browsing, Qt::CaseInsensitive) != 0) {
        // With no storefront given, "us" selected and "de" the user's own, album 1 is looked up as
        // "us.1" and then as "de.1". If the second try finds it, it is also saved under "us.1".
        AlbumLookup second = co_await fetchOnceAsync(id, own, useCache);
        // Later visits in the browsing storefront find it at once. (An album
        // found in the browsing storefront was cached as it was fetched.)
        if (second.album) {
            m_repository.saveAlbumCache(*second.album, browsing);
            // Replaces the whole lookup, so a failure from the first try does not travel along
            // with the album found by the second.
            lookup = std::move(second);
        } else if (second.failure) {
            // The newer failure wins. When the second try ends in a plain "not found", a failure
            // of the first stays, so "not found" is reported only if neither request failed.
            lookup.failure = second.failure;
        }
    }
    if (lookup.album) {
        lookup.failure = nullptr;
    }
    co_return lookup;
}

// Makes one attempt in one storefront. Ordinary exceptions from the cache or the catalogue are
// caught here, so the caller can go on to its second try. The strings are taken by value because
// the coroutine still needs them after it has been suspended.
QCoro::Task<AlbumLookup> AlbumProvider::fetchOnceAsync(QString id, QString storeFront,
                                                       bool useCache) {
    const QString key = AlbumRepository::key(storeFront, id);
    // Without useCache only the read is skipped: the album fetched is still saved below, so a
    // forced load also renews the cached row.
    if (useCache) {
        try {
            // One read answers both whether the album is stored and what it
            // is: a missing row, a "null" one and an expired one read as none.
            std::optional<apple::Album> cached =
                co_await m_repository.getAlbumCacheAsync(key, storeFront);
            if (cached) {
                co_return AlbumLookup{std::move(cached), nullptr};
            }
        } catch (const std::exception &error) {
            // A row that cannot be read is a miss.
            m_logger.e(QString::fromUtf8(error.what()), error, kAlbumProviderTag);
        }
    }
    AlbumLookup lookup;
    try {
        lookup.album = co_await m_catalog.getAlbumByIdCatalog(!useCache, id, storeFront);
    } catch (const services::network::HttpsException &error) {
        m_logger.e(QString::fromUtf8(error.what()), error, kAlbumProviderTag);
        // The catalogue answered that it has no such album: "not found".
        // Anything else left the question open.
        if (!error.is404()) {
            // The exception has to be captured inside the handler, as current_exception gives null
            // once it is left. On a 404 both fields stay empty, which is how "not found" is told.
            lookup.failure = std::current_exception();
        }
    } catch (const std::exception &error) {
        m_logger.e(QString::fromUtf8(error.what()), error, kAlbumProviderTag);
        lookup.failure = std::current_exception();
    }
    // The row is keyed by the album's own id, not the requested one. The save does not wait for
    // the write, but the repository keeps the parsed album at once, so the next read can already
    // find it.
    if (lookup.album && lookup.album->id) {
        m_repository.saveAlbumCache(*lookup.album, storeFront);
    }
    co_return lookup;
}

QCoro::Task<std::vector<apple::Album>>
AlbumProvider::getAlbumsByIdAsync(QStringList ids, std::optional<QString> storeFront,
                                  bool useCache) {
    m_logger.i(QStringLiteral("getAlbumsByIdAsync"), kAlbumProviderTag);
    const QString sf =
        storeFront && !storeFront->isEmpty() ? *storeFront : m_authStore.selectedStoreFrontId();
    // Keeps the first occurrence of each id, which fixes the order of the result: "b, a, b"
    // becomes "b, a".
    ids.removeDuplicates();
    QHash<QString, apple::Album> found;
    // Stays the full list when the cache is not used, so each id is then asked of the catalogue.
    QStringList missing = ids;
    if (useCache && !ids.isEmpty()) {
        QStringList keys;
        keys.reserve(ids.size());
        for (const QString &id : ids) {
            keys.push_back(AlbumRepository::key(sf, id));
        }
        std::vector<std::optional<apple::Album>> cached;
        try {
            cached = co_await m_repository.getAlbumsCacheAsync(keys, sf);
        } catch (const std::exception &error) {
            m_logger.e(QString::fromUtf8(error.what()), error, kAlbumProviderTag);
        }
        missing.clear();
        for (qsizetype index = 0; index < ids.size(); ++index) {
            const auto position = static_cast<std::size_t>(index);
            // The cached rows line up with ids by position. After a failed read the list is empty,
            // the size check fails for every index and all ids count as missing.
            if (position < cached.size() && cached[position] && cached[position]->id) {
                found.insert(ids[index], *cached[position]);
            } else {
                missing.push_back(ids[index]);
            }
        }
    }
    QSet<QString> stillMissing(missing.begin(), missing.end());
    // One chunk after another, never in parallel.
    for (qsizetype start = 0; start < missing.size(); start += kBatchSize) {
        // With 80 missing ids the chunks hold 35, 35 and 10; mid() stops at the end of the list.
        const QString joined = missing.mid(start, kBatchSize).join(QLatin1Char(','));
        // An exception here leaves before any id is marked "null" below, so a failed request is
        // not recorded as an unknown album. Albums from earlier chunks have already been handed to
        // the cache.
        const std::vector<apple::Album> fetched = co_await getAlbumsIdsAsync(joined, sf);
        for (const apple::Album &album : fetched) {
            if (!album.id) {
                continue;
            }
            stillMissing.remove(*album.id);
            found.insert(*album.id, album);
        }
    }
    for (const QString &id : missing) {
        if (stillMissing.contains(id)) {
            // This also drops the parsed copy the repository may keep, so a forced load that no
            // longer gets an album replaces its old entry.
            co_await m_repository.saveEmptyAlbumCache(id, sf);
        }
    }
    std::vector<apple::Album> result;
    result.reserve(static_cast<std::size_t>(ids.size()));
    // Ids without an album are skipped, so the result can be shorter than ids and its positions
    // need not match.
    for (const QString &id : ids) {
        const auto album = found.constFind(id);
        if (album != found.constEnd()) {
            result.push_back(*album);
        }
    }
    co_return result;
}

QCoro::Task<std::vector<apple::Album>> AlbumProvider::getAlbumsIdsAsync(QString ids,
                                                                        QString storeFront) {
    m_logger.i(QStringLiteral("_getAlbumsIdsAsync"), kAlbumProviderTag);
    std::optional<apple::AlbumResponse> response =
        co_await m_catalog.getMultipleAlbumsById(ids, storeFront);
    std::vector<apple::Album> albums;
    if (response && response->data) {
        albums = std::move(*response->data);
    }
    for (const apple::Album &album : albums) {
        m_repository.saveAlbumCache(album, storeFront);
    }
    co_return albums;
}

QCoro::Task<std::optional<std::vector<apple::SongPtr>>>
AlbumProvider::fetchSongAsync(std::optional<apple::Album> album) {
    m_logger.i(QStringLiteral("fetchSongAsync"), kAlbumProviderTag);
    if (!album || !m_trackLookup) {
        co_return std::nullopt;
    }
    co_return co_await m_trackLookup(std::move(*album));
}

} // namespace lirva::app::catalogue
