/*
 * Resolves songs in steps that lead to one ISRC lookup: ids go through a recorded id-to-ISRC
 * mapping or a catalogue request, and the ISRC keys then go through the cache and, unless only the
 * cache is wanted, through batched catalogue requests. Results are rated, saved, published on the
 * store's signals, and copied into the callers' song objects by fillSong. The coroutines share
 * m_alive: they take a weak pointer to it before their first wait and test it after a wait, before
 * touching a member, because the lookup may be destroyed while they are suspended.
 */
#include "app/catalogue/song_lookup.h"

#include "app/apple/common/isrc_key.h"
#include "app/apple/song/song_lists.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/catalogue/song_repository.h"
#include "app/catalogue/song_store.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "utils/cancellation_token.h"
#include "utils/logger.h"
#include "utils/shared_completion.h"

#include <QtCore/QSet>

#include <algorithm>
#include <exception>

namespace lirva::app::catalogue {
namespace {

// Lookup lines carry the song provider's tag, as its rating lines do.
const QString kSongLookupTag = QStringLiteral("SongProvider");

// Tells numeric catalogue ids from other ids: "123" gives 123, while an absent text, "i.abc" or a
// number too large for 64 bits gives none. The ok flag is needed because toLongLong returns 0 on
// failure, which would look like the id "0".
std::optional<qint64> songLookupInteger(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool songLookupHasPlayParams(const apple::Song &song) {
    return song.attributes && song.attributes->playParams;
}

// The distinct ISRC keys of `isrcs`, first occurrence first.
std::vector<QString> songLookupKeys(const QStringList &isrcs) {
    std::vector<QString> keys;
    // The set only answers whether a key was seen, since QSet keeps no order; the vector carries
    // the order. Texts that yield no key drop out, so the result can be shorter than the input, or
    // empty.
    QSet<QString> seen;
    for (const QString &isrc : isrcs) {
        const std::optional<QString> key = apple::isrcKey(isrc);
        if (key && !seen.contains(*key)) {
            seen.insert(*key);
            keys.push_back(*key);
        }
    }
    return keys;
}

// Joins the half-open range from start up to but not including end. The caller must keep end
// within items.size(), as the index is not checked; an empty range gives an empty string.
QString songLookupJoin(const std::vector<QString> &items, std::size_t start, std::size_t end) {
    QStringList part;
    for (std::size_t i = start; i < end; ++i) {
        part.push_back(items[i]);
    }
    return part.join(u',');
}

// A lookup's work resumed after the lookup went (the services it waited on
// give up their waiting calls as they go) stops there, touching nothing of it.
void songLookupStillHere(const std::weak_ptr<bool> &alive) {
    // The weak pointer must be copied from m_alive before the caller's first wait. Reading m_alive
    // itself afterwards would already touch a destroyed lookup.
    if (alive.expired()) {
        throw utils::OperationCancelled();
    }
}

} // namespace

// One refresh in progress, shared by the caller that runs it and those that wait for it. The
// starter and the waiters hold their own shared pointer, so the completion outlives its removal
// from m_refreshes and even the lookup itself.
struct SongLookup::RefreshRun {
    utils::SharedCompletion<apple::SongPtr> completion;
};

SongLookup::SongLookup(SongStore &store, SongRepository &repository,
                       const auth::AuthStoreReader &authStore,
                       services::network::CatalogAppleHttpsService &catalog, utils::Logger &logger)
    : m_store(store)
    , m_repository(repository)
    , m_authStore(authStore)
    , m_catalog(catalog)
    , m_logger(logger) {}

// Destruction drops the one strong reference to m_alive, which makes the weak pointers in
// suspended work expire. As the last declared member it goes first, so the pointers have expired
// before m_refreshes releases its runs.
SongLookup::~SongLookup() = default;

QCoro::Task<std::vector<IsrcSong>> SongLookup::processSongsAsync(std::vector<IsrcSong> results) {
    const std::weak_ptr<bool> alive = m_alive;
    // Until ratings are attached the results pass through unchanged, so callers need no check of
    // their own.
    if (m_ratings == nullptr) {
        co_return results;
    }
    std::vector<IsrcSong> rated = co_await m_ratings->processSongsAsync(std::move(results));
    songLookupStillHere(alive);
    co_return rated;
}

// ---- ISRC lookup -----------------------------------------------------------

QCoro::Task<std::vector<apple::SongPtr>>
SongLookup::getSongsByIsrcAsync(QStringList isrcs, bool onlyCache, bool processRating) {
    const std::weak_ptr<bool> alive = m_alive;
    std::vector<IsrcSong> results =
        co_await getIsrcResultsAsync(std::move(isrcs), onlyCache, processRating);
    songLookupStillHere(alive);
    std::vector<apple::SongPtr> songs;
    for (const IsrcSong &result : results) {
        if (result.song) {
            songs.push_back(result.song);
        }
    }
    co_return songs;
}

// Returns cached results first and fetched ones after them, not in the order asked: for keys A, B,
// C with only B cached, B comes first. Duplicate inputs collapse to one key, so callers must match
// results by ISRC and not by position.
QCoro::Task<std::vector<IsrcSong>> SongLookup::getIsrcResultsAsync(QStringList isrcs,
                                                                   bool onlyCache,
                                                                   bool processRating,
                                                                   SongLookupProgress progress) {
    const std::weak_ptr<bool> alive = m_alive;
    const std::vector<QString> keys = songLookupKeys(isrcs);
    if (keys.empty()) {
        co_return std::vector<IsrcSong>{};
    }
    CacheIsrc cached = co_await isrcFromCacheAsync(keys, progress);
    songLookupStillHere(alive);
    std::vector<IsrcSong> results = std::move(cached.songs);
    if (processRating) {
        results = co_await processSongsAsync(std::move(results));
        songLookupStillHere(alive);
    }
    // Cached songs are published before the first catalogue request, so listeners need not wait
    // for the network to get them.
    for (const IsrcSong &result : results) {
        emit m_store.loaded(result);
    }
    if (onlyCache) {
        // The lookup is over: the progress shows no count any more.
        if (progress) {
            progress(std::nullopt);
        }
        co_return results;
    }
    std::vector<IsrcSong> fetched;
    const std::vector<QString> &missing = cached.missingIsrcs;
    // Batches run one after another. With 40 missing keys and a batch size of 17 the ranges are 0
    // to 17, 17 to 34 and 34 to 40; the min keeps the last one inside the list.
    for (std::size_t start = 0; start < missing.size(); start += kIsrcBatchSize) {
        const std::size_t end = std::min(missing.size(), start + std::size_t{kIsrcBatchSize});
        std::vector<IsrcSong> batch =
            co_await songsByIsrcBatchAsync(songLookupJoin(missing, start, end));
        songLookupStillHere(alive);
        fetched.insert(fetched.end(), batch.begin(), batch.end());
    }
    if (processRating) {
        fetched = co_await processSongsAsync(std::move(fetched));
        songLookupStillHere(alive);
    }
    for (const IsrcSong &result : fetched) {
        // The batch step has already saved these entries as the catalogue gave them. Saving again
        // hands the repository the entries that came back from the rating step, which may hold new
        // song objects.
        m_repository.saveIsrcCacheAsync(result);
        emit m_store.loaded(result);
    }
    results.insert(results.end(), fetched.begin(), fetched.end());
    co_return results;
}

// Sorts the keys into hits and misses, keeping their order; a key ends up in exactly one of the
// two lists. The keys must already be in the form isrcKey() returns, because a cached song is
// accepted only when its own key equals the one asked.
QCoro::Task<CacheIsrc> SongLookup::isrcFromCacheAsync(std::vector<QString> keys,
                                                      SongLookupProgress progress) {
    const std::weak_ptr<bool> alive = m_alive;
    // Always the user's own storefront: only there is a song playable.
    const QString storefront = m_authStore.storeFront();
    const QString total = QString::number(keys.size());
    CacheIsrc result;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const QString &key = keys[i];
        // At most one progress report per ten keys: a long list read from
        // memory would otherwise flood the screen's progress.
        const QString text =
            QStringLiteral("\u266C: ") + QString::number(result.songs.size()) + u'/' + total;
        std::optional<IsrcSong> entry = co_await m_repository.getFromCacheAsync(
            storefront + u'-' + key, i % 10 == 0 ? progress : SongLookupProgress{}, text);
        songLookupStillHere(alive);
        // An entry stored under a key it does not carry counts as missing.
        if (entry && entry->song && entry->song->loaded() && entry->song->isrcKey() == key) {
            // The continue sits inside the try, so only an entry that went through the rating
            // skips the missing list. When the rating throws, the key falls through to
            // missingIsrcs and can still be fetched from the catalogue. The entry may have been
            // moved from by then and must not be read again.
            try {
                result.songs.push_back(m_ratings != nullptr
                                           ? m_ratings->withPersonalRating(std::move(*entry))
                                           : std::move(*entry));
                continue;
            } catch (const std::exception &error) {
                m_logger.e(QString::fromUtf8(error.what()), error, kSongLookupTag);
            }
        }
        result.missingIsrcs.push_back(key);
    }
    co_return result;
}

// Asks the catalogue for one comma-joined batch in the user's storefront and folds the answer into
// one entry per ISRC, since several catalogue songs can share a key. The entries come back in the
// order in which their keys first appear in the answer and are saved before any rating is read.
QCoro::Task<std::vector<IsrcSong>> SongLookup::songsByIsrcBatchAsync(QString joinedKeys) {
    const std::weak_ptr<bool> alive = m_alive;
    const QString storefront = m_authStore.storeFront();
    if (joinedKeys.endsWith(u',')) {
        joinedKeys.chop(1);
    }
    if (joinedKeys.isEmpty()) {
        co_return std::vector<IsrcSong>{};
    }
    std::optional<apple::SongResponse> response =
        co_await m_catalog.getMultipleSongsByIsrc(joinedKeys, storefront);
    songLookupStillHere(alive);

    std::vector<IsrcSong> ordered;
    // Maps a key to its position in ordered. A position stays valid when the vector grows and
    // reallocates, which a pointer or reference to the entry would not.
    QHash<QString, std::size_t> index;
    // A missing response, missing data and an empty list are treated alike: the keys of the batch
    // are then published as not available and the result is empty.
    const bool answered = response && response->data && !response->data->empty();
    if (answered) {
        for (const apple::SongPtr &song : *response->data) {
            if (!song) {
                continue;
            }
            const std::optional<QString> key = song->isrcKey();
            // Entries are grouped by ISRC, so a song without one has no place in the result; it is
            // logged and dropped.
            if (!key) {
                m_logger.w(QStringLiteral("Catalog returned a song without ISRC: ") +
                               song->catalogueKey().value_or(QStringLiteral("null")),
                           kSongLookupTag);
                continue;
            }
            song->loadedIsrc = apple::LoadedState::loaded;
            // The catalogue reads songs without storefronts; the song was
            // asked for in this one, as a read of the cached entry says too.
            if (!song->currentStoreFront) {
                song->currentStoreFront = storefront;
            }
            if (!song->userStoreFront) {
                song->userStoreFront = storefront;
            }
            const auto found = index.constFind(*key);
            if (found == index.constEnd()) {
                // The size must be read before emplace_back, as it is the position the new entry
                // is about to take.
                index.insert(*key, ordered.size());
                ordered.emplace_back(*key, song, storefront);
                continue;
            }
            // The reference holds for the rest of this pass because nothing is appended to ordered
            // before the next song.
            IsrcSong &main = ordered[*found];
            const std::optional<QString> id = song->catalogueKey();
            const bool addsId = songLookupHasPlayParams(*song) && id.has_value();
            if (const std::optional<qint64> number = songLookupInteger(id)) {
                const std::optional<qint64> mainNumber =
                    songLookupInteger(main.song->catalogueKey());
                // The main song gives way only if it has no play parameters and the newcomer has a
                // smaller numeric id. With main 500 lacking them, song 300 takes over and inherits
                // the collected songsIds; had 500 been playable, it would stay main whatever the
                // other id.
                if (!songLookupHasPlayParams(*main.song) && mainNumber && *number < *mainNumber) {
                    main = IsrcSong(*key, song, storefront, main.songsIds);
                }
                // Only ids of songs with play parameters are collected. Numeric ids go to the
                // front and others to the back, so with "300" and then "x" added to a list, "300"
                // leads and "x" closes it.
                if (addsId) {
                    main.songsIds.insert(main.songsIds.begin(), *id);
                }
            } else if (addsId) {
                main.songsIds.push_back(*id);
            }
        }
    } else {
        for (const QString &key : joinedKeys.split(u',')) {
            emit m_store.notAvailable(key);
        }
    }
    for (const IsrcSong &result : ordered) {
        m_repository.saveIsrcCacheAsync(result);
    }
    co_return ordered;
}

// ---- Id lookup -------------------------------------------------------------

QCoro::Task<std::vector<apple::SongPtr>>
SongLookup::getSongsByIdAsync(QStringList ids, std::optional<QString> storefront) {
    // The storefront applies only to ids the cache step misses; cached ids are resolved without
    // it. The missing ones go out in batches of 300, so 650 ids make requests of 300, 300 and 50.
    const std::weak_ptr<bool> alive = m_alive;
    CacheSongs cached = co_await songsByIdFromCacheAsync(std::move(ids));
    songLookupStillHere(alive);
    std::vector<apple::SongPtr> songs = cached.songs;
    const std::vector<QString> &missing = cached.missingIds;
    for (std::size_t start = 0; start < missing.size(); start += kIdBatchSize) {
        const std::size_t end = std::min(missing.size(), start + std::size_t{kIdBatchSize});
        std::vector<IsrcSong> batch =
            co_await songsByIdBatchAsync(songLookupJoin(missing, start, end), storefront);
        songLookupStillHere(alive);
        for (const IsrcSong &result : batch) {
            songs.push_back(result.song);
        }
    }
    co_return songs;
}

QCoro::Task<std::vector<apple::SongPtr>>
SongLookup::getSongsBySongIdAsync(std::vector<apple::SongPtr> songs) {
    // Null songs and songs without an id are skipped and unresolved ones are left out, so the
    // returned list must not be paired with the input by position.
    const std::weak_ptr<bool> alive = m_alive;
    QStringList ids;
    for (const apple::SongPtr &song : songs) {
        if (song) {
            if (const std::optional<QString> id = song->catalogueKey()) {
                ids.push_back(*id);
            }
        }
    }
    std::vector<apple::SongPtr> found = co_await getSongsByIdAsync(ids);
    songLookupStillHere(alive);
    co_return found;
}

QCoro::Task<std::optional<std::vector<apple::SongPtr>>>
SongLookup::getSongsByIdCacheOnlyAsync(QStringList ids) {
    const std::weak_ptr<bool> alive = m_alive;
    CacheSongs cached = co_await songsByIdFromCacheAsync(std::move(ids));
    songLookupStillHere(alive);
    if (cached.songs.empty()) {
        co_return std::nullopt;
    }
    // A partial hit gives just the songs found; the missing ids are not reported to the caller.
    co_return cached.songs;
}

// The distinct ids all start out as missing and are struck off one by one as their songs are
// found. If the cache fails midway, the ids not yet struck off stay missing and can still be asked
// from the catalogue.
QCoro::Task<CacheSongs> SongLookup::songsByIdFromCacheAsync(QStringList ids) {
    const std::weak_ptr<bool> alive = m_alive;
    CacheSongs result;
    QSet<QString> seen;
    for (const QString &id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            result.missingIds.push_back(id);
        }
    }
    try {
        std::vector<std::pair<QString, QString>> recorded;
        const std::vector<QString> asked = result.missingIds;
        for (const QString &id : asked) {
            const std::optional<QString> key = co_await m_repository.getIdFromCacheAsync(id);
            songLookupStillHere(alive);
            if (key) {
                recorded.emplace_back(id, *key);
            }
        }
        QStringList keys;
        for (const auto &[id, key] : recorded) {
            keys.push_back(key);
        }
        // Cache only, without the step that reads missing ratings; ratings already known are still
        // applied by the ISRC cache step. The hits are published on the store's loaded signal here
        // too.
        std::vector<IsrcSong> found = co_await getIsrcResultsAsync(keys, true, false);
        songLookupStillHere(alive);
        QHash<QString, apple::SongPtr> byKey;
        for (const IsrcSong &entry : found) {
            if (entry.song) {
                byKey.insert(entry.isrc, entry.song);
            }
        }
        // Walks the recorded ids rather than the songs found, because several ids can lead to one
        // ISRC: if ids 1 and 2 both map to key K, the lookup returns K once and both ids are
        // served from byKey.
        for (const auto &[id, key] : recorded) {
            const apple::SongPtr cachedSong = byKey.value(key);
            if (!cachedSong) {
                continue;
            }
            apple::SongPtr song = cachedSongForCatalogId(cachedSong, id);
            // Compares the songs by value, as the copies made for other ids are new objects whose
            // pointers would never match. The id is struck off even when an equal song is already
            // in the list, since it has been resolved.
            const bool known =
                std::any_of(result.songs.begin(), result.songs.end(),
                            [&song](const apple::SongPtr &other) { return *other == *song; });
            if (!known) {
                result.songs.push_back(song);
            }
            std::erase(result.missingIds, id);
        }
    } catch (const std::exception &error) {
        // If the lookup is gone, the logger reference is gone with it, so the error has to leave
        // this coroutine before the log line.
        if (alive.expired()) {
            throw;
        }
        m_logger.e(QString::fromUtf8(error.what()), error, kSongLookupTag);
    }
    co_return result;
}

// A cached song carries the id of the ISRC's main song, which may differ from the id asked. For
// cached id 100 and asked id 200 the result is a copy with 200 as both song id and play id; the
// same id or a non-numeric one gives back the cached object. The copy is needed because the cached
// object is shared with other lookups.
apple::SongPtr SongLookup::cachedSongForCatalogId(const apple::SongPtr &cached,
                                                  const QString &id) const {
    if (cached->catalogueKey() == id || !songLookupInteger(id)) {
        return cached;
    }
    auto copy = std::make_shared<apple::Song>();
    copy->id = id;
    copy->type = cached->type;
    copy->href = cached->href;
    copy->userStoreFront = cached->userStoreFront;
    copy->currentStoreFront = cached->currentStoreFront;
    copy->loadedIsrc = cached->loadedIsrc;
    copy->relationships = cached->relationships;
    if (cached->attributes) {
        const std::optional<apple::PlayParameters> &old = cached->attributes->playParams;
        apple::PlayParameters params;
        params.id = id;
        // The kind falls back to "song" when the cached play parameters are absent or name none;
        // the remaining fields are carried over only if there were parameters.
        params.kind = old && old->kind ? old->kind : std::optional<QString>(QStringLiteral("song"));
        if (old) {
            params.isLibrary = old->isLibrary;
            params.globalId = old->globalId;
            params.versionHash = old->versionHash;
        }
        copy->attributes = cached->attributes;
        copy->attributes->playParams = params;
    }
    return copy;
}

// Turns ids into songs in two stages: the catalogue answers in the storefront asked, then the
// ISRCs of that answer are resolved in the user's own storefront. Songs with no ISRC, or whose
// ISRC finds nothing there, are left out.
QCoro::Task<std::vector<IsrcSong>>
SongLookup::songsByIdBatchAsync(QString joinedIds, std::optional<QString> storefront) {
    const std::weak_ptr<bool> alive = m_alive;
    if (joinedIds.isEmpty() || joinedIds == QStringLiteral(",")) {
        co_return std::vector<IsrcSong>{};
    }
    // An id is only valid in the storefront it came from: without one given,
    // the ids come from what the user browses.
    const QString asked = storefront.value_or(m_authStore.selectedStoreFrontId());
    std::optional<apple::SongResponse> response =
        co_await m_catalog.getMultipleSongsById(joinedIds, asked);
    songLookupStillHere(alive);
    std::vector<apple::SongPtr> answered;
    if (response && response->data) {
        for (const apple::SongPtr &song : *response->data) {
            if (song) {
                if (!song->currentStoreFront) {
                    song->currentStoreFront = asked;
                }
                answered.push_back(song);
            }
        }
    }
    QStringList isrcs;
    for (const apple::SongPtr &song : answered) {
        if (const std::optional<QString> key = song->isrcKey()) {
            isrcs.push_back(*key);
        }
    }
    std::vector<IsrcSong> resolved;
    if (!isrcs.isEmpty()) {
        resolved = co_await getIsrcResultsAsync(isrcs, false, true);
        songLookupStillHere(alive);
    }
    // The ISRC results come in another order and once per key. Looking them up by key keeps the
    // catalogue's order and lets two ids with one ISRC both receive their song.
    QHash<QString, IsrcSong> byKey;
    for (const IsrcSong &entry : resolved) {
        byKey.insert(entry.isrc, entry);
    }
    std::vector<IsrcSong> results;
    for (const apple::SongPtr &song : answered) {
        const std::optional<QString> key = song->isrcKey();
        const auto found = key ? byKey.constFind(*key) : byKey.constEnd();
        if (found == byKey.constEnd()) {
            continue;
        }
        // Fills the catalogue's own object, so the result can keep the id that was asked for while
        // taking over the resolved details.
        fillSong(song, found->song);
        results.emplace_back(found->isrc, song, found->storeFront, found->songsIds);
    }
    co_return results;
}

// ---- Single songs ----------------------------------------------------------

QCoro::Task<apple::SongPtr> SongLookup::refreshSongByCacheAsync(apple::SongPtr song) {
    const std::weak_ptr<bool> alive = m_alive;
    if (!song) {
        co_return song;
    }
    const QString id = song->catalogueKey().value_or(QString()).trimmed();
    const std::optional<QString> key = song->isrcKey();
    const QString storefront =
        song->currentStoreFront.value_or(song->userStoreFront.value_or(m_authStore.storeFront()));
    // The key identifies one run. It includes the storefront because an id means something only
    // there, and prefers the id to the ISRC: song 123 in storefront us gives "us/id/123". A song
    // with neither cannot be looked up and comes back unchanged.
    QString refreshKey;
    if (!id.isEmpty()) {
        refreshKey = storefront + QStringLiteral("/id/") + id;
    } else if (key) {
        refreshKey = storefront + QStringLiteral("/isrc/") + *key;
    } else {
        co_return song;
    }
    // A caller that joins a run receives the song object of the caller who started it; its own
    // object is not filled. There is no wait between this check and the insert below, so another
    // coroutine on the same thread cannot slip in a second run.
    if (const auto running = m_refreshes.value(refreshKey)) {
        apple::SongPtr shared = co_await running->completion.waitAsync();
        songLookupStillHere(alive);
        co_return shared;
    }
    auto run = std::make_shared<RefreshRun>();
    m_refreshes.insert(refreshKey, run);
    // The failure is kept instead of leaving at once, because the run must be taken out of the map
    // and its waiters told on either outcome; otherwise they would wait forever.
    std::exception_ptr failure;
    apple::SongPtr result;
    try {
        result = co_await runRefreshAsync(song, storefront);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired()) {
        // Whoever shares the run learns that the lookup went.
        if (!failure) {
            failure = std::make_exception_ptr(utils::OperationCancelled());
        }
        run->completion.fail(failure);
        std::rethrow_exception(failure);
    }
    // The run leaves the map before it is completed, so a waiter that resumes and asks again
    // starts a new run instead of joining a finished one. The comparison makes sure only this run
    // is removed.
    if (m_refreshes.value(refreshKey) == run) {
        m_refreshes.remove(refreshKey);
    }
    if (failure) {
        run->completion.fail(failure);
        std::rethrow_exception(failure);
    }
    run->completion.complete(result);
    co_return result;
}

QCoro::Task<apple::SongPtr> SongLookup::runRefreshAsync(apple::SongPtr song, QString storefront) {
    const std::weak_ptr<bool> alive = m_alive;
    apple::SongPtr current = song;
    const std::optional<QString> id = song->catalogueKey();
    // The id step is needed when the song has no ISRC, is not loaded or cannot use its id.
    // Otherwise current stays the caller's own object and is filled in place below.
    if ((!song->isrcKey() || !song->loaded() || !song->canUseSongId()) && id) {
        const QStringList ids{*id};
        std::vector<apple::SongPtr> found = co_await getSongsByIdAsync(ids, storefront);
        songLookupStillHere(alive);
        if (found.empty()) {
            co_return song;
        }
        // A cached id hands out the song lookups share: fill a copy of it.
        current = std::make_shared<apple::Song>(*found.front());
    }
    const std::optional<QString> key = current->isrcKey();
    if (!key) {
        co_return current;
    }
    const std::vector<QString> keys{*key};
    CacheIsrc cached = co_await isrcFromCacheAsync(keys, {});
    songLookupStillHere(alive);
    const std::vector<IsrcSong> found = co_await processSongsAsync(std::move(cached.songs));
    songLookupStillHere(alive);
    if (!found.empty()) {
        // A cached song ends the search. On a miss the catalogue is asked, unless the song is
        // already marked unavailable, which saves a request and returns it as it stands.
        fillSong(current, found.front().song);
    } else if (current->loadedIsrc != apple::LoadedState::unavailable) {
        const QStringList isrcs{*key};
        // This repeats the cache step before fetching, and it also publishes and saves what it
        // finds.
        std::vector<IsrcSong> results = co_await getIsrcResultsAsync(isrcs, false, true);
        songLookupStillHere(alive);
        for (const IsrcSong &result : results) {
            if (result.song && result.song->isrcKey() == key) {
                fillSong(current, result.song);
                break;
            }
        }
    }
    co_return current;
}

QCoro::Task<apple::SongPtr> SongLookup::getSongByCacheAsync(apple::SongPtr song) {
    const std::weak_ptr<bool> alive = m_alive;
    if (!song) {
        co_return song;
    }
    QHash<QString, IsrcSong> results;
    if (const std::optional<QString> key = song->isrcKey()) {
        const std::vector<QString> keys{*key};
        CacheIsrc cached = co_await isrcFromCacheAsync(keys, {});
        songLookupStillHere(alive);
        for (const IsrcSong &entry : cached.songs) {
            results.insert(entry.isrc, entry);
        }
    }
    fillCachedSong(song, results);
    // Applied even on a cache miss, when fillSong has not run and the song would otherwise lack
    // its known rating. The song is changed in place.
    if (m_ratings != nullptr) {
        m_ratings->applyPersonalRating(*song);
    }
    co_return song;
}

// Does nothing unless both songs exist and the resolved one is loaded, so a failed lookup cannot
// wipe details the song already has.
void SongLookup::fillSong(const apple::SongPtr &song, const apple::SongPtr &resolved) {
    if (!song || !resolved || !resolved->loaded()) {
        return;
    }
    // The same object keeps its identity: queue and card songs are resolved
    // this way, and their listeners are told once.
    const bool keepsOwn = song->canUseSongId() && songLookupHasPlayParams(*song);
    // Changes are gathered in a copy and handed over by a single fillFrom at the end; writing the
    // fields to the song directly would expose half-merged states.
    apple::Song merged = *song;
    if (!keepsOwn) {
        merged.id = resolved->id;
    }
    // The details now come from the user's storefront, so the current storefront has to follow
    // them.
    merged.currentStoreFront = resolved->userStoreFront;
    merged.attributes = resolved->attributes;
    // The new attributes bring the resolved song's play parameters. A song that keeps its id must
    // get its own back, or its id and play parameters would point to different catalogue entries.
    // keepsOwn guarantees that song->attributes is present.
    if (keepsOwn && merged.attributes) {
        merged.attributes->playParams = song->attributes->playParams;
    }
    merged.relationships = resolved->relationships;
    merged.loadedIsrc = resolved->loadedIsrc;
    merged.userStoreFront = resolved->userStoreFront;
    if (m_ratings != nullptr) {
        m_ratings->applyPersonalRating(merged);
    }
    song->fillFrom(merged);
}

// A song without an ISRC, or whose key is not in the results, is left as it was.
void SongLookup::fillCachedSong(const apple::SongPtr &song,
                                const QHash<QString, IsrcSong> &results) {
    if (!song) {
        return;
    }
    if (const std::optional<QString> key = song->isrcKey()) {
        const auto found = results.constFind(*key);
        if (found != results.constEnd()) {
            fillSong(song, found->song);
        }
    }
}

// ---- Track lists -------------------------------------------------------------

QCoro::Task<std::vector<apple::SongPtr>>
SongLookup::fillSourceSongsAsync(std::vector<apple::SongPtr> songs, bool onlyCache,
                                 SongLookupProgress progress) {
    const std::weak_ptr<bool> alive = m_alive;
    QStringList isrcs;
    for (const apple::SongPtr &song : songs) {
        if (song) {
            if (const std::optional<QString> key = song->isrcKey()) {
                isrcs.push_back(*key);
            }
        }
    }
    // With onlyCache, songs missing from the cache stay unfilled and no catalogue request is made.
    std::vector<IsrcSong> results =
        co_await getIsrcResultsAsync(isrcs, onlyCache, true, std::move(progress));
    songLookupStillHere(alive);
    QHash<QString, IsrcSong> byKey;
    for (const IsrcSong &result : results) {
        if (result.song) {
            byKey.insert(result.isrc, result);
        }
    }
    // Walks the input, so order, length and null entries are kept, and tracks that share an ISRC
    // are each filled from the same result.
    for (const apple::SongPtr &song : songs) {
        fillCachedSong(song, byKey);
    }
    co_return songs;
}

} // namespace lirva::app::catalogue
