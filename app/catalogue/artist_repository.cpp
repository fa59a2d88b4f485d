/*
 * Keeps the artist ratings of one scope in memory, mirrors them to a document in the rating cache,
 * and reads and writes fetched artists in a second cache. A new rating is queued as a pending
 * change, laid over the ratings and then persisted; applySync later drops what the backend
 * acknowledged and replays the rest over its snapshot. Loading merges the "device" document into a
 * signed-in user's, or imports the older format when there is no document. Document writes from
 * persistAsync queue behind each other through m_writeTail, and load waits for that queue before
 * it reads.
 */
#include "app/catalogue/artist_repository.h"

#include "app/catalogue/artist_rating_sync.h"
#include "app/catalogue/read_context.h"
#include "utils/spawn.h"

#include "cache/drift_manager.h"
#include "utils/logger.h"
#include "utils/shared_completion.h"

#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>

namespace lirva::app::catalogue {
namespace {

using Json = nlohmann::ordered_json;

const QString kArtistRepositoryTag = QStringLiteral("ArtistRepository");
const QString kDeviceScope = QStringLiteral("device");
// Set once the older format has been imported. It is shared by all scopes, so a scope loaded later
// without a document starts without the old ratings.
const QString kImportedKey = QStringLiteral("artist-rating-legacy-imported-v2");

// The identifier of a document entry as text.
QString artistRepositoryIdOf(const Json &entry, const char *key) {
    // A missing key and a null value give the same text, so the merge in loadDocumentAsync treats
    // entries without an id as duplicates of one another. A number is dumped: 12 and "12" are the
    // same id.
    if (!entry.contains(key) || entry.at(key).is_null()) {
        return QStringLiteral("null");
    }
    const Json &value = entry.at(key);
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

// Returns a reference into the document, which must outlive its use; a missing or non-array list
// gives the shared empty array, so callers can loop without checks.
const Json &artistRepositoryList(const Json &document, const char *key) {
    static const Json empty = Json::array();
    return document.contains(key) && document.at(key).is_array() ? document.at(key) : empty;
}

} // namespace

// The caches and the logger are held by reference and must outlive the repository.
ArtistRepository::ArtistRepository(cache::DriftManager &artistCache,
                                   cache::DriftManager &ratingCache, StoreFrontSource storeFront,
                                   utils::Logger &logger, UserIdResolver resolveUserId)
    : m_artistCache(artistCache)
    , m_ratingCache(ratingCache)
    , m_storeFront(std::move(storeFront))
    , m_logger(logger)
    , m_resolveUserId(std::move(resolveUserId)) {}

ArtistRepository::~ArtistRepository() = default;

// The prefix keeps documents apart from the other keys in the rating cache: without it, a user
// with the id "1" would share a key with the older list of likes.
QString ArtistRepository::cacheKey(const QString &scope) {
    return QStringLiteral("artist-rating-sync-v2:") + scope;
}

QCoro::Task<void> ArtistRepository::ensureScope() {
    std::optional<QString> userId = co_await m_resolveUserId();
    const QString scope = userId && !userId->isEmpty() ? *userId : kDeviceScope;
    // Before the first load m_scope is empty and equals no scope, so the first call loads.
    if (scope != m_scope || m_loadFailed) {
        co_await load();
    }
}

QCoro::Task<void> ArtistRepository::load() {
    // Waiting for the newest write is enough, since each write waits for the one before it.
    // Reading earlier could bring back a document older than the state in memory.
    if (const auto tail = m_writeTail) {
        (void)co_await tail->waitAsync();
    }
    std::optional<QString> userId = co_await m_resolveUserId();
    m_scope = userId && !userId->isEmpty() ? *userId : kDeviceScope;
    m_ratings.clear();
    m_pending.clear();
    m_legacy.clear();
    // Must be reset before loading, because loadDocumentAsync may call persistAsync, which throws
    // while the flag is set.
    m_loadFailed = false;
    try {
        co_await loadDocumentAsync();
    } catch (const std::exception &error) {
        // What was read is shown, but the saved document is not replaced by
        // this partial state.
        m_loadFailed = true;
        m_logger.e(QString::fromUtf8(error.what()), error, kArtistRepositoryTag);
    }
}

QCoro::Task<void> ArtistRepository::loadDocumentAsync() {
    const QString scope = *m_scope;
    const QString fallback = m_storeFront();
    std::optional<Json> document = co_await m_ratingCache.getItemAsync(cacheKey(scope));
    // Ratings made without a signed-in user move to the user who signs in. The user's own entries
    // come first and win over device entries with the same id. Device changes still pending are
    // replayed further down, though: if the user has 1 for an artist and the device document has
    // -1 with its pending "add", the artist ends at -1.
    if (scope != kDeviceScope) {
        std::optional<Json> device = co_await m_ratingCache.getItemAsync(cacheKey(kDeviceScope));
        if (device) {
            Json merged = document ? *document
                                   : Json{{"ratings", Json::array()},
                                          {"pending", Json::array()},
                                          {"legacy", Json::array()}};
            // Changes are matched by operation id, not by artist, because one artist can have
            // several changes waiting.
            const std::pair<const char *, const char *> lists[] = {
                {"pending", "operationId"}, {"legacy", "id"}, {"ratings", "id"}};
            for (const auto &[list, idKey] : lists) {
                if (!merged.contains(list) || !merged[list].is_array()) {
                    merged[list] = Json::array();
                }
                QSet<QString> seen;
                for (const Json &entry : merged[list]) {
                    if (entry.is_object()) {
                        seen.insert(artistRepositoryIdOf(entry, idKey));
                    }
                }
                for (const Json &entry : artistRepositoryList(*device, list)) {
                    if (!entry.is_object()) {
                        continue;
                    }
                    const QString id = artistRepositoryIdOf(entry, idKey);
                    if (!seen.contains(id)) {
                        seen.insert(id);
                        merged[list].push_back(entry);
                    }
                }
            }
            // The merged document is written before the device one is deleted. If the work stops
            // in between, both remain, and merging the same entries again adds nothing; the other
            // order could lose them.
            co_await m_ratingCache.putItemAsync(cacheKey(scope), merged);
            co_await m_ratingCache.deleteItemAsync(cacheKey(kDeviceScope));
            document = merged;
        }
    }
    if (document) {
        for (const Json &entry : artistRepositoryList(*document, "ratings")) {
            if (!entry.is_object()) {
                continue;
            }
            apple::ArtistRating rating = apple::ArtistRating::fromJson(entry, fallback);
            // An entry with 0 or without a value means no rating and is not kept.
            if (rating.rating == 1 || rating.rating == -1) {
                putRating(std::move(rating));
            }
        }
        QSet<QString> operations;
        for (const Json &entry : artistRepositoryList(*document, "pending")) {
            // A damaged change is dropped alone; the rest of the document
            // still loads.
            try {
                // Only a format error is handled here. Any other exception ends the load, and
                // load() then marks it as failed.
                apple::ArtistRatingChange change = apple::ArtistRatingChange::fromJson(entry);
                if (!operations.contains(change.operationId)) {
                    operations.insert(change.operationId);
                    m_pending.push_back(std::move(change));
                }
            } catch (const apple::ArtistRatingFormatError &error) {
                m_logger.w(QString::fromUtf8(error.what()) + QStringLiteral(": ") +
                               QString::fromStdString(entry.dump()),
                           kArtistRepositoryTag);
            }
        }
        for (const Json &entry : artistRepositoryList(*document, "legacy")) {
            if (entry.is_object()) {
                m_legacy.push_back(apple::ArtistRating::fromJson(entry, fallback));
            }
        }
        // Replayed in list order, so the last change to an artist decides. This is what makes
        // changes merged from the device document show in the ratings.
        for (const apple::ArtistRatingChange &change : m_pending) {
            applyChange(change);
        }
        co_return;
    }
    // The import has already run, so this scope starts from the lists load() cleared. Writing them
    // gives the next load a document to find.
    if (co_await m_ratingCache.containsKeyAsync(kImportedKey, false)) {
        co_await persistAsync();
        co_return;
    }
    // The older format, imported once per installation; dislikes first, so
    // an artist in both keeps its dislike.
    for (const int value : {-1, 1}) {
        const QString key = QString::number(value);
        if (!co_await m_ratingCache.containsKeyAsync(key, false)) {
            continue;
        }
        std::optional<Json> stored = co_await m_ratingCache.getItemAsync(key, false);
        // The key exists but gives no value. Throwing leaves the import flag unset, so a later
        // load tries the old lists again.
        if (!stored) {
            throw apple::ArtistRatingFormatError("Invalid legacy artist rating cache");
        }
        const apple::LegacyArtistRatingCache legacy =
            apple::LegacyArtistRatingCache::fromJson(*stored, fallback);
        for (const apple::ArtistRating &rating :
             legacy.list.value_or(std::vector<apple::ArtistRating>{})) {
            const bool known = std::any_of(m_ratings.begin(), m_ratings.end(),
                                           [&rating](const auto &r) { return r.id == rating.id; });
            if (!known) {
                m_ratings.push_back(rating);
            }
        }
    }
    // Each imported rating also counts as legacy and stays so until applySync sees that it was
    // sent.
    m_legacy = m_ratings;
    // The document goes before the flag: if this write fails it throws, the flag stays unset and
    // the import can run again.
    co_await persistAsync();
    const Json imported = {{"imported", true}};
    co_await m_ratingCache.putItemAsync(kImportedKey, imported);
}

// No id, an unknown artist and a rating without a value all give 0, so setRatingAsync treats
// clearing an unrated artist as no change.
int ArtistRepository::getRating(const std::optional<QString> &artistId) const {
    if (!artistId) {
        return 0;
    }
    for (const apple::ArtistRating &rating : m_ratings) {
        if (rating.id == *artistId) {
            return static_cast<int>(rating.rating.value_or(0));
        }
    }
    return 0;
}

std::vector<apple::ArtistRating> ArtistRepository::getAll() const {
    return m_ratings;
}

// Keeps ids unique in m_ratings: a known artist is replaced in its place, a new one goes to the
// end.
void ArtistRepository::putRating(apple::ArtistRating rating) {
    for (apple::ArtistRating &existing : m_ratings) {
        if (existing.id == rating.id) {
            existing = std::move(rating);
            return;
        }
    }
    m_ratings.push_back(std::move(rating));
}

// Any action other than "remove" is applied as an "add".
void ArtistRepository::applyChange(const apple::ArtistRatingChange &change) {
    if (change.action == QStringLiteral("remove")) {
        // A rating set meanwhile to the other value stays.
        std::erase_if(m_ratings, [&change](const apple::ArtistRating &r) {
            return r.id == change.artistId && r.rating == change.rating;
        });
        return;
    }
    putRating(apple::ArtistRating{change.artistId, change.rating, change.storeFront});
}

QCoro::Task<void> ArtistRepository::setRatingAsync(std::optional<QString> artistId,
                                                   std::optional<int> value) {
    // Comes first so that the current value below is read from the right scope's ratings.
    co_await ensureScope();
    if (!artistId || !value || (*value != 0 && *value != 1 && *value != -1)) {
        co_return;
    }
    const int current = getRating(artistId);
    if (*value == current) {
        co_return;
    }
    apple::ArtistRatingChange change;
    change.operationId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    change.artistId = *artistId;
    change.action = *value != 0 ? QStringLiteral("add") : QStringLiteral("remove");
    // A removal carries the value it takes away, which applyChange compares. From 1 to 0 gives
    // "remove" with 1; from 1 to -1 gives a single "add" with -1, which overwrites the old rating.
    change.rating = *value != 0 ? *value : current;
    change.storeFront = m_storeFront();
    // Memory changes before the write, and a failed write does not take the change back.
    m_pending.push_back(change);
    applyChange(change);
    co_await persistAsync();
}

QCoro::Task<void> ArtistRepository::persistAsync() {
    if (m_loadFailed) {
        throw apple::ArtistRatingFormatError(
            "Artist ratings were not fully loaded; the saved document is kept");
    }
    // The document and its key are fixed before the first suspension, so a change or a scope
    // switch during the wait does not alter what this call writes or where.
    const QString fallback = m_storeFront();
    Json ratings = Json::array();
    for (const apple::ArtistRating &rating : m_ratings) {
        ratings.push_back(rating.toState(fallback));
    }
    Json pending = Json::array();
    for (const apple::ArtistRatingChange &change : m_pending) {
        pending.push_back(change.toJson());
    }
    Json legacy = Json::array();
    for (const apple::ArtistRating &rating : m_legacy) {
        legacy.push_back(rating.toState(fallback));
    }
    const Json document = {{"ratings", ratings}, {"pending", pending}, {"legacy", legacy}};
    const QString key = cacheKey(m_scope.value_or(kDeviceScope));
    // Writes reach the database in call order; a failed one does not block
    // the next.
    const auto previous = m_writeTail;
    auto mine = std::make_shared<utils::SharedCompletion<bool>>();
    // There is no suspension between reading the old tail and setting the new one, so with writes
    // A, B and C, B waits for A and C waits for B.
    m_writeTail = mine;
    if (previous) {
        (void)co_await previous->waitAsync();
    }
    try {
        co_await m_ratingCache.putItemAsync(key, document);
    } catch (const std::exception &error) {
        // A failed write must complete as well, or the next write and load() would wait on it
        // forever.
        mine->complete(false);
        m_logger.e(QString::fromUtf8(error.what()), error, kArtistRepositoryTag);
        throw;
    }
    mine->complete(true);
}

} // namespace lirva::app::catalogue

namespace lirva::app::catalogue {

QCoro::Task<void> ArtistRepository::applySync(ArtistRatingSyncResponse answer, QString scope,
                                              std::vector<apple::ArtistRatingChange> sentChanges,
                                              std::vector<apple::ArtistRating> sentLegacy) {
    // The ratings in memory belong to another scope, so the answer must not touch them.
    if (m_scope.value_or(kDeviceScope) != scope) {
        co_return;
    }
    QSet<QString> sentOperations;
    for (const apple::ArtistRatingChange &change : sentChanges) {
        sentOperations.insert(change.operationId);
    }
    // Only a change the backend confirmed leaves; one made during the request
    // or not taken in is sent again.
    std::erase_if(m_pending, [&](const apple::ArtistRatingChange &change) {
        return sentOperations.contains(change.operationId) &&
               answer.acknowledgedOperationIds.contains(change.operationId);
    });
    QSet<QString> sentLegacyIds;
    for (const apple::ArtistRating &rating : sentLegacy) {
        sentLegacyIds.insert(rating.id);
    }
    // Legacy ratings have no operation id to acknowledge, so having been sent is enough for them
    // to leave.
    std::erase_if(m_legacy, [&](const apple::ArtistRating &rating) {
        return sentLegacyIds.contains(rating.id);
    });
    m_ratings.clear();
    QSet<QString> snapshotIds;
    for (apple::ArtistRating &rating : answer.ratings) {
        // The id is noted before the rating is moved from.
        snapshotIds.insert(rating.id);
        putRating(std::move(rating));
    }
    // Legacy ratings that were not sent only fill gaps; for an artist in the snapshot the
    // backend's value stands.
    for (const apple::ArtistRating &rating : m_legacy) {
        if (!snapshotIds.contains(rating.id)) {
            putRating(rating);
        }
    }
    // Applied last so that the user's waiting changes win: a snapshot value of 1 with a pending
    // "add" of -1 shows -1.
    for (const apple::ArtistRatingChange &change : m_pending) {
        applyChange(change);
    }
    co_await persistAsync();
}

QString ArtistRepository::artistKey(const QString &storeFront, const QString &id) {
    return storeFront + u'.' + id;
}

// The prefix keeps a summary from overwriting the full artist stored under artistKey().
QString ArtistRepository::summaryKey(const QString &storeFront, const QString &id) {
    return QStringLiteral("summary.") + artistKey(storeFront, id);
}

QCoro::Task<bool> ArtistRepository::getFileFromCache(QString key) {
    co_return co_await m_artistCache.containsKeyAsync(key);
}

QCoro::Task<apple::Artist> ArtistRepository::getArtistCacheAsync(QString key, QString storeFront) {
    std::optional<Json> map = co_await m_artistCache.getItemAsync(key);
    // An earlier getFileFromCache() does not rule this out, as the entry can go between the two
    // calls or not be an object.
    if (!map || !map->is_object()) {
        throw apple::ArtistRatingFormatError("No readable artist in the cache");
    }
    co_return apple::Artist::fromMap(*map, storeFrontReadContext(storeFront));
}

void ArtistRepository::saveArtistCache(const apple::Artist &artist, const QString &storeFront) {
    if (!artist.id) {
        return;
    }
    utils::spawn(writeArtistAsync(artistKey(storeFront, *artist.id), artist.toMap()));
}

// Takes its arguments by value because it outlives the saveArtistCache call that starts it. The
// counter drops after a logged failure too, so it does not stay raised.
QCoro::Task<void> ArtistRepository::writeArtistAsync(QString key, Json map) {
    ++m_artistWrites;
    try {
        co_await m_artistCache.putItemAsync(key, map);
    } catch (const std::exception &error) {
        // The fetch that started the write has its artist already; the next
        // visit fetches it again.
        m_logger.e(QStringLiteral("Unable to save artist cache: ") +
                       QString::fromUtf8(error.what()),
                   error, kArtistRepositoryTag);
    }
    --m_artistWrites;
}

QCoro::Task<void> ArtistRepository::saveArtistSummaryAsync(apple::Artist artist,
                                                           QString storeFront) {
    if (!artist.id) {
        co_return;
    }
    const QString key = summaryKey(storeFront, *artist.id);
    // Unlike in saveArtistCache, a failed write reaches the caller, and
    // artistCacheWritesInFlight() does not count it.
    co_await m_artistCache.putItemAsync(key, artist.toMap());
}

} // namespace lirva::app::catalogue
