#pragma once

#include "app/screens/artist/artist_rating.h"

#include <QtCore/QString>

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

namespace lirva::app::screens::artist {

// The artist rating store: one rating document per scope (the signed-in
// backend user, or "device"), changed locally at once and written after
// every change; pending changes wait for the backend's acknowledgement.
class ArtistRepository {
public:
    using UserIdResolver = std::function<QCoro::Task<std::optional<QString>>()>;
    using StoreFrontSource = std::function<QString()>;

    ArtistRepository(cache::DriftManager &ratingCache, StoreFrontSource storeFront,
                     utils::Logger &logger, UserIdResolver resolveUserId);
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
    [[nodiscard]] std::vector<ArtistRating> getAll() const;
    // Records one change; nothing for a value other than 0, 1, -1 or the
    // current one. Passes on the failure of its write.
    QCoro::Task<void> setRatingAsync(std::optional<QString> artistId, std::optional<int> value);

    [[nodiscard]] std::vector<ArtistRatingChange> pendingChanges() const { return m_pending; }
    [[nodiscard]] std::vector<ArtistRating> legacyRatings() const { return m_legacy; }
    [[nodiscard]] std::optional<QString> scope() const { return m_scope; }

    static QString cacheKey(const QString &scope);

private:
    QCoro::Task<void> loadDocumentAsync();
    QCoro::Task<void> persistAsync();
    void applyChange(const ArtistRatingChange &change);
    void putRating(ArtistRating rating);

    cache::DriftManager &m_ratingCache;
    StoreFrontSource m_storeFront;
    utils::Logger &m_logger;
    UserIdResolver m_resolveUserId;
    // Insertion-ordered: ids in order, values by id.
    std::vector<ArtistRating> m_ratings;
    std::vector<ArtistRatingChange> m_pending;
    std::vector<ArtistRating> m_legacy;
    std::optional<QString> m_scope;
    bool m_loadFailed = false;
    std::shared_ptr<utils::SharedCompletion<bool>> m_writeTail;
};

} // namespace lirva::app::screens::artist
