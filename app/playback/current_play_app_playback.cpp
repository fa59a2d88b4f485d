#include "app/playback/current_play_app_playback.h"

#include "app/apple/song/known_songs.h"
#include "app/apple/song/song_queue_rules.h"
#include "app/services/lang_song_service.h"
#include "app/services/settings/settings_service.h"
#include "app/services/settings/settings_store.h"

#include <algorithm>

namespace lirva::app::playback {

namespace {

// The rules read every song; a missing one has nothing to read.
std::vector<apple::SongPtr> listeningPresent(std::vector<apple::SongPtr> songs) {
    songs.erase(std::remove(songs.begin(), songs.end(), nullptr), songs.end());
    return songs;
}

// The check reads the lines at each song's start and one at its end (see
// `apple::prefetchSongChecks`); a long queue's songs lie anywhere in memory,
// so the check of each waited for them from memory in turn. They are asked
// for a few songs ahead.
constexpr std::size_t kListeningFetchAhead = 4;

// Then, once the song is there, what its members point to that the check
// reads: the storefronts (compared) and the artist. Its other texts are read
// by their facts, made once in the song (`Song::checks`).
void listeningFetchTexts(const apple::Song *song) {
    if (song == nullptr) {
        return;
    }
    for (const std::optional<QString> *text : {&song->userStoreFront, &song->currentStoreFront}) {
        if (*text) {
            __builtin_prefetch((*text)->constData());
        }
    }
    if (song->relationships) {
        __builtin_prefetch(song->relationships.get());
    }
}

} // namespace

CurrentPlayAppSettings::CurrentPlayAppSettings(
    std::shared_ptr<services::settings::SettingsService> service,
    std::shared_ptr<services::settings::SettingsStore> store)
    : service_(std::move(service)), store_(std::move(store)) {}

QCoro::Task<bool> CurrentPlayAppSettings::infinitePlaybackAsync() {
    if (store_) {
        co_return store_->infinitePlayback();
    }
    if (service_) {
        co_return co_await service_->infinitePlayback();
    }
    co_return false;
}

QCoro::Task<int> CurrentPlayAppSettings::shuffleAsync() {
    if (service_) {
        co_return co_await service_->shuffle();
    }
    co_return 0;
}

void CurrentPlayAppSettings::setShuffle(int index) {
    if (service_) {
        service_->setShuffle(index);
    }
}

QCoro::Task<bool> CurrentPlayAppSettings::autoPlayAsync() {
    if (store_) {
        co_return store_->autoPlay();
    }
    if (service_) {
        co_return co_await service_->autoPlay();
    }
    co_return true;
}

void CurrentPlayAppSettings::setShowControlPanel(bool value) {
    if (store_) {
        store_->setShowControlPanel(value);
    }
}

bool CurrentPlayAppSettings::isRotated() const {
    return store_ && store_->isRotated();
}

void CurrentPlayAppSettings::setIsRotated(bool value) {
    if (store_) {
        store_->setIsRotated(value);
    }
}

// The filters as the queue rules read them.
class CurrentPlayListeningRules::Filters final : public apple::ListeningFilters {
public:
    explicit Filters(CurrentPlayListeningFilters hooks) : hooks_(std::move(hooks)) {}

    int artistRating(const QString &artistId) const override {
        return hooks_.artistRating ? hooks_.artistRating(artistId) : 0;
    }
    bool languageAllows(const apple::Song &song) const override {
        const bool skipExplicit = hooks_.skipExplicit && hooks_.skipExplicit();
        const bool skipCyrillic = hooks_.skipCyrillic && hooks_.skipCyrillic();
        if (!skipExplicit && !skipCyrillic) {
            return true;
        }
        // The facts point at the song's own texts instead of copying them:
        // they live only for this check, and this runs for every candidate
        // of a queue.
        // The song's texts are not read: their facts are made once, in the
        // song's checks.
        const apple::SongChecks &checks = song.checks();
        services::SongFilterFacts facts;
        facts.isExplicit = checks.isExplicit;
        facts.hasAttributes = checks.hasAttributes;
        facts.nameHasCyrillic = checks.hasName && checks.nameHasCyrillic;
        if (checks.hasRating) {
            facts.personalRating = static_cast<int>(checks.rating);
        }
        const QString *artistId = song.artistIdText();
        if (artistId != nullptr) {
            facts.artistId = QString::fromRawData(artistId->constData(), artistId->size());
        }
        const int artist = artistId != nullptr ? artistRating(*artistId) : 0;
        return services::LangSongService::allows(facts, skipExplicit, skipCyrillic, artist);
    }
    bool genresAllow(const apple::Song &song) const override {
        return !hooks_.genresAllow || hooks_.genresAllow(song);
    }
    bool yearAllows(const apple::Song &song) const override {
        return !hooks_.yearAllows || hooks_.yearAllows(song);
    }
    bool onlyNew() const override { return hooks_.onlyNew && hooks_.onlyNew(); }

    [[nodiscard]] const CurrentPlayListeningFilters &hooks() const { return hooks_; }

private:
    CurrentPlayListeningFilters hooks_;
};

class CurrentPlayListeningRules::Refresher final : public apple::SongCacheRefresher {
public:
    explicit Refresher(const Filters &filters) : filters_(filters) {}

    QCoro::Task<void> refreshAsync(apple::SongPtr song) override {
        if (filters_.hooks().refreshFromCache) {
            co_await filters_.hooks().refreshFromCache(std::move(song));
        }
    }

private:
    const Filters &filters_;
};

struct CurrentPlayListeningRules::Parts {
    Parts(CurrentPlayListeningFilters hooks, std::function<std::uint64_t()> seed)
        : filters(std::move(hooks))
        , refresher(filters)
        , rules(filters, known, refresher,
                seed ? std::move(seed) : &apple::SongQueueRules::unpredictableSeed) {}

    Filters filters;
    apple::KnownSongs known;
    // The set `known` was last made from.
    QSet<QString> knownRead;
    bool knownReadOnce = false;
    Refresher refresher;
    apple::SongQueueRules rules;
};

CurrentPlayListeningRules::CurrentPlayListeningRules(CurrentPlayListeningFilters filters,
                                                     Hooks hooks,
                                                     std::function<std::uint64_t()> seed)
    : parts_(std::make_unique<Parts>(std::move(filters), std::move(seed)))
    , hooks_(std::move(hooks)) {}

CurrentPlayListeningRules::~CurrentPlayListeningRules() = default;

void CurrentPlayListeningRules::refreshKnownSongs(bool always) {
    // Only "only new" reads the known songs. The user keeps listening, so
    // each ordering takes them afresh; a check of one song (asked once per
    // queue song) takes them only when their number changed, as songs are
    // only ever added while the app runs.
    const auto &hooks = parts_->filters.hooks();
    if (!parts_->filters.onlyNew() || !hooks.knownIsrcKeys) {
        return;
    }
    const QSet<QString> keys = hooks.knownIsrcKeys();
    if (!always && keys.size() == parts_->known.count()) {
        return;
    }
    // The song store hands out its own set, shared: while it is the one (or
    // equal to the one) read last time, the keys held are already its keys.
    // Making them again took a fifth of a long queue's check.
    if (parts_->knownReadOnce && keys == parts_->knownRead) {
        return;
    }
    std::vector<std::optional<QString>> isrcs(keys.begin(), keys.end());
    (void)parts_->known.setRecents(isrcs);
    parts_->knownRead = keys;
    parts_->knownReadOnce = true;
}

std::vector<apple::SongPtr> CurrentPlayListeningRules::shuffle(std::vector<apple::SongPtr> songs) {
    refreshKnownSongs(true);
    return parts_->rules.shuffle(listeningPresent(std::move(songs)));
}

QCoro::Task<std::vector<apple::SongPtr>>
CurrentPlayListeningRules::sortSongsAudioAsync(std::vector<apple::SongPtr> songs,
                                               apple::SongPtr start) {
    refreshKnownSongs(true);
    songs = listeningPresent(std::move(songs));
    if (parts_->filters.hooks().refreshFromCache) {
        for (apple::SongPtr &song : songs) {
            const bool isStart = song == start;
            song = std::make_shared<apple::Song>(*song);
            if (isStart) {
                start = song;
            }
        }
    }
    co_return co_await parts_->rules.sortSongsAudioAsync(std::move(songs), std::move(start));
}

std::vector<apple::SongPtr>
CurrentPlayListeningRules::goodSongs(const std::vector<apple::SongPtr> &songs) {
    refreshKnownSongs(true);
    const bool loved = allLoved(songs);
    std::vector<apple::SongPtr> good;
    for (std::size_t i = 0; i < songs.size(); ++i) {
        apple::prefetchSongChecks(i + kListeningFetchAhead < songs.size()
                                      ? songs[i + kListeningFetchAhead].get()
                                      : nullptr);
        listeningFetchTexts(i + kListeningFetchAhead / 2 < songs.size()
                                ? songs[i + kListeningFetchAhead / 2].get()
                                : nullptr);
        const apple::SongPtr &song = songs[i];
        if (song && parts_->rules.canPlaySong(*song, loved)) {
            good.push_back(song);
        }
    }
    return good;
}

bool CurrentPlayListeningRules::canPlayCurrentSong(const apple::SongPtr &song,
                                                   const std::vector<apple::SongPtr> &queue) {
    return canPlaySong(song, allLoved(queue), true);
}

bool CurrentPlayListeningRules::canPlaySong(const apple::SongPtr &song, bool allLoved,
                                            bool currentPlay) {
    if (!song) {
        return false;
    }
    if (!currentPlay) {
        refreshKnownSongs(false);
    }
    return parts_->rules.canPlaySong(*song, allLoved, currentPlay);
}

bool CurrentPlayListeningRules::isPlayable(const apple::Song &song) {
    refreshKnownSongs(false);
    return parts_->rules.canPlaySong(song, false, false);
}

bool CurrentPlayListeningRules::allLoved(const std::vector<apple::SongPtr> &songs) {
    // `SongQueueRules::allLoved` over the songs present, without copying the
    // list to leave the missing ones out: that copy touched every song of a
    // long queue, where the answer usually comes at the first.
    return std::all_of(songs.begin(), songs.end(), [](const apple::SongPtr &song) {
        return song == nullptr || song->rating() == 1;
    });
}

QCoro::Task<std::vector<apple::SongPtr>>
CurrentPlayListeningRules::cachedSongsByIsrcAsync(QStringList keys) {
    if (!hooks_.cachedByIsrc) {
        co_return std::vector<apple::SongPtr>{};
    }
    co_return co_await hooks_.cachedByIsrc(std::move(keys));
}

void CurrentPlayListeningRules::warmSongsByIsrc(QStringList keys) {
    if (hooks_.warm) {
        hooks_.warm(std::move(keys));
    }
}

QCoro::Task<apple::SongPtr>
CurrentPlayListeningRules::refreshSongByCacheAsync(apple::SongPtr song) {
    if (!hooks_.refresh) {
        co_return song;
    }
    co_return co_await hooks_.refresh(std::move(song));
}

QCoro::Task<void> CurrentPlayListeningRules::setDisLikeAsync(QString id, QString isrcKey) {
    if (hooks_.dislike) {
        co_await hooks_.dislike(std::move(id), std::move(isrcKey));
    }
}

} // namespace lirva::app::playback
