/*
 * Turns the events of a playlist page into the states it shows. A load event sorts its id,
 * resources and playlist into a kind, runs the one loader for that kind and emits the state the
 * loader hands back; the loaders never emit by themselves. A load-more event needs a shown
 * playlist that still has a next link, and asks for the page in the storefront the catalogue
 * loader recorded on the bloc. The page may be left during any wait, so the emitter is asked
 * before the bloc is touched again. Work that may outlast the page, such as ratings, ISRC lookups
 * and cache refreshes, is spawned with copies of what it needs.
 */
#include "app/catalogue/playlist_detail_bloc.h"

#include "app/apple/album/album.h"
#include "app/apple/album/album_relationships.h"
#include "app/apple/playlist/playlist_relationships.h"
#include "app/apple/song/song_lists.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/catalogue/album_provider.h"
#include "app/catalogue/album_state.h"
#include "app/catalogue/playlist_detail_provider.h"
#include "app/catalogue/user_playlist.h"
#include "app/l10n/custom_localization.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>

#include <type_traits>

namespace lirva::app::catalogue {
namespace {

constexpr qint64 kPlaylistIsrcBudgetMs = 3'000;
// A rating of 100 marks a song whose rating is still being looked up.
constexpr qint64 kPlaylistRatingLoading = 100;

// A missing id matches no prefix, so callers need not test for one first. The comparison is
// case-sensitive.
bool playlistIdStarts(const std::optional<QString> &id, const char *prefix) {
    return id && id->startsWith(QLatin1String(prefix));
}

// Built from nothing rather than from the bloc's current state, so nothing shown before carries
// over. The library and "all" loaders differ: they go through copyWithoutError on the current
// state.
PlaylistDetailState playlistFreshState(std::optional<apple::Playlist> playlist,
                                       std::vector<apple::SongPtr> songs) {
    return PlaylistDetailState(0, false, PlaylistDetailData{std::move(playlist), std::move(songs)},
                               {});
}

// The attributes are created here because the loaders write curator, date and artwork through
// playlist.attributes without testing it.
apple::Playlist playlistSynthetic(const QString &id, const QString &name) {
    apple::Playlist playlist;
    playlist.id = id;
    playlist.type = QStringLiteral("playlists");
    playlist.attributes.emplace();
    playlist.attributes->name = name;
    return playlist;
}

using PlaylistEmitter = bloc::Emitter<PlaylistDetailState>;
// A loader's result; none when the bloc went (the page was left) while it
// waited, and nothing of the bloc may be touched any more.
using PlaylistLoad = QCoro::Task<std::optional<PlaylistDetailState>>;

// Calls a loader the app injected through a copy of it held in this frame:
// a coroutine lambda reads its captures from the function object it was
// called on, which must outlive the call even when the bloc holding the
// original goes first.
template <typename Result, typename... Args>
QCoro::Task<Result> playlistCall(std::function<QCoro::Task<Result>(Args...)> function,
                                 std::type_identity_t<Args>... args) {
    // The arguments are parameters by value too, so a list the caller passed by reference is
    // copied into this frame before the wait. An empty function would throw here, which is why
    // callers test the hook first.
    auto task = function(std::move(args)...);
    // A void result cannot be held in a variable, so it needs its own branch.
    if constexpr (std::is_void_v<Result>) {
        co_await std::move(task);
    } else {
        Result result = co_await std::move(task);
        co_return result;
    }
}

// Runs the ISRC lookup of these songs; waits for it at most three seconds,
// after which it goes on by itself (a late answer still fills the caches
// and the placeholders).
QCoro::Task<void> playlistWarmIsrcs(const PlaylistDetailDeps &deps,
                                    std::vector<apple::SongPtr> songs) {
    // Without a lookup hook or without songs nothing is spawned and the caller goes on at once.
    if (!deps.warmIsrcs || songs.empty()) {
        co_return;
    }
    utils::SharedCompletion<bool> done;
    // The lambda captures nothing and takes all it needs as parameters. It may run on after this
    // coroutine has ended on the time limit, when captures or references into this frame would
    // dangle.
    auto lookup = [](std::function<QCoro::Task<void>(std::vector<apple::SongPtr>)> warm,
                     std::vector<apple::SongPtr> list,
                     utils::SharedCompletion<bool> finished) -> QCoro::Task<void> {
        try {
            co_await warm(std::move(list));
        } catch (...) {
            // The warm-up only saves later lookups; its failure stops
            // nothing.
        }
        // Reached after a failure as well as after success. Otherwise a lookup that fails at once
        // would keep the page waiting for the full three seconds.
        finished.complete(true);
    };
    utils::spawn(lookup(deps.warmIsrcs, std::move(songs), done));
    // Taken now: the deps belong to the bloc, which may go during the wait.
    utils::Scheduler *scheduler = &deps.scheduler;
    // Only running out of time is swallowed; any other exception from the wait goes on to the
    // loader's caller.
    try {
        (void)co_await done.waitAsync(scheduler, kPlaylistIsrcBudgetMs);
    } catch (const utils::TimeoutError &) {
        // The page shows the placeholders; they fill in as answers come.
    }
}

// Fills the songs' ratings without waiting.
void playlistFillRatings(const PlaylistDetailDeps &deps, const std::vector<apple::SongPtr> &songs) {
    // The list is copied for the spawned call but its entries are shared pointers, so the ratings
    // land in the same songs the page shows.
    if (deps.fillRatings && !songs.empty()) {
        utils::spawn(playlistCall(deps.fillRatings, songs));
    }
}

// Every loader below holds the bloc by reference, and its deps with it: after
// each co_await it returns none, touching neither, once the emitter is done.

PlaylistLoad playlistLoadCatalogue(PlaylistDetailBloc &bloc, const LoadPlaylistDetailEvent &event,
                                   const PlaylistEmitter &emitter) {
    const PlaylistDetailDeps &deps = bloc.deps();
    // The id can be read without a test: playlistIdKind answers catalogue only for an id that is
    // present and not empty.
    const QString id = *event.id;
    // The event's storefront wins, and an empty one counts as missing. With "" and a selected
    // storefront of "us", the playlist is fetched from "us".
    const QString storeFront = event.store && !event.store->isEmpty()
                                   ? *event.store
                                   : deps.authStore.selectedStoreFrontId();
    // Personal mixes change daily: never answered from the cache.
    const bool useCache = event.useCache && !id.startsWith(QStringLiteral("pl.pm"));
    auto fetch = deps.provider.fetchAsync(storeFront, id, useCache);
    std::optional<apple::Playlist> playlist = co_await std::move(fetch);
    if (emitter.isDone()) {
        co_return std::nullopt;
    }
    // Recorded only once the page is known to be still there. The load-more event reads it, so
    // that following pages come from the same storefront as the first one.
    bloc.setLoadedStoreFront(storeFront);
    if (playlist) {
        // The scheduled job captures the provider and a copy of the playlist, never the bloc,
        // which may be gone when it runs. The copy is needed in any case, because the original is
        // moved into the state below.
        PlaylistDetailProvider *provider = &deps.provider;
        apple::Playlist copy = *playlist;
        deps.scheduler.schedule(
            0, nullptr, [provider, copy]() { utils::spawn(provider->fetchSongsAsync(copy)); });
    }
    // The songs are read in a statement of their own, since the next one moves the playlist away.
    // Without a playlist the list is empty and the state is still emitted.
    std::vector<apple::SongPtr> songs =
        playlist ? playlistTracks(*playlist) : std::vector<apple::SongPtr>{};
    co_return playlistFreshState(std::move(playlist), std::move(songs));
}

PlaylistLoad playlistLoadLibrary(PlaylistDetailBloc &bloc, const LoadPlaylistDetailEvent &event,
                                 const PlaylistEmitter &emitter) {
    const PlaylistDetailDeps &deps = bloc.deps();
    const QString id = *event.id;
    const QString storeFront = deps.authStore.storeFront();
    std::optional<apple::Playlist> playlist;
    // Without a library hook the playlist stays none, and the page gets a state with no playlist
    // and no songs.
    if (deps.libraryPlaylist) {
        auto load = playlistCall(deps.libraryPlaylist, id, storeFront, event.useCache);
        playlist = co_await std::move(load);
        if (emitter.isDone()) {
            co_return std::nullopt;
        }
    }
    std::vector<apple::SongPtr> songs =
        playlist ? playlistTracks(*playlist) : std::vector<apple::SongPtr>{};
    playlistFillRatings(deps, songs);
    // When the event refused the cache, the load above was already fresh and a second one would
    // gain nothing. The result is dropped; the call is made for its effect on the cache.
    if (event.useCache && deps.libraryPlaylist) {
        // Refreshes the cached copy for the next visit; not shown now.
        auto refresh =
            [](std::function<QCoro::Task<std::optional<apple::Playlist>>(QString, QString, bool)>
                   load,
               QString listId, QString sf) -> QCoro::Task<void> {
            try {
                (void)co_await load(listId, sf, false);
            } catch (...) {
                // The cached copy stays.
            }
        };
        // The hook, id and storefront are passed by value because the refresh is not awaited and
        // can outlast both this loader and the bloc.
        utils::spawn(refresh(deps.libraryPlaylist, id, storeFront));
    }
    co_return bloc.state().copyWithoutError(
        PlaylistDetailData{std::move(playlist), std::move(songs)}, false);
}

PlaylistLoad playlistLoadShared(PlaylistDetailBloc &bloc, const LoadPlaylistDetailEvent &event,
                                const PlaylistEmitter &emitter) {
    const PlaylistDetailDeps &deps = bloc.deps();
    // The titles of the like and dislike streams come from the localized texts, so loading stops
    // here, before any request, while these are not ready. An app that sets no such hook counts as
    // ready.
    if (deps.localizationReady && !deps.localizationReady()) {
        throw PlaylistLocalizationNotReadyError();
    }
    const QString id = *event.id;
    std::optional<apple::Json> answer;
    if (deps.sharedPlaylist) {
        auto load = playlistCall(deps.sharedPlaylist, id, event.useCache);
        answer = co_await std::move(load);
        if (emitter.isDone()) {
            co_return std::nullopt;
        }
    }
    // Built before the answer is looked at, so that a missing answer, or one that is not an
    // object, still gives a page with its id and curator, an empty name and no songs.
    apple::Playlist playlist = playlistSynthetic(id, QString());
    playlist.attributes->curatorName = deps.productName;
    if (!answer || !answer->is_object()) {
        co_return playlistFreshState(std::move(playlist), {});
    }
    const UserPlaylist shared = UserPlaylist::fromMap(*answer);
    const std::optional<UserPlaylistData> &data = shared.userPlaylistData;
    // The playlist's own name comes first, even when it is empty, because only its presence is
    // tested. The two stream kinds fall back to a localized title; other kinds without a name end
    // up with none, which replaces the empty string set above.
    std::optional<QString> name = data ? data->name : std::nullopt;
    const l10n::CustomLocalization texts;
    if (!name && shared.userPlaylistType == UserPlaylist::kLikeStream) {
        name = texts.loveStream();
    }
    if (!name && shared.userPlaylistType == UserPlaylist::kDislikeStream) {
        name = texts.dislikeStream();
    }
    playlist.attributes->name = name;
    playlist.attributes->lastModifiedDate = shared.created;
    apple::Artwork artwork;
    if (data) {
        artwork.url = data->imageUrl;
        artwork.bgColor = data->bgColor;
    }
    // Set even when there is no data, so the attribute then holds an artwork without image or
    // colour rather than being absent.
    playlist.attributes->artwork = artwork;
    std::vector<apple::SongPtr> songs;
    if (data && data->songIsrcs) {
        songs.reserve(static_cast<std::size_t>(data->songIsrcs->size()));
        const QString own = deps.authStore.storeFront();
        // Each ISRC gives one placeholder, in the order of the answer, and a repeated one gives
        // two separate songs. The page can thus show the full length of the list before a single
        // song has been looked up.
        for (const QString &isrc : *data->songIsrcs) {
            apple::SongPtr song = apple::Song::placeholder(isrc);
            song->loadedIsrc = apple::LoadedState::unload;
            song->userStoreFront = own;
            // The attributes are written without a test, so placeholder() has to return a song
            // that has them.
            song->attributes->rating = kPlaylistRatingLoading;
            songs.push_back(std::move(song));
        }
    }
    // The call gets a copy of the list whose pointers lead to the same songs. What the lookup
    // fills in during the wait, or after it, therefore shows in the state returned below.
    auto warm = playlistWarmIsrcs(deps, songs);
    co_await std::move(warm);
    if (emitter.isDone()) {
        co_return std::nullopt;
    }
    co_return playlistFreshState(std::move(playlist), std::move(songs));
}

PlaylistLoad playlistLoadImported(PlaylistDetailBloc &bloc, const LoadPlaylistDetailEvent &event,
                                  const PlaylistEmitter &emitter) {
    const PlaylistDetailDeps &deps = bloc.deps();
    // The playlist the event carries is the starting point and the fallback: it stays when there
    // is no hook, when the id has neither prefix, or when the import gives none.
    std::optional<apple::Playlist> playlist = event.playlist;
    // An event can reach this loader by the type of its playlist alone, with no id. The prefix
    // tests also ensure that *event.id exists before it is read.
    if (deps.importedPlaylist &&
        (playlistIdStarts(event.id, "sp.p-") || playlistIdStarts(event.id, "sp.a-"))) {
        auto load = playlistCall(deps.importedPlaylist, *event.id);
        std::optional<apple::Playlist> imported = co_await std::move(load);
        if (emitter.isDone()) {
            co_return std::nullopt;
        }
        if (imported) {
            playlist = std::move(imported);
        }
    }
    std::vector<apple::SongPtr> songs;
    if (playlist && playlist->resources) {
        for (const std::shared_ptr<const apple::Resource> &resource : *playlist->resources) {
            // Resources that are not songs fail the cast and are left out, and so are null
            // entries. The songs keep their order.
            if (auto song = std::dynamic_pointer_cast<const apple::Song>(resource)) {
                // The cast takes off the const without copying, so the list and the playlist's
                // resources share the same song objects and a change made through one is seen in
                // the other.
                songs.push_back(std::const_pointer_cast<apple::Song>(song));
            }
        }
    }
    auto warm = playlistWarmIsrcs(deps, songs);
    co_await std::move(warm);
    if (emitter.isDone()) {
        co_return std::nullopt;
    }
    co_return playlistFreshState(std::move(playlist), std::move(songs));
}

PlaylistLoad playlistLoadAll(PlaylistDetailBloc &bloc, const LoadPlaylistDetailEvent &event,
                             const PlaylistEmitter &emitter) {
    const PlaylistDetailDeps &deps = bloc.deps();
    // The default title below is an argument of value_or and is built even when the event brings a
    // name, so the texts must be ready in either case.
    if (deps.localizationReady && !deps.localizationReady()) {
        throw PlaylistLocalizationNotReadyError();
    }
    // The false leaves the ratings to playlistFillRatings below, after the check that the page is
    // still there.
    auto load = LoadPlaylistDetailEvent::loadCollectionSources(bloc, event.resources, false);
    std::vector<apple::SongPtr> songs = co_await std::move(load);
    if (emitter.isDone()) {
        co_return std::nullopt;
    }
    apple::Playlist playlist =
        playlistSynthetic(QString::fromLatin1(kPlaylistAllId),
                          event.name.value_or(l10n::CustomLocalization().recommendationAll()));
    apple::Artwork artwork;
    artwork.bgColor = QColor(0xFF, 0xC1, 0x07);
    playlist.attributes->artwork = artwork;
    // The sources are kept on the playlist, so whoever reads the state can still see which albums
    // and playlists the songs came from.
    playlist.resources = event.resources;
    playlistFillRatings(deps, songs);
    co_return bloc.state().copyWithoutError(
        PlaylistDetailData{std::move(playlist), std::move(songs)}, false);
}

PlaylistLoad playlistLoadCollection(PlaylistDetailBloc &bloc, const LoadPlaylistDetailEvent &event,
                                    const PlaylistEmitter &emitter) {
    // The ratings are filled here, once it is known the page still wants
    // the songs.
    auto load = LoadPlaylistDetailEvent::loadCollectionSources(bloc, event.resources, false);
    std::vector<apple::SongPtr> songs = co_await std::move(load);
    if (emitter.isDone()) {
        co_return std::nullopt;
    }
    playlistFillRatings(bloc.deps(), songs);
    // A missing name becomes an empty one rather than a localized title, so this loader needs no
    // check that the texts are ready.
    apple::Playlist playlist =
        playlistSynthetic(QString::fromLatin1(kPlaylistResourceId), event.name.value_or(QString()));
    playlist.attributes->artwork = apple::Artwork{};
    co_return playlistFreshState(std::move(playlist), std::move(songs));
}

} // namespace

// The order of the tests decides, since an event can match several. An id "p.x" is library even
// when resources came with it, while "pl.x" does not start with "p." and ends as catalogue if
// there are no resources.
PlaylistIdKind playlistIdKind(const std::optional<QString> &id, const PlaylistResources &resources,
                              const std::optional<apple::Playlist> &playlist) {
    const bool importedId = playlistIdStarts(id, "sp.p-") || playlistIdStarts(id, "sp.a-");
    const bool holdsSong =
        std::any_of(resources.begin(), resources.end(), [](const auto &resource) {
            return resource && resource->type == QStringLiteral("songs");
        });
    // An imported id alone is not enough when resources are present: at least one must be a song.
    // "sp.p-1" with only albums falls through to collection, while with no resources or with a
    // song among them it is imported.
    if ((playlist && playlist->type == QStringLiteral("spotifyPlaylist")) ||
        (importedId && (resources.empty() || holdsSong))) {
        return PlaylistIdKind::imported;
    }
    if (playlistIdStarts(id, "p.")) {
        return PlaylistIdKind::library;
    }
    if (playlistIdStarts(id, "lv.a-") || playlistIdStarts(id, "ai.m-")) {
        return PlaylistIdKind::shared;
    }
    // Tested before the resources, because this page carries its sources with it and would
    // otherwise be taken for a plain collection. A missing id never compares equal.
    if (id == QLatin1String(kPlaylistAllId)) {
        return PlaylistIdKind::allRecommendations;
    }
    // Tested before the missing id, so a page that has resources but no id still loads.
    if (!resources.empty()) {
        return PlaylistIdKind::collection;
    }
    if (!id || id->isEmpty()) {
        return PlaylistIdKind::none;
    }
    return PlaylistIdKind::catalogue;
}

PlaylistNothingToLoadError::PlaylistNothingToLoadError()
    : utils::BaseException(
          utils::L10NMessage::defaultOnly(QStringLiteral("The page has no playlist to show"))) {}

PlaylistLocalizationNotReadyError::PlaylistLocalizationNotReadyError()
    : utils::BaseException(utils::L10NMessage::defaultOnly(QStringLiteral("Unknown error"))) {}

// The total counts tracks on pages not yet loaded. With 100 songs loaded and a total of 250 it
// answers 250; with 120 loaded and a total of 100 it answers 120, so the count is never below what
// is shown. If a link on the way to the total is missing, the loaded count stands.
qint64 PlaylistDetailData::songCount() const {
    const auto loaded = qint64(songs.size());
    if (!dataPlaylist || !dataPlaylist->relationships || !dataPlaylist->relationships->tracks ||
        !dataPlaylist->relationships->tracks->meta ||
        !dataPlaylist->relationships->tracks->meta->total) {
        return loaded;
    }
    return std::max(loaded, *dataPlaylist->relationships->tracks->meta->total);
}

std::vector<apple::SongPtr> PlaylistDetailData::getCopySongs() const {
    return apple::Song::copiesOf(songs);
}

QString PlaylistDetailData::toString() const {
    const QString id =
        dataPlaylist ? dataPlaylist->id.value_or(QStringLiteral("null")) : QStringLiteral("null");
    const QString name = dataPlaylist && dataPlaylist->attributes
                             ? dataPlaylist->attributes->name.value_or(QStringLiteral("null"))
                             : QStringLiteral("null");
    return QStringLiteral("PlaylistDetailData { dataPlaylist: ") + id + QStringLiteral(" - ") +
           name + QStringLiteral(", songs: ") + QString::number(songs.size()) +
           QStringLiteral(",} }");
}

PlaylistDetailBloc::PlaylistDetailBloc(PlaylistDetailDeps deps)
    : QvBloc(PlaylistDetailState::initial(), QStringLiteral("flowPlaylistDetail"))
    , m_deps(std::move(deps)) {}

// Puts the page back to its initial state, with no loading and no wait.
QCoro::Task<void> PlaylistDetailEvent::applyAsync(PlaylistDetailBloc &bloc,
                                                  bloc::Emitter<PlaylistDetailState> emitter) {
    Q_UNUSED(bloc);
    emitter(PlaylistDetailState::initial());
    co_return;
}

QString LoadPlaylistDetailEvent::toString() const {
    return QStringLiteral("LoadPlaylistDetailEvent ") + id.value_or(QStringLiteral("null")) +
           QStringLiteral("  ") + QString::number(resources.size());
}

// The loaders get this event and the emitter by reference. That holds because each is awaited
// right here, but the event itself must live until the load ends. An exception from a loader is
// not caught and leaves through this coroutine.
QCoro::Task<void> LoadPlaylistDetailEvent::applyAsync(PlaylistDetailBloc &bloc,
                                                      bloc::Emitter<PlaylistDetailState> emitter) {
    // Emitted before the kind is known and before the first wait, so the page changes at once even
    // when the load then throws.
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    const PlaylistIdKind kind = playlistIdKind(id, resources, playlist);
    std::optional<PlaylistDetailState> next;
    switch (kind) {
    case PlaylistIdKind::imported:
        next = co_await playlistLoadImported(bloc, *this, emitter);
        break;
    case PlaylistIdKind::library:
        next = co_await playlistLoadLibrary(bloc, *this, emitter);
        break;
    case PlaylistIdKind::shared:
        next = co_await playlistLoadShared(bloc, *this, emitter);
        break;
    case PlaylistIdKind::allRecommendations:
        next = co_await playlistLoadAll(bloc, *this, emitter);
        break;
    case PlaylistIdKind::collection:
        next = co_await playlistLoadCollection(bloc, *this, emitter);
        break;
    case PlaylistIdKind::none:
        // Waiting for an id that never comes would spin for ever: the page
        // says there is nothing to show instead.
        throw PlaylistNothingToLoadError();
    case PlaylistIdKind::catalogue:
        next = co_await playlistLoadCatalogue(bloc, *this, emitter);
        break;
    }
    // A loader answers none when the page was left during its wait. Both are tested because *next
    // may only be read when there is a state.
    if (emitter.isDone() || !next) {
        co_return;
    }
    emitter(std::move(*next));
}

// False while a load runs, when nothing has been loaded, and once the playlist has no next link.
// The load-more event starts with this test, so it can be sent on every scroll.
bool PlaylistDetailBloc::hasMoreTracks() const {
    const std::optional<PlaylistDetailData> &data = state().data();
    return !state().isLoading() && data && data->dataPlaylist &&
           playlistTracksNext(*data->dataPlaylist).has_value();
}

QCoro::Task<void>
LoadMorePlaylistTracksEvent::applyAsync(PlaylistDetailBloc &bloc,
                                        bloc::Emitter<PlaylistDetailState> emitter) {
    if (!bloc.hasMoreTracks()) {
        co_return;
    }
    // A copy, because the bloc's state may change or go during the wait, and the old list is
    // needed afterwards to tell which songs are new.
    const PlaylistDetailData data = *bloc.state().data();
    // The catalogue loader is the one that records a storefront. If none was recorded, the
    // selected one is used.
    const QString storeFront = bloc.loadedStoreFront().isEmpty()
                                   ? bloc.deps().authStore.selectedStoreFrontId()
                                   : bloc.loadedStoreFront();
    // The answer is the whole playlist grown by the new page, not the page alone; the code below
    // counts on the songs already shown coming first.
    std::optional<apple::Playlist> grown =
        co_await bloc.deps().provider.nextTracksPageAsync(*data.dataPlaylist, storeFront);
    if (emitter.isDone()) {
        co_return;
    }
    if (!grown) {
        // The page could not be had: the list stops growing here rather
        // than asking again on every scroll.
        auto stopped =
            std::make_shared<apple::PlaylistRelationships>(*data.dataPlaylist->relationships);
        // With the link gone hasMoreTracks() answers false, so later events of this kind end at
        // their first test.
        stopped->tracks->next.reset();
        apple::Playlist shown = *data.dataPlaylist;
        shown.relationships = std::move(stopped);
        emitter(bloc.state().copyWithoutError(PlaylistDetailData{std::move(shown), data.songs}));
        co_return;
    }
    // Saved under the same storefront the page was asked from, and before the playlist is moved
    // into the state below.
    bloc.deps().provider.savePlaylist(*grown, storeFront);
    std::vector<apple::SongPtr> songs = playlistTracks(*grown);
    // With 100 songs shown and 200 in the grown playlist, the copy handed to fetchSongsAsync holds
    // only the songs at 100 to 199, so the first hundred are not fetched again. A page that
    // brought nothing new starts no fetch.
    if (songs.size() > data.songs.size()) {
        // The new page's ratings, as the first page's were filled.
        auto relationships = std::make_shared<apple::PlaylistRelationships>(*grown->relationships);
        relationships->tracks->data =
            std::vector<apple::SongPtr>(songs.begin() + qsizetype(data.songs.size()), songs.end());
        // The shortened track list goes into a copy; the grown playlist keeps all its tracks for
        // the state emitted below.
        apple::Playlist page = *grown;
        page.relationships = std::move(relationships);
        utils::spawn(bloc.deps().provider.fetchSongsAsync(std::move(page)));
    }
    emitter(bloc.state().copyWithoutError(PlaylistDetailData{std::move(grown), std::move(songs)}));
}

// Albums come before playlists whatever the order of the resources: given playlist P and then
// album A, the result is A's songs followed by P's. Songs found in both are not merged. The
// resources are taken by value so that they last through both waits.
QCoro::Task<std::vector<apple::SongPtr>>
LoadPlaylistDetailEvent::loadCollectionSources(PlaylistDetailBloc &bloc,
                                               PlaylistResources resources, bool fillRatings) {
    // What it needs of the bloc's deps, taken before the first wait: a caller
    // may let the bloc go meanwhile, and the services outlive it.
    const PlaylistDetailDeps &deps = bloc.deps();
    PlaylistDetailProvider &provider = deps.provider;
    AlbumProvider *const albumProvider = deps.albums;
    // Empty when the caller wants no ratings and also when the app set no hook, so the one test at
    // the end covers both.
    const std::function<QCoro::Task<void>(std::vector<apple::SongPtr>)> fill =
        fillRatings ? deps.fillRatings : nullptr;
    QStringList albumIds;
    QStringList playlistIds;
    for (const std::shared_ptr<const apple::Resource> &resource : resources) {
        // An entry that is null or has no id cannot be asked for and is passed over without an
        // error.
        if (!resource || !resource->id || resource->id->isEmpty()) {
            continue;
        }
        // Other types, songs among them, add nothing to the result.
        if (resource->type == QStringLiteral("albums")) {
            albumIds.push_back(*resource->id);
        } else if (resource->type == QStringLiteral("playlists")) {
            playlistIds.push_back(*resource->id);
        }
    }
    std::vector<apple::SongPtr> songs;
    // Without an album provider the albums are left out and the playlists still load. An empty
    // list of ids makes no request.
    if (!albumIds.isEmpty() && albumProvider != nullptr) {
        const std::vector<apple::Album> albums =
            co_await albumProvider->getAlbumsByIdAsync(albumIds);
        for (const apple::Album &album : albums) {
            // An album whose tracks are absent is skipped, and the others still count.
            if (std::optional<std::vector<apple::SongPtr>> tracks = albumTracks(album)) {
                songs.insert(songs.end(), tracks->begin(), tracks->end());
            }
        }
    }
    if (!playlistIds.isEmpty()) {
        const std::vector<apple::Playlist> playlists =
            co_await provider.getPlaylistsByIdAsync(playlistIds);
        for (const apple::Playlist &playlist : playlists) {
            const std::vector<apple::SongPtr> tracks = playlistTracks(playlist);
            songs.insert(songs.end(), tracks.begin(), tracks.end());
        }
    }
    // The spawned call gets its own copies of the hook and the list, so the songs go back to the
    // caller without waiting for their ratings.
    if (fill && !songs.empty()) {
        utils::spawn(playlistCall(fill, songs));
    }
    co_return songs;
}

} // namespace lirva::app::catalogue
