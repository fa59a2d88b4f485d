/*
 * Registers the builder that turns a rating route into a page and ties that page to playback,
 * navigation and the rating blocs. When the builder runs, it reads the rating from the route
 * state, takes the shared row services and the blocs from the container, and hands the page raw
 * pointers and callbacks. A tapped song comes back through the playSong callback into
 * ratingPagesPlay, which picks the queue for the play port. The callbacks hold the container's
 * address, so the container has to outlive the pages.
 */
#include "app/auth/common/auth_store_reader.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/catalogue/artist_bloc.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_provider.h"
#include "app/catalogue/song_store.h"
#include "app/core/artist/artist_di.h"
#include "app/core/artist/artist_pages.h"
#include "app/core/pages/page_bundle.h"
#include "app/core/pages/page_theme.h"
#include "app/core/playback_adapters/song_card_hosts.h"
#include "app/core/rating/rating_di.h"
#include "app/l10n/custom_localization.h"
#include "app/playback/current_play_di.h"
#include "app/playback/play_store.h"
#include "app/playback/song_play_port.h"
#include "app/screens/artist/artist_card.h"
#include "app/screens/rating/rating_page.h"
#include "app/services/common/play_control_service.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/keep_alive.h"
#include "utils/spawn.h"

namespace lirva::app::core::rating {
namespace {

using base::di::ServiceContainer;

// What the song rows of the ratings pages share, made by the container on
// first use.
struct RatingPagesServices final : playback_adapters::SongRowServices {};

using RatingPagesBundle = pages::PageBundle<RatingPagesServices>;

// This factory never returns null: when the song provider or the play control service is not
// registered, the result stays as constructed, without rows. The page then gets whatever `songs`
// and `host` hold by default.
std::shared_ptr<RatingPagesServices> makeRatingPagesServices(ServiceContainer &c) {
    auto services = std::make_shared<RatingPagesServices>();
    if (!c.isRegistered<catalogue::SongProvider>() ||
        !c.isRegistered<services::common::PlayControlService>()) {
        return services;
    }
    services->makeRows(c);
    return services;
}

// Like mode queues the whole liked list (copies) from the tapped song;
// dislike mode the tapped song alone.
void ratingPagesPlay(ServiceContainer &c, int rating, const apple::SongPtr &song,
                     const catalogue::RatingSongViewModel &shown) {
    // Without a play port or without a song the tap is dropped silently, before any texts or
    // copies are made.
    const std::shared_ptr<playback::SongPlayPort> port = playback::CurrentPlayDi::play(c);
    if (!port || !song) {
        return;
    }
    const l10n::CustomLocalization texts;
    std::vector<apple::SongPtr> songs;
    QString name;
    QString source;
    // The rating decides three things together: the songs, the queue's shown name and the source
    // id. A value other than 1 takes the dislike branch, which relies on the page builder to let
    // only 1 and -1 through.
    if (rating == 1) {
        songs = shown.getCopySongs();
        name = texts.likedPlTitleName();
        source = QStringLiteral("love");
    } else {
        // A view model around the one song lets both modes get their queue from getCopySongs. With
        // 40 disliked songs on screen, a tap on the third queues one song; `shown` is not read
        // here.
        catalogue::RatingSongViewModel one{rating, std::vector<apple::SongPtr>{song}, false};
        songs = one.getCopySongs();
        name = texts.dislikeTitle();
        source = QStringLiteral("dislike");
    }
    port->playSongs(
        playback::CurrentPlayModel(name, {.songs = std::move(songs), .sourceId = source}), song);
}

} // namespace

// Registers the services bundle as well as the page, because the builder asks for the bundle when
// it runs. Blocs and stores are looked up at that time too, not during registration.
void registerRatingPage(ServiceContainer &container) {
    RatingPagesBundle::registerIn(container, makeRatingPagesServices);
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::rating,
        [c](const router::RouteState &state) -> std::unique_ptr<QWidget> {
            // Only -1 opens the disliked songs; 1, 0 or 5 all end as 1. Everything below can
            // therefore rely on `rating` being 1 or -1.
            const int rating = base::navigation::RatingNavigate::settings(state) == -1 ? -1 : 1;
            const std::shared_ptr<RatingPagesServices> services = RatingPagesBundle::of(*c);
            const ui::UiContext ui = pages::pageUi(*c);
            // These locals own the blocs while the page is being made, because the page itself
            // receives only raw pointers.
            std::shared_ptr<catalogue::RatingSongBloc> songs = RatingSongDi::bloc(*c, rating);
            std::shared_ptr<catalogue::RatingArtistBloc> artists = RatingArtistDi::bloc(*c);
            // Favourite playlists belong to like mode. In dislike mode the pointer is null, the
            // page gets a null bloc and the keep-alive step at the end is skipped.
            std::shared_ptr<catalogue::LikedPlaylistBloc> playlists =
                rating == 1 ? LikedPlaylistDi::bloc(*c) : nullptr;
            // The song store is optional and passed as null when it is not registered. It is not
            // attached to the page below, so its lifetime rests on its other owners, unlike that
            // of the blocs and the services.
            screens::rating::RatingPageDeps deps{
                .ui = ui,
                .rating = rating,
                .songs = songs.get(),
                .artists = artists.get(),
                .playlists = playlists.get(),
                .songList = {.ui = ui,
                             .songs = services->songs.get(),
                             .songStore = c->isRegistered<catalogue::SongStore>()
                                              ? c->get<catalogue::SongStore>().get()
                                              : nullptr,
                             .host = services->host.get(),
                             .playSong =
                                 [c, rating](const apple::SongPtr &song,
                                             const catalogue::RatingSongViewModel &shown) {
                                     // `rating` was captured by value, so a tap plays in the mode
                                     // this page was built for, even if another rating page is
                                     // opened later.
                                     ratingPagesPlay(*c, rating, song, shown);
                                 }},
                .artistList = {.ui = ui,
                               .artistRow =
                                   [c, ui](const apple::Artist &artist, QWidget *parent) {
                                       return artist::makeArtistRow(*c, ui, artist, true, parent);
                                   }},
                .playlistList = {.ui = ui,
                                 .openPlaylist =
                                     [c](const catalogue::FavoritePlaylistEntry &entry) {
                                         // The playlist page is opened from the stored entry
                                         // alone: its id, storefront and name are copied into the
                                         // arguments, and nothing is loaded here.
                                         base::navigation::PlaylistDetailArgs args;
                                         args.id = entry.playlistId;
                                         args.store = entry.storeFront;
                                         args.name = entry.name;
                                         base::navigation::PlaylistDetailNavigate::open(
                                             *base::navigation::NavigationDi::homeI(*c), args);
                                     }},
                .switchTo = [c](int other) {
                    // Changing between liked and disliked goes through navigation. This page's
                    // rating stays fixed for its whole life.
                    base::navigation::RatingNavigate::switchTo(
                        *base::navigation::NavigationDi::homeI(*c), other);
                }};
            auto page = std::make_unique<screens::rating::RatingPage>(std::move(deps));
            // A song picked in the mini player scrolls the songs list to it.
            if (c->isRegistered<playback::PlayStore>() && page->songList()) {
                // The list is the connection's context object, so Qt drops the connection when the
                // list is destroyed and the captured raw pointer is not used afterwards. Without
                // that context, a later signal would reach a dead list.
                QObject::connect(c->get<playback::PlayStore>().get(), &playback::PlayStore::stream,
                                 page->songList(), [list = page->songList()](const auto &key) {
                                     // The stream can also deliver an empty key, which leaves the
                                     // list where it is.
                                     if (key) {
                                         list->goToSong(*key);
                                     }
                                 });
            }
            // The shared owners are attached to the finished page here. Otherwise the references
            // held by these locals would end when the builder returns, while the page still points
            // at the objects.
            utils::keepAliveWith(page.get(), services);
            utils::keepAliveWith(page.get(), songs);
            utils::keepAliveWith(page.get(), artists);
            if (playlists) {
                utils::keepAliveWith(page.get(), playlists);
            }
            return page;
        });
}

} // namespace lirva::app::core::rating
