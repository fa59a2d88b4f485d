/*
 * Wires the list of all playlists into the container: cache, repository and provider in the first
 * scope, then the bloc and the source behind the random buttons in the user scope. The factories
 * are lazy apart from the cache, so the first request for the bloc pulls in the provider, the
 * repository and the cache in turn. The cache must be ready by then. Services that may be missing
 * are checked before use, some when an object is built and some at each call.
 */
#include "app/core/playlist/all_playlist_di.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/base/config/base_preferences.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/catalogue/all_playlist_bloc.h"
#include "app/catalogue/all_playlist_provider.h"
#include "app/screens/playlist/all_playlist_page.h"
#include "app/services/common/lirva/lirva_service.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/settings/settings_service.h"
#include "app/services/settings/settings_store.h"
#include "cache/feature_databases.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"
#include "utils/random_source.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

// `Q_INIT_RESOURCE` declares a function of the global namespace and fails to link from inside
// another one, so this helper stands outside `lirva`. The call keeps the resources available even
// when they are linked in from a static library.
static void allPlaylistDiInitResources() {
    Q_INIT_RESOURCE(all_playlist_assets);
}

namespace lirva::app::core::playlist {
namespace {

using base::di::ServiceContainer;

QCoro::Task<std::shared_ptr<cache::AllPlaylistDriftManager>>
allPlaylistDiMakeCache(QString folder) {
    // `mkpath` also makes missing parents and accepts a folder that exists already, so it can run
    // at each start. It comes first so that the cache is given a folder to work in.
    QDir().mkpath(folder);
    co_return std::make_shared<cache::AllPlaylistDriftManager>(folder,
                                                               utils::QtScheduler::instance());
}

std::optional<QByteArray> allPlaylistDiDefault(const QString &name) {
    // The name "x" reads ":/assets/all_pl/x.simple.json" from the built-in resources. A name
    // without such a file gives no value, which differs from an empty file, whose value is an
    // empty array.
    QFile file(QStringLiteral(":/assets/all_pl/") + name + QStringLiteral(".simple.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

utils::SystemRandomSource &allPlaylistDiRandom() {
    // Made at the first use and then shared by the provider and the bloc, so both draw from one
    // sequence.
    static utils::SystemRandomSource random;
    return random;
}

int allPlaylistDiVersion(ServiceContainer *c) {
    // -1 stands for a missing settings store. The random source gets this as a function, so a
    // store registered later is still found.
    return c->isRegistered<services::settings::SettingsStore>()
               ? c->get<services::settings::SettingsStore>()->allPlVersion()
               : -1;
}

} // namespace

void AllPlaylistDi::registerServiceBaseScope(ServiceContainer &container,
                                             base::di::Environment environment) {
    Q_UNUSED(environment);
    // Has to run before the repository asks `allPlaylistDiDefault` for a shipped list, or the file
    // would not be found.
    allPlaylistDiInitResources();
    const QString folder =
        dataFolder_.isEmpty() ? base::config::applicationDataFolder() : dataFolder_;
    // The factories and several callbacks keep this pointer and run later, so the container must
    // outlive all they make.
    ServiceContainer *c = &container;
    // `folder` is captured by value because the factory must not depend on this delegate or on the
    // local variable still being there.
    container.registerSingletonAsync<cache::AllPlaylistDriftManager>(
        [folder]() { return allPlaylistDiMakeCache(folder); });
    container.registerLazySingleton<catalogue::AllPlaylistRepository>([c]() {
        return std::make_shared<catalogue::AllPlaylistRepository>(
            *c->get<cache::AllPlaylistDriftManager>(), &allPlaylistDiDefault);
    });
    container.registerLazySingleton<catalogue::AllPlaylistProvider>([c]() {
        catalogue::AllPlaylistBackend backend;
        // Decided once, when the provider is built. Without the service both backend calls stay
        // empty functions; with it, each lambda shares ownership of the service.
        if (c->isRegistered<services::common::lirva::LirvaService>()) {
            std::shared_ptr<services::common::lirva::LirvaService> lirva =
                c->get<services::common::lirva::LirvaService>();
            backend.version = [lirva]() { return lirva->getAllPlaylistsVersion(); };
            backend.list = [lirva](int version, QString storeFront) {
                return lirva->getAllPlaylists(version, std::move(storeFront));
            };
        }
        std::shared_ptr<auth::AuthStoreReader> authStore = c->get<auth::AuthStoreReader>();
        catalogue::AllPlaylistProvider::Deps deps{
            .repository = *c->get<catalogue::AllPlaylistRepository>(),
            .backend = std::move(backend),
            .storeFront = [authStore]() { return authStore->selectedStoreFrontId(); },
            .storeVersion =
                [c](int version) {
                    // Looked up at each call, so a settings service registered after the provider
                    // was built still receives the version. Without one the version is not stored.
                    if (c->isRegistered<services::settings::SettingsService>()) {
                        c->get<services::settings::SettingsService>()->setVersion(version);
                    }
                },
            .random = []() { return allPlaylistDiRandom().nextUnit(); },
            .scheduler = utils::QtScheduler::instance(),
            .logger = utils::LoggerDi::logger(QStringLiteral("flowAllPlaylist"))};
        return std::make_shared<catalogue::AllPlaylistProvider>(std::move(deps));
    });
}

void AllPlaylistDi::registerScreenBaseScope(ServiceContainer &container) {
    Q_UNUSED(container);
    // The page registers with the other playlist pages.
}

void AllPlaylistDi::registerScreenUserScope(ServiceContainer &container,
                                            base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    // A lazy singleton, so each page that asks shares one bloc and its state.
    container.registerLazySingleton<catalogue::AllPlaylistBloc>([c]() {
        catalogue::AllPlaylistBloc::Deps deps{
            .provider = *c->get<catalogue::AllPlaylistProvider>(),
            .random = []() { return allPlaylistDiRandom().nextUnit(); },
            .openRandom =
                [c](const apple::Playlist &playlist) {
                    // The page opens from the id alone if need be: a playlist without attributes
                    // has no name to pass on. `random` marks the page as opened by a random pick.
                    base::navigation::PlaylistDetailArgs args;
                    args.id = playlist.id;
                    args.random = true;
                    args.name = playlist.attributes ? playlist.attributes->name : std::nullopt;
                    base::navigation::PlaylistDetailNavigate::open(
                        *base::navigation::NavigationDi::homeI(*c), args);
                },
            .logRandom =
                [c]() {
                    if (c->isRegistered<services::reporting::AnalyticService>()) {
                        c->get<services::reporting::AnalyticService>()->random();
                    }
                }};
        return std::make_shared<catalogue::AllPlaylistBloc>(std::move(deps));
    });
    // The one view of the bloc behind every random button: the app bar's
    // on "/allPlaylist" and the one of a randomly opened playlist.
    container.registerLazySingleton<screens::playlist::AllPlaylistRandomSource>([c]() {
        // The source shares ownership of the bloc, so the bloc can't go away under a button that
        // still uses the source.
        return std::make_shared<screens::playlist::AllPlaylistRandomSource>(
            c->get<catalogue::AllPlaylistBloc>(), [c]() { return allPlaylistDiVersion(c); });
    });
    container.registerLazySingleton<components::play_buttons::RandomPlaylistSource>([c]() {
        std::shared_ptr<screens::playlist::AllPlaylistRandomSource> source =
            c->get<screens::playlist::AllPlaylistRandomSource>();
        // The second pointer shares ownership with the first and points to the same object, so
        // asking for the interface or for the concrete type reaches one source with one state.
        return std::shared_ptr<components::play_buttons::RandomPlaylistSource>(source,
                                                                               source.get());
    });
}

std::shared_ptr<catalogue::AllPlaylistProvider>
AllPlaylistDi::provider(ServiceContainer &container) {
    return container.get<catalogue::AllPlaylistProvider>();
}

std::shared_ptr<catalogue::AllPlaylistBloc> AllPlaylistDi::bloc(ServiceContainer &container) {
    return container.get<catalogue::AllPlaylistBloc>();
}

screens::playlist::AllPlaylistRandomSource *
AllPlaylistDi::randomSource(ServiceContainer &container) {
    // Testing first gives null before the user scope is registered, where `get` has nothing to
    // return. The first successful call builds the source and its bloc. The container owns the
    // result, so callers must not delete it.
    return container.isRegistered<screens::playlist::AllPlaylistRandomSource>()
               ? container.get<screens::playlist::AllPlaylistRandomSource>().get()
               : nullptr;
}

} // namespace lirva::app::core::playlist
