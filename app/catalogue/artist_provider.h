#pragma once

#include "app/apple/artist/artist.h"
#include "app/apple/rating/artist_rating.h"
#include "app/auth/common/auth_fwd.h"
#include "app/services/network/https/apis/https_apis_fwd.h"
#include "utils/async_semaphore.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::utils {
class Logger;
template <typename T>
class SharedCompletion;
} // namespace lirva::utils

namespace lirva::app::catalogue {

class ArtistRatingBackend;
class ArtistRepository;
class ArtistStore;

// What a cache lookup found, and the ids still to fetch.
struct CacheArtist {
    std::vector<apple::Artist> artists;
    std::vector<QString> missingIds;
};

// Artists for the whole app: details (views and every album page), batches
// (albums, playlists and station) and summaries (attributes only), each
// through memory and the one-day artist cache; and the user's artist
// ratings with their sync to the backend.
class ArtistProvider {
public:
    static constexpr int kBatchSize = 12;
    static constexpr int kSummaryBatchSize = 25;
    static constexpr int kConcurrentFetches = 3;
    // Artists kept in memory; past it the oldest are forgotten (they stay in
    // the cache database for their day).
    static constexpr int kMemoryLimit = 500;
    static constexpr int kMaxChangesPerPass = 500;
    static constexpr int kMaxLegacyPerPass = 5000;

    ArtistProvider(ArtistRepository &repository, ArtistStore &store,
                   services::network::CatalogAppleHttpsService &catalog,
                   ArtistRatingBackend &backend, const auth::AuthStoreReader &authStore,
                   utils::Logger &logger);
    ~ArtistProvider();
    ArtistProvider(const ArtistProvider &) = delete;
    ArtistProvider &operator=(const ArtistProvider &) = delete;

    // One artist with its views and all its albums; none for no id or no
    // artist. The storefront defaults to the user's.
    QCoro::Task<std::optional<apple::Artist>>
    getArtistDetailsByIdAsync(std::optional<QString> id,
                              std::optional<QString> storeFrontForRequest = std::nullopt,
                              bool useCache = true);
    QCoro::Task<std::optional<apple::Artist>>
    getArtistByIdAsync(std::optional<QString> id,
                       std::optional<QString> storeFrontForRequest = std::nullopt,
                       bool useCache = true);
    // Cached artists first, then the fetched ones in response order.
    QCoro::Task<std::vector<apple::Artist>>
    getArtistsByIdAsync(QStringList ids, std::optional<QString> storeFrontForRequest = std::nullopt,
                        bool useCache = true);
    // Summaries in the order of the ids; ids without an artist left out.
    QCoro::Task<std::vector<apple::Artist>>
    getArtistSummariesByIdAsync(QStringList ids,
                                std::optional<QString> storeFrontForRequest = std::nullopt);
    QCoro::Task<std::optional<apple::Artist>>
    getArtistSummaryByIdAsync(QString id, std::optional<QString> storeFront = std::nullopt);

    // Merges the albums `other` (fetched in `otherStoreFront`) lists into
    // `artist` (fetched in `storeFront`); albums only one storefront lists get
    // its code in brackets. Only `artist` changes: the album lists and albums
    // it shares with cached artists are copied before they change.
    static void fillAlbum(apple::Artist *artist, const apple::Artist *other,
                          const QString &otherStoreFront, const QString &storeFront);

    // Ratings.
    [[nodiscard]] int getRating(const std::optional<QString> &artistId) const;
    [[nodiscard]] std::vector<apple::ArtistRating> getRatingAll(int value) const;
    // A second tap on the same value clears it.
    QCoro::Task<void> setRatingAsync(std::optional<QString> artistId, int value);
    // Stores exactly `value` (1, -1 or 0; nothing when it is stored already
    // or the id is none), then starts a sync and reports the id. What an
    // artist view shows after the user's choice, without a second toggle.
    QCoro::Task<void> putRatingAsync(std::optional<QString> artistId, int value);
    // Loads the rating store of the current scope when it is not loaded
    // yet, so that `getRating` answers from what was stored (after a
    // restart too).
    QCoro::Task<void> loadRatingsAsync();
    QCoro::Task<void> setRatingsAsync(QStringList artistIds, int value);
    [[nodiscard]] bool hasPendingRatingChanges() const;
    // Asks for a sync; completes when the loop serving the request has ended.
    QCoro::Task<void> updateArtistsAsync();

    [[nodiscard]] int memoryArtistCount() const { return static_cast<int>(m_artists.size()); }
    [[nodiscard]] bool isSyncing() const { return m_syncRunning != nullptr; }
    [[nodiscard]] int detachedSyncs() const { return m_detachedSyncs; }
    // Rating changes still writing or about to ask for a sync.
    [[nodiscard]] int ratingChangesInFlight() const { return m_ratingChanges; }

private:
    QCoro::Task<apple::Artist> getArtistNextAsync(apple::Artist artist, QString storeFront);
    QCoro::Task<std::vector<apple::Artist>> getArtistsIdsAsync(QString ids, QString storeFront);
    QCoro::Task<CacheArtist> getArtistsFromCacheAsync(std::vector<QString> ids, QString storeFront,
                                                      bool summary = false);
    QCoro::Task<std::vector<apple::Artist>> getArtistSummariesIdsAsync(QString ids,
                                                                       QString storeFront);
    QCoro::Task<void> syncRatings();
    QCoro::Task<void> detachedUpdateAsync();
    void remember(const QString &key, const apple::Artist &artist);
    [[nodiscard]] QString storeFrontOr(const std::optional<QString> &storeFront) const;

    ArtistRepository &m_repository;
    ArtistStore &m_store;
    services::network::CatalogAppleHttpsService &m_catalog;
    ArtistRatingBackend &m_backend;
    const auth::AuthStoreReader &m_authStore;
    utils::Logger &m_logger;
    QHash<QString, apple::Artist> m_artists;
    std::deque<QString> m_artistOrder;
    utils::AsyncSemaphore m_batchSemaphore{kConcurrentFetches};
    utils::AsyncSemaphore m_summarySemaphore{kConcurrentFetches};
    std::shared_ptr<utils::SharedCompletion<bool>> m_syncRunning;
    bool m_syncRequested = false;
    int m_detachedSyncs = 0;
    int m_ratingChanges = 0;
};

} // namespace lirva::app::catalogue
