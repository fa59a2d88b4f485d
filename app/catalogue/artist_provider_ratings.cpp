/*
 * Reads and changes artist ratings and syncs them with the backend. A change is written to the
 * repository, its id is reported to m_store and a sync is requested. The methods that write wait
 * for ensureScope before they compare a rating, since the stored ratings depend on the scope. One
 * sync loop runs at a time: m_syncRequested asks it for another pass, and m_syncRunning lets later
 * callers wait for it.
 */
#include "app/catalogue/artist_provider.h"

#include "app/catalogue/artist_rating_sync.h"
#include "app/catalogue/artist_repository.h"
#include "app/catalogue/artist_store.h"
#include "utils/logger.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"

#include <exception>

namespace lirva::app::catalogue {
namespace {

const QString kArtistProviderRatingsTag = QStringLiteral("ArtistProvider");

// Rating values by artist id, with the ids in map order.
struct ArtistProviderRatingValues {
    QStringList order;
    QHash<QString, int> values;
};

// A repeated id keeps its first place and takes its last value. A missing rating becomes 0, which
// syncRatings treats the same as no entry.
ArtistProviderRatingValues artistProviderValues(const std::vector<apple::ArtistRating> &ratings) {
    ArtistProviderRatingValues result;
    for (const apple::ArtistRating &rating : ratings) {
        if (!result.values.contains(rating.id)) {
            result.order.push_back(rating.id);
        }
        result.values.insert(rating.id, static_cast<int>(rating.rating.value_or(0)));
    }
    return result;
}

} // namespace

int ArtistProvider::getRating(const std::optional<QString> &artistId) const {
    return m_repository.getRating(artistId);
}

std::vector<apple::ArtistRating> ArtistProvider::getRatingAll(int value) const {
    std::vector<apple::ArtistRating> matching;
    for (const apple::ArtistRating &rating : m_repository.getAll()) {
        // An entry without a value matches no number, not even 0, because an empty optional is
        // unequal to any int.
        if (rating.rating == value) {
            matching.push_back(rating);
        }
    }
    return matching;
}

bool ArtistProvider::hasPendingRatingChanges() const {
    return !m_repository.pendingChanges().empty() || !m_repository.legacyRatings().empty();
}

namespace {

// Counts a rating change for as long as it runs, however it ends.
class RatingChangeCount {
public:
    // Refers to the provider's own counter, so the provider must outlive the coroutine that holds
    // this object.
    explicit RatingChangeCount(int &count) : m_count(count) { ++m_count; }
    ~RatingChangeCount() { --m_count; }
    RatingChangeCount(const RatingChangeCount &) = delete;
    RatingChangeCount &operator=(const RatingChangeCount &) = delete;

private:
    int &m_count;
};

} // namespace

QCoro::Task<void> ArtistProvider::setRatingAsync(std::optional<QString> artistId, int value) {
    const RatingChangeCount counted(m_ratingChanges);
    co_await m_repository.ensureScope();
    // Toggles against the stored value: with 1 stored, 1 writes 0 and -1 writes -1.
    if (value == m_repository.getRating(artistId)) {
        value = 0;
    }
    co_await m_repository.setRatingAsync(artistId, value);
    // Not awaited, so the caller does not wait for the backend.
    utils::spawn(detachedUpdateAsync());
    m_store.add(artistId);
}

QCoro::Task<void> ArtistProvider::loadRatingsAsync() {
    co_await m_repository.ensureScope();
}

QCoro::Task<void> ArtistProvider::putRatingAsync(std::optional<QString> artistId, int value) {
    if (!artistId || (value != 0 && value != 1 && value != -1)) {
        co_return;
    }
    const RatingChangeCount counted(m_ratingChanges);
    co_await m_repository.ensureScope();
    // With 1 stored, a second 1 ends here without a write, a sync or a report, where
    // setRatingAsync would clear it.
    if (value == m_repository.getRating(artistId)) {
        co_return;
    }
    co_await m_repository.setRatingAsync(artistId, value);
    utils::spawn(detachedUpdateAsync());
    m_store.add(artistId);
}

QCoro::Task<void> ArtistProvider::setRatingsAsync(QStringList artistIds, int value) {
    if (value != 0 && value != 1 && value != -1) {
        co_return;
    }
    const RatingChangeCount counted(m_ratingChanges);
    // C++ allows no co_await inside a catch handler, so the exception is kept and rethrown after
    // the sync.
    std::exception_ptr failure;
    try {
        co_await m_repository.ensureScope();
        QSet<QString> seen;
        for (const QString &id : artistIds) {
            if (seen.contains(id)) {
                continue;
            }
            seen.insert(id);
            if (m_repository.getRating(id) == value) {
                continue;
            }
            co_await m_repository.setRatingAsync(id, value);
            m_store.add(id);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // What was written before a failure is still sent.
    co_await updateArtistsAsync();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> ArtistProvider::detachedUpdateAsync() {
    ++m_detachedSyncs;
    try {
        co_await updateArtistsAsync();
    } catch (const std::exception &error) {
        m_logger.e(QString::fromUtf8(error.what()), error, kArtistProviderRatingsTag);
    }
    --m_detachedSyncs;
}

QCoro::Task<void> ArtistProvider::updateArtistsAsync() {
    // Set before the check for a running loop, so that loop finds the request when its current
    // pass ends.
    m_syncRequested = true;
    if (m_syncRunning) {
        // The running loop sees the request and makes one more pass.
        const auto running = m_syncRunning;
        (void)co_await running->waitAsync();
        co_return;
    }
    const auto done = std::make_shared<utils::SharedCompletion<bool>>();
    m_syncRunning = done;
    std::exception_ptr failure;
    try {
        co_await syncRatings();
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before the spawn and before the waiters are released: a new sync that still found it
    // would wait for a loop that has ended, and its request would go unserved.
    m_syncRunning.reset();
    // Still set when the loop broke off although a new request had come in during its last pass.
    if (m_syncRequested) {
        utils::spawn(detachedUpdateAsync());
    }
    if (failure) {
        done->fail(failure);
        std::rethrow_exception(failure);
    }
    // Says that the loop has ended, not that the backend took the ratings: syncRatings logs a
    // std::exception and returns normally.
    done->complete(true);
}

QCoro::Task<void> ArtistProvider::syncRatings() {
    const QString device = QStringLiteral("device");
    while (m_syncRequested) {
        // Cleared before the first suspension, so a request made during this pass survives and
        // causes another.
        m_syncRequested = false;
        try {
            co_await m_repository.ensureScope();
            const QString scope = m_repository.scope().value_or(device);
            // Copies: changes made during the request are not what was sent.
            std::vector<apple::ArtistRatingChange> changes = m_repository.pendingChanges();
            // With 1200 changes pending, this pass sends the first 500; the check at the end of
            // the pass asks for the next one.
            if (static_cast<int>(changes.size()) > kMaxChangesPerPass) {
                changes.resize(kMaxChangesPerPass);
            }
            std::vector<apple::ArtistRating> legacy = m_repository.legacyRatings();
            if (static_cast<int>(legacy.size()) > kMaxLegacyPerPass) {
                legacy.resize(kMaxLegacyPerPass);
            }
            std::optional<ArtistRatingSyncResponse> answer =
                co_await m_backend.syncArtistRatingsAsync(changes, legacy);
            if (!answer) {
                // Nothing counts as sent; the next request starts over.
                break;
            }
            co_await m_repository.ensureScope();
            if (m_repository.scope().value_or(device) != scope) {
                // Signed in or out meanwhile: the answer belongs to another
                // store; the next pass syncs the new one.
                m_syncRequested = true;
                continue;
            }
            // Taken after the scope check, so the answer is compared with the ratings of the scope
            // it was requested for.
            const ArtistProviderRatingValues before = artistProviderValues(m_repository.getAll());
            std::exception_ptr writeFailure;
            try {
                co_await m_repository.applySync(*answer, scope, changes, legacy);
            } catch (...) {
                writeFailure = std::current_exception();
            }
            // The memory holds the answer even when its write failed.
            const ArtistProviderRatingValues after = artistProviderValues(m_repository.getAll());
            QStringList ids = before.order;
            for (const QString &id : after.order) {
                if (!before.values.contains(id)) {
                    ids.push_back(id);
                }
            }
            // Reports only ids whose value changed. From a=1, b=0 to a=1, c=-1 only c is reported,
            // since the missing b still reads as 0.
            for (const QString &id : ids) {
                if (before.values.value(id, 0) != after.values.value(id, 0)) {
                    m_store.add(id);
                }
            }
            // Rethrown only after the views were told; the handler below logs it and ends the
            // loop.
            if (writeFailure) {
                std::rethrow_exception(writeFailure);
            }
            if (m_repository.pendingChanges().empty() && m_repository.legacyRatings().empty()) {
                continue;
            }
            // Another pass needs a sign of progress: legacy ratings were sent, or at least one
            // sent change was acknowledged. Otherwise the same changes would be sent again without
            // end.
            bool progress = !legacy.empty();
            for (const apple::ArtistRatingChange &change : changes) {
                progress =
                    progress || answer->acknowledgedOperationIds.contains(change.operationId);
            }
            if (!progress) {
                break;
            }
            m_syncRequested = true;
        } catch (const std::exception &error) {
            m_logger.e(QString::fromUtf8(error.what()), error, kArtistProviderRatingsTag);
            break;
        }
    }
}

} // namespace lirva::app::catalogue
