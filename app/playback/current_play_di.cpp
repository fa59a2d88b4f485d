/*
 * Wires current play into the container and gives the rest of the app its access points. The
 * service-base scope registers the cache and the manager; the screen-user scope adds the rules,
 * the primary bloc, the device registry and the services that send commands. Primary and device
 * blocs come from the same builder and dependency set, differing in native binding and device id.
 * Most factories run lazily and capture the container by pointer, so it must outlive them, and
 * services are looked up when a factory or callback runs. Commands resolve their bloc through the
 * registry, so they follow the selected device.
 */
#include "app/playback/current_play_di.h"
#include "app/playback/song_slider_di.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/auth/lirva/auth_lirva_di.h"
#include "app/auth/lirva/auth_lirva_https_service.h"
#include "app/base/config/base_preferences.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "app/playback/current_play_active_link.h"
#include "app/playback/current_play_app_playback.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_continuity_di.h"
#include "app/playback/current_play_device_registry.h"
#include "app/playback/current_play_manager.h"
#include "app/playback/current_play_song_play_port.h"
#include "app/playback/current_play_song_side.h"
#include "app/playback/current_play_store_hooks.h"
#include "app/services/common/audio_service.h"
#include "app/services/common/play_control_service.h"
#include "app/services/common/recent_plays.h"
#include "app/services/settings/settings_service.h"
#include "app/services/settings/settings_store.h"
#include "cache/feature_databases.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QDir>

namespace lirva::app::playback {

namespace {

using base::di::ServiceContainer;

QCoro::Task<std::shared_ptr<cache::CurrentPlayDriftManager>> currentPlayMakeCache(QString folder) {
    // The folder is created before the manager that is to keep its database there.
    QDir().mkpath(folder);
    co_return std::make_shared<cache::CurrentPlayDriftManager>(folder,
                                                               utils::QtScheduler::instance());
}

std::optional<bool> currentPlaySetting(const services::settings::SettingsStore &store,
                                       const QString &key) {
    if (key == QLatin1String("showControlPanel")) {
        return store.showControlPanel();
    }
    if (key == QLatin1String("infinitePlayback")) {
        return store.infinitePlayback();
    }
    if (key == QLatin1String("autoPlay")) {
        return store.autoPlay();
    }
    // Any other key has no stored value here, which differs from a setting that is stored as
    // false.
    return std::nullopt;
}

// The bloc factory: the primary bloc binds the system player; a device bloc
// mirrors the device whose id it carries.
std::shared_ptr<CurrentPlayBloc> currentPlayBuildBloc(ServiceContainer &container,
                                                      bool bindNativeState,
                                                      std::optional<QString> deviceId) {
    CurrentPlayBlocDeps deps = currentPlayBlocDeps(container);
    auto bloc =
        std::make_shared<CurrentPlayBloc>(std::move(deps), bindNativeState, std::move(deviceId));
    // The stores are connected once the bloc exists, and for device blocs as well as the primary
    // one.
    currentPlayConnectStores(*bloc, currentPlayStores(container));
    return bloc;
}

} // namespace

CurrentPlayBlocDeps currentPlayBlocDeps(ServiceContainer &container) {
    CurrentPlayBlocDeps deps;
    // Several members are raw pointers to objects the container owns, so a bloc built from them
    // relies on those singletons staying registered. Optional services are checked first and their
    // members keep the defaults when absent; the manager is fetched unchecked and therefore has to
    // be registered before any bloc is built.
    deps.scheduler = &utils::QtScheduler::instance();
    if (container.isRegistered<services::common::AudioService>()) {
        deps.audio = container.get<services::common::AudioService>().get();
    }
    deps.manager = container.get<CurrentPlayManager>().get();
    if (container.isRegistered<cache::CurrentPlayDriftManager>()) {
        deps.cache = container.get<cache::CurrentPlayDriftManager>().get();
    }
    if (container.isRegistered<services::settings::SettingsStore>()) {
        std::shared_ptr<services::settings::SettingsStore> store =
            container.get<services::settings::SettingsStore>();
        deps.boolSetting = [store](const QString &key) { return currentPlaySetting(*store, key); };
    }
    if (container.isRegistered<CurrentPlayAppSettings>()) {
        deps.playback.settings = container.get<CurrentPlayAppSettings>().get();
    }
    // The saved queue belongs to the signed-in account: filed under its id,
    // read in its storefront.
    if (container.isRegistered<auth::AuthStoreReader>()) {
        // The reader is looked up on each call instead of being captured, so both hooks answer
        // with what the reader holds at that moment.
        ServiceContainer *c = &container;
        deps.storefront = [c]() -> std::optional<QString> {
            return c->get<auth::AuthStoreReader>()->storeFront();
        };
        deps.accountId = [c]() { return c->get<auth::AuthStoreReader>()->accountId(); };
    }
    // Declared outside the block because the continuity hooks further down share the same rules
    // object. The playback side gets a raw pointer, while the hook below holds a share of its own.
    std::shared_ptr<CurrentPlayListeningRules> rules;
    if (container.isRegistered<CurrentPlayListeningRules>()) {
        rules = container.get<CurrentPlayListeningRules>();
        deps.playback.songs = rules.get();
    }
    if (container.isRegistered<services::common::RecentPlays>()) {
        std::shared_ptr<services::common::RecentPlays> recents =
            container.get<services::common::RecentPlays>();
        deps.playback.playlistRecent = [recents](const QString &id) { recents->playlist(id); };
        deps.playback.albumRecent = [recents](const QString &id) { recents->album(id); };
    }
    if (container.isRegistered<CurrentPlaySongSideArtists>()) {
        deps.playback.artists = container.get<CurrentPlaySongSideArtists>().get();
    }
    // This assigns the whole struct, so it has to come before the filter hooks are set; done
    // afterwards it would overwrite them.
    deps.continuity = currentPlayContinuityDeps(container);
    if (rules) {
        // The native sync, stations and shared sessions filter as the play
        // and transport events do.
        deps.continuity.canPlaySong = [rules](const apple::SongPtr &song, bool allLoved,
                                              bool currentPlay) {
            return rules->canPlaySong(song, allLoved, currentPlay);
        };
        deps.continuity.allLoved = &CurrentPlayListeningRules::allLoved;
    }
    deps.fillSong = currentPlaySongSideFill(container);
    // After a skip the slider re-reads, once it has shown a song.
    ServiceContainer *slider = &container;
    deps.playback.sliderChanged = [slider]() { SongSliderDi::change(*slider, true); };
    return deps;
}

void CurrentPlayDi::registerServiceBaseScope(ServiceContainer &container,
                                             base::di::Environment environment) {
    Q_UNUSED(environment);
    // Copied into the factory below, which therefore does not depend on this delegate still
    // existing when it runs.
    const QString folder =
        dataFolder_.isEmpty() ? base::config::applicationDataFolder() : dataFolder_;
    container.registerSingletonAsync<cache::CurrentPlayDriftManager>(
        [folder]() { return currentPlayMakeCache(folder); });
    ServiceContainer *c = &container;
    container.registerLazySingleton<CurrentPlayManager>([c]() {
        // The shared sessions it follows talk to the backend's auth service:
        // that is made first.
        if (c->isRegistered<auth::lirva::AuthLirvaHttpsService>(
                QString::fromLatin1(auth::lirva::AuthLirvaDi::kServiceName))) {
            (void)auth::lirva::AuthLirvaDi::service(*c);
        }
        return std::make_shared<CurrentPlayManager>();
    });
}

void CurrentPlayDi::registerScreenBaseScope(ServiceContainer &container) {
    Q_UNUSED(container);
}

void CurrentPlayDi::registerScreenUserScope(ServiceContainer &container,
                                            base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    // Either pointer stays null when its service is not registered at the time the settings are
    // first requested.
    container.registerLazySingleton<CurrentPlayAppSettings>([c]() {
        std::shared_ptr<services::settings::SettingsService> service;
        std::shared_ptr<services::settings::SettingsStore> store;
        if (c->isRegistered<services::settings::SettingsService>()) {
            service = c->get<services::settings::SettingsService>();
        }
        if (c->isRegistered<services::settings::SettingsStore>()) {
            store = c->get<services::settings::SettingsStore>();
        }
        return std::make_shared<CurrentPlayAppSettings>(std::move(service), std::move(store));
    });
    container.registerLazySingleton<CurrentPlayListeningRules>([c]() {
        return std::make_shared<CurrentPlayListeningRules>(currentPlayListeningFilters(*c),
                                                           currentPlaySongSideHooks(*c));
    });
    // Decided now and not on first use, so the song side has to be registered before this scope.
    // Without it, currentPlayBlocDeps() leaves the artists pointer unset.
    if (currentPlayHasSongSide(container)) {
        container.registerLazySingleton<CurrentPlaySongSideArtists>(
            [c]() { return std::make_shared<CurrentPlaySongSideArtists>(*c); });
    }
    // True with no device id marks the primary bloc. The device blocs made by the registry below
    // pass false and their id.
    container.registerLazySingleton<CurrentPlayBloc>(
        [c]() { return currentPlayBuildBloc(*c, true, std::nullopt); });
    // Player events reach the bloc that commands go to from now on (the bloc
    // itself is made when first read).
    if (container.isRegistered<services::common::AudioService>()) {
        // Unlike the lazy entries around it, the link is constructed right here, so the audio
        // service is fetched during registration.
        container.registerSingleton(std::make_shared<CurrentPlayActiveLink>(
            container, container.get<services::common::AudioService>()));
    }
    // Making the registry also makes the primary bloc, which it receives from the container; both
    // therefore share one instance, and deviceRegistry() relies on that. Device blocs are made
    // later, one factory call per new id.
    container.registerLazySingleton<CurrentPlayDeviceRegistry>([c]() {
        auto registry = std::make_shared<CurrentPlayDeviceRegistry>(
            c->get<CurrentPlayBloc>(),
            [c](const QString &deviceId) { return currentPlayBuildBloc(*c, false, deviceId); });
        (void)c->get<CurrentPlayManager>();
        return registry;
    });
    container.registerLazySingleton<services::common::PlayControlService>([c]() {
        services::common::PlayControlService::Actions actions;
        actions.openRoute = [c]() {
            // Without a registered home router there is nowhere to show the page, and the action
            // does nothing.
            if (c->isRegistered<base::navigation::NavlvRouterDelegate>(
                    QString::fromLatin1(base::navigation::NavigationDi::kHomeName))) {
                base::navigation::CurrentPlayNavigate::show(
                    *base::navigation::NavigationDi::homeI(*c));
            }
        };
        actions.refreshNative = [c]() {
            // The bloc is resolved when the action runs, so the refresh goes to the device
            // selected then.
            CurrentPlayDi::bloc(*c)->add(std::make_shared<RefreshNativeCurrentPlayEvent>());
        };
        return std::make_shared<services::common::PlayControlService>(
            utils::QtScheduler::instance(), std::move(actions));
    });
    // The port receives lookups in place of objects: the bloc accessor follows a later change of
    // device, and the play-control service is not made until now playing is opened.
    container.registerLazySingleton<SongPlayPort>([c]() -> std::shared_ptr<SongPlayPort> {
        return std::make_shared<CurrentPlaySongPlayPort>(CurrentPlaySongPlayPort::Deps{
            .bloc = [c]() { return CurrentPlayDi::bloc(*c); },
            .openNowPlaying = [c]() { c->get<services::common::PlayControlService>()->open(); },
            .scheduler = utils::QtScheduler::instance()});
    });
}

std::shared_ptr<CurrentPlayBloc> CurrentPlayDi::bloc(ServiceContainer &container) {
    // Fetched up front as the fallback for when no usable registry exists. The call makes the bloc
    // if nothing has read it yet, so the screen-user scope must be registered.
    auto primary = container.get<CurrentPlayBloc>();
    if (const auto registry = deviceRegistry(container)) {
        return registry->activeBloc();
    }
    return primary;
}

QCoro::Task<void> CurrentPlayDi::flushPendingWritesAsync(ServiceContainer &container) {
    // Only a bloc that was made can hold a change; none is made at the end.
    if (!container.isBuilt<CurrentPlayBloc>()) {
        co_return;
    }
    // This local share keeps the bloc alive across the await, even if the container lets go of it
    // meanwhile.
    const std::shared_ptr<CurrentPlayBloc> primary = container.get<CurrentPlayBloc>();
    auto flush = primary->flushPendingSaveAsync();
    co_await std::move(flush);
}

std::shared_ptr<SongPlayPort> CurrentPlayDi::play(ServiceContainer &container) {
    if (!container.isRegistered<SongPlayPort>()) {
        return nullptr;
    }
    return container.get<SongPlayPort>();
}

std::shared_ptr<CurrentPlayDeviceRegistry>
CurrentPlayDi::deviceRegistry(ServiceContainer &container) {
    if (!container.isRegistered<CurrentPlayDeviceRegistry>()) {
        return nullptr;
    }
    // The registry keeps the primary bloc it was made with. If the container now holds a different
    // one, owns() fails and null is returned, so bloc() uses the container's bloc and not one from
    // an outdated registry.
    const auto primary = container.get<CurrentPlayBloc>();
    auto registry = container.get<CurrentPlayDeviceRegistry>();
    return registry->owns(primary.get()) ? registry : nullptr;
}

std::shared_ptr<CurrentPlayManager> CurrentPlayDi::manager(ServiceContainer &container) {
    return container.get<CurrentPlayManager>();
}

std::shared_ptr<cache::DriftManager> CurrentPlayDi::cacheManager(ServiceContainer &container) {
    return container.get<cache::CurrentPlayDriftManager>();
}

} // namespace lirva::app::playback
