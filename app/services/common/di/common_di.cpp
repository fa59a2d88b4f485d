/*
 * Registers the task storage, the backend facade, the recents, the audio service and the haptics
 * in the container, and builds the callbacks through which they reach each other. Each async
 * registration that needs others names their keys, which gives the order of start: task storage,
 * task saver, facade, then recents and listened songs, and audio after the recents. Callbacks
 * mostly hold a plain pointer to the container and look optional services up when called, so a
 * missing one gives an empty answer or no action, and the container must outlive them. Where a
 * service only points to its parts, a shared holder keeps both alive together.
 */
#include "app/services/common/di/common_di.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/auth/lirva/auth_lirva_di.h"
#include "app/auth/lirva/auth_lirva_https_service.h"
#include "app/auth/lirva/auth_lirva_provider.h"
#include "app/base/config/app_settings.h"
#include "app/base/config/base_preferences.h"
#include "app/base/di/service_container.h"
#include "app/catalogue/playlist_detail_provider.h"
#include "app/catalogue/song_known_songs.h"
#include "app/catalogue/song_provider.h"
#include "app/catalogue/song_store.h"
#include "app/services/cache_base/rating_sender.h"
#include "app/services/cache_base/task_manager.h"
#include "app/services/cache_base/task_saver.h"
#include "app/services/common/audio_service.h"
#include "app/services/common/di/legacy_http_road.h"
#include "app/services/common/lirva/lirva_recent_plays.h"
#include "app/services/common/lirva/lirva_service.h"
#include "app/services/common/lirva/playlist_share_cache.h"
#include "app/services/common/output_volume.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/settings/settings_service.h"
#include "app/services/settings/settings_store.h"
#include "app/services/vibration_service.h"
#include "cache/feature_databases.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/method_channel.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"
#include "utils/spawn.h"

#include <QtCore/QDir>

namespace lirva::app::services::common::di {

namespace {

using base::di::ServiceContainer;
using base::di::ServiceKey;

// Used when the configuration names no web host of the product.
const QString kCommonDiDefaultSiteOrigin = QStringLiteral("https://lirva.app");

// The live settings win over a bare AppConfig. The result is a copy, so a service built from it
// does not see later changes; nullopt means neither is registered and the callers use their
// defaults.
std::optional<base::config::AppConfig> commonDiConfig(const ServiceContainer &container) {
    if (container.isRegistered<base::config::AppSettings>()) {
        return container.get<base::config::AppSettings>()->config();
    }
    if (container.isRegistered<base::config::AppConfig>()) {
        return *container.get<base::config::AppConfig>();
    }
    return std::nullopt;
}

// Everything the facade holds by reference lives as long as it does.
struct CommonDiLegacyParts {
    CommonDiLegacyParts(ServiceContainer &container, utils::Logger &logger,
                        LegacyHttpRoad::Options road, cache::DriftManager *settingsStorage,
                        lirva::PlaylistShareCache::OwnerKeyProvider ownerKey)
        : road(container, logger, std::move(road))
        , shareCache(settingsStorage, std::move(ownerKey)) {}

    // Order matters: members are destroyed in reverse, so the service goes first, while the road
    // and the share cache it points to still exist. It is filled in last for the same reason, as
    // it needs their addresses.
    LegacyHttpRoad road;
    lirva::PlaylistShareCache shareCache;
    std::unique_ptr<lirva::LirvaService> service;
};

// Works out whose share cache entries are meant from the signed-in account's claims. Without a
// sign-in provider it throws, and the error reaches whoever awaits the key.
QCoro::Task<QString> commonDiOwnerKey(ServiceContainer *container) {
    if (!container->isRegistered<auth::lirva::AuthLirvaProvider>()) {
        throw lirva::PlaylistShareError(lirva::kPlaylistShareNoOwner);
    }
    // The local shared pointer keeps the provider alive during the wait.
    const std::shared_ptr<auth::lirva::AuthLirvaProvider> provider =
        container->get<auth::lirva::AuthLirvaProvider>();
    const std::optional<utils::Json> claims = co_await provider->jwtMap();
    QString key = lirva::playlistShareOwnerKey(claims);
    co_return key;
}

// Collects the facade's dependencies from whatever the container holds at this moment, then
// returns a pointer that owns the facade together with its parts.
std::shared_ptr<lirva::LirvaService> commonDiBuildLirva(ServiceContainer *c,
                                                        base::di::Environment environment) {
    utils::Logger &logger = utils::LoggerDi::logger(QStringLiteral("serviceCommon"));
    const std::optional<base::config::AppConfig> config = commonDiConfig(*c);
    LegacyHttpRoad::Options road;
    road.environment = environment;
    QString siteOrigin = kCommonDiDefaultSiteOrigin;
    if (config) {
        road.musicApiBase = config->appleApi.url();
        road.lirvaBaseUrl = config->lirvaApi.url();
        if (const QStringList hosts = config->webHosts(); !hosts.isEmpty()) {
            siteOrigin = QStringLiteral("https://") + hosts.front();
        }
    }
    // Allocated before the dependencies are filled, because these take the addresses of road and
    // shareCache, which must not move afterwards. The settings storage is passed as a raw pointer,
    // null when not registered, and the container has to keep it alive.
    auto parts = std::make_shared<CommonDiLegacyParts>(
        *c, logger, std::move(road),
        c->isRegistered<cache::SettingsDriftManager>() ? c->get<cache::SettingsDriftManager>().get()
                                                       : nullptr,
        [c]() { return commonDiOwnerKey(c); });

    lirva::LirvaServiceDeps deps;
    deps.http = &parts->road.http();
    deps.logger = &logger;
    deps.shareCache = &parts->shareCache;
    // The service is looked up under its own name, so one registered without that name is not
    // found and deps.auth stays unset.
    if (c->isRegistered<auth::lirva::AuthLirvaHttpsService>(
            QString::fromLatin1(auth::lirva::AuthLirvaDi::kServiceName))) {
        deps.auth = auth::lirva::AuthLirvaDi::service(*c);
    }
    // Without analytics the coroutine simply ends, so reporting an error does not itself fail when
    // that service is absent.
    deps.reportError = [c](std::exception_ptr error, QString stackTrace) -> QCoro::Task<void> {
        if (c->isRegistered<reporting::AnalyticService>()) {
            co_await c->get<reporting::AnalyticService>()->errorAsync(error, stackTrace, false);
        }
    };
    deps.userStorefront = [c]() {
        return c->isRegistered<auth::AuthStoreReader>()
                   ? c->get<auth::AuthStoreReader>()->storeFront()
                   : QString();
    };
    deps.pushSent = [c]() {
        if (c->isRegistered<settings::SettingsService>()) {
            c->get<settings::SettingsService>()->setSendedPush();
        }
    };
    // Without the catalogue the song comes back unchanged. The captured c lives in the lambda
    // object and not in the coroutine frame, so it is read only before the wait; the local
    // provider pointer carries the work across it.
    deps.refreshSong = [c](apple::SongPtr song) -> QCoro::Task<apple::SongPtr> {
        if (!c->isRegistered<catalogue::SongProvider>()) {
            co_return song;
        }
        const auto provider = c->get<catalogue::SongProvider>();
        apple::SongPtr refreshed = co_await provider->lookup().refreshSongByCacheAsync(song);
        co_return refreshed;
    };
    // The playlist sync sends catalogue playlists whole: every track page.
    deps.playlists.catalogPlaylists =
        [c](QStringList ids) -> QCoro::Task<std::vector<apple::Playlist>> {
        // No catalogue means an empty list, not an error. As in refreshSong, c is not touched
        // after the wait.
        if (!c->isRegistered<catalogue::PlaylistDetailProvider>()) {
            co_return std::vector<apple::Playlist>{};
        }
        const auto provider = c->get<catalogue::PlaylistDetailProvider>();
        std::vector<apple::Playlist> playlists =
            co_await provider->getPlaylistsByIdAsync(std::move(ids));
        co_return playlists;
    };
    deps.siteOrigin = siteOrigin;
    parts->service = std::make_unique<lirva::LirvaService>(std::move(deps));
    // This constructor shares ownership of parts but points to the service inside it. As long as
    // anyone holds the facade, its HTTP road and share cache exist too; returning a pointer to the
    // service alone would leave them to be destroyed here.
    return std::shared_ptr<lirva::LirvaService>(parts, parts->service.get());
}

// An absent catalogue gives an empty list, which the audio service's statistic takes as "nothing
// to post". The id is taken by value so that the coroutine owns it across the wait.
QCoro::Task<std::vector<apple::SongPtr>> commonDiSongsById(ServiceContainer *c, QString id) {
    if (!c->isRegistered<catalogue::SongProvider>()) {
        co_return std::vector<apple::SongPtr>{};
    }
    const std::shared_ptr<catalogue::SongProvider> provider = c->get<catalogue::SongProvider>();
    QStringList ids{std::move(id)};
    std::vector<apple::SongPtr> songs =
        co_await provider->lookup().getSongsByIdAsync(std::move(ids));
    co_return songs;
}

// Nullopt says that no reader is registered, which stays distinct from whatever storefront a
// registered reader returns.
std::optional<QString> commonDiStorefront(const ServiceContainer *c) {
    if (!c->isRegistered<auth::AuthStoreReader>()) {
        return std::nullopt;
    }
    return c->get<auth::AuthStoreReader>()->storeFront();
}

// The subscription offer is the music-service sign-in's call, made here
// for the player's watchdog; nobody waits for it.
QCoro::Task<void> commonDiOfferSubscription(toolkit::MethodChannel channel) {
    (void)co_await channel.invokeMethodAsync(QStringLiteral("showAppleMusicSubscription"),
                                             toolkit::Value::object());
}

// The recents and the facade they write through, which lives as long.
struct CommonDiRecents {
    // Declared before the recents so that it is destroyed after them; they hold only a raw pointer
    // to it.
    std::shared_ptr<lirva::LirvaService> facade;
    std::unique_ptr<lirva::LirvaRecentPlays> recents;
};

// The facade must already be up, which the registration ensures by naming it as a need. The other
// services are looked up on each call and may be missing.
std::shared_ptr<RecentPlays> commonDiBuildRecents(ServiceContainer *c) {
    auto parts = std::make_shared<CommonDiRecents>();
    parts->facade = c->get<lirva::LirvaService>();
    lirva::LirvaRecentPlays::Deps deps;
    deps.service = parts->facade.get();
    deps.songsById = [c](QString id) { return commonDiSongsById(c, std::move(id)); };
    deps.markKnown = [c](const QString &isrcKey) {
        if (c->isRegistered<catalogue::SongStore>()) {
            c->get<catalogue::SongStore>()->addRecent(isrcKey);
        }
    };
    deps.storefront = [c]() { return commonDiStorefront(c); };
    deps.logger = &utils::LoggerDi::logger(QStringLiteral("serviceCommon"));
    parts->recents = std::make_unique<lirva::LirvaRecentPlays>(std::move(deps));
    // Shares ownership of the holder while pointing at the recents, so the facade they write
    // through is kept as well.
    return std::shared_ptr<RecentPlays>(parts, parts->recents.get());
}

// The known songs' backend half: the ISRCs of every song the account
// listened to, as the backend delivers them.
class CommonDiListenedSongs final : public catalogue::ListenedSongsSource {
public:
    explicit CommonDiListenedSongs(std::shared_ptr<lirva::LirvaService> facade)
        : facade_(std::move(facade)) {}

    QCoro::Task<std::vector<std::optional<QString>>> listenedIsrcs() override {
        // The copy in the coroutine frame keeps the facade alive even if this object is destroyed
        // during the wait; after it only locals are used.
        const std::shared_ptr<lirva::LirvaService> facade = facade_;
        const std::vector<lirva::RecentSongUser> recents = co_await facade->getAllRecentSongs();
        std::vector<std::optional<QString>> isrcs;
        isrcs.reserve(recents.size());
        for (const lirva::RecentSongUser &recent : recents) {
            // Copied one for one, without filtering: three recents, one of them lacking an ISRC,
            // give three entries in the same order.
            isrcs.push_back(recent.isrc);
        }
        co_return isrcs;
    }

private:
    std::shared_ptr<lirva::LirvaService> facade_;
};

std::shared_ptr<AudioService> commonDiBuildAudio(ServiceContainer *c,
                                                 toolkit::BinaryMessenger &messenger,
                                                 base::di::Environment environment) {
    utils::Logger &logger = utils::LoggerDi::logger(QStringLiteral("serviceCommon"));
    AudioServiceOptions options;
    // The two flags can differ: this one follows the environment the registration was made for,
    // the other the one named in the configuration. If the configuration names a local environment
    // and the registration does not, only configTestEnvironment is true.
    options.testEnvironment = base::di::usesLocalDeviceId(environment);
    // setRepeat alone reads the configuration file's environment; without a
    // configuration that is the empty one's (dev).
    const std::optional<base::config::AppConfig> config = commonDiConfig(*c);
    options.configTestEnvironment = config && base::di::usesLocalDeviceId(config->environment);
    auto audio = std::make_shared<AudioService>(messenger, CommonDi::scheduler(*c), logger,
                                                CommonDi::audioHooks(*c, messenger), options);
    // The output holder lives for the process and its time limits with it.
    OutputVolume &output = OutputVolume::shared(messenger, utils::QtScheduler::instance());
    audio->setOutputVolume(&output);
    // The output holder is shared, so building another audio service meets one that may already be
    // subscribed; the test keeps it from being started twice.
    if (!output.isSubscribed()) {
        utils::spawn(output.start());
    }
    return audio;
}

} // namespace

// Several choices are made during this call, not when the services are built: the settings
// storage, the messenger, the settings store and the settings service count only if they were
// registered beforehand. The factories run later and keep a pointer to the container, which must
// still exist then.
void CommonDi::registerServiceBaseScope(ServiceContainer &container,
                                        base::di::Environment environment) {
    ServiceContainer *c = &container;
    // Resolved now and copied into the factory, so a later change of m_dataFolder does not move
    // the database.
    const QString folder =
        m_dataFolder.isEmpty() ? base::config::applicationDataFolder() : m_dataFolder;

    container.registerSingletonAsync<cache::TaskDriftManager>(
        [folder]() -> QCoro::Task<std::shared_ptr<cache::TaskDriftManager>> {
            // The folder, with any missing parents, has to exist before the database is opened in
            // it.
            QDir().mkpath(folder);
            co_return std::make_shared<cache::TaskDriftManager>(folder,
                                                                utils::QtScheduler::instance());
        });
    // Both users of the task storage fetch it from the container while they are built, so it must
    // be ready first.
    const std::vector<ServiceKey> needsTasks{ServiceKey::of<cache::TaskDriftManager>()};
    container.registerSingletonAsync<cache_base::TaskSaver>(
        [c]() -> QCoro::Task<std::shared_ptr<cache_base::TaskSaver>> {
            co_return std::make_shared<cache_base::TaskSaver>(*c->get<cache::TaskDriftManager>(),
                                                              utils::QtScheduler::instance());
        },
        needsTasks);
    container.registerSingletonAsync<cache_base::TaskManager>(
        [c]() -> QCoro::Task<std::shared_ptr<cache_base::TaskManager>> {
            co_return std::make_shared<cache_base::TaskManager>(
                *c->get<cache::TaskDriftManager>(), utils::QtScheduler::instance(),
                [c]() -> cache_base::RatingSender * {
                    return c->isRegistered<cache_base::RatingSender>()
                               ? c->get<cache_base::RatingSender>().get()
                               : nullptr;
                },
                &utils::LoggerDi::logger(QStringLiteral("taskManager")));
        },
        needsTasks, QString::fromLatin1(kTaskManagerName));

    // The facade takes a raw pointer to the settings storage while it is built, so that storage is
    // waited for whenever it is registered.
    std::vector<ServiceKey> needsLirva{ServiceKey::of<cache_base::TaskSaver>()};
    if (container.isRegistered<cache::SettingsDriftManager>()) {
        needsLirva.push_back(ServiceKey::of<cache::SettingsDriftManager>());
    }
    container.registerSingletonAsync<lirva::LirvaService>(
        [c, environment]() -> QCoro::Task<std::shared_ptr<lirva::LirvaService>> {
            co_return commonDiBuildLirva(c, environment);
        },
        needsLirva);
    // A messenger set on this object wins over the container's. With neither, no AudioService is
    // registered, and code that needs one must allow for that.
    toolkit::BinaryMessenger *messenger = m_messenger;
    if (messenger == nullptr && container.isRegistered<toolkit::BinaryMessenger>()) {
        messenger = container.get<toolkit::BinaryMessenger>().get();
    }
    container.registerSingletonAsync<catalogue::ListenedSongsSource>(
        [c]() -> QCoro::Task<std::shared_ptr<catalogue::ListenedSongsSource>> {
            co_return std::make_shared<CommonDiListenedSongs>(c->get<lirva::LirvaService>());
        },
        {ServiceKey::of<lirva::LirvaService>()});
    container.registerSingletonAsync<RecentPlays>(
        [c]() -> QCoro::Task<std::shared_ptr<RecentPlays>> { co_return commonDiBuildRecents(c); },
        {ServiceKey::of<lirva::LirvaService>()});
    if (messenger != nullptr) {
        // Both needs matter: the audio hooks take hold of the facade once, at build time, and the
        // recents must be ready before the first song is reported.
        container.registerSingletonAsync<AudioService>(
            [c, messenger, environment]() -> QCoro::Task<std::shared_ptr<AudioService>> {
                co_return commonDiBuildAudio(c, *messenger, environment);
            },
            {ServiceKey::of<lirva::LirvaService>(), ServiceKey::of<RecentPlays>()});
    }
    // Haptics read their level from the stored settings once those are up;
    // a container without the settings (a test of these services alone)
    // has no haptics.
    if (!container.isRegistered<settings::SettingsStore>()) {
        return;
    }
    // The store is what the haptics read, but the settings service is waited for when present, so
    // that the stored level has been brought up first.
    std::vector<ServiceKey> needsSettings;
    if (container.isRegistered<settings::SettingsService>()) {
        needsSettings.push_back(ServiceKey::of<settings::SettingsService>());
    }
    container.registerSingletonAsync<VibrationService>(
        [c]() -> QCoro::Task<std::shared_ptr<VibrationService>> {
            co_return std::make_shared<VibrationService>(*c->get<settings::SettingsStore>());
        },
        needsSettings);
}

// Builds the audio service's way out to the other services. Everything but the statistic is looked
// up or sent at call time, and nothing here makes the audio service wait for a backend answer
// except the song lookup it awaits itself.
AudioServiceHooks CommonDi::audioHooks(ServiceContainer &container,
                                       toolkit::BinaryMessenger &messenger) {
    ServiceContainer *c = &container;
    AudioServiceHooks hooks;
    // Decided once: if the facade is not registered yet, postStatistic stays unset and the audio
    // service posts nothing, even if a facade appears later. The captured pointer keeps the facade
    // alive as long as the hooks.
    if (container.isRegistered<lirva::LirvaService>()) {
        const std::shared_ptr<lirva::LirvaService> facade = container.get<lirva::LirvaService>();
        hooks.postStatistic = [facade](apple::SongPtr song, QString storefront,
                                       std::optional<QString> playlistId) {
            utils::spawn(facade->addStatisticSongs(std::move(song), std::move(storefront),
                                                   std::move(playlistId)));
        };
    }
    hooks.songsById = [c](QString id) { return commonDiSongsById(c, std::move(id)); };
    hooks.recentSong = [c](const QString &id) {
        if (c->isRegistered<RecentPlays>()) {
            c->get<RecentPlays>()->song(id);
        }
    };
    hooks.offerSubscription =
        [channel = toolkit::MethodChannel(
             messenger, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kMusic))]() {
            utils::spawn(commonDiOfferSubscription(channel));
        };
    hooks.storefront = [c]() { return commonDiStorefront(c); };
    hooks.analytics = [c](const QString &name) {
        if (c->isRegistered<reporting::AnalyticService>()) {
            utils::spawn(c->get<reporting::AnalyticService>()->logEventAsync(name));
        }
    };
    return hooks;
}

// Unlike the callbacks above, this accessor and the ones below for the saver, the storage and the
// facade do not test for registration first; call them only once the service is registered and
// ready.
std::shared_ptr<AudioService> CommonDi::audioService(const ServiceContainer &container) {
    return container.get<AudioService>();
}

// Returns a reference after the temporary shared pointer is gone, so it is valid only while the
// container or another owner keeps the scheduler. A scheduler registered there replaces the Qt one
// for the audio service, but the task storage, saver and manager use the Qt one regardless.
utils::Scheduler &CommonDi::scheduler(const ServiceContainer &container) {
    if (container.isRegistered<utils::Scheduler>()) {
        return *container.get<utils::Scheduler>();
    }
    return utils::QtScheduler::instance();
}

std::shared_ptr<cache_base::TaskSaver> CommonDi::taskSaver(const ServiceContainer &container) {
    return container.get<cache_base::TaskSaver>();
}

// Hands out the task database as its base type, sharing ownership with the container.
std::shared_ptr<cache::DriftManager> CommonDi::taskCacheManager(const ServiceContainer &container) {
    return container.get<cache::TaskDriftManager>();
}

std::shared_ptr<lirva::LirvaService> CommonDi::lirvaService(const ServiceContainer &container) {
    return container.get<lirva::LirvaService>();
}

} // namespace lirva::app::services::common::di
