/*
 * Reads artists from memory, then from the repository's cache, then from the catalogue service,
 * and stores what was fetched in both. Details, batches and summaries share one memory map and
 * differ only by key. Details and batches use the same key, so a details read has to check for
 * views before it accepts a hit. Both go through getArtistNextAsync, which follows the album pages
 * before the artist is cached. Batches and summaries each have a semaphore, held for the work on
 * one artist or one chunk. fillAlbum stands apart: it merges the album lists of two storefronts
 * and touches no provider state.
 */
#include "app/catalogue/artist_provider.h"

#include "app/apple/artist/artist_relationships.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/catalogue/artist_repository.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/services/network/https/apis/catalog_apple_requests.h"
#include "utils/limit_function.h"
#include "utils/logger.h"

#include <QtCore/QRegularExpression>

#include <exception>
#include <set>

namespace lirva::app::catalogue {
namespace {

const QString kArtistProviderTag = QStringLiteral("ArtistProvider");

// Keeps the first occurrence of each id in its place, so b, a, b becomes b, a. The vector carries
// the order, which a QSet does not keep.
std::vector<QString> artistProviderDistinct(const QStringList &ids) {
    std::vector<QString> distinct;
    QSet<QString> seen;
    for (const QString &id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            distinct.push_back(id);
        }
    }
    return distinct;
}

// Lower case lets fillAlbum match titles that differ only in case. An album without attributes or
// without a name gives nullopt, which fillAlbum keeps in its sets like any other value.
std::optional<QString> artistProviderLowerName(const apple::Album &album) {
    if (!album.attributes || !album.attributes->name) {
        return std::nullopt;
    }
    return album.attributes->name->toLower();
}

// Turns Blue read in us into [US] Blue. The album must have attributes, which both loops in
// fillAlbum check first; a missing name counts as empty. A second call would add a second prefix,
// so fillAlbum has to recognise the albums it has already marked.
void artistProviderMark(apple::Album &album, const QString &storeFront) {
    album.attributes->name = u'[' + storeFront.toUpper() + QStringLiteral("] ") +
                             album.attributes->name.value_or(QString());
}

// The catalogue reads an artist's top songs with the storefront they were
// asked in but without the user's own, so no row could play them: they are
// the user's when read in the user's storefront (Song::canUseSongId).
// Copies: the songs may be shared with cached artists.
void artistProviderOwnStoreFront(apple::Artist &artist, const QString &own) {
    if (own.isEmpty() || !artist.views || !artist.views->topSongs ||
        !artist.views->topSongs->data) {
        return;
    }
    auto views = std::make_shared<apple::ArtistViews>(*artist.views);
    for (apple::SongPtr &song : *views->topSongs->data) {
        // A song that already has a user storefront keeps it, and null entries are passed over.
        if (song && !song->userStoreFront) {
            auto copy = std::make_shared<apple::Song>(*song);
            copy->userStoreFront = own;
            song = std::move(copy);
        }
    }
    artist.views = std::move(views);
}

} // namespace

ArtistProvider::ArtistProvider(ArtistRepository &repository, ArtistStore &store,
                               services::network::CatalogAppleHttpsService &catalog,
                               ArtistRatingBackend &backend, const auth::AuthStoreReader &authStore,
                               utils::Logger &logger)
    : m_repository(repository)
    , m_store(store)
    , m_catalog(catalog)
    , m_backend(backend)
    , m_authStore(authStore)
    , m_logger(logger) {}

ArtistProvider::~ArtistProvider() = default;

// An empty storefront counts as none given. Callers resolve it once at the start, so the cache key
// and the request name the same storefront.
QString ArtistProvider::storeFrontOr(const std::optional<QString> &storeFront) const {
    return storeFront && !storeFront->isEmpty() ? *storeFront : m_authStore.storeFront();
}

void ArtistProvider::remember(const QString &key, const apple::Artist &artist) {
    // A key already held gets the new artist but keeps its old place in the queue: eviction goes
    // by first insertion, not by last use. Queued twice, the key would be evicted at its first
    // turn, even if its artist had just been refreshed.
    if (!m_artists.contains(key)) {
        m_artistOrder.push_back(key);
    }
    m_artists.insert(key, artist);
    // Queue and map hold the same keys and must shrink together. With 500 held, the 501st new key
    // pushes out the one at the front.
    while (static_cast<int>(m_artistOrder.size()) > kMemoryLimit) {
        m_artists.remove(m_artistOrder.front());
        m_artistOrder.pop_front();
    }
}

// Accepts a cached artist only when it has a latest-release view. Otherwise it fetches the artist,
// rebuilds its views, reads the remaining album pages and only then caches it, so an exception
// while paging leaves no half-read artist behind.
QCoro::Task<std::optional<apple::Artist>> ArtistProvider::getArtistDetailsByIdAsync(
    std::optional<QString> id, std::optional<QString> storeFrontForRequest, bool useCache) {
    if (!id) {
        co_return std::nullopt;
    }
    const QString storeFront = storeFrontOr(storeFrontForRequest);
    if (useCache) {
        const std::vector<QString> ids{*id};
        CacheArtist cached = co_await getArtistsFromCacheAsync(ids, storeFront);
        // An artist the batch path cached has no views and is fetched again.
        if (!cached.artists.empty() && cached.artists.front().views &&
            cached.artists.front().views->latestRelease) {
            apple::Artist artist = cached.artists.front();
            // Done at each return and not before caching, so a cached artist is marked with the
            // storefront the user has at the time of the read.
            artistProviderOwnStoreFront(artist, m_authStore.storeFront());
            co_return artist;
        }
    }
    std::optional<apple::Artist> fetched =
        co_await m_catalog.getArtistByIdCatalog(!useCache, *id, storeFront);
    if (!fetched) {
        co_return std::nullopt;
    }
    // Every artist that passes here carries a latest-release view, so it
    // counts as details when read back.
    auto views = std::make_shared<apple::ArtistViews>();
    // Any other view in the response is dropped here; a new one has to be added to this block
    // before callers can see it.
    if (fetched->views) {
        views->topSongs = fetched->views->topSongs;
        views->similarArtists = fetched->views->similarArtists;
        views->singles = fetched->views->singles;
        views->fullAlbums = fetched->views->fullAlbums;
        views->latestRelease = fetched->views->latestRelease;
    }
    if (!views->latestRelease) {
        // The empty relationship stands for an artist without a latest release. Without it such an
        // artist would fail the cache check above and be fetched on every visit.
        views->latestRelease = apple::AlbumRelationship{};
    }
    fetched->views = views;
    apple::Artist artist = co_await getArtistNextAsync(std::move(*fetched), storeFront);
    m_repository.saveArtistCache(artist, storeFront);
    // The key is built from the id in the response, not from the id asked for.
    if (artist.id) {
        remember(ArtistRepository::artistKey(storeFront, *artist.id), artist);
    }
    artistProviderOwnStoreFront(artist, m_authStore.storeFront());
    co_return artist;
}

QCoro::Task<apple::Artist> ArtistProvider::getArtistNextAsync(apple::Artist artist,
                                                              QString storeFront) {
    // Without an id or a first album page there is nothing to continue from, and the artist goes
    // back as it came.
    if (!artist.id || !artist.relationships || !artist.relationships->albums) {
        co_return artist;
    }
    // A copy: the old relationships may be shared with cached artists.
    auto relationships = std::make_shared<apple::ArtistRelationships>(*artist.relationships);
    apple::AlbumRelationship &albums = *relationships->albums;
    QSet<QString> asked;
    QSet<QString> known;
    // Seeded with the albums already present, so one that a later page repeats is not listed
    // twice.
    for (const apple::Album &album : albums.data) {
        if (album.id) {
            known.insert(*album.id);
        }
    }
    static const QRegularExpression offsetPattern(QStringLiteral("(offset=\\d+)"));
    // Follows the next links until one has no offset, repeats an offset or brings no page. A link
    // with offset=25 is captured as offset=25, and taking the prefix away leaves 25 for the
    // request. The next link of that page then drives the following round.
    while (true) {
        const QRegularExpressionMatch match = offsetPattern.match(albums.next.value_or(QString()));
        if (!match.hasMatch()) {
            break;
        }
        const QString offset = match.captured(1).remove(QStringLiteral("offset="));
        // A link that comes back to a page already read would never end.
        if (asked.contains(offset)) {
            break;
        }
        asked.insert(offset);
        const std::shared_ptr<
            const services::network::HttpsRequest<std::optional<apple::AlbumRelationship>>>
            request = std::make_shared<const services::network::GetArtistAlbumsCatalogAppleRequest>(
                m_catalog.api(), *artist.id, offset, storeFront);
        std::optional<apple::AlbumRelationship> page =
            co_await m_catalog.invokeSingleResponse<std::optional<apple::AlbumRelationship>>(
                request);
        // The albums read so far are kept, and the link stays set to show that more were expected.
        if (!page) {
            break;
        }
        for (apple::Album &album : page->data) {
            // Albums without an id cannot be compared and are appended.
            if (album.id && known.contains(*album.id)) {
                continue;
            }
            if (album.id) {
                known.insert(*album.id);
            }
            albums.data.push_back(std::move(album));
        }
        albums.next = page->next;
    }
    // True only when the last page read had no further link. Stopping at a repeated offset or a
    // missing page leaves next set, so the list counts as incomplete.
    albums.lastPageLoaded = !albums.next.has_value();
    artist.relationships = relationships;
    co_return artist;
}

// Takes the batch path with a single id, so the artist may lack the views that
// getArtistDetailsByIdAsync ensures.
QCoro::Task<std::optional<apple::Artist>>
ArtistProvider::getArtistByIdAsync(std::optional<QString> id,
                                   std::optional<QString> storeFrontForRequest, bool useCache) {
    if (!id) {
        co_return std::nullopt;
    }
    const QStringList ids{*id};
    std::vector<apple::Artist> artists =
        co_await getArtistsByIdAsync(ids, storeFrontForRequest, useCache);
    if (artists.empty()) {
        co_return std::nullopt;
    }
    co_return artists.front();
}

QCoro::Task<std::vector<apple::Artist>>
ArtistProvider::getArtistsByIdAsync(QStringList ids, std::optional<QString> storeFrontForRequest,
                                    bool useCache) {
    const QString storeFront = storeFrontOr(storeFrontForRequest);
    std::vector<QString> toFetch = artistProviderDistinct(ids);
    std::vector<apple::Artist> result;
    // With useCache off, each distinct id is fetched; otherwise only the ids the cache lacks.
    if (useCache) {
        CacheArtist cached = co_await getArtistsFromCacheAsync(toFetch, storeFront);
        result = std::move(cached.artists);
        toFetch = std::move(cached.missingIds);
    }
    const std::vector<std::optional<QString>> missing(toFetch.begin(), toFetch.end());
    // A plain lambda, not a coroutine: its captures are copied into the parameters of
    // getArtistsIdsAsync, whose own frame keeps them while it is suspended.
    const typename utils::LimitFunction<apple::Artist>::Loader loader =
        [this, storeFront](QString joined) { return getArtistsIdsAsync(joined, storeFront); };
    std::vector<apple::Artist> fetched =
        co_await utils::LimitFunction<apple::Artist>::getAsync(missing, loader, kBatchSize);
    result.insert(result.end(), std::make_move_iterator(fetched.begin()),
                  std::make_move_iterator(fetched.end()));
    co_return result;
}

QCoro::Task<std::vector<apple::Artist>> ArtistProvider::getArtistsIdsAsync(QString ids,
                                                                           QString storeFront) {
    if (ids.isEmpty()) {
        co_return std::vector<apple::Artist>{};
    }
    if (storeFront.isEmpty()) {
        storeFront = m_authStore.storeFront();
    }
    std::optional<apple::ArtistResponse> response = co_await m_catalog.getMultipleArtistsById(
        ids, QStringLiteral("artists,playlists,station,albums"), storeFront);
    std::vector<apple::Artist> artists;
    if (response && response->data) {
        artists = std::move(*response->data);
    }
    std::vector<apple::Artist> completed;
    // Artists are completed one after another, each under its own permit, so calls running side by
    // side share the three places. Each one is cached once it is complete: if the third fails, the
    // first two stay remembered although the whole call throws.
    for (apple::Artist &artist : artists) {
        // Held until the artist is complete, given back on every way out.
        utils::AsyncSemaphore::Permit permit = co_await m_batchSemaphore.acquireAsync();
        try {
            apple::Artist full = co_await getArtistNextAsync(std::move(artist), storeFront);
            m_repository.saveArtistCache(full, storeFront);
            if (full.id) {
                remember(ArtistRepository::artistKey(storeFront, *full.id), full);
            }
            completed.push_back(std::move(full));
        } catch (const std::exception &error) {
            m_logger.e(QString::fromUtf8(error.what()), error, kArtistProviderTag);
            throw;
        }
    }
    co_return completed;
}

// Sorts each id into found or missing, looking in memory first and in the repository second. A
// read error counts as missing, so one bad entry costs a fetch and does not fail the call.
QCoro::Task<CacheArtist> ArtistProvider::getArtistsFromCacheAsync(std::vector<QString> ids,
                                                                  QString storeFront,
                                                                  bool summary) {
    if (storeFront.isEmpty()) {
        storeFront = m_authStore.storeFront();
    }
    CacheArtist result;
    for (const QString &id : ids) {
        const QString key = summary ? ArtistRepository::summaryKey(storeFront, id)
                                    : ArtistRepository::artistKey(storeFront, id);
        const auto known = m_artists.constFind(key);
        // The hit is copied before the next suspension. An iterator kept across a co_await could
        // dangle, since another call may insert or evict through remember in the meantime.
        if (known != m_artists.constEnd()) {
            result.artists.push_back(*known);
            continue;
        }
        try {
            if (!co_await m_repository.getFileFromCache(key)) {
                result.missingIds.push_back(id);
                continue;
            }
            apple::Artist artist = co_await m_repository.getArtistCacheAsync(key, storeFront);
            // Only summaries go from the repository into memory here. A full artist found there is
            // read from there again next time, until a fetch remembers it.
            if (summary) {
                remember(key, artist);
            }
            result.artists.push_back(std::move(artist));
        } catch (const std::exception &error) {
            // Expired between the two reads, or unreadable: fetched again.
            m_logger.e(QString::fromUtf8(error.what()), error, kArtistProviderTag);
            result.missingIds.push_back(id);
        }
    }
    co_return result;
}

QCoro::Task<std::vector<apple::Artist>>
ArtistProvider::getArtistSummariesByIdAsync(QStringList ids,
                                            std::optional<QString> storeFrontForRequest) {
    const QString storeFront = storeFrontOr(storeFrontForRequest);
    CacheArtist cached =
        co_await getArtistsFromCacheAsync(artistProviderDistinct(ids), storeFront, true);
    // Every chunk starts at once; the semaphore lets three reach the service.
    std::vector<QCoro::Task<std::vector<apple::Artist>>> chunks;
    // Cuts the missing ids into groups of 25: 60 ids give chunks of 25, 25 and 10.
    for (std::size_t start = 0; start < cached.missingIds.size(); start += kSummaryBatchSize) {
        QStringList chunk;
        for (std::size_t i = start;
             i < std::min(cached.missingIds.size(), start + std::size_t{kSummaryBatchSize}); ++i) {
            chunk.push_back(cached.missingIds[i]);
        }
        chunks.push_back(getArtistSummariesIdsAsync(chunk.join(u','), storeFront));
    }
    // Every chunk is awaited, also after one failed, so none outlives the call.
    std::vector<apple::Artist> fetched;
    std::exception_ptr failure;
    for (auto &chunk : chunks) {
        try {
            std::vector<apple::Artist> part = co_await std::move(chunk);
            fetched.insert(fetched.end(), std::make_move_iterator(part.begin()),
                           std::make_move_iterator(part.end()));
        } catch (...) {
            // The first failure is the one reported; later ones are dropped. What the other chunks
            // have cached stays cached for the next call.
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    // Cached and fetched artists arrive as two separate lists, so they are indexed by id to
    // restore the requested order.
    QHash<QString, apple::Artist> byId;
    for (const std::vector<apple::Artist> *list : {&cached.artists, &fetched}) {
        for (const apple::Artist &artist : *list) {
            if (artist.id) {
                byId.insert(*artist.id, artist);
            }
        }
    }
    std::vector<apple::Artist> result;
    // Walks the ids as given, not the distinct ones: for a, b, a the first artist is returned
    // twice although it was looked up once.
    for (const QString &id : ids) {
        const auto found = byId.constFind(id);
        if (found != byId.constEnd()) {
            result.push_back(*found);
        }
    }
    co_return result;
}

QCoro::Task<std::vector<apple::Artist>>
ArtistProvider::getArtistSummariesIdsAsync(QString ids, QString storeFront) {
    // Given back on every way out.
    utils::AsyncSemaphore::Permit permit = co_await m_summarySemaphore.acquireAsync();
    // Passes nullopt where the batch path names relationships, and follows no album pages.
    std::optional<apple::ArtistResponse> response =
        co_await m_catalog.getMultipleArtistsById(ids, std::nullopt, storeFront);
    std::vector<apple::Artist> artists;
    if (response && response->data) {
        artists = std::move(*response->data);
    }
    for (const apple::Artist &artist : artists) {
        // A failed save ends the chunk, so this artist and those after it are not remembered by
        // this call.
        co_await m_repository.saveArtistSummaryAsync(artist, storeFront);
        if (artist.id) {
            remember(ArtistRepository::summaryKey(storeFront, *artist.id), artist);
        }
    }
    co_return artists;
}

QCoro::Task<std::optional<apple::Artist>>
ArtistProvider::getArtistSummaryByIdAsync(QString id, std::optional<QString> storeFront) {
    const QStringList ids{id};
    std::vector<apple::Artist> artists = co_await getArtistSummariesByIdAsync(ids, storeFront);
    if (artists.empty()) {
        co_return std::nullopt;
    }
    co_return artists.front();
}

// Compares by lower-case name and by id in two passes. With Blue and Red in us, and blue and Green
// in de, only blue is common: the first pass appends [DE] Green, the second turns Red into [US]
// Red, and Blue stays as it is. An id found on both sides also counts as a match, even when the
// titles differ.
void ArtistProvider::fillAlbum(apple::Artist *artist, const apple::Artist *other,
                               const QString &otherStoreFront, const QString &storeFront) {
    if (artist == nullptr || other == nullptr || !artist->relationships ||
        !artist->relationships->albums || !other->relationships || !other->relationships->albums) {
        return;
    }
    // The artist's own copy of its relationships and albums: the objects it
    // came with may be held by the provider's memory, and a second visit must
    // find them unmarked.
    auto relationships = std::make_shared<apple::ArtistRelationships>(*artist->relationships);
    std::vector<apple::Album> &albums = relationships->albums->data;
    const std::vector<apple::Album> &otherAlbums = other->relationships->albums->data;

    // The sets hold nullopt as well, so one nameless album of the artist is enough to keep the
    // other side's nameless albums out.
    std::set<std::optional<QString>> names;
    std::set<std::optional<QString>> ids;
    std::set<std::optional<QString>> otherNames;
    std::set<std::optional<QString>> otherIds;
    for (const apple::Album &album : albums) {
        names.insert(artistProviderLowerName(album));
        ids.insert(album.id);
    }
    for (const apple::Album &album : otherAlbums) {
        otherNames.insert(artistProviderLowerName(album));
        otherIds.insert(album.id);
    }
    // Collected before any title gets its prefix, because marking changes the names that are
    // compared.
    QSet<QString> common;
    for (const std::optional<QString> &name : names) {
        if (name && otherNames.count(name) > 0) {
            common.insert(*name);
        }
    }
    for (const apple::Album &album : otherAlbums) {
        const std::optional<QString> name = artistProviderLowerName(album);
        if ((name && common.contains(*name)) || names.count(name) > 0 || ids.count(album.id) > 0) {
            continue;
        }
        apple::Album added = album;
        if (added.attributes) {
            artistProviderMark(added, otherStoreFront);
        }
        const std::optional<QString> addedName = artistProviderLowerName(added);
        albums.push_back(std::move(added));
        names.insert(addedName);
        // Counts the marked name as known to the other storefront. The second pass then finds [de]
        // green in otherNames and does not put the artist's own code in front of it.
        otherNames.insert(addedName);
    }
    for (apple::Album &album : albums) {
        const std::optional<QString> name = artistProviderLowerName(album);
        if (name && common.contains(*name)) {
            continue;
        }
        // Marks an album only when the other side has neither its name nor its id.
        if (otherNames.count(name) == 0 && otherIds.count(album.id) == 0 && album.attributes) {
            artistProviderMark(album, storeFront);
        }
    }
    artist->relationships = relationships;
}

} // namespace lirva::app::catalogue
