/*
 * Wires the home page and its start-up work into the service container. The base scope registers
 * the tour host and a page builder for the home route; the user scope registers the rebuild signal
 * and the warm-up as lazy singletons. Building a page gathers closures, several of which look up
 * their service only when called, so an optional service may be absent. When the page reports that
 * it has started, its callback looks up the warm-up, which collects the loading jobs and upload
 * functions at that moment. The closures keep a plain pointer to the container, so it must outlive
 * them.
 */
#include "app/core/home/home_di.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_readiness.h"
#include "app/base/navigation/page_registry.h"
#include "app/catalogue/artist_provider.h"
#include "app/catalogue/artist_repository.h"
#include "app/catalogue/song_provider.h"
#include "app/catalogue/song_store.h"
#include "app/core/discovery/discovery_di.h"
#include "app/core/home/home_tour_host.h"
#include "app/core/home/home_warm_up.h"
#include "app/core/pages/page_theme.h"
#include "app/discovery/feed_bloc.h"
#include "app/l10n/message_catalogue.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/listening_filter/listening_filter_blocs.h"
#include "app/screens/home/home_page.h"
#include "app/services/common/audio_service.h"
#include "app/services/common/lirva/lirva_service.h"
#include "app/services/settings/settings_store.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QPointer>

namespace lirva::app::core::home {

namespace {

using base::di::ServiceContainer;
namespace nav = components::scaffold;

// The destinations home offers, in their order on the page.
constexpr const char *kHomeShortcuts[] = {"love",          "/recent",     "/library",
                                          "/top_playlist", "/shareLinks", "/search"};

// Picks the menu entries for the shortcut keys, in key order. A key that the menu table lacks is
// skipped, so the result can be shorter than the list of keys.
std::vector<nav::MenuModel> homeDiShortcuts(ServiceContainer &container) {
    // Held weakly: a shortcut may be pressed after the router is gone, and then the push does
    // nothing.
    QPointer<router::BaseRouterDelegate> router(
        base::navigation::NavigationDi::homeI(container).get());
    nav::MenuEnvironment menu;
    menu.push = [router](const QUrl &uri) {
        if (router) {
            router->push(uri);
        }
    };
    // A prefix test, so a locale name such as ru_RU counts as Russian just like plain ru.
    menu.russian =
        l10n::MessageCatalogue::shared().currentLocaleName().startsWith(QStringLiteral("ru"));
    const nav::MenuTable table = nav::NavigationMenu::menus(menu);
    std::vector<nav::MenuModel> shortcuts;
    for (const char *key : kHomeShortcuts) {
        if (const nav::MenuModel *entry =
                nav::NavigationMenu::find(table, QString::fromLatin1(key))) {
            shortcuts.push_back(*entry);
        }
    }
    return shortcuts;
}

// Returns a copy of the current queue, or an empty list when there is no play bloc, no data, no
// play model or no song list.
std::vector<apple::SongPtr> homeDiQueueSongs(ServiceContainer *c) {
    if (!c->isRegistered<playback::CurrentPlayBloc>()) {
        return {};
    }
    const auto &data = c->get<playback::CurrentPlayBloc>()->state().data();
    if (!data || !data->currentPlayModel || !data->currentPlayModel->songs()) {
        return {};
    }
    return *data->currentPlayModel->songs();
}

std::unique_ptr<QWidget> homeDiBuildPage(ServiceContainer *c) {
    screens::home::HomePageDeps deps;
    deps.shortcuts = homeDiShortcuts(*c);
    deps.recentSongs = [c]() { return homeDiQueueSongs(c); };
    deps.watchRecentSongs = [c](QObject *context, std::function<void()> changed) {
        // A rebuild request builds it again, as does a new queue.
        if (c->isRegistered<HomeRebuilds>()) {
            QObject::connect(HomeDi::rebuilds(*c).get(), &HomeRebuilds::requested, context,
                             [changed]() { changed(); });
        }
        if (c->isRegistered<playback::CurrentPlayBloc>()) {
            c->get<playback::CurrentPlayBloc>()->listen(
                context, [changed](const playback::CurrentPlayState &) { changed(); });
        }
    };
    std::shared_ptr<services::settings::SettingsStore> settings;
    if (c->isRegistered<services::settings::SettingsStore>()) {
        settings = c->get<services::settings::SettingsStore>();
    }
    // Without a store the tour counts as already shown, since setTourShown would have nowhere to
    // record it. With a store its own value is passed on, unset included.
    deps.tourShown = [settings]() -> std::optional<bool> {
        return settings ? settings->homeSc() : std::optional<bool>(true);
    };
    deps.setTourShown = [settings]() {
        if (settings) {
            settings->setHomeSc(true);
        }
    };
    deps.tourAllowed = base::config::AppSettingsDi::environment(*c) != base::di::Environment::test;
    // Needs no registration check, as the method that registers this page builder registers the
    // host too. The closure looks at start only when called, so the frame may set it after the
    // page was built.
    const std::shared_ptr<HomeTourHost> tour = HomeDi::tourHost(*c);
    deps.startTour = [tour]() {
        if (tour->start) {
            tour->start();
        }
    };
    deps.firstShown = [c]() {
        if (c->isRegistered<base::navigation::PageReadiness>()) {
            c->get<base::navigation::PageReadiness>()->markHomePageReady();
        }
    };
    deps.started = [c]() {
        // This lookup creates the warm-up the first time. A later home page gets the same object,
        // whose start returns false without scheduling again.
        if (c->isRegistered<HomeWarmUp>()) {
            HomeDi::warmUp(*c)->start();
        }
    };
    // Home's body: the recommendations over the one bloc the route shares.
    deps.body = [c](QWidget *parent) { return discovery::RecommendationDi::homeBody(*c, parent); };
    const ui::UiContext context = pages::pageUi(*c);
    return std::make_unique<screens::home::HomePage>(context, std::move(deps));
}

// The known songs: the saved set, then the ISRC keys of every song the
// backend counts as played (the song provider loads them once).
QCoro::Task<void> homeDiLoadRecents(ServiceContainer *c) {
    if (!c->isRegistered<catalogue::SongProvider>()) {
        co_return;
    }
    // The local shared pointer lives in the coroutine frame and keeps the provider alive while the
    // load is suspended.
    const auto provider = c->get<catalogue::SongProvider>();
    co_await provider->loadRecentsAsync();
}

// The release feed read past its caches, so that the caches behind the
// feed page are fresh when it opens.
QCoro::Task<void> homeDiWarmFeed(ServiceContainer *c) {
    if (!c->isRegistered<app::discovery::FeedProvider>()) {
        co_return;
    }
    const auto provider = c->get<app::discovery::FeedProvider>();
    auto load = provider->loadAlbumsAsync(false);
    (void)co_await std::move(load);
}

// Collects what the warm-up needs. Some services are checked here, and their jobs stay empty when
// absent, so no timer is set for them; others are checked when the job runs, which then ends at
// once. A service registered between the two moments is therefore seen only by the second kind.
HomeWarmUpDeps homeDiWarmUpDeps(ServiceContainer *c, base::di::Environment environment) {
    HomeWarmUpDeps deps;
    // The app's scheduler, or the one the container was given (tests run
    // the warm-up on a virtual clock).
    deps.scheduler = c->isRegistered<utils::Scheduler>() ? c->get<utils::Scheduler>().get()
                                                         : &utils::QtScheduler::instance();
    deps.logger = &utils::LoggerDi::logger(QStringLiteral("HomePageState"));
    // Either source is enough: the environment given at registration or the one the configuration
    // names. When true, HomeWarmUp schedules no upload.
    deps.testEnvironment =
        base::di::usesLocalDeviceId(environment) ||
        base::config::AppSettingsDi::environment(*c) == base::di::Environment::test;
    HomeWarmUpJobs &jobs = deps.jobs;
    jobs.loadRecents = [c]() { return homeDiLoadRecents(c); };
    if (c->isRegistered<catalogue::SongProvider>()) {
        jobs.loadLibrary = [c]() { return c->get<catalogue::SongProvider>()->loadLibrary(); };
    }
    if (c->isRegistered<catalogue::ArtistRepository>()) {
        jobs.loadArtistRatings = [c]() { return c->get<catalogue::ArtistRepository>()->load(); };
    }
    if (c->isRegistered<catalogue::ArtistProvider>()) {
        jobs.updateArtists = [c]() {
            return c->get<catalogue::ArtistProvider>()->updateArtistsAsync();
        };
    }
    // The genres the filter screen lists: the storefront's top genres.
    jobs.loadGenres = [c]() {
        // Called once the artist ratings have loaded, not on a timer of its own. It adds an event
        // to the bloc and gives the caller nothing to wait for.
        if (c->isRegistered<playback::listening_filter::GenresBloc>()) {
            c->get<playback::listening_filter::GenresBloc>()
                ->emplace<playback::listening_filter::LoadGenresEvent>();
        }
    };
    jobs.loadFeed = [c]() { return homeDiWarmFeed(c); };
    HomeRecentsUpload &upload = deps.upload;
    if (c->isRegistered<services::settings::SettingsStore>()) {
        const auto settings = c->get<services::settings::SettingsStore>();
        // An unset flag counts as not synced. With no settings store both functions stay empty,
        // which HomeWarmUp::start also reads as not synced.
        upload.librarySynced = [settings]() { return settings->librarySync().value_or(false); };
        upload.setLibrarySynced = [settings]() { settings->setLibrarySync(); };
    }
    upload.storefront = [c]() {
        return c->isRegistered<auth::AuthStoreReader>()
                   ? c->get<auth::AuthStoreReader>()->storeFront()
                   : QString();
    };
    if (c->isRegistered<services::common::AudioService>()) {
        const auto audio = c->get<services::common::AudioService>();
        upload.librarySongs = [audio]() { return audio->getSongsAsync(); };
        upload.recentSongs = [audio]() { return audio->getRecentsSongsAsync(); };
    }
    upload.knownKeys = [c]() {
        // An empty set makes the upload stop before posting and before marking the installation as
        // synced.
        return c->isRegistered<catalogue::SongStore>() ? c->get<catalogue::SongStore>()->recents()
                                                       : QSet<QString>();
    };
    if (c->isRegistered<services::common::lirva::LirvaService>()) {
        const auto service = c->get<services::common::lirva::LirvaService>();
        upload.postRecent = [service](apple::SongPtr song, QString storefront) {
            return service->addRecentSongs(std::move(song), std::move(storefront));
        };
    }
    return deps;
}

} // namespace

void HomeDi::registerScreenBaseScope(ServiceContainer &container) {
    ServiceContainer *c = &container;
    // A host already in the container is kept, along with a start function the frame may have set
    // on it.
    if (!container.isRegistered<HomeTourHost>()) {
        container.registerSingleton(std::make_shared<HomeTourHost>());
    }
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::home,
        [c](const router::RouteState &) -> std::unique_ptr<QWidget> { return homeDiBuildPage(c); });
}

void HomeDi::registerScreenUserScope(ServiceContainer &container,
                                     base::di::Environment environment) {
    ServiceContainer *c = &container;
    container.registerLazySingleton<HomeRebuilds>(
        []() { return std::make_shared<HomeRebuilds>(); });
    // The environment is copied into the closure because the dependencies are gathered at the
    // first lookup, after this method has returned.
    container.registerLazySingleton<HomeWarmUp>([c, environment]() {
        return std::make_shared<HomeWarmUp>(homeDiWarmUpDeps(c, environment));
    });
}

std::shared_ptr<HomeWarmUp> HomeDi::warmUp(const ServiceContainer &container) {
    return container.get<HomeWarmUp>();
}

std::shared_ptr<HomeRebuilds> HomeDi::rebuilds(const ServiceContainer &container) {
    return container.get<HomeRebuilds>();
}

std::shared_ptr<HomeTourHost> HomeDi::tourHost(const ServiceContainer &container) {
    return container.get<HomeTourHost>();
}

} // namespace lirva::app::core::home
