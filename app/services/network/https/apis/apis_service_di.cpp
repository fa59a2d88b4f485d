/*
 * Registers the five API resolvers and the HTTP services built on them in the service container.
 * registerServiceBaseScope reads the configuration, settles one client environment, registers the
 * resolvers, then hands each service's definition to apisRegister or lets a module register its
 * own instead. Resolvers come before the services that use them because apisRegister fetches the
 * resolver at once, while auth providers are looked up only when a request asks for headers. Each
 * service built here gets its own HTTP client, error interceptor and cache store, but services on
 * the same API share one resolver.
 */
#include "app/services/network/https/apis/apis_service_di.h"

#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/services/network/https/apis/auth_provider_base.h"
#include "app/services/network/https/apis/backend_services.h"
#include "app/services/network/https/apis/realtime_token_source.h"
#include "app/services/network/https/error_interceptors.h"
#include "app/services/network/https/response_cache_store.h"
#include "utils/lazy.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

#include <stdexcept>
#include <type_traits>

namespace lirva::app::services::network {

namespace {

using base::config::ApiPath;
using base::di::ServiceContainer;

// These names are both the registration keys and the lookup keys of the getters at the end.
const QString kAppleApi = QStringLiteral("_appleApi");
const QString kLirvaApi = QStringLiteral("_lirvaApi");
const QString kSpotifyApi = QStringLiteral("_spotifyApi");
const QString kSpotifyBase = QStringLiteral("_spotifyBase");
const QString kSpotifyPartner = QStringLiteral("_spotifyPartner");

// Which headers a service's requests carry in each mode.
enum class ApisHeaders {
    none,          // no credential step at all
    provider,      // the provider's anonymous and authorised headers
    anonymousOnly, // the provider's anonymous headers in both modes
    noAuthorized   // anonymous headers; nothing in authorised mode
};

// Filled by position in registerServiceBaseScope, so reordering the fields changes what each
// registration means. A provider name is required whenever `headers` is not `none`: the header
// sources dereference the holder, which exists only when `provider` is set.
struct ApisServiceDef {
    QString instanceName;
    // Empty: no resolver.
    QString resolver;
    ApisHeaders headers = ApisHeaders::none;
    const char *provider = nullptr;
    QString tag;
    // An extra-headers step that adds nothing.
    bool emptyExtraHeaders = false;
};

// The provider, looked up on first use and kept; nothing (logged by the
// holder) while it is not registered, and the next request asks again.
using ApisProviderHolder = utils::Lazy<std::shared_ptr<AuthProviderBase>>;

// Builds a source that asks the provider for headers on each call; only the provider lookup is
// kept, not its answer. The sources of one service share a holder, so a single successful lookup
// serves both modes.
HeadersSource apisHeadersFrom(std::shared_ptr<ApisProviderHolder> holder, bool authorized) {
    return [holder, authorized]() -> QCoro::Task<std::optional<HttpHeaders>> {
        const std::optional<std::shared_ptr<AuthProviderBase>> provider = holder->valueOrDefault();
        // An empty optional and a null pointer both count as no provider. The exception is kept in
        // the task and reaches whoever awaits it, so a missing provider shows up as a failure and
        // not as an absence of headers.
        if (!provider || !*provider) {
            throw std::runtime_error("The service's auth provider is not registered");
        }
        // This copy lives in the coroutine's frame: the provider stays alive while its answer is
        // awaited, and nothing after the suspension reads the lambda's captures.
        std::shared_ptr<AuthProviderBase> held = *provider;
        QCoro::Task<std::optional<HttpHeaders>> asking =
            authorized ? held->authorizedBearer() : held->anonymousBearer();
        std::optional<HttpHeaders> headers = co_await std::move(asking);
        co_return headers;
    };
}

// Differs from an empty HeadersSource: this one can be called and answers that there are no
// headers.
HeadersSource apisNoHeaders() {
    return []() -> QCoro::Task<std::optional<HttpHeaders>> { co_return std::nullopt; };
}

// None while no backend auth service is registered (the import then polls).
QCoro::Task<std::optional<QString>> apisRealtimeToken(ServiceContainer *where,
                                                      std::optional<QString> channel) {
    // Checked on every call, so a token source registered after the services is found the next
    // time a token is asked for.
    if (!where->isRegistered<RealtimeTokenSource>()) {
        co_return std::nullopt;
    }
    const std::shared_ptr<RealtimeTokenSource> source = where->get<RealtimeTokenSource>();
    std::optional<QString> token = co_await source->realtimeToken(std::move(channel));
    co_return token;
}

// Registers `Service` under its instance name with a factory that wires up its client. The
// resolver must already be in the container, as it is fetched here and not in the factory; the
// provider may come later, as only its name is taken now.
template <typename Service, typename ErrorInterceptor>
void apisRegister(ServiceContainer &container, const ClientEnvironment &environment,
                  const ApisServiceDef &def) {
    // The provider lookup and the realtime token callback keep this plain pointer and can run long
    // after this call, so the container has to outlive the services.
    ServiceContainer *where = &container;
    std::shared_ptr<ApisProviderHolder> holder;
    if (def.provider != nullptr) {
        const QString providerName = QString::fromLatin1(def.provider);
        holder = std::make_shared<ApisProviderHolder>(
            [where, providerName]() { return where->get<AuthProviderBase>(providerName); });
    }
    std::shared_ptr<ApiResolverService> resolver;
    if (!def.resolver.isEmpty()) {
        resolver = container.get<ApiResolverService>(def.resolver);
    }
    // `environment` and `def` are captured by value because they arrive as references, and the
    // callers below pass `def` as a temporary that is gone once this function returns.
    container.registerSingletonAsync<Service>(
        [environment, def, holder, resolver, where]() -> QCoro::Task<std::shared_ptr<Service>> {
            utils::Logger &logger = utils::LoggerDi::logger(QStringLiteral("serviceHttp"));
            auto parser = std::make_shared<const HttpsExceptionParser>(&logger);
            std::vector<std::unique_ptr<BaseErrorInterceptor>> errors;
            errors.push_back(std::make_unique<ErrorInterceptor>(parser));
            // Both sources stay empty in the `none` case and go to the client builder like that.
            HeadersSource anonymous;
            HeadersSource authorized;
            switch (def.headers) {
            case ApisHeaders::none:
                break;
            case ApisHeaders::provider:
                anonymous = apisHeadersFrom(holder, false);
                authorized = apisHeadersFrom(holder, true);
                break;
            case ApisHeaders::anonymousOnly:
                anonymous = apisHeadersFrom(holder, false);
                authorized = apisHeadersFrom(holder, false);
                break;
            case ApisHeaders::noAuthorized:
                anonymous = apisHeadersFrom(holder, false);
                authorized = apisNoHeaders();
                break;
            }
            std::unique_ptr<HttpClient> client = HttpClientBuilder(logger).build(
                environment, ApisServiceDi::cacheOptions(), std::move(errors), anonymous,
                authorized, def.emptyExtraHeaders ? apisNoHeaders() : HeadersSource());
            // Only the playlist import is given a realtime setup; `if constexpr` keeps this
            // construction from being compiled for the other services.
            if constexpr (std::is_same_v<Service, PlaylistSpotifyHttpsService>) {
                // Realtime tokens through the backend's auth service.
                PlaylistSpotifyRealtimeSetup realtime;
                // Passing `where` and the channel as arguments puts them in the frame of the
                // called coroutine, which then does not depend on this lambda staying alive.
                realtime.token = [where](std::optional<QString> channel) {
                    return apisRealtimeToken(where, std::move(channel));
                };
                co_return std::make_shared<Service>(resolver, std::move(client), def.tag, logger,
                                                    std::move(realtime));
            } else {
                co_return std::make_shared<Service>(resolver, std::move(client), def.tag, logger);
            }
        },
        {}, def.instanceName);
}

std::shared_ptr<ApiResolverService> apisResolver(const base::config::ApiBase &base,
                                                 std::map<ApiPath, QString> paths) {
    return std::make_shared<ApiResolverService>(base, std::move(paths));
}

} // namespace

CacheOptions ApisServiceDi::cacheOptions() {
    CacheOptions options;
    // Each request's own policy decides (set per request by the service base).
    options.policy = ResponseCachePolicy::standard;
    options.store = std::make_shared<ResponseCacheStore>();
    // 60 × 60 × 1000 ms, one hour.
    options.maxStaleMs = 3'600'000;
    options.allowPostMethod = false;
    return options;
}

void ApisServiceDi::registerServiceBaseScope(ServiceContainer &container,
                                             base::di::Environment environment) {
    // The same services are registered in every environment.
    Q_UNUSED(environment);
    // Settings are optional: when they are not registered or hold no configuration, the rest of
    // the method works from an empty one.
    const std::shared_ptr<base::config::AppSettings> settings =
        container.isRegistered<base::config::AppSettings>()
            ? container.get<base::config::AppSettings>()
            : nullptr;
    const base::config::AppConfig config =
        settings && settings->config() ? *settings->config() : base::config::AppConfig::empty();
    ClientEnvironment client;
    // A given environment is taken whole, so neither the music API host nor the version headers
    // are filled in from the configuration; only a missing scheduler is still supplied below.
    if (m_environment) {
        client = *m_environment;
    } else {
        client.musicApiHost = config.appleApi.domain;
        client.versionHeaders = m_version;
        // The site address is derived only when it is empty, an app version is present and a
        // backend domain is configured. With a version but no domain it stays empty; an address
        // given by the caller is kept.
        if (client.versionHeaders.productSiteAddress.isEmpty() &&
            !client.versionHeaders.appVersion.isEmpty() && !config.lirvaApi.domain.isEmpty()) {
            client.versionHeaders.productSiteAddress = config.lirvaApi.baseUrl();
        }
    }
    // Applies to both branches above, so the services and the modules receive a client environment
    // with a scheduler.
    if (client.scheduler == nullptr) {
        client.scheduler = &utils::QtScheduler::instance();
    }

    apisRegister<AppOverheadHttpsService, AppOverheadErrorInterceptor>(
        container, client,
        {QStringLiteral("_AppOverheadHttpsDiDelegate"),
         {},
         ApisHeaders::none,
         nullptr,
         QStringLiteral("AppOverheadHttpsService")});

    // Each resolver serves only the paths listed for it. Here `meRating` gives "me/ratings" on the
    // music API's base, while `token`, which is listed for the backend only, throws
    // UnmappedApiPathError.
    container.registerSingleton<ApiResolverService>(
        apisResolver(config.appleApi, {{ApiPath::playlist, QStringLiteral("playlist")},
                                       {ApiPath::meLibrary, QStringLiteral("me/library")},
                                       {ApiPath::catalog, QStringLiteral("catalog")},
                                       {ApiPath::meRating, QStringLiteral("me/ratings")}}),
        kAppleApi);
    // The same logical path can have another segment elsewhere: `playlists` is "spotify/playlists"
    // here and "playlists" under the Spotify API, so a request depends on which resolver its
    // service holds.
    container.registerSingleton<ApiResolverService>(
        apisResolver(config.lirvaApi, {{ApiPath::spotify, QStringLiteral("spotify")},
                                       {ApiPath::playlists, QStringLiteral("spotify/playlists")},
                                       {ApiPath::token, QStringLiteral("token")},
                                       {ApiPath::auth, QStringLiteral("auth")}}),
        kLirvaApi);
    container.registerSingleton<ApiResolverService>(
        apisResolver(config.spotifyApi, {{ApiPath::playlists, QStringLiteral("playlists")},
                                         {ApiPath::playlist, QStringLiteral("playlist")},
                                         {ApiPath::albums, QStringLiteral("albums")},
                                         {ApiPath::tracks, QStringLiteral("tracks")}}),
        kSpotifyApi);
    container.registerSingleton<ApiResolverService>(
        apisResolver(config.spotifyBase, {{ApiPath::playlist, QStringLiteral("playlist")},
                                          {ApiPath::getToken, QStringLiteral("get_access_token")}}),
        kSpotifyBase);
    container.registerSingleton<ApiResolverService>(
        apisResolver(config.spotifyPartner, {{ApiPath::partnerSpotify, QStringLiteral("query")}}),
        kSpotifyPartner);

    // Providers have to be registered under exactly these names, or the lookup on the first
    // request that needs headers finds nothing.
    const char *apple = AuthProviderBase::kAuthAppleProvider;
    const char *lirva = AuthProviderBase::kAuthLirvaProvider;
    const char *spotify = AuthProviderBase::kAuthSpotifyProvider;
    // Goes through the backend's resolver and the backend's provider, not Spotify's, and asks for
    // anonymous headers even in authorised mode.
    apisRegister<PlaylistSpotifyHttpsService, PlaylistSpotifyErrorInterceptor>(
        container, client,
        {QStringLiteral("PlaylistSpotifyHttpsDi"), kLirvaApi, ApisHeaders::anonymousOnly, lirva,
         QStringLiteral("PlaylistSpotifyHttpsService"), true});
    // An empty module tests false and leaves the plain services in place. A module that is set has
    // to register both names itself, since the whole else branch is skipped.
    if (m_modules.authSpotify) {
        m_modules.authSpotify(container, client);
    } else {
        // These two share an error interceptor and a tag and differ in type, name and resolver:
        // the first calls the Spotify base, the second the backend.
        apisRegister<AuthSpotifyHttpsService, AuthSpotifyErrorInterceptor>(
            container, client,
            {QStringLiteral("_authSpotifyHttpsService"), kSpotifyBase, ApisHeaders::none, nullptr,
             QStringLiteral("AuthSpotifyHttpService")});
        apisRegister<AuthSpotifyLirvaHttpsService, AuthSpotifyErrorInterceptor>(
            container, client,
            {QStringLiteral("_authSpotifyLirvaHttpsService"), kLirvaApi, ApisHeaders::none, nullptr,
             QStringLiteral("AuthSpotifyHttpService")});
    }
    apisRegister<PartnerSpotifyHttpsService, PartnerSpotifyErrorInterceptor>(
        container, client,
        {QStringLiteral("_partnerSpotifyHttpsService"), kSpotifyPartner, ApisHeaders::provider,
         spotify, QStringLiteral("_PartnerSpotifyHttpService"), true});
    // In authorised mode this service sends no credential headers, unlike the track service below,
    // which uses the same resolver and provider but asks for the authorised headers.
    apisRegister<AlbumSpotifyHttpsService, AlbumSpotifyErrorInterceptor>(
        container, client,
        {QStringLiteral("_albumSpotifyHttpsService"), kSpotifyApi, ApisHeaders::noAuthorized,
         spotify, QStringLiteral("_AlbumSpotifyHttpService")});
    apisRegister<TrackSpotifyHttpsService, TrackSpotifyErrorInterceptor>(
        container, client,
        {QStringLiteral("_trackSpotifyHttpsService"), kSpotifyApi, ApisHeaders::provider, spotify,
         QStringLiteral("_TrackSpotifyHttpService"), true});
    // Library, catalogue and ratings use the same resolver and provider name, yet each has its own
    // holder and looks the provider up for itself.
    apisRegister<LibraryAppleHttpsService, LibraryAppleErrorInterceptor>(
        container, client,
        {QStringLiteral("_libraryAppleHttpsService"), kAppleApi, ApisHeaders::provider, apple,
         QStringLiteral("_LibraryAppleHttpService")});
    if (m_modules.tokenLirva) {
        m_modules.tokenLirva(container, client);
    } else {
        apisRegister<TokenLirvaHttpsService, TokenLirvaErrorInterceptor>(
            container, client,
            {QStringLiteral("_tokenLirvaHttpsService"), kLirvaApi, ApisHeaders::none, nullptr,
             QStringLiteral("_TokenLirvaHttpService")});
    }
    apisRegister<CatalogAppleHttpsService, CatalogAppleErrorInterceptor>(
        container, client,
        {QStringLiteral("_catalogAppleHttpsService"), kAppleApi, ApisHeaders::provider, apple,
         QStringLiteral("_CatalogAppleHttpService")});
    apisRegister<RatingAppleHttpsService, RatingAppleErrorInterceptor>(
        container, client,
        {QStringLiteral("_ratingAppleHttpsService"), kAppleApi, ApisHeaders::provider, apple,
         QStringLiteral("_RatingAppleHttpService")});
    // Unlike the token service, the plain service here asks the backend's provider for headers;
    // that provider need not exist yet while this registration runs.
    if (m_modules.authLirva) {
        m_modules.authLirva(container, client);
    } else {
        apisRegister<AuthLirvaHttpsService, AuthLirvaErrorInterceptor>(
            container, client,
            {QStringLiteral("_authLirvaHttpsService"), kLirvaApi, ApisHeaders::provider, lirva,
             QStringLiteral("_AuthLirvaHttpService")});
    }
}

// This getter and the ones below only look a name up, so registerServiceBaseScope has to have run
// on the same container first.
std::shared_ptr<ApiResolverService>
ApisServiceDi::appleApiResolverService(const ServiceContainer &container) {
    return container.get<ApiResolverService>(kAppleApi);
}
std::shared_ptr<ApiResolverService>
ApisServiceDi::lirvaApiResolverService(const ServiceContainer &container) {
    return container.get<ApiResolverService>(kLirvaApi);
}
std::shared_ptr<ApiResolverService>
ApisServiceDi::spotifyApiResolverService(const ServiceContainer &container) {
    return container.get<ApiResolverService>(kSpotifyApi);
}
// Returns the resolver of the Spotify base, which has the "get_access_token" path; the one for
// albums and tracks comes from spotifyApiResolverService.
std::shared_ptr<ApiResolverService>
ApisServiceDi::spotifyResolverService(const ServiceContainer &container) {
    return container.get<ApiResolverService>(kSpotifyBase);
}
std::shared_ptr<ApiResolverService>
ApisServiceDi::spotifyPartnerResolverService(const ServiceContainer &container) {
    return container.get<ApiResolverService>(kSpotifyPartner);
}

} // namespace lirva::app::services::network
