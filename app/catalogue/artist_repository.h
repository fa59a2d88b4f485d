#pragma once

#include "app/apple/artist/artist.h"
#include "app/apple/rating/artist_rating.h"

#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::cache {
class DriftManager;
}
namespace lirva::utils {
class Logger;
template <typename T>
class SharedCompletion;
} // namespace lirva::utils

namespace lirva::app::catalogue {

struct ArtistRatingSyncResponse;

// The artist rating store: one rating document per scope (the signed-in
// backend user, or "device"), changed locally at once and written after
// every change; pending changes wait for the backend's acknowledgement.
class ArtistRepository {
public:
    using UserIdResolver = std::function<QCoro::Task<std::optional<QString>>()>;
    using StoreFrontSource = std::function<QString()>;

    // `artistCache` holds fetched artists for a day; `ratingCache` the rating
    // documents, which never expire.
    ArtistRepository(cache::DriftManager &artistCache, cache::DriftManager &ratingCache,
                     StoreFrontSource storeFront, utils::Logger &logger,
                     UserIdResolver resolveUserId);
    ~ArtistRepository();
    ArtistRepository(const ArtistRepository &) = delete;
    ArtistRepository &operator=(const ArtistRepository &) = delete;

    // (Re)loads the document of the current scope. A load that failed part
    // way leaves the saved document untouched: writes are refused until a
    // later load succeeds.
    QCoro::Task<void> load();
    // Reloads when the scope changed (or the last load failed).
    QCoro::Task<void> ensureScope();

    [[nodiscard]] int getRating(const std::optional<QString> &artistId) const;
    [[nodiscard]] std::vector<apple::ArtistRating> getAll() const;
    // Records one change; nothing for a value other than 0, 1, -1 or the
    // current one. Passes on the failure of its write.
    QCoro::Task<void> setRatingAsync(std::optional<QString> artistId, std::optional<int> value);

    [[nodiscard]] std::vector<apple::ArtistRatingChange> pendingChanges() const {
        return m_pending;
    }
    [[nodiscard]] std::vector<apple::ArtistRating> legacyRatings() const { return m_legacy; }
    [[nodiscard]] std::optional<QString> scope() const { return m_scope; }

    static QString cacheKey(const QString &scope);

    // Lays the backend's answer over the store of `scope` (nothing when
    // another scope is loaded meanwhile): acknowledged changes that were sent
    // and the sent legacy ratings leave, the snapshot replaces the ratings,
    // and what is still pending shows over it. Passes on a failed write.
    QCoro::Task<void> applySync(ArtistRatingSyncResponse answer, QString scope,
                                std::vector<apple::ArtistRatingChange> sentChanges,
                                std::vector<apple::ArtistRating> sentLegacy);

    // The artist cache: whether an unexpired entry exists under `key`.
    QCoro::Task<bool> getFileFromCache(QString key);
    // The entry under `key` read in `storeFront`; throws when it is gone or
    // cannot be read.
    QCoro::Task<apple::Artist> getArtistCacheAsync(QString key, QString storeFront);
    // Starts writing a full artist under its key and returns at once; a
    // failed write is logged.
    void saveArtistCache(const apple::Artist &artist, const QString &storeFront);
    // Writes an artist's summary and waits for it.
    QCoro::Task<void> saveArtistSummaryAsync(apple::Artist artist, QString storeFront);
    [[nodiscard]] int artistCacheWritesInFlight() const { return m_artistWrites; }

    // "us.1234" and "summary.us.1234".
    [[nodiscard]] static QString artistKey(const QString &storeFront, const QString &id);
    [[nodiscard]] static QString summaryKey(const QString &storeFront, const QString &id);

private:
    QCoro::Task<void> loadDocumentAsync();
    QCoro::Task<void> persistAsync();
    void applyChange(const apple::ArtistRatingChange &change);
    void putRating(apple::ArtistRating rating);
    QCoro::Task<void> writeArtistAsync(QString key, nlohmann::ordered_json map);

    cache::DriftManager &m_artistCache;
    cache::DriftManager &m_ratingCache;
    StoreFrontSource m_storeFront;
    utils::Logger &m_logger;
    UserIdResolver m_resolveUserId;
    // Insertion-ordered: ids in order, values by id.
    std::vector<apple::ArtistRating> m_ratings;
    std::vector<apple::ArtistRatingChange> m_pending;
    std::vector<apple::ArtistRating> m_legacy;
    std::optional<QString> m_scope;
    bool m_loadFailed = false;
    std::shared_ptr<utils::SharedCompletion<bool>> m_writeTail;
    int m_artistWrites = 0;
};

} // namespace lirva::app::catalogue
