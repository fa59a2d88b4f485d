/*
 * Connects current play to the song provider, song store, settings store and artist provider kept
 * in the container. The builder functions hand out callbacks, and the coroutine helpers behind
 * several of them do the provider's asynchronous work. Many callbacks hold a plain pointer to the
 * container, so it must outlive them. Songs that the lookup, refresh and warm-up helpers return to
 * current play are copied first, while the placeholder fill and the filters' cache refresh hand
 * the caller's own object to the provider.
 */
#include "app/playback/current_play_song_side.h"

#include "app/base/di/service_container.h"
#include "app/catalogue/artist_provider.h"
#include "app/catalogue/song_provider.h"
#include "app/catalogue/song_store.h"
#include "app/playback/listening_filter_checks.h"
#include "app/services/settings/settings_store.h"
#include "utils/spawn.h"

namespace lirva::app::playback {

namespace {

using base::di::ServiceContainer;
using catalogue::SongProvider;
using catalogue::SongStore;

// The song provider fills songs in place and keeps some of them in its memory;
// the queue holds its own objects, changed only through new models that are
// saved and redrawn. Current play therefore sees copies only.
apple::SongPtr songSideCopy(const apple::SongPtr &song) {
    // A null song comes back as null, so callers can copy without checking first.
    return song ? std::make_shared<apple::Song>(*song) : song;
}

QCoro::Task<std::vector<apple::SongPtr>> songSideCachedByIsrcAsync(ServiceContainer *c,
                                                                   QStringList keys) {
    // The local shared pointer keeps the provider alive while the lookup is suspended.
    const std::shared_ptr<SongProvider> provider = c->get<SongProvider>();
    std::vector<apple::SongPtr> songs =
        co_await provider->lookup().getSongsByIsrcAsync(std::move(keys), true, false);
    // Replaces each pointer in its own slot, so the order and length of the lookup's result stay
    // as they were and null entries remain null.
    for (apple::SongPtr &song : songs) {
        song = songSideCopy(song);
    }
    co_return songs;
}

// Runs the same lookup as the cached variant with both flags reversed, and drops the songs it
// returns.
QCoro::Task<void> songSideWarmAsync(ServiceContainer *c, QStringList keys) {
    const std::shared_ptr<SongProvider> provider = c->get<SongProvider>();
    co_await provider->lookup().getSongsByIsrcAsync(std::move(keys), false, true);
}

// Copies on the way in and on the way out: the provider may fill the object it is given, and the
// one it returns may be one it keeps.
QCoro::Task<apple::SongPtr> songSideRefreshAsync(ServiceContainer *c, apple::SongPtr song) {
    const std::shared_ptr<SongProvider> provider = c->get<SongProvider>();
    const apple::SongPtr resolved =
        co_await provider->lookup().refreshSongByCacheAsync(songSideCopy(song));
    co_return songSideCopy(resolved);
}

QCoro::Task<void> songSideDislikeAsync(ServiceContainer *c, QString id, QString isrcKey) {
    const std::shared_ptr<SongProvider> provider = c->get<SongProvider>();
    // An empty key is passed on as no value, so the provider never receives an empty string as an
    // ISRC.
    std::optional<QString> isrc;
    if (!isrcKey.isEmpty()) {
        isrc = std::move(isrcKey);
    }
    co_await provider->ratings().setDisLikeAsync(std::move(id), std::move(isrc));
}

} // namespace

bool currentPlayHasSongSide(ServiceContainer &container) {
    return container.isRegistered<SongProvider>() && container.isRegistered<SongStore>();
}

CurrentPlayListeningRules::Hooks currentPlaySongSideHooks(ServiceContainer &container) {
    CurrentPlayListeningRules::Hooks hooks;
    // Without the song side the hooks go back as default-constructed.
    if (!currentPlayHasSongSide(container)) {
        return hooks;
    }
    ServiceContainer *c = &container;
    hooks.cachedByIsrc = [c](QStringList keys) {
        return songSideCachedByIsrcAsync(c, std::move(keys));
    };
    // This hook returns nothing to wait on, so the task is spawned and the caller carries on at
    // once.
    hooks.warm = [c](QStringList keys) { utils::spawn(songSideWarmAsync(c, std::move(keys))); };
    hooks.refresh = [c](apple::SongPtr song) { return songSideRefreshAsync(c, std::move(song)); };
    hooks.dislike = [c](QString id, QString isrcKey) {
        return songSideDislikeAsync(c, std::move(id), std::move(isrcKey));
    };
    return hooks;
}

CurrentPlayListeningFilters currentPlayListeningFilters(ServiceContainer &container) {
    CurrentPlayListeningFilters filters;
    ServiceContainer *c = &container;
    if (container.isRegistered<services::settings::SettingsStore>()) {
        // Resolved once and shared by the three switches, which keep the store alive. Each switch
        // still asks the store on every call, so a changed setting counts from the next check.
        std::shared_ptr<services::settings::SettingsStore> settings =
            container.get<services::settings::SettingsStore>();
        filters.skipExplicit = [settings]() { return settings->skipExplicit(); };
        filters.skipCyrillic = [settings]() { return settings->skipRu(); };
        filters.onlyNew = [settings]() { return settings->onlyNew(); };
    }
    filters.artistRating = [c](const QString &artistId) {
        if (!c->isRegistered<catalogue::ArtistProvider>()) {
            // With no artist provider, every artist is rated 0.
            return 0;
        }
        return c->get<catalogue::ArtistProvider>()->getRating(artistId);
    };
    currentPlayAddFilterChecks(container, filters);
    // Without a song store the set is empty, so no song counts as known.
    filters.knownIsrcKeys = [c]() {
        return c->isRegistered<SongStore>() ? c->get<SongStore>()->recents() : QSet<QString>();
    };
    // The captured pointer is read only before the co_await. Captures of a coroutine lambda live
    // in the lambda object, not in the coroutine frame, so reading it after a suspension would
    // require that object to still exist.
    filters.refreshFromCache = [c](apple::SongPtr song) -> QCoro::Task<void> {
        if (!currentPlayHasSongSide(*c)) {
            co_return;
        }
        const std::shared_ptr<SongProvider> provider = c->get<SongProvider>();
        (void)co_await provider->lookup().getSongByCacheAsync(std::move(song));
    };
    return filters;
}

std::function<void(const apple::SongPtr &, const apple::SongPtr &)>
currentPlaySongSideFill(ServiceContainer &container) {
    if (!currentPlayHasSongSide(container)) {
        return {};
    }
    ServiceContainer *c = &container;
    // Registration was checked when this callback was built and is not checked again here.
    return [c](const apple::SongPtr &placeholder, const apple::SongPtr &loaded) {
        c->get<SongProvider>()->lookup().fillSong(placeholder, loaded);
    };
}

void currentPlayAddSongSide(ServiceContainer &container, CurrentPlayContinuityDeps &deps) {
    if (container.isRegistered<services::settings::SettingsStore>()) {
        std::shared_ptr<services::settings::SettingsStore> settings =
            container.get<services::settings::SettingsStore>();
        // Set before the song side check, so this switch works even when the remaining hooks are
        // left as the caller had them.
        deps.onlyNew = [settings]() { return settings->onlyNew(); };
    }
    if (!currentPlayHasSongSide(container)) {
        return;
    }
    ServiceContainer *c = &container;
    deps.refreshSong = [c](apple::SongPtr song) {
        return songSideRefreshAsync(c, std::move(song));
    };
    // The provider's rating wins over the one stored on the song. A known rating of 0 counts as
    // well: the optional holds a value, so 0 is returned even if the song itself says 5. A null
    // song gives no rating.
    deps.personalRating = [c](const apple::SongPtr &song) -> std::optional<qint64> {
        if (!song) {
            return std::nullopt;
        }
        const std::optional<int> known =
            c->get<SongProvider>()->ratings().personalRating(song->isrcKey(), song->catalogueKey());
        if (known) {
            return *known;
        }
        return song->rating();
    };
    // Unlike the provider, the store is resolved now, and the two callbacks below share ownership
    // of it.
    std::shared_ptr<SongStore> store = container.get<SongStore>();
    deps.knownIsrcKeys = [store]() { return store->recents(); };
    deps.publishNowPlaying = [store](const std::optional<QString> &id) { emit store->play(id); };
}

int CurrentPlaySongSideArtists::artistRating(const apple::SongPtr &song) {
    return container_.get<SongProvider>()->ratings().artistRating(song);
}

QCoro::Task<void> CurrentPlaySongSideArtists::setArtistRating(apple::SongPtr song, int rating) {
    // Held locally so the provider outlives the suspended rating call. Neither method of this
    // class checks registration, so the song side must be present before they are used.
    const std::shared_ptr<SongProvider> provider = container_.get<SongProvider>();
    co_await provider->ratings().setArtistRating(std::move(song), rating);
}

} // namespace lirva::app::playback
