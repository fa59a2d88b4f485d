/*
 * Wires the account sign-in into the service container. The base scope makes a chain of
 * asynchronous singletons, database, storage and store, where each later one names the one before
 * it as a dependency, and a lazy provider on top. The user scope adds lazy blocs and the start
 * routing, which pull each other in at first use: the routing asks for the auth bloc, that one for
 * the login bloc, and that one for the provider. Many callbacks hold the bare container pointer
 * and look services up when they run, so the container must outlive them.
 */
#include "app/core/sign_in/auth_di.h"

#include "app/auth/apple/auth_apple_di.h"
#include "app/auth/apple/auth_apple_provider.h"
#include "app/auth/apple/music_reauthorizer.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/auth/lirva/auth_lirva_di.h"
#include "app/auth/lirva/auth_lirva_provider.h"
#include "app/auth/lirva/auth_lirva_repository.h"
#include "app/auth/sign_in/auth_bloc.h"
#include "app/auth/sign_in/auth_navigate.h"
#include "app/auth/sign_in/auth_provider.h"
#include "app/auth/sign_in/auth_storage.h"
#include "app/auth/sign_in/auth_store.h"
#include "app/auth/sign_in/host_secure_storage.h"
#include "app/auth/sign_in/login_bloc.h"
#include "app/base/config/app_settings.h"
#include "app/base/config/base_preferences.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/initial_route_resolver.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/components/custom_snack_bar.h"
#include "app/core/share_link/share_link_di.h"
#include "app/core/sign_in/sign_in_pages.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_di.h"
#include "app/services/common/audio_service.h"
#include "app/services/common/di/legacy_http_context.h"
#include "app/services/http_client_base/http_client_base.h"
#include "app/services/http_client_base/retry_runner.h"
#include "app/services/http_service_base/http_service.h"
#include "app/services/network/https/https_exception.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/reporting/error_service.h"
#include "app/services/settings/settings_service.h"
#include "app/services/settings/settings_store.h"
#include "app/services/translate_service.h"
#include "cache/feature_databases.h"
#include "toolkit/binary_messenger.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"
#include "utils/random_source.h"
#include "utils/spawn.h"

#include <QtCore/QDir>

namespace lirva::app::core::sign_in {

namespace {

using base::di::ServiceContainer;
using base::di::ServiceKey;
namespace sign = auth::sign_in;

const QString kAuthDiLogger = QStringLiteral("flowAuth");

// The legacy road to the music service's web API, owned by the provider's
// registration: the storefront lookups go through it.
struct AuthDiWeb {
    AuthDiWeb(ServiceContainer &container, utils::Logger &logger,
              services::http_client_base::HttpClientBase::Settings settings,
              services::http_service_base::HttpService::Config config)
        : context(container, logger)
        , client(utils::QtScheduler::instance(), logger, std::move(settings))
        , runner(utils::QtScheduler::instance(), random)
        , http(client, context, runner, utils::QtScheduler::instance(), logger, std::move(config)) {
    }

    // The order of these members is the order of construction: runner is given random, and http is
    // given client, context and runner, so each has to stand below what it takes. random is absent
    // from the initialiser list but is still ready before runner. Destruction goes the other way,
    // http first.
    services::common::di::LegacyHttpContext context;
    services::http_client_base::HttpClientBase client;
    utils::SystemRandomSource random;
    services::http_client_base::RetryRunner runner;
    services::http_service_base::HttpService http;
};

// A forced refresh of the product account token, awaited by nobody.
QCoro::Task<void> authDiRefreshAccount(std::shared_ptr<auth::lirva::AuthLirvaProvider> provider) {
    // The task is spawned with nobody to receive an exception, so a failure ends here as a log
    // entry. The provider is a by-value parameter: the coroutine's frame keeps it alive across the
    // await.
    try {
        (void)co_await provider->getToken(false, true);
    } catch (const std::exception &) {
        services::network::logCaughtFailure(
            utils::LoggerDi::logger(kAuthDiLogger), QStringLiteral("account token refresh failed"),
            std::current_exception(), QString::fromLatin1(sign::AuthProvider::kTag));
    }
}

// Takes the environment from the app settings, not from the scope's registration. The answer
// travels to the auth bloc inside the start event.
bool authDiConfigTest(const ServiceContainer &container) {
    const base::di::Environment environment = base::config::AppSettingsDi::environment(container);
    return base::di::usesLocalDeviceId(environment);
}

std::shared_ptr<AuthDiWeb> authDiBuildWeb(ServiceContainer &container, utils::Logger &logger,
                                          base::di::Environment environment) {
    // Both structures keep their default addresses when the settings are not registered or have no
    // configuration loaded; only the environment text is set in every case.
    services::http_client_base::HttpClientBase::Settings settings;
    services::http_service_base::HttpService::Config config;
    config.environmentText = base::di::environmentText(environment);
    if (container.isRegistered<base::config::AppSettings>()) {
        if (const auto loaded = container.get<base::config::AppSettings>()->config()) {
            // The version-1 base: "<base>/v1/".
            const auto &music = loaded->appleApi;
            // A url of "base/" with version "v1" gives "base/v1/". With a null or empty version
            // nothing is appended and the url is used as it is. No slash is put between the two
            // parts, so the url has to bring its own.
            settings.musicApiBase = music.url() + (music.version && !music.version->isEmpty()
                                                       ? *music.version + QLatin1Char('/')
                                                       : QString());
            config.musicApiBase = settings.musicApiBase;
            config.lirvaBaseUrl = loaded->lirvaApi.url();
        }
    }
    return std::make_shared<AuthDiWeb>(container, logger, std::move(settings), std::move(config));
}

// The factory behind the lazy provider. The store, the audio service and the translate service are
// fetched without a check, so they must be registered before the provider is first asked for. The
// account provider, the analytics and the auth bloc are looked up at each call instead, and their
// callbacks do nothing while these are not registered.
std::shared_ptr<sign::AuthProvider> authDiBuildProvider(ServiceContainer *c,
                                                        base::di::Environment environment) {
    utils::Logger &logger = utils::LoggerDi::logger(kAuthDiLogger);
    const std::shared_ptr<AuthDiWeb> web = authDiBuildWeb(*c, logger, environment);
    const std::shared_ptr<services::common::AudioService> audio =
        c->get<services::common::AudioService>();
    sign::AuthProviderDeps deps;
    // A raw pointer, and the store is not among the things Held keeps below: its lifetime rests on
    // the container's own singleton.
    deps.store = AuthDi::store(*c).get();
    deps.audio = audio.get();
    deps.web = &web->http;
    deps.scheduler = &utils::QtScheduler::instance();
    deps.logger = &logger;
    deps.texts = c->get<services::TranslateService>()->localization();
    // The captured pointer is used before the first suspension only. A lambda's captures live in
    // the lambda object and not in the coroutine's frame, so after an await a coroutine like this
    // may count on its locals and parameters alone. The other coroutine lambdas here keep to the
    // same rule.
    deps.developerToken = [c]() -> QCoro::Task<QString> {
        const auto provider = auth::apple::AuthAppleDi::provider(*c);
        QString token = co_await provider->getDeveloperTokenAsync();
        co_return token;
    };
    // Returns at once: the refresh runs on its own, and the caller learns nothing of its outcome.
    deps.refreshAccountToken = [c]() {
        if (!c->isRegistered<auth::lirva::AuthLirvaProvider>()) {
            return;
        }
        utils::spawn(authDiRefreshAccount(c->get<auth::lirva::AuthLirvaProvider>()));
    };
    // Unlike the error report below, this one can be awaited to its end. Without analytics the
    // task simply completes.
    deps.logEvent = [c](QString name, toolkit::Value parameters) -> QCoro::Task<void> {
        if (c->isRegistered<services::reporting::AnalyticService>()) {
            const auto analytics = c->get<services::reporting::AnalyticService>();
            co_await analytics->logEventAsync(std::move(name), std::move(parameters));
        }
    };
    deps.reportAuthError = [c](toolkit::Value report) {
        if (c->isRegistered<services::reporting::AnalyticService>()) {
            utils::spawn(
                c->get<services::reporting::AnalyticService>()->authErrorAsync(std::move(report)));
        }
    };
    // A sign-in can succeed before the user scope has registered the auth bloc; the event is then
    // dropped. When the bloc is registered but not made yet, this call makes it.
    deps.signedIn = [c]() {
        if (c->isRegistered<sign::AuthBloc>()) {
            AuthDi::bloc(*c)->add(std::make_shared<sign::AuthSuccessEvent>());
        }
    };
    // True for the plain test environment alone; the integration test environment gets false here.
    deps.testEnvironment =
        base::config::AppSettingsDi::environment(*c) == base::di::Environment::test;
    auto provider = std::make_shared<sign::AuthProvider>(std::move(deps));
    // The provider keeps the web road and the playback services it calls.
    struct Held {
        // The provider stands last so that it is destroyed first: its deps hold raw pointers into
        // web and audio, which therefore stay valid until it is gone.
        std::shared_ptr<AuthDiWeb> web;
        std::shared_ptr<services::common::AudioService> audio;
        std::shared_ptr<sign::AuthProvider> provider;
    };
    auto held = std::make_shared<Held>(Held{web, audio, provider});
    // The aliasing constructor gives a pointer that points at the provider but counts references
    // on held. Whoever keeps it also keeps the web road and the audio service; returning the plain
    // provider pointer would let both go at the end of this function.
    return std::shared_ptr<sign::AuthProvider>(held, held->provider.get());
}

// The re-authoriser's way into the interactive sign-in.
class AuthDiMusicSignIn final : public auth::apple::MusicSignIn {
public:
    // Only the container pointer is stored, so this object can be registered at once without
    // making the provider or the auth bloc.
    explicit AuthDiMusicSignIn(ServiceContainer &container) : container_(&container) {}
    QCoro::Task<bool> authenticateAsync() override {
        const auto provider = AuthDi::provider(*container_);
        // The local shared pointer keeps the provider, and the web road held with it, alive for as
        // long as the interactive sign-in takes.
        const bool signedIn = co_await provider->authenticateAsync();
        co_return signedIn;
    }
    void notifyAuthSuccess() override {
        // No registration check is needed: the scope that registers this object registers the auth
        // bloc before it.
        AuthDi::bloc(*container_)->add(std::make_shared<sign::AuthSuccessEvent>());
    }

private:
    ServiceContainer *container_;
};

// The start-up sequence routes through the sign-in's start routing.
class AuthDiInitialRoute final : public base::navigation::InitialRouteResolver {
public:
    explicit AuthDiInitialRoute(ServiceContainer &container) : container_(&container) {}
    QCoro::Task<void> resolveInitialRouteAsync() override {
        // The first use makes the routing, and with it the auth bloc it listens to, so both exist
        // before the initial route is resolved.
        const auto navigate = AuthDi::navigate(*container_);
        co_await navigate->resolveInitialRouteAsync();
    }

private:
    ServiceContainer *container_;
};

std::shared_ptr<auth::lirva::SecureStorage> authDiSecrets(ServiceContainer &container,
                                                          base::di::Environment environment) {
    // The test environments never touch the user's secret store.
    if (base::di::usesLocalDeviceId(environment) ||
        !container.isRegistered<toolkit::BinaryMessenger>()) {
        // The memory store also serves when no messenger is registered, since the host's store
        // cannot be made without one.
        return std::make_shared<auth::lirva::MemorySecureStorage>();
    }
    return std::make_shared<sign::HostSecureStorage>(*container.get<toolkit::BinaryMessenger>(),
                                                     utils::QtScheduler::instance(),
                                                     utils::LoggerDi::logger(kAuthDiLogger));
}

} // namespace

sign::AuthBlocHooks AuthDi::blocHooks(ServiceContainer &container) {
    // The auth bloc's factory calls this while the bloc is still being made. The hooks may ask for
    // the bloc because they run later; asking for it in this function's own body would enter the
    // factory again.
    ServiceContainer *c = &container;
    sign::AuthBlocHooks hooks;
    hooks.listen = [c]() {
        if (c->isRegistered<services::common::AudioService>()) {
            c->get<services::common::AudioService>()->listen();
        }
    };
    // Signed in: this computer offers itself as an owner playback device.
    hooks.registerOwnerDevice = [c]() { share_link::ShareLinkDi::registerOwnerDevice(*c); };
    hooks.leaveIntro = [c]() {
        const auto home = base::navigation::NavigationDi::homeI(*c);
        // The login page is opened first, then the routing is applied by hand to the state the
        // bloc already has, instead of waiting for its next change.
        base::navigation::LoginNavigate::open(*home);
        AuthDi::navigate(*c)->route(AuthDi::bloc(*c)->state());
    };
    // A sign-out here is a failed (re-)authorisation with the music
    // service, never a choice of the user: the saved queue stays. It is
    // filed under its account, so another account never restores it.
    hooks.signedOut = {};
    return hooks;
}

void AuthDi::registerServiceBaseScope(ServiceContainer &container,
                                      base::di::Environment environment) {
    ServiceContainer *c = &container;
    // An empty dataFolder_ means the application's own data folder. The result is copied into the
    // factory, which then needs nothing of this delegate when it runs.
    const QString folder =
        dataFolder_.isEmpty() ? base::config::applicationDataFolder() : dataFolder_;
    container.registerSingletonAsync<cache::AuthDriftManager>(
        [folder]() -> QCoro::Task<std::shared_ptr<cache::AuthDriftManager>> {
            // The folder has to exist before the database is opened in it; mkpath also makes
            // missing parents and accepts a folder that is already there.
            QDir().mkpath(folder);
            co_return std::make_shared<cache::AuthDriftManager>(folder,
                                                                utils::QtScheduler::instance());
        });
    // The dependency list at the end of the call is what lets the factory fetch the database with
    // a plain get. Keep the list in step with what the factory reads; the store's registration
    // below works the same way.
    container.registerSingletonAsync<sign::AuthStorage>(
        [c, environment]() -> QCoro::Task<std::shared_ptr<sign::AuthStorage>> {
            co_return std::make_shared<sign::AuthStorage>(*c->get<cache::AuthDriftManager>(),
                                                          authDiSecrets(*c, environment),
                                                          utils::LoggerDi::logger(kAuthDiLogger));
        },
        {ServiceKey::of<cache::AuthDriftManager>()});
    container.registerSingletonAsync<sign::AuthStore>(
        [c]() -> QCoro::Task<std::shared_ptr<sign::AuthStore>> {
            // The language goes in as a function, so each call gives the one in use at that
            // moment, and "en" as long as no translate service is registered.
            co_return std::make_shared<sign::AuthStore>(c->get<sign::AuthStorage>(), [c]() {
                return c->isRegistered<services::TranslateService>()
                           ? c->get<services::TranslateService>()->languageCode()
                           : QStringLiteral("en");
            });
        },
        {ServiceKey::of<sign::AuthStorage>()});
    // Both keys lead to the same object: the store's pointer is only converted to the reader type,
    // so readers see what the store holds.
    container.registerLazySingleton<auth::AuthStoreReader>([c]() { return AuthDi::store(*c); });
    // Made at first use: the playback services and the music service's
    // developer token register after this scope's first delegates.
    container.registerLazySingleton<sign::AuthProvider>(
        [c, environment]() { return authDiBuildProvider(c, environment); });
}

void AuthDi::registerScreenBaseScope(ServiceContainer &container) {
    registerIntroPage(container);
}

void AuthDi::registerScreenUserScope(ServiceContainer &container,
                                     base::di::Environment environment) {
    ServiceContainer *c = &container;
    // In environments with a local device id the bloc is made without a start event, and nothing
    // in its factory sets the check going.
    const bool startCheck = !base::di::usesLocalDeviceId(environment);
    container.registerLazySingleton<sign::AuthBloc>([c, startCheck]() {
        // The login bloc first: the start-up check tells it when it is over.
        const std::shared_ptr<sign::LoginBloc> login = LoginDi::bloc(*c);
        // The provider and the store are passed by dereferencing, without a share in their
        // ownership, so the container's singletons must outlast the bloc. The login bloc is passed
        // as a shared pointer.
        auto bloc = std::make_shared<sign::AuthBloc>(*AuthDi::provider(*c), *AuthDi::store(*c),
                                                     login, AuthDi::blocHooks(*c));
        if (startCheck) {
            // Worked out now, so the delayed call below needs nothing from the container.
            const bool configTest = authDiConfigTest(*c);
            // The queued call must not keep the bloc alive. If the bloc is gone by the next turn,
            // lock() gives null and no event is added.
            std::weak_ptr<sign::AuthBloc> weak = bloc;
            // On the next turn of the loop, once the bloc is handed over.
            utils::QtScheduler::instance().schedule(0, nullptr, [weak, configTest]() {
                if (const auto alive = weak.lock()) {
                    alive->add(std::make_shared<sign::AuthStartAuthEvent>(configTest));
                }
            });
        }
        return bloc;
    });
    container.registerLazySingleton<sign::AuthNavigate>([c]() {
        sign::AuthNavigateHooks hooks;
        // Without a settings store the answer is false, so the intro counts as not seen.
        hooks.introSeen = [c]() {
            return c->isRegistered<services::settings::SettingsStore>() &&
                   c->get<services::settings::SettingsStore>()->intro();
        };
        hooks.configTestEnvironment = [c]() {
            return base::config::AppSettingsDi::environment(*c) == base::di::Environment::test;
        };
        // Looked up once, when the routing is made, and held by the hook from then on. Current
        // play has to be registered before the first use of the routing for its cached state to be
        // loaded on entering home.
        std::shared_ptr<playback::CurrentPlayBloc> currentPlay;
        if (c->isRegistered<playback::CurrentPlayBloc>()) {
            currentPlay = c->get<playback::CurrentPlayBloc>();
        }
        hooks.enterHome = [currentPlay]() {
            // The host's player needs no start on this desktop.
            utils::LoggerDi::logger(QStringLiteral("serviceCommon"))
                .i(QStringLiteral("initPlayerAsync"), QStringLiteral("AudioService"));
            if (currentPlay) {
                // Spawned and not awaited, so entering home does not wait for the cache.
                utils::spawn(currentPlay->loadFromCache());
            }
        };
        auto navigate = std::make_shared<sign::AuthNavigate>(
            *AuthDi::bloc(*c), base::navigation::NavigationDi::homeI(*c),
            utils::QtScheduler::instance(), std::move(hooks));
        // Subscribing comes before the return so that no state is missed. If the bloc was made
        // just above, its start event is still queued for the next turn of the loop, and the
        // routing is listening by then.
        navigate->subscribe();
        return navigate;
    });
    // These two are made at once, unlike the lazy blocs above: they hold nothing but the container
    // pointer, and making them starts no sign-in work.
    container.registerSingleton<base::navigation::InitialRouteResolver>(
        std::make_shared<AuthDiInitialRoute>(container));
    container.registerSingleton<auth::apple::MusicSignIn>(
        std::make_shared<AuthDiMusicSignIn>(container));
}

std::shared_ptr<sign::AuthStore> AuthDi::store(const ServiceContainer &container) {
    return container.get<sign::AuthStore>();
}

std::shared_ptr<sign::AuthProvider> AuthDi::provider(const ServiceContainer &container) {
    // The first call runs authDiBuildProvider; later calls share its result. Holding the returned
    // pointer keeps the web road alive too.
    return container.get<sign::AuthProvider>();
}

std::shared_ptr<sign::AuthBloc> AuthDi::bloc(const ServiceContainer &container) {
    // Works only once the user scope is registered. Code that may run earlier, such as the
    // provider's signedIn callback, checks isRegistered first.
    return container.get<sign::AuthBloc>();
}

std::shared_ptr<sign::AuthNavigate> AuthDi::navigate(const ServiceContainer &container) {
    return container.get<sign::AuthNavigate>();
}

void LoginDi::registerScreenBaseScope(ServiceContainer &container) {
    registerLoginPage(container);
}

void LoginDi::registerScreenUserScope(ServiceContainer &container,
                                      base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    // This factory must not ask for the auth bloc: the auth bloc's factory asks for this one
    // first, and the two would call each other without end.
    container.registerLazySingleton<sign::LoginBloc>([c]() {
        sign::LoginBlocDeps deps;
        // A raw pointer: the container's singleton keeps the provider alive, not the login bloc.
        deps.provider = AuthDi::provider(*c).get();
        deps.startTrialPending = [c]() -> QCoro::Task<bool> {
            if (!c->isRegistered<services::settings::SettingsService>()) {
                // Without a settings service no trial counts as pending.
                co_return false;
            }
            // The local pointer keeps the settings service alive while the answer is awaited.
            const auto settings = c->get<services::settings::SettingsService>();
            const bool pending = co_await settings->startTrial();
            co_return pending;
        };
        // The two steps are independent: the trial flag is set and the analytics are told, each
        // only if its own service is registered.
        deps.finishTrial = [c]() {
            if (c->isRegistered<services::settings::SettingsService>()) {
                c->get<services::settings::SettingsService>()->setStartTrial();
            }
            if (c->isRegistered<services::reporting::AnalyticService>()) {
                c->get<services::reporting::AnalyticService>()->trialFinish();
            }
        };
        return std::make_shared<sign::LoginBloc>(std::move(deps));
    });
}

std::shared_ptr<sign::LoginBloc> LoginDi::bloc(const ServiceContainer &container) {
    return container.get<sign::LoginBloc>();
}

} // namespace lirva::app::core::sign_in
