/*
 * Keeps the user's song ratings in the store, by song id and by recording key. Lookup results pass
 * through processSongsAsync, which reads unknown ratings, settles one value per recording and
 * starts a detached task that evens out ids that disagree. A rating the user gives goes from
 * rateAsync to savePersonalRatingAsync, which shows it at once, writes it down, sends it in turn
 * and then confirms it or rolls it back. Since coroutines resume after long waits, token
 * comparisons detect a change of user, generation numbers detect newer saves, and m_alive tells
 * whether the object still exists.
 */
#include "app/catalogue/song_ratings.h"

#include "app/apple/album/album_relationships.h"
#include "app/apple/common/isrc_key.h"
#include "app/apple/playlist/playlist.h"
#include "app/apple/playlist/playlist_relationships.h"
#include "app/apple/rating/rating_models.h"
#include "app/apple/rating/rating_song.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/catalogue/artist_provider.h"
#include "app/catalogue/song_library.h"
#include "app/catalogue/song_repository.h"
#include "app/catalogue/song_store.h"

#include "app/services/cache_base/task_saver.h"
#include "app/services/network/https/apis/rating_apple_https_service.h"
#include "utils/cancellation_token.h"
#include "utils/logger.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QSet>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace lirva::app::catalogue {
namespace {

const QString kSongRatingsTag = QStringLiteral("SongProvider");

// Builds a local record in the form the store keeps. The recording key in it is what lets
// publishPersonalRating find other ids of the same recording later.
apple::RatingData songRatingsRecord(const QString &id, const QString &key, int value) {
    apple::RatingData record;
    record.id = id;
    record.type = QStringLiteral("ratings");
    record.href = QStringLiteral("/v1/me/ratings/songs/") + id;
    record.attributes = apple::RatingAttributes{value};
    record.isrc = key;
    return record;
}

// One id's rating written; the answer is not needed.
QCoro::Task<void> songRatingsAdd(services::network::RatingAppleHttpsService *service, QString id,
                                 utils::RatingType type) {
    (void)co_await service->addPersonalSongRating(std::move(id), type);
}

// Keeps the order of first appearance, so the id the user rated stays at the front when further
// ids are added.
void songRatingsAddUnique(std::vector<QString> &ids, const QString &id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        ids.push_back(id);
    }
}

} // namespace

// One link in the chain of saves of a recording: the next save waits on the link of the one
// before. It is completed with true however the save ended, as it signals only that the turn is
// over.
struct SongRatings::SaveLink {
    utils::SharedCompletion<bool> done;
};

// The shared outcome of one running batch read, on which callers asking for the same ids wait
// instead of sending the request again.
struct SongRatings::RatingRead {
    utils::SharedCompletion<std::vector<apple::RatingData>> done;
};

SongRatings::SongRatings(SongStore &store, SongRepository &repository,
                         const auth::AuthStoreReader &authStore, SongLookup &lookup,
                         SongLibrary &library, Deps deps, utils::Logger &logger)
    : m_store(store)
    , m_repository(repository)
    , m_authStore(authStore)
    , m_lookup(lookup)
    , m_library(library)
    , m_deps(std::move(deps))
    , m_logger(logger) {}

SongRatings::~SongRatings() = default;

// ---- Identity and known ratings ---------------------------------------------

void SongRatings::ensurePersonalRatingIdentity() {
    // The tokens are compared as optionals, so signing out counts as a change of identity just as
    // another user's token does.
    const std::optional<QString> token = m_authStore.getUserToken();
    if (m_hasRatingUserToken && token == m_ratingUserToken) {
        return;
    }
    // Another user's ratings are never shown or written for this one.
    if (m_hasRatingUserToken) {
        // On the first call there is no earlier user, so these two maps keep what they hold; the
        // ones below are cleared either way.
        m_store.m_ratings.clear();
        m_store.m_sentRatings.clear();
    }
    m_store.m_isrcRatings.clear();
    // Dropping the links does not stop running saves, which hold their own. When they resume they
    // compare tokens before touching the ratings.
    m_savesInFlight.clear();
    m_ratingsBeforeSave.clear();
    m_ratingReadsInFlight.clear();
    // Counting starts again at 1 for the new user, so an old save could carry the same generation
    // as a new one. That is why saves compare the token as well as the generation.
    m_saveGenerations.clear();
    m_ratingUserToken = token;
    m_hasRatingUserToken = true;
}

// Checked once at the start of a fill, before new entries are added, so a large fill can carry the
// maps past the limit until the next one.
void SongRatings::boundRatingMemory() {
    // Only a read cache: what is dropped is read again when a song shows.
    if (m_store.m_ratings.size() >= m_deps.memoryLimit) {
        m_store.m_ratings.clear();
    }
    if (m_store.m_isrcRatings.size() >= m_deps.memoryLimit) {
        // Recordings with a save running keep their value.
        QHash<QString, int> kept;
        // While a save runs, the service may still hold the old value. If the pending one were
        // dropped, a read could bring the old rating back on screen.
        for (auto it = m_savesInFlight.cbegin(); it != m_savesInFlight.cend(); ++it) {
            if (m_store.m_isrcRatings.contains(it.key())) {
                kept.insert(it.key(), m_store.m_isrcRatings.value(it.key()));
            }
        }
        m_store.m_isrcRatings = kept;
    }
}

// The recording's value wins over the value of a single id. No value means unknown, which differs
// from 0, a known absence of a rating.
std::optional<int> SongRatings::personalRating(const std::optional<QString> &isrc,
                                               const std::optional<QString> &id) {
    ensurePersonalRatingIdentity();
    const std::optional<QString> key = apple::isrcKey(isrc);
    if (key && m_store.m_isrcRatings.contains(*key)) {
        return m_store.m_isrcRatings.value(*key);
    }
    if (!id) {
        return std::nullopt;
    }
    const auto entry = m_store.m_ratings.constFind(*id);
    if (entry == m_store.m_ratings.constEnd() || !entry->attributes || !entry->attributes->value) {
        return std::nullopt;
    }
    const qint64 value = *entry->attributes->value;
    // 100 marks a rating still loading, never a real one.
    if (value == 100) {
        return std::nullopt;
    }
    // A value found under the id is copied to the recording, so the next question for any of its
    // ids is answered by the first test.
    rememberPersonalRating(key, static_cast<int>(value));
    return static_cast<int>(value);
}

// The key is normalised before it is stored, and an ISRC that yields no key stores nothing.
void SongRatings::rememberPersonalRating(const std::optional<QString> &isrc, int value) {
    ensurePersonalRatingIdentity();
    if (const std::optional<QString> key = apple::isrcKey(isrc)) {
        m_store.m_isrcRatings.insert(*key, value);
    }
}

// No value means that the song stays as it is. A known -1 gives -1; an unknown rating on a song
// marked 100 gives 0; an unknown rating on a song showing 1 gives no value, so the 1 stays.
std::optional<qint64> SongRatings::ratingToApply(const apple::Song &song) {
    const std::optional<int> rating = personalRating(song.isrcKey(), song.catalogueKey());
    if (!song.attributes || (!rating && song.attributes->rating != 100)) {
        return std::nullopt;
    }
    // An unknown rating turns a loading mark into "none".
    return rating.value_or(0);
}

// Changes the given song in place, unlike withPersonalRating, which puts a newly rated object into
// the entry.
void SongRatings::applyPersonalRating(apple::Song &song) {
    if (const std::optional<qint64> rating = ratingToApply(song)) {
        song.attributes->rating = *rating;
    }
}

IsrcSong SongRatings::withPersonalRating(IsrcSong entry) {
    if (!entry.song) {
        return entry;
    }
    const std::optional<qint64> rating = ratingToApply(*entry.song);
    // An entry whose song already shows the right rating goes back with the same object, so
    // nothing is copied or replaced in memory.
    if (!rating || entry.song->rating() == rating) {
        return entry;
    }
    entry.song = entry.song->withRating(*rating);
    // Later lookups hand out the rated song rather than rate a copy again.
    m_repository.replaceInMemory(entry);
    return entry;
}

// ---- Fill -----------------------------------------------------------------

QCoro::Task<std::vector<IsrcSong>> SongRatings::processSongsAsync(std::vector<IsrcSong> results) {
    // The songs go back once their ratings are filled in, while the writes that follow from them
    // run detached, so a lookup does not wait for them. The raw pointer handed on stays valid
    // because this coroutine holds the updates while it awaits the fill.
    auto updates = std::make_shared<RatingUpdates>();
    std::vector<IsrcSong> rated = co_await fillSongRatingAsync(std::move(results), updates.get());
    if (!updates->empty()) {
        ++m_detachedWork;
        utils::spawn(reconcileDetachedAsync(std::move(*updates)));
    }
    co_return rated;
}

QCoro::Task<void> SongRatings::reconcileDetachedAsync(RatingUpdates updates) {
    // The writes go on when the user's scope closes under them; what they
    // come back to may be gone by then.
    const std::weak_ptr<bool> alive = m_alive;
    co_await updateFromIsrcRatingAsync(std::move(updates));
    if (alive.expired()) {
        co_return;
    }
    // processSongsAsync raised this count before starting the task, so here it is only lowered.
    --m_detachedWork;
}

// Works in three steps: recordings with a known rating are filled at once, the ids with unknown
// values are read together, and the remaining recordings are settled from both sources. For those,
// out receives the values of their ids for the later reconciliation.
QCoro::Task<std::vector<IsrcSong>> SongRatings::fillSongRatingAsync(std::vector<IsrcSong> results,
                                                                    RatingUpdates *out) {
    if (results.empty()) {
        co_return results;
    }
    ensurePersonalRatingIdentity();
    boundRatingMemory();
    const std::optional<QString> token = m_authStore.getUserToken();
    // Taken before the wait and compared after it. A recording without a save maps to no value, so
    // a first save started during the read, from none to 1, shows as a change just as 1 to 2 does.
    QHash<QString, std::optional<int>> generations;
    for (const IsrcSong &result : results) {
        generations.insert(result.isrc,
                           m_saveGenerations.contains(result.isrc)
                               ? std::optional<int>(m_saveGenerations.value(result.isrc))
                               : std::nullopt);
    }
    std::vector<QString> toRead;
    for (IsrcSong &result : results) {
        if (m_store.m_isrcRatings.contains(result.isrc)) {
            result = withPersonalRating(std::move(result));
            continue;
        }
        for (const QString &id : result.songsIds) {
            // An id is read again only if its record is absent, has no value or still carries the
            // loading mark 100; a stored 0 counts as known.
            const auto entry = m_store.m_ratings.constFind(id);
            if (entry == m_store.m_ratings.constEnd() || !entry->attributes ||
                !entry->attributes->value || *entry->attributes->value == 100) {
                songRatingsAddUnique(toRead, id);
            }
        }
    }
    std::vector<apple::RatingData> read;
    const std::weak_ptr<bool> alive = m_alive;
    try {
        // With nothing to read this makes no request and gives an empty list.
        read = co_await ratingsByIdsAsync(toRead);
    } catch (const std::exception &error) {
        // The logger and the store are reached through this object, so once it is gone the failure
        // can only be passed on to whoever awaits.
        if (alive.expired()) {
            throw;
        }
        // The songs were found; only their ratings are unknown for now. The
        // lookup goes on and the songs show what is known.
        m_logger.e(QStringLiteral("Unable to read song ratings"), error, kSongRatingsTag);
        for (IsrcSong &result : results) {
            result = withPersonalRating(std::move(result));
        }
        co_return results;
    }
    // The answers belong to the user who was signed in when the read began. After a change they
    // are neither stored nor queued for writing.
    if (m_authStore.getUserToken() != token) {
        co_return results;
    }
    QHash<QString, apple::RatingData> readById;
    for (const apple::RatingData &entry : read) {
        if (entry.id) {
            readById.insert(*entry.id, entry);
        }
    }
    // Separates two kinds of missing answer: an id that was asked for but did not come back counts
    // as unrated, 0, while an id that was not asked for takes its value from memory.
    const QSet<QString> asked(toRead.begin(), toRead.end());
    for (IsrcSong &result : results) {
        if (!result.song || !result.song->attributes) {
            continue;
        }
        const QString key = result.isrc;
        const std::optional<int> now = m_saveGenerations.contains(key)
                                           ? std::optional<int>(m_saveGenerations.value(key))
                                           : std::nullopt;
        // A save of this recording started meanwhile: it has the last word.
        if (generations.value(key) != now || m_store.m_isrcRatings.contains(key)) {
            // The second half of the test can also be met when one recording stands in the results
            // twice: the first pass stored its value, and the second takes it from there.
            result = withPersonalRating(std::move(result));
            continue;
        }
        std::vector<UpdateRatingSong> list;
        bool liked = false;
        bool disliked = false;
        for (const QString &id : result.songsIds) {
            std::optional<apple::RatingData> entry;
            if (asked.contains(id)) {
                if (readById.contains(id)) {
                    entry = readById.value(id);
                }
            } else if (m_store.m_ratings.contains(id)) {
                entry = m_store.m_ratings.value(id);
            }
            const int value = entry && entry->attributes && entry->attributes->value
                                  ? static_cast<int>(*entry->attributes->value)
                                  : 0;
            // Ids without an answer are stored as 0 as well, so the next fill does not ask for
            // them again.
            m_store.m_ratings.insert(id, songRatingsRecord(id, key, value));
            list.push_back(
                UpdateRatingSong{id, value, key, m_authStore.storeFront(), std::nullopt});
            liked = liked || value == 1;
            disliked = disliked || value == -1;
        }
        // Values 1 and 0 settle to 1, -1 and 0 to -1, and 1 and -1 cancel out to 0, as do ids that
        // are all 0.
        const int resolved = liked == disliked ? 0 : (liked ? 1 : -1);
        ensurePersonalRatingIdentity();
        if (const std::optional<QString> normalised = apple::isrcKey(key)) {
            m_store.m_isrcRatings.insert(*normalised, resolved);
        }
        if (result.song->rating() != resolved) {
            // Lookup results share their song objects, so the rating goes onto a new one and
            // holders of the old song see no change under them.
            result.song = result.song->withRating(resolved);
        }
        // The list keeps the values as they were read, not the settled one;
        // updateFromIsrcRatingAsync needs the difference to find ids that have to be rewritten.
        out->emplace_back(key, std::move(list));
        m_repository.saveIsrcCacheAsync(result, true);
    }
    co_return results;
}

// Reads the batches one after another and joins the answers. If a batch held 3 ids, 7 ids would go
// out as 3, 3 and 1. A failing batch ends the whole read, and the parts already read are lost with
// it.
QCoro::Task<std::vector<apple::RatingData>>
SongRatings::ratingsByIdsAsync(std::vector<QString> ids) {
    std::vector<apple::RatingData> all;
    for (std::size_t start = 0; start < ids.size(); start += kRatingReadBatchSize) {
        const std::size_t end = std::min(ids.size(), start + std::size_t{kRatingReadBatchSize});
        QStringList chunk;
        for (std::size_t i = start; i < end; ++i) {
            chunk.push_back(ids[i]);
        }
        std::vector<apple::RatingData> part = co_await ratingBatchAsync(chunk.join(u','));
        all.insert(all.end(), part.begin(), part.end());
    }
    co_return all;
}

// The ids are sorted before they serve as the key, so "b,a" and "a,b" share one request.
QCoro::Task<std::vector<apple::RatingData>> SongRatings::ratingBatchAsync(QString joinedIds) {
    QStringList sorted = joinedIds.split(u',');
    sorted.sort();
    const QString batchKey = sorted.join(u',');
    if (const auto running = m_ratingReadsInFlight.value(batchKey)) {
        std::vector<apple::RatingData> shared = co_await running->done.waitAsync();
        co_return shared;
    }
    auto read = std::make_shared<RatingRead>();
    // Entered before the wait; otherwise a second caller arriving during the request would send it
    // again.
    m_ratingReadsInFlight.insert(batchKey, read);
    const std::weak_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    std::vector<apple::RatingData> result;
    try {
        result = co_await m_deps.ratingService.getMultipleSongRating(batchKey);
    } catch (...) {
        // Held back for now, so that the map is tidied and the waiting callers are told before it
        // is thrown on.
        failure = std::current_exception();
    }
    if (alive.expired()) {
        // The ratings went while the read was out, and the service gives up
        // its waiting reads as it goes after them: whoever waits on this read
        // learns it, and nothing of the ratings is touched.
        if (!failure) {
            failure = std::make_exception_ptr(utils::OperationCancelled());
        }
        read->done.fail(failure);
        std::rethrow_exception(failure);
    }
    // A change of user may have cleared the map and a newer read may stand under the same key, so
    // only this read's own entry is removed. It goes before the waiters are told, so that a later
    // caller starts a fresh read.
    if (m_ratingReadsInFlight.value(batchKey) == read) {
        m_ratingReadsInFlight.remove(batchKey);
    }
    if (failure) {
        read->done.fail(failure);
        std::rethrow_exception(failure);
    }
    read->done.complete(result);
    co_return result;
}

// Recordings whose ids agree need no write to the music service and are only queued for sending,
// grouped by rating. Ids with 1 and 1 are queued as a like; ids with 1 and 0 settle to 1, disagree
// with it and get a full save.
QCoro::Task<void> SongRatings::updateFromIsrcRatingAsync(RatingUpdates updates) {
    std::vector<QCoro::Task<void>> started;
    std::vector<std::pair<utils::RatingType, QStringList>> groups;
    for (const auto &[key, list] : updates) {
        ensurePersonalRatingIdentity();
        // The settled value may have been cleared since the fill, by a change of user for
        // instance; without it there is nothing to compare with.
        if (!m_store.m_isrcRatings.contains(key) || list.empty()) {
            continue;
        }
        const int resolved = m_store.m_isrcRatings.value(key);
        const utils::RatingType type = utils::RatingTypes::fromNumber(resolved);
        const bool disagree = std::any_of(
            list.begin(), list.end(), [resolved](const auto &u) { return u.rating != resolved; });
        if (disagree) {
            // The ids of one recording disagree: the resolved rating is
            // written to all of them. A like and a dislike on two ids resolve
            // to none, which clears both.
            started.push_back(
                savePersonalRatingAsync(list.front().songId.value_or(QString()), key, type));
            continue;
        }
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [type](const auto &g) { return g.first == type; });
        if (group == groups.end()) {
            groups.emplace_back(type, QStringList{});
            group = std::prev(groups.end());
        }
        group->second.push_back(key);
    }
    for (const auto &[type, keys] : groups) {
        // One call per kind of rating carries all its recordings, instead of one call for each
        // recording.
        started.push_back(m_deps.taskSaver.addRatingSongs(type, keys));
    }
    const std::weak_ptr<bool> alive = m_alive;
    // The tasks are already running, so this loop only collects their ends. One failure does not
    // keep the others from being awaited, and that goes on even when the object is gone, since the
    // list is local.
    for (QCoro::Task<void> &task : started) {
        try {
            co_await std::move(task);
        } catch (const std::exception &error) {
            if (!alive.expired()) {
                m_logger.e(QStringLiteral("Unable to synchronize song ratings"), error,
                           kSongRatingsTag);
            }
        }
    }
}

// ---- Writing ------------------------------------------------------------------

QCoro::Task<void> SongRatings::setLikeAsync(QString id, std::optional<QString> isrc) {
    co_await rateAsync(std::move(id), std::move(isrc), utils::RatingType::like);
}

QCoro::Task<void> SongRatings::setDisLikeAsync(QString id, std::optional<QString> isrc) {
    co_await rateAsync(std::move(id), std::move(isrc), utils::RatingType::dislike);
}

QCoro::Task<void> SongRatings::deleteRatingAsync(QString id, std::optional<QString> isrc) {
    co_await rateAsync(std::move(id), std::move(isrc), utils::RatingType::unrated);
}

// Saves are ordered and remembered by recording, so a key is needed first. Without a usable ISRC
// the song is looked up by its id, and if that gives no key either, the call throws before
// anything is shown or stored.
QCoro::Task<void> SongRatings::rateAsync(QString id, std::optional<QString> isrc,
                                         utils::RatingType type) {
    std::optional<QString> key = apple::isrcKey(isrc);
    if (!key) {
        auto placeholder = std::make_shared<apple::Song>();
        placeholder->id = id;
        placeholder->loadedIsrc = apple::LoadedState::unload;
        const std::weak_ptr<bool> alive = m_alive;
        apple::SongPtr resolved = co_await m_lookup.refreshSongByCacheAsync(placeholder);
        if (alive.expired()) {
            co_return; // the user's scope closed before the rating was given
        }
        key = resolved ? resolved->isrcKey() : std::nullopt;
    }
    if (!key) {
        throw std::logic_error((QStringLiteral("Cannot rate song ") + id +
                                QStringLiteral(" before its ISRC is resolved"))
                                   .toStdString());
    }
    // An unset loveToLibrary counts as yes. The addition runs on its own, so neither its duration
    // nor its failure holds the rating back.
    if (type == utils::RatingType::like && (!m_deps.loveToLibrary || m_deps.loveToLibrary())) {
        utils::spawn(addSongToLibraryDetached(id));
    }
    if (m_deps.reportRating) {
        // Comes before the save, so the report is made even if the save fails later and the rating
        // is rolled back.
        m_deps.reportRating(type, *key);
    }
    co_await savePersonalRatingAsync(id, *key, type);
}

// Everything up to the first wait runs within the call itself, because QCoro tasks start at once.
// The rating is therefore visible and has its place in the chain before the caller continues, and
// call order becomes write order.
QCoro::Task<void> SongRatings::savePersonalRatingAsync(QString id, QString key,
                                                       utils::RatingType type) {
    ensurePersonalRatingIdentity();
    const std::optional<QString> token = m_authStore.getUserToken();
    // Has to be read before publishPersonalRating below overwrites the stored value.
    const int before = personalRating(key, id).value_or(0);
    // Only the first save of a chain records the value to fall back to. With 0 stored and 1 then
    // -1 given quickly, the second save finds 1 on display, which the service may not have
    // accepted, so the recorded 0 must stay.
    if (!m_savesInFlight.contains(key)) {
        m_ratingsBeforeSave.insert(key, before);
    }
    // A newer save of the same recording raises the number, and an older one then sees that it may
    // no longer publish its value or roll back.
    const int generation = m_saveGenerations.value(key, 0) + 1;
    m_saveGenerations.insert(key, generation);
    publishPersonalRating(id, key, utils::RatingTypes::toNumber(type), {});

    // Saves of one recording run one after another in call order, so the
    // last rating given is the last one written.
    const std::shared_ptr<SaveLink> predecessor = m_savesInFlight.value(key);
    auto link = std::make_shared<SaveLink>();
    // Replaces the predecessor in the map, so a third save waits for the second and not for the
    // first.
    m_savesInFlight.insert(key, link);
    // This object may go while a step below waits (the user's scope closes
    // with a save under way): after each wait nothing of it is touched once
    // it is gone. The rating's row stays written down and is saved at the
    // next start; a later save of the recording waiting on this one goes on.
    const std::weak_ptr<bool> alive = m_alive;
    // Covers the early returns and exceptions below; without it a later save of the recording
    // would wait forever. It holds the link itself and nothing of this object, so it also works
    // once the object is gone.
    auto releaseSuccessor = qScopeGuard([link]() { link->done.complete(true); });
    // The rating is written down before anything goes out: a program ended
    // while the music service has not answered yet saves it again at its
    // next start instead of losing what the user saw.
    std::optional<QString> unsaved;
    if (token && type != utils::RatingType::loadingState) {
        // A named local: g++ 12 destroys a braced temporary inside a
        // co_await twice.
        services::cache_base::TaskSaver::UnsavedRating rating{
            key, id, utils::RatingTypes::toNumber(type),
            m_authStore.accountId().value_or(QString())};
        const int save = ++m_unsavedRatingWrites;
        try {
            // The result is handed to forgetUnsavedRating at the end. If keeping the row fails, it
            // stays unset and the rating is still sent.
            unsaved = co_await m_deps.taskSaver.keepUnsavedRating(std::move(rating), save);
        } catch (const std::exception &error) {
            if (alive.expired()) {
                co_return;
            }
            m_logger.e(QStringLiteral("Unable to keep song rating for ") + key, error,
                       kSongRatingsTag);
        }
        if (alive.expired()) {
            co_return;
        }
    }
    if (predecessor) {
        (void)co_await predecessor->done.waitAsync();
        if (alive.expired()) {
            co_return;
        }
    }
    co_await saveBodyAsync(id, key, type, token, generation, before);
    if (alive.expired()) {
        co_return;
    }
    // saveBodyAsync deals with a failed write itself by rolling the rating back, so the row is
    // dropped in that case as well as after a success.
    if (unsaved) {
        try {
            co_await m_deps.taskSaver.forgetUnsavedRating(key, *unsaved);
        } catch (const std::exception &error) {
            if (alive.expired()) {
                co_return;
            }
            m_logger.e(QStringLiteral("Unable to keep song rating for ") + key, error,
                       kSongRatingsTag);
        }
        if (alive.expired()) {
            co_return;
        }
    }
    // The link is completed by hand on the next line, so the guard must not complete it a second
    // time.
    releaseSuccessor.dismiss();
    link->done.complete(true);
    // If a later save has joined meanwhile, the entry is that save's link and has to stay, or the
    // save after it would not wait.
    if (m_savesInFlight.value(key) == link) {
        m_savesInFlight.remove(key);
    }
}

// Puts the kept ratings of the current account through the normal save, so they are shown, ordered
// and rolled back like ones just given.
QCoro::Task<void> SongRatings::resumeUnsavedRatingsAsync() {
    if (!m_authStore.getUserToken()) {
        // Signed out: the rows wait for a start with the user signed in.
        co_return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    ++m_detachedWork;
    std::vector<QCoro::Task<void>> saves;
    try {
        const std::vector<services::cache_base::TaskSaver::UnsavedRating> unsaved =
            co_await m_deps.taskSaver.unsavedRatings();
        if (alive.expired()) {
            co_return;
        }
        const QString account = m_authStore.accountId().value_or(QString());
        for (const services::cache_base::TaskSaver::UnsavedRating &rating : unsaved) {
            if (rating.account != account) {
                continue; // another account's rating waits for that account
            }
            if (m_savesInFlight.contains(rating.isrcKey)) {
                continue; // rated again since the start: that save is the last word
            }
            // Each save starts here, so different recordings are saved side by side; the loop
            // below only waits for them to end.
            saves.push_back(savePersonalRatingAsync(rating.songId, rating.isrcKey,
                                                    utils::RatingTypes::fromNumber(rating.value)));
        }
    } catch (const std::exception &error) {
        if (alive.expired()) {
            co_return;
        }
        m_logger.e(QStringLiteral("Unable to read unsaved song ratings"), error, kSongRatingsTag);
    }
    // Each save has its own try block, so one that throws is logged and the rest are still
    // awaited.
    for (QCoro::Task<void> &save : saves) {
        try {
            co_await std::move(save);
        } catch (const std::exception &error) {
            if (alive.expired()) {
                co_return;
            }
            m_logger.e(QStringLiteral("Unable to save song rating"), error, kSongRatingsTag);
        }
        if (alive.expired()) {
            co_return;
        }
    }
    --m_detachedWork;
}

// Writes the rating to the ids of the recording, then confirms it or returns to the last accepted
// value. Standard exceptions end here in the log, so savePersonalRatingAsync goes on with its
// clean-up after a failure.
QCoro::Task<void> SongRatings::saveBodyAsync(QString id, QString key, utils::RatingType type,
                                             std::optional<QString> token, int generation,
                                             int before) {
    // The save may have waited long for its turn. If the user changed meanwhile, the rating must
    // not be written to the other account.
    if (m_authStore.getUserToken() != token) {
        co_return;
    }
    // As in savePersonalRatingAsync: nothing of this object after a wait
    // once it is gone.
    const std::weak_ptr<bool> alive = m_alive;
    const int value = utils::RatingTypes::toNumber(type);
    // The rated id is in the list from the start, so it is written even if the lookup finds no
    // further ids.
    std::vector<QString> ids{id};
    std::optional<IsrcSong> found;
    try {
        const QStringList keys{key};
        std::vector<IsrcSong> results = co_await m_lookup.getIsrcResultsAsync(keys, false, false);
        if (alive.expired()) {
            co_return;
        }
        if (!results.empty()) {
            found = results.front();
            for (const QString &other : found->songsIds) {
                songRatingsAddUnique(ids, other);
            }
        }
        if (m_authStore.getUserToken() == token) {
            // Every id is written, each awaited, and the first failure is
            // passed on once all have ended.
            std::vector<QCoro::Task<void>> writes;
            for (const QString &target : ids) {
                // Having no rating is expressed by deleting the one at the service, not by sending
                // a 0.
                if (type == utils::RatingType::unrated) {
                    writes.push_back(m_deps.ratingService.deletePersonalSongRating(target));
                } else {
                    writes.push_back(songRatingsAdd(&m_deps.ratingService, target, type));
                }
            }
            std::exception_ptr failure;
            for (QCoro::Task<void> &write : writes) {
                try {
                    co_await std::move(write);
                } catch (...) {
                    if (!failure) {
                        failure = std::current_exception();
                    }
                }
            }
            if (alive.expired()) {
                co_return;
            }
            if (failure) {
                std::rethrow_exception(failure);
            }
            if (m_authStore.getUserToken() == token) {
                // Set even when a newer save is waiting, because this value is now accepted and
                // becomes the fallback. If 1 is accepted and the following -1 fails, the display
                // returns to 1.
                m_ratingsBeforeSave.insert(key, value);
                if (m_saveGenerations.value(key) == generation) {
                    publishPersonalRating(id, key, value, ids);
                    // Forgets what was last sent for this recording; otherwise sendRatingForLirva
                    // would skip a value equal to it, although the user has just given the rating
                    // again.
                    m_store.m_sentRatings.remove(key);
                    const QStringList queued{key};
                    co_await m_deps.taskSaver.addRatingSongs(type, queued);
                    if (alive.expired()) {
                        co_return;
                    }
                }
            }
        }
    } catch (const std::exception &error) {
        if (alive.expired()) {
            co_return;
        }
        m_logger.e(QStringLiteral("Unable to save song rating for ") + key, error, kSongRatingsTag);
        if (m_authStore.getUserToken() == token && m_saveGenerations.value(key) == generation) {
            // If the writes went through and only the queueing failed, the fallback already holds
            // the new value, so this shows the same rating again rather than the one before.
            publishPersonalRating(id, key, m_ratingsBeforeSave.value(key, before), ids);
        }
    }
    // The entry was looked up before the writes, so its song may still carry the old rating; it is
    // rated afresh before it goes to the cache.
    if (m_authStore.getUserToken() == token && found && found->song) {
        m_repository.saveIsrcCacheAsync(withPersonalRating(*found), true);
    }
}

void SongRatings::publishPersonalRating(const QString &id, const QString &key, int value,
                                        const std::vector<QString> &furtherIds) {
    // Must come first: withPersonalRating below takes its value from what is remembered here.
    rememberPersonalRating(key, value);
    std::vector<QString> targets{id};
    for (const QString &other : furtherIds) {
        songRatingsAddUnique(targets, other);
    }
    // The ids are collected first and written in a second loop, because inserting into a QHash
    // while iterating over it can invalidate the iterator.
    for (auto it = m_store.m_ratings.cbegin(); it != m_store.m_ratings.cend(); ++it) {
        if (apple::isrcKey(it->isrc) == key) {
            songRatingsAddUnique(targets, it.key());
        }
    }
    for (const QString &target : targets) {
        m_store.m_ratings.insert(target, songRatingsRecord(target, key, value));
    }
    // The recording's song as lookups hand it out, re-rated as a new object.
    const QString storefront = m_authStore.storeFront();
    std::shared_ptr<const apple::Song> song;
    // Memory entries are looked up by storefront and key joined with a hyphen, so key K in
    // storefront us is asked for as us-K.
    if (std::optional<IsrcSong> known = m_repository.fromMemory(storefront + u'-' + key)) {
        if (known->song && known->song->attributes) {
            song = withPersonalRating(std::move(*known)).song;
        }
    }
    // The signal is sent even if memory holds no such song; its song is then null and receivers
    // have just the ids and the value.
    emit m_store.songRating(UpdateRatingSong{id, value, key, storefront, std::nullopt, song});
}

// ---- Reading back and sending ------------------------------------------------

QCoro::Task<void> SongRatings::refreshSongRatingsAsync(std::vector<apple::SongPtr> songs) {
    // Kept to compare after the lookup: if the user changes during the wait, the songs are still
    // filled but no ratings are announced.
    const std::optional<QString> token = m_authStore.getUserToken();
    QStringList isrcs;
    for (const apple::SongPtr &song : songs) {
        if (song) {
            if (const std::optional<QString> key = song->isrcKey()) {
                isrcs.push_back(*key);
            }
        }
    }
    std::vector<IsrcSong> results = co_await m_lookup.getIsrcResultsAsync(isrcs, true, true);
    QHash<QString, IsrcSong> byKey;
    for (const IsrcSong &result : results) {
        byKey.insert(result.isrc, result);
    }
    for (const apple::SongPtr &song : songs) {
        m_lookup.fillCachedSong(song, byKey);
    }
    if (m_authStore.getUserToken() != token) {
        co_return;
    }
    // Each non-null song gets its own signal, so a song listed twice is announced twice.
    for (const apple::SongPtr &song : songs) {
        if (!song) {
            continue;
        }
        const int rating =
            song->attributes ? static_cast<int>(song->attributes->rating.value_or(0)) : 0;
        const std::optional<QString> key = song->isrcKey();
        // A song without a key, or one the lookup did not return, is announced with a null song
        // and the rating it carries itself.
        const auto found = key ? byKey.constFind(*key) : byKey.constEnd();
        emit m_store.songRating(
            UpdateRatingSong{song->catalogueKey(), rating, key, m_authStore.storeFront(),
                             std::nullopt, found != byKey.constEnd() ? found->song : nullptr});
    }
}

QCoro::Task<bool> SongRatings::sendRatingForLirva(QStringList isrcs, int value) {
    // Keys are normalised and repeats removed, so a recording goes out once even if it was queued
    // under several spellings of its ISRC; entries without a usable key are dropped.
    std::vector<QString> keys;
    for (const QString &isrc : isrcs) {
        if (const std::optional<QString> key = apple::isrcKey(isrc)) {
            songRatingsAddUnique(keys, *key);
        }
    }
    apple::RatingResponseDto body;
    std::vector<QString> sent;
    for (const QString &key : keys) {
        // Leaves out what was already accepted with the same value. If A was sent as 1, a call for
        // A and B with 1 sends only B, while a call with -1 sends both.
        if (!m_store.m_sentRatings.contains(key) || m_store.m_sentRatings.value(key) != value) {
            body.data.push_back(apple::RatingSong{key, m_authStore.storeFront(), value});
            sent.push_back(key);
        }
    }
    if (body.data.empty()) {
        // Nothing left to send counts as success, so the caller does not keep these entries for
        // another try.
        co_return true;
    }
    try {
        const bool accepted = co_await m_deps.backend.addRatingSongs(body);
        // A refused send is not recorded: the queue keeps the rows and the
        // same values go out again.
        if (!accepted) {
            co_return false;
        }
        for (const QString &key : sent) {
            m_store.m_sentRatings.insert(key, value);
        }
        co_return true;
    } catch (const std::exception &error) {
        m_logger.e(QString::fromUtf8(error.what()), error, kSongRatingsTag);
        // A standard exception gives the same answer as a refusal and leaves m_sentRatings as it
        // was, so the next attempt includes the same keys.
        co_return false;
    }
}

// ---- The artist of a song ------------------------------------------------------

int SongRatings::artistRating(const apple::SongPtr &song) const {
    // A missing song or artist provider reads as 0, the same answer as for an artist whose rating
    // is 0.
    if (!song || m_deps.artists == nullptr) {
        return 0;
    }
    return m_deps.artists->getRating(song->artistId());
}

QCoro::Task<void> SongRatings::setArtistRating(apple::SongPtr song, int value) {
    if (!song || m_deps.artists == nullptr) {
        co_return;
    }
    const std::optional<QString> artistId = song->artistId();
    const int current = m_deps.artists->getRating(artistId);
    // Works as a toggle: with a current rating of -1, another -1 writes 0, while 1 replaces it.
    // The signal follows only after the write has returned without an exception.
    co_await m_deps.artists->setRatingAsync(artistId, current == value ? 0 : value);
    updateArtist(song);
}

void SongRatings::updateArtist(const apple::SongPtr &song) {
    if (!song) {
        return;
    }
    // The rating in this signal is the song's own and not the artist's; a receiver that wants the
    // artist's has to ask for it by the artist id.
    emit m_store.artistRating(
        UpdateRatingSong{song->id, static_cast<int>(song->rating().value_or(0)), song->isrcKey(),
                         m_authStore.storeFront(), song->artistId()});
}

// ---- Lists with their ratings ----------------------------------------------------

QCoro::Task<std::vector<apple::SongPtr>>
SongRatings::getSongsWithRatingAsync(std::vector<apple::SongPtr> songs, bool onlyCache,
                                     SongLookupProgress progress) {
    co_return co_await m_lookup.fillSourceSongsAsync(std::move(songs), onlyCache,
                                                     std::move(progress));
}

// No value stands for an album read without tracks, as opposed to an empty track list, which gives
// an empty result.
QCoro::Task<std::optional<std::vector<apple::SongPtr>>>
SongRatings::getSongsWithRatingAlbumAsync(apple::Album album) {
    if (!album.relationships || !album.relationships->tracks ||
        !album.relationships->tracks->data) {
        co_return std::nullopt;
    }
    // Copies the list but not the songs: the pointers still refer to the album's own song objects.
    std::vector<apple::SongPtr> tracks = *album.relationships->tracks->data;
    co_return co_await m_lookup.fillSourceSongsAsync(std::move(tracks), false);
}

QCoro::Task<std::optional<std::vector<apple::SongPtr>>>
SongRatings::getSongsWithRatingPlAsync(apple::Playlist playlist) {
    // A playlist read without its tracks (a list entry) has nothing to fill.
    if (!playlist.relationships || !playlist.relationships->tracks ||
        !playlist.relationships->tracks->data) {
        co_return std::nullopt;
    }
    std::vector<apple::SongPtr> tracks = *playlist.relationships->tracks->data;
    co_return co_await m_lookup.fillSourceSongsAsync(std::move(tracks), false);
}

// Runs detached after a like. Standard exceptions are logged here because no caller awaits the
// task, and the local weak handle is checked before the logger or the counter is touched, since
// the object may go during the wait.
QCoro::Task<void> SongRatings::addSongToLibraryDetached(QString id) {
    const std::weak_ptr<bool> alive = m_alive;
    ++m_detachedWork;
    try {
        co_await m_library.addSongToLibrary(std::move(id));
    } catch (const std::exception &error) {
        if (alive.expired()) {
            co_return;
        }
        m_logger.e(QString::fromUtf8(error.what()), error, kSongRatingsTag);
    }
    if (alive.expired()) {
        co_return;
    }
    --m_detachedWork;
}

} // namespace lirva::app::catalogue
