/*
 * Builds the recommendation, feed and notifications pages from what the container holds and
 * installs a builder for each in the page registry under its route. The builders run later, when a
 * page is asked for, and look up the bloc, theme and navigation then, so registering them needs
 * none of the signed-in user's objects. Taps travel the other way, from a page's callbacks to the
 * home navigator or the deep-link service. Builders and callbacks hold the container as a plain
 * pointer, so it must outlive them and the pages.
 */
#include "app/apple/playlist/playlist.h"
#include "app/base/deep_link/deep_link.h"
#include "app/base/deep_link/deep_link_di.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/components/cards/resource_grid.h"
#include "app/components/custom_snack_bar.h"
#include "app/core/discovery/discovery_di.h"
#include "app/core/error/error_di.h"
#include "app/core/pages/page_bundle.h"
#include "app/core/pages/page_theme.h"
#include "app/core/playback_adapters/current_play_resource_group.h"
#include "app/core/playlist/playlist_pages.h"
#include "app/discovery/feed_bloc.h"
#include "app/discovery/notifications_bloc.h"
#include "app/discovery/recommendation_bloc.h"
#include "app/screens/album/album_card.h"
#include "app/screens/discovery/feed_page.h"
#include "app/screens/discovery/notifications_page.h"
#include "app/screens/discovery/recommendation_page.h"
#include "app/screens/error/custom_error.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/keep_alive.h"
#include "utils/qt_scheduler.h"

namespace lirva::app::core::discovery {
namespace {

using base::di::ServiceContainer;

ui::UiContext discoveryUi(const ServiceContainer &container) {
    return {pages::pageTheme(container), utils::QtScheduler::instance()};
}

// The shared error panel of a screen's failed load.
std::function<QWidget *(const std::exception_ptr &, std::function<void()>, QWidget *)>
discoveryErrorPanel(ServiceContainer *c) {
    // Only the container pointer is captured, so the error view is looked up when a load fails and
    // not when the page is built. Going home from the panel needs no callback here, because
    // ErrorDi supplies that action itself.
    return [c](const std::exception_ptr &error, std::function<void()> retry,
               QWidget *parent) -> QWidget * {
        return error::ErrorDi::errorView(*c, services::errors::ErrorObject(error), std::move(retry),
                                         parent);
    };
}

// An empty `album` means that the caller knows no more than the ids: a notification passes an id
// and perhaps a store, while the feed passes the id and the whole album.
void discoveryOpenAlbum(ServiceContainer *c, const std::optional<QString> &id,
                        const std::optional<QString> &store, std::any album = {}) {
    base::navigation::AlbumNavigate::open(*base::navigation::NavigationDi::homeI(*c), id, store,
                                          std::move(album));
}

// A missing name stays missing instead of turning into an empty string. The feed knows the
// artist's name, a notification only the id.
void discoveryOpenArtist(ServiceContainer *c, const QString &id,
                         const std::optional<QString> &name) {
    base::navigation::ArtistArgs args;
    args.id = id;
    args.name = name;
    base::navigation::ArtistNavigate::open(*base::navigation::NavigationDi::homeI(*c), args);
}

// The tiles of the recommendation groups, made by the container on first use.
// Playlists as the playlist tile, the play-all mix's among them.
struct DiscoveryTiles final : playlist::ResourceTiles {};

using DiscoveryTilesBundle = pages::PageBundle<DiscoveryTiles>;

std::shared_ptr<DiscoveryTiles> makeDiscoveryTiles(ServiceContainer &c) {
    auto tiles = std::make_shared<DiscoveryTiles>();
    // Runs before the object is handed out, so no page can take a card factory from tiles that are
    // not made yet.
    tiles->makeTiles(c);
    return tiles;
}

// Serves both the route and home, which differ only in `embedded`: false for the page of its own,
// true for the body inside home. The tiles bundle has to be registered in the container before
// this call, as both callers see to.
std::unique_ptr<screens::discovery::RecommendationPage>
discoveryRecommendationPage(ServiceContainer *c, bool embedded) {
    const std::shared_ptr<DiscoveryTiles> tiles = DiscoveryTilesBundle::of(*c);
    // `factory` is a raw pointer into the tiles, and `playback` is null when no group playback is
    // registered. Designated initialisers must keep the order of the struct's members.
    screens::discovery::RecommendationPageDeps deps{
        .ui = discoveryUi(*c),
        .bloc = RecommendationDi::bloc(*c),
        .cards = {.ui = discoveryUi(*c),
                  .factory = tiles->cards.get(),
                  .stations = nullptr,
                  .loader = nullptr,
                  .clock = nullptr},
        .playback = c->isRegistered<playback_adapters::CurrentPlayResourceGroupPlayback>()
                        ? c->get<playback_adapters::CurrentPlayResourceGroupPlayback>().get()
                        : nullptr,
        .errorPanel = discoveryErrorPanel(c),
        .embedded = embedded};
    auto page = std::make_unique<screens::discovery::RecommendationPage>(std::move(deps));
    // Ties the shared tiles to the page's lifetime; otherwise nothing here would keep the card
    // factory alive once this function returns.
    utils::keepAliveWith(page.get(), tiles);
    return page;
}

} // namespace

QWidget *RecommendationDi::homeBody(ServiceContainer &container, QWidget *parent) {
    // The bloc comes with the user's scope, so this check has to precede the builder below, which
    // asks for the bloc unconditionally.
    if (!container.isRegistered<app::discovery::RecommendationBloc>()) {
        return nullptr;
    }
    // Home may show the body before (or without) the route's own page.
    DiscoveryTilesBundle::registerIn(container, makeDiscoveryTiles);
    std::unique_ptr<screens::discovery::RecommendationPage> body =
        discoveryRecommendationPage(&container, true);
    // Once released, the body belongs to its Qt parent, which deletes it; with a null parent the
    // caller owns it.
    body->setParent(parent);
    return body.release();
}

void registerRecommendationPage(ServiceContainer &container) {
    // The builder reads the bundle, so it is registered first. homeBody makes the same call, and
    // either of the two may come first.
    DiscoveryTilesBundle::registerIn(container, makeDiscoveryTiles);
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::recommendation,
        [c](const router::RouteState &state) -> std::unique_ptr<QWidget> {
            Q_UNUSED(state);
            return discoveryRecommendationPage(c, false);
        });
}

void registerFeedPage(ServiceContainer &container) {
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::feed,
        [c](const router::RouteState &state) -> std::unique_ptr<QWidget> {
            Q_UNUSED(state);
            screens::discovery::FeedPageDeps deps{
                .ui = discoveryUi(*c),
                .bloc = FeedDi::bloc(*c),
                .loader = nullptr,
                .openAlbum =
                    [c](const apple::Album &album) {
                        // The album is copied into the std::any, so the opened page does not
                        // depend on the feed's own object. The feed names no store.
                        discoveryOpenAlbum(c, album.id, std::nullopt, album);
                    },
                .openArtist = [c](const QString &id,
                                  const QString &name) { discoveryOpenArtist(c, id, name); },
                .errorPanel = discoveryErrorPanel(c)};
            return std::make_unique<screens::discovery::FeedPage>(std::move(deps));
        });
}

void registerNotificationsPage(ServiceContainer &container) {
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::notifications,
        [c](const router::RouteState &state) -> std::unique_ptr<QWidget> {
            Q_UNUSED(state);
            screens::discovery::NotificationsPageDeps deps{
                .ui = discoveryUi(*c),
                .bloc = NotificationsDi::bloc(*c),
                .loader = nullptr,
                .openLink = [c](QUrl link) -> QCoro::Task<bool> {
                    // The local shared pointer keeps the service alive while the coroutine is
                    // suspended, and `link` is taken by value for the same reason. The container
                    // is not touched after the await.
                    const std::shared_ptr<base::deep_link::DeepLink> links =
                        base::deep_link::DeepLinkDi::deepLink(*c);
                    // With no deep-link service the link counts as not handled.
                    if (!links) {
                        co_return false;
                    }
                    co_return co_await links->processLink(link);
                },
                .openAlbum =
                    [c](const QString &id, const std::optional<QString> &store) {
                        discoveryOpenAlbum(c, id, store);
                    },
                .openArtist = [c](const QString &id) { discoveryOpenArtist(c, id, std::nullopt); },
                .showMessage =
                    [](const QString &text) { components::CustomSnackBar::showMessage(text); },
                .errorPanel = discoveryErrorPanel(c)};
            return std::make_unique<screens::discovery::NotificationsPage>(std::move(deps));
        });
}

} // namespace lirva::app::core::discovery
