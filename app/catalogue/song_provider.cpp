#include "app/catalogue/song_provider.h"

#include "app/apple/common/isrc_key.h"
#include "app/apple/song/song_lists.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/catalogue/song_repository.h"
#include "app/catalogue/song_store.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "utils/logger.h"
#include "utils/shared_completion.h"

#include <QtCore/QSet>

#include <algorithm>
#include <exception>

namespace lirva::app::catalogue {
namespace {

const QString kSongProviderTag = QStringLiteral("SongProvider");

std::optional<qint64> songProviderInteger(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool songProviderHasPlayParams(const apple::Song &song) {
    return song.attributes && song.attributes->playParams;
}

// The distinct ISRC keys of `isrcs`, first occurrence first.
std::vector<QString> songProviderKeys(const QStringList &isrcs) {
    std::vector<QString> keys;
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

QString songProviderJoin(const std::vector<QString> &items, std::size_t start, std::size_t end) {
    QStringList part;
    for (std::size_t i = start; i < end; ++i) {
        part.push_back(items[i]);
    }
    return part.join(u',');
}

} // namespace

struct SongProvider::RefreshRun {
    utils::SharedCompletion<apple::SongPtr> completion;
};

SongProvider::SongProvider(SongStore &store, SongRepository &repository,
                           const auth::AuthStoreReader &authStore,
                           services::network::CatalogAppleHttpsService &catalog, RatingDeps ratings,
                           utils::Logger &logger)
    : m_store(store)
    , m_repository(repository)
    , m_authStore(authStore)
    , m_catalog(catalog)
    , m_ratings(ratings)
    , m_logger(logger) {}

SongProvider::~SongProvider() = default;

// ---- ISRC lookup -----------------------------------------------------------

QCoro::Task<std::vector<apple::SongPtr>>
SongProvider::getSongsByIsrcAsync(QStringList isrcs, bool onlyCache, bool processRating) {
    std::vector<IsrcSong> results =
        co_await getIsrcResultsAsync(std::move(isrcs), onlyCache, processRating);
    std::vector<apple::SongPtr> songs;
    for (const IsrcSong &result : results) {
        if (result.song) {
            songs.push_back(result.song);
        }
    }
    co_return songs;
}

QCoro::Task<std::vector<IsrcSong>>
SongProvider::getIsrcResultsAsync(QStringList isrcs, bool onlyCache, bool processRating) {
    const std::vector<QString> keys = songProviderKeys(isrcs);
    if (keys.empty()) {
        co_return std::vector<IsrcSong>{};
    }
    CacheIsrc cached = co_await isrcFromCacheAsync(keys);
    if (processRating) {
        co_await processSongsAsync(cached.songs);
    }
    for (const IsrcSong &result : cached.songs) {
        emit m_store.loaded(result);
    }
    std::vector<IsrcSong> results = cached.songs;
    if (onlyCache) {
        co_return results;
    }
    std::vector<IsrcSong> fetched;
    const std::vector<QString> &missing = cached.missingIsrcs;
    for (std::size_t start = 0; start < missing.size(); start += kIsrcBatchSize) {
        const std::size_t end = std::min(missing.size(), start + std::size_t{kIsrcBatchSize});
        std::vector<IsrcSong> batch =
            co_await songsByIsrcBatchAsync(songProviderJoin(missing, start, end));
        fetched.insert(fetched.end(), batch.begin(), batch.end());
    }
    if (processRating) {
        co_await processSongsAsync(fetched);
    }
    for (const IsrcSong &result : fetched) {
        m_repository.saveIsrcCacheAsync(result);
        emit m_store.loaded(result);
    }
    results.insert(results.end(), fetched.begin(), fetched.end());
    co_return results;
}

QCoro::Task<CacheIsrc> SongProvider::isrcFromCacheAsync(std::vector<QString> keys) {
    // Always the user's own storefront: only there is a song playable.
    const QString storefront = m_authStore.storeFront();
    CacheIsrc result;
    for (const QString &key : keys) {
        std::optional<IsrcSong> entry =
            co_await m_repository.getFromCacheAsync(storefront + u'-' + key);
        // An entry stored under a key it does not carry counts as missing.
        if (entry && entry->song && entry->song->loaded() && entry->song->isrcKey() == key) {
            try {
                applyPersonalRating(*entry->song);
                result.songs.push_back(std::move(*entry));
                continue;
            } catch (const std::exception &error) {
                m_logger.e(QString::fromUtf8(error.what()), error, kSongProviderTag);
            }
        }
        result.missingIsrcs.push_back(key);
    }
    co_return result;
}

QCoro::Task<std::vector<IsrcSong>> SongProvider::songsByIsrcBatchAsync(QString joinedKeys) {
    const QString storefront = m_authStore.storeFront();
    if (joinedKeys.endsWith(u',')) {
        joinedKeys.chop(1);
    }
    if (joinedKeys.isEmpty()) {
        co_return std::vector<IsrcSong>{};
    }
    std::optional<apple::SongResponse> response =
        co_await m_catalog.getMultipleSongsByIsrc(joinedKeys, storefront);

    std::vector<IsrcSong> ordered;
    QHash<QString, std::size_t> index;
    const bool answered = response && response->data && !response->data->empty();
    if (answered) {
        for (const apple::SongPtr &song : *response->data) {
            if (!song) {
                continue;
            }
            const std::optional<QString> key = song->isrcKey();
            if (!key) {
                m_logger.w(QStringLiteral("Catalog returned a song without ISRC: ") +
                               song->catalogueKey().value_or(QStringLiteral("null")),
                           kSongProviderTag);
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
                index.insert(*key, ordered.size());
                ordered.emplace_back(*key, song, storefront);
                continue;
            }
            IsrcSong &main = ordered[*found];
            const std::optional<QString> id = song->catalogueKey();
            const bool addsId = songProviderHasPlayParams(*song) && id.has_value();
            if (const std::optional<qint64> number = songProviderInteger(id)) {
                const std::optional<qint64> mainNumber =
                    songProviderInteger(main.song->catalogueKey());
                if (!songProviderHasPlayParams(*main.song) && mainNumber && *number < *mainNumber) {
                    main = IsrcSong(*key, song, storefront, main.songsIds);
                }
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
SongProvider::getSongsByIdAsync(QStringList ids, std::optional<QString> storefront) {
    CacheSongs cached = co_await songsByIdFromCacheAsync(std::move(ids));
    std::vector<apple::SongPtr> songs = cached.songs;
    const std::vector<QString> &missing = cached.missingIds;
    for (std::size_t start = 0; start < missing.size(); start += kIdBatchSize) {
        const std::size_t end = std::min(missing.size(), start + std::size_t{kIdBatchSize});
        std::vector<IsrcSong> batch =
            co_await songsByIdBatchAsync(songProviderJoin(missing, start, end), storefront);
        for (const IsrcSong &result : batch) {
            songs.push_back(result.song);
        }
    }
    co_return songs;
}

QCoro::Task<std::vector<apple::SongPtr>>
SongProvider::getSongsBySongIdAsync(std::vector<apple::SongPtr> songs) {
    QStringList ids;
    for (const apple::SongPtr &song : songs) {
        if (song) {
            if (const std::optional<QString> id = song->catalogueKey()) {
                ids.push_back(*id);
            }
        }
    }
    std::vector<apple::SongPtr> found = co_await getSongsByIdAsync(ids);
    co_return found;
}

QCoro::Task<std::optional<std::vector<apple::SongPtr>>>
SongProvider::getSongsByIdCacheOnlyAsync(QStringList ids) {
    CacheSongs cached = co_await songsByIdFromCacheAsync(std::move(ids));
    if (cached.songs.empty()) {
        co_return std::nullopt;
    }
    co_return cached.songs;
}

QCoro::Task<CacheSongs> SongProvider::songsByIdFromCacheAsync(QStringList ids) {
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
            if (std::optional<QString> key = co_await m_repository.getIdFromCacheAsync(id)) {
                recorded.emplace_back(id, *key);
            }
        }
        QStringList keys;
        for (const auto &[id, key] : recorded) {
            keys.push_back(key);
        }
        std::vector<IsrcSong> found = co_await getIsrcResultsAsync(keys, true, false);
        QHash<QString, apple::SongPtr> byKey;
        for (const IsrcSong &entry : found) {
            if (entry.song) {
                byKey.insert(entry.isrc, entry.song);
            }
        }
        for (const auto &[id, key] : recorded) {
            const apple::SongPtr cachedSong = byKey.value(key);
            if (!cachedSong) {
                continue;
            }
            apple::SongPtr song = cachedSongForCatalogId(cachedSong, id);
            const bool known =
                std::any_of(result.songs.begin(), result.songs.end(),
                            [&song](const apple::SongPtr &other) { return *other == *song; });
            if (!known) {
                result.songs.push_back(song);
            }
            std::erase(result.missingIds, id);
        }
    } catch (const std::exception &error) {
        m_logger.e(QString::fromUtf8(error.what()), error, kSongProviderTag);
    }
    co_return result;
}

apple::SongPtr SongProvider::cachedSongForCatalogId(const apple::SongPtr &cached,
                                                    const QString &id) const {
    if (cached->catalogueKey() == id || !songProviderInteger(id)) {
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

QCoro::Task<std::vector<IsrcSong>>
SongProvider::songsByIdBatchAsync(QString joinedIds, std::optional<QString> storefront) {
    if (joinedIds.isEmpty() || joinedIds == QStringLiteral(",")) {
        co_return std::vector<IsrcSong>{};
    }
    const QString asked = storefront.value_or(m_authStore.storeFront());
    std::optional<apple::SongResponse> response =
        co_await m_catalog.getMultipleSongsById(joinedIds, asked);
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
    }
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
        fillSong(song, found->song);
        results.emplace_back(found->isrc, song, found->storeFront, found->songsIds);
    }
    co_return results;
}

// ---- Single songs ----------------------------------------------------------

QCoro::Task<apple::SongPtr> SongProvider::refreshSongByCacheAsync(apple::SongPtr song) {
    if (!song) {
        co_return song;
    }
    const QString id = song->catalogueKey().value_or(QString()).trimmed();
    const std::optional<QString> key = song->isrcKey();
    const QString storefront =
        song->currentStoreFront.value_or(song->userStoreFront.value_or(m_authStore.storeFront()));
    QString refreshKey;
    if (!id.isEmpty()) {
        refreshKey = storefront + QStringLiteral("/id/") + id;
    } else if (key) {
        refreshKey = storefront + QStringLiteral("/isrc/") + *key;
    } else {
        co_return song;
    }
    if (const auto running = m_refreshes.value(refreshKey)) {
        apple::SongPtr shared = co_await running->completion.waitAsync();
        co_return shared;
    }
    auto run = std::make_shared<RefreshRun>();
    m_refreshes.insert(refreshKey, run);
    std::exception_ptr failure;
    apple::SongPtr result;
    try {
        result = co_await runRefreshAsync(song, storefront);
    } catch (...) {
        failure = std::current_exception();
    }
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

QCoro::Task<apple::SongPtr> SongProvider::runRefreshAsync(apple::SongPtr song, QString storefront) {
    apple::SongPtr current = song;
    const std::optional<QString> id = song->catalogueKey();
    if ((!song->isrcKey() || !song->loaded() || !song->canUseSongId()) && id) {
        const QStringList ids{*id};
        std::vector<apple::SongPtr> found = co_await getSongsByIdAsync(ids, storefront);
        if (found.empty()) {
            co_return song;
        }
        current = found.front();
    }
    const std::optional<QString> key = current->isrcKey();
    if (!key) {
        co_return current;
    }
    const std::vector<QString> keys{*key};
    CacheIsrc cached = co_await isrcFromCacheAsync(keys);
    co_await processSongsAsync(cached.songs);
    if (!cached.songs.empty()) {
        fillSong(current, cached.songs.front().song);
    } else if (current->loadedIsrc != apple::LoadedState::unavailable) {
        const QStringList isrcs{*key};
        std::vector<IsrcSong> results = co_await getIsrcResultsAsync(isrcs, false, true);
        for (const IsrcSong &result : results) {
            if (result.song && result.song->isrcKey() == key) {
                fillSong(current, result.song);
                break;
            }
        }
    }
    co_return current;
}

QCoro::Task<apple::SongPtr> SongProvider::getSongByCacheAsync(apple::SongPtr song) {
    if (!song) {
        co_return song;
    }
    QHash<QString, IsrcSong> results;
    if (const std::optional<QString> key = song->isrcKey()) {
        const std::vector<QString> keys{*key};
        CacheIsrc cached = co_await isrcFromCacheAsync(keys);
        for (const IsrcSong &entry : cached.songs) {
            results.insert(entry.isrc, entry);
        }
    }
    fillCachedSong(song, results);
    applyPersonalRating(*song);
    co_return song;
}

void SongProvider::fillSong(const apple::SongPtr &song, const apple::SongPtr &resolved) {
    if (!song || !resolved || !resolved->loaded()) {
        return;
    }
    // The same object keeps its identity: queue and card songs are resolved
    // this way, and their listeners are told once.
    const bool keepsOwn = song->canUseSongId() && songProviderHasPlayParams(*song);
    apple::Song merged = *song;
    if (!keepsOwn) {
        merged.id = resolved->id;
    }
    merged.currentStoreFront = resolved->userStoreFront;
    merged.attributes = resolved->attributes;
    if (keepsOwn && merged.attributes) {
        merged.attributes->playParams = song->attributes->playParams;
    }
    merged.relationships = resolved->relationships;
    merged.loadedIsrc = resolved->loadedIsrc;
    merged.userStoreFront = resolved->userStoreFront;
    applyPersonalRating(merged);
    song->fillFrom(merged);
}

void SongProvider::fillCachedSong(const apple::SongPtr &song,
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

} // namespace lirva::app::catalogue
