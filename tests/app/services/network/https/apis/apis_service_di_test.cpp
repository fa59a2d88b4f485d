/*
 * Checks that ApisServiceDi fills a container with backend HTTPS services that resolve by type and
 * name, build the expected URLs and send the expected credential. The fixture points five API
 * configs at one loopback server, registers the settings, lets ApisServiceDi add its services and
 * waits for the container to become ready. No auth provider exists at that point: tests that send
 * requests register their own and then read the outcome from the headers the server recorded.
 * Scheduler, server and container belong to the fixture, so each test starts with a new set.
 */
#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/services/network/https/apis/apis_service_di.h"
#include "app/services/network/https/apis/auth_provider_base.h"
#include "app/services/network/https/apis/backend_services.h"
#include "app/services/network/https/header_interceptors.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::app::services::network {
namespace {

using base::config::ApiPath;
using base::config::EndPoint;
using test::ScriptedReply;
using test::ScriptedRequest;

// Derives both bearers from one label, so the header seen by the server tells which provider
// answered and in which mode. With the label "apple", anonymous mode ends up as "Bearer
// apple-anon" and authorised mode as "Bearer apple-user".
class ApisTestProvider final : public AuthProviderBase {
public:
    explicit ApisTestProvider(QString token) : m_token(std::move(token)) {}
    QCoro::Task<std::optional<HttpHeaders>> anonymousBearer() override {
        co_return BearerInterceptor::getToken(m_token + QStringLiteral("-anon"));
    }
    QCoro::Task<std::optional<HttpHeaders>> authorizedBearer() override {
        co_return BearerInterceptor::getToken(m_token + QStringLiteral("-user"));
    }

private:
    QString m_token;
};

// A bare GET whose address and authorised flag are set by the test. The transform hands the
// decoded JSON back unchanged, so an empty object is reply enough.
class ApisTestRequest final : public HttpsRequest<utils::Json> {
public:
    ApisTestRequest(QUrl uri, bool authorized) : m_uri(std::move(uri)), m_authorized(authorized) {}
    [[nodiscard]] QString className() const override { return QStringLiteral("ApisTestRequest"); }
    [[nodiscard]] QUrl uri() const override { return m_uri; }
    [[nodiscard]] HttpsMethod method() const override { return HttpsMethod::get; }
    [[nodiscard]] bool authorized() const override { return m_authorized; }
    [[nodiscard]] int retries() const override { return 0; }
    // Asks for a network round trip. authorizationOf reads the last recorded request, so a reply
    // served from a store would leave it looking at an older one.
    [[nodiscard]] bool refresh() const override { return true; }
    [[nodiscard]] Transform transform() const override {
        return [](const utils::Json &map) { return map; };
    }

private:
    QUrl m_uri;
    bool m_authorized;
};

class ApisServiceDiTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, although they are declared further down, so
    // the server can already give its host and port. The order inside matters too: the settings go
    // in before the services are registered, and waiting comes last.
    ApisServiceDiTest() {
        base::config::AppConfig config = base::config::AppConfig::empty();
        const QString domain = server.host() + u':' + QString::number(server.port());
        // The loop goes over pointers so that it changes the fields of config itself and not
        // copies of them.
        for (base::config::ApiBase *base : {&config.appleApi, &config.lirvaApi, &config.spotifyApi,
                                            &config.spotifyBase, &config.spotifyPartner}) {
            base->domain = domain;
            // Without a prefix, a path starts at the version or the API segment, as in
            // "/v1/catalog/us/songs" or "/spotify/playlists/".
            base->apiPrefix = std::nullopt;
        }
        // Only this API gets a version here, which is why the other resolver paths checked below
        // have no "v1".
        config.appleApi.version = QStringLiteral("v1");
        container.registerSingleton<base::config::AppSettings>(
            std::make_shared<base::config::AppSettings>(config));
        ClientEnvironment environment;
        environment.scheduler = &scheduler;
        environment.settings.sslConfiguration =
            test::TestCertificate::instance().clientConfiguration();
        ApisServiceDi(environment).registerServiceBaseScope(container, base::di::Environment::test);
        // Runs the container's pending work to the end, so that the tests can fetch services
        // synchronously.
        test::runTask(container.allReady());
    }

    template <typename Service>
    std::shared_ptr<Service> service(const char *name) {
        return container.get<Service>(QString::fromLatin1(name));
    }

    // What the server saw as "authorization" for a GET of `path` by `target`.
    QByteArray authorizationOf(BaseHttpsService &target, const QString &path, bool authorized) {
        // The route has to be in place before the request is sent.
        server.route(path, [](const ScriptedRequest &) { return ScriptedReply::json(200, "{}"); });
        auto request = std::make_shared<const ApisTestRequest>(server.url(path), authorized);
        (void)test::runTask(target.invokeSingleResponse<utils::Json>(request));
        // The task has finished by now, so the last recorded request is the one just sent. A
        // request without the header is expected to read as an empty string.
        return server.requests().back().header("authorization");
    }

    // Members are destroyed in reverse order, so the container goes first and the scheduler, to
    // which the client environment holds a raw pointer, goes last.
    utils::VirtualScheduler scheduler;
    test::LoopbackHttpsServer server;
    base::di::ServiceContainer container;
};

// Names and tags are separate strings and have to be checked separately. Tags are not unique:
// "_authSpotifyHttpsService" and "_authSpotifyLirvaHttpsService" both carry
// "AuthSpotifyHttpService".
TEST_F(ApisServiceDiTest, TwelveServicesAreReadyUnderTheirNamesWithTheirTags) {
    const std::vector<std::pair<std::shared_ptr<BaseHttpsService>, const char *>> services{
        {service<AppOverheadHttpsService>("_AppOverheadHttpsDiDelegate"),
         "AppOverheadHttpsService"},
        {service<PlaylistSpotifyHttpsService>("PlaylistSpotifyHttpsDi"),
         "PlaylistSpotifyHttpsService"},
        {service<AuthSpotifyHttpsService>("_authSpotifyHttpsService"), "AuthSpotifyHttpService"},
        {service<AuthSpotifyLirvaHttpsService>("_authSpotifyLirvaHttpsService"),
         "AuthSpotifyHttpService"},
        {service<PartnerSpotifyHttpsService>("_partnerSpotifyHttpsService"),
         "_PartnerSpotifyHttpService"},
        {service<AlbumSpotifyHttpsService>("_albumSpotifyHttpsService"),
         "_AlbumSpotifyHttpService"},
        {service<TrackSpotifyHttpsService>("_trackSpotifyHttpsService"),
         "_TrackSpotifyHttpService"},
        {service<LibraryAppleHttpsService>("_libraryAppleHttpsService"),
         "_LibraryAppleHttpService"},
        {service<TokenLirvaHttpsService>("_tokenLirvaHttpsService"), "_TokenLirvaHttpService"},
        {service<CatalogAppleHttpsService>("_catalogAppleHttpsService"),
         "_CatalogAppleHttpService"},
        {service<RatingAppleHttpsService>("_ratingAppleHttpsService"), "_RatingAppleHttpService"},
        {service<AuthLirvaHttpsService>("_authLirvaHttpsService"), "_AuthLirvaHttpService"}};
    // Collects store addresses; a store used by two services would be counted once and bring the
    // total below twelve.
    std::set<const ResponseCacheStore *> stores;
    for (const auto &[each, tag] : services) {
        // The assertions, unlike the expectations, end the test here, so a null service or empty
        // cache options are not dereferenced afterwards.
        ASSERT_NE(each, nullptr) << tag;
        EXPECT_EQ(each->tag(), QString::fromLatin1(tag));
        ASSERT_TRUE(each->cacheOptions().has_value());
        stores.insert(each->cacheOptions()->store.get());
    }
    // No two services share cached replies.
    EXPECT_EQ(stores.size(), 12U);
    // A service reports a path it does not map as an empty optional, while a resolver throws, as
    // the partner check in the next test shows.
    EXPECT_FALSE(service<AppOverheadHttpsService>("_AppOverheadHttpsDiDelegate")
                     ->getApi(ApiPath::catalog)
                     .has_value());
}

TEST_F(ApisServiceDiTest, ResolversServeTheirSegments) {
    const QUrl catalog = service<CatalogAppleHttpsService>("_catalogAppleHttpsService")
                             ->getApi(ApiPath::catalog)
                             ->getUrl(EndPoint::withoutParams(QStringLiteral("us/songs")));
    EXPECT_EQ(catalog.scheme(), QStringLiteral("https"));
    // Version, API segment and end point are joined in that order: "v1", "catalog", "us/songs".
    // With empty parameters, as in the checks below, the path ends in a slash.
    EXPECT_EQ(catalog.path(), QStringLiteral("/v1/catalog/us/songs"));
    EXPECT_EQ(ApisServiceDi::lirvaApiResolverService(container)
                  ->getApi(ApiPath::playlists)
                  .getUrl(EndPoint::emptyParams())
                  .path(),
              QStringLiteral("/spotify/playlists/"));
    EXPECT_EQ(ApisServiceDi::spotifyResolverService(container)
                  ->getApi(ApiPath::getToken)
                  .getUrl(EndPoint::emptyParams())
                  .path(),
              QStringLiteral("/get_access_token/"));
    EXPECT_THROW(
        (void)ApisServiceDi::spotifyPartnerResolverService(container)->getApi(ApiPath::catalog),
        UnmappedApiPathError);
}

TEST_F(ApisServiceDiTest, EachServiceAsksItsOwnProviderOnFirstUse) {
    // Registered after the services: they look providers up only when asked.
    container.registerSingleton<AuthProviderBase>(
        std::make_shared<ApisTestProvider>(QStringLiteral("apple")),
        QString::fromLatin1(AuthProviderBase::kAuthAppleProvider));
    // Both providers are registered under the same base type, so only the name keeps them apart.
    container.registerSingleton<AuthProviderBase>(
        std::make_shared<ApisTestProvider>(QStringLiteral("lirva")),
        QString::fromLatin1(AuthProviderBase::kAuthLirvaProvider));
    auto catalog = service<CatalogAppleHttpsService>("_catalogAppleHttpsService");
    EXPECT_EQ(authorizationOf(*catalog, QStringLiteral("/a"), false), "Bearer apple-anon");
    EXPECT_EQ(authorizationOf(*catalog, QStringLiteral("/b"), true), "Bearer apple-user");
    // The imported-playlist service sends the account token in both modes.
    auto playlists = service<PlaylistSpotifyHttpsService>("PlaylistSpotifyHttpsDi");
    // The request asks for authorised mode, so the "-anon" ending shows that the service itself
    // chooses the anonymous bearer.
    EXPECT_EQ(authorizationOf(*playlists, QStringLiteral("/c"), true), "Bearer lirva-anon");
    // The token service carries no credential whatever the request asks.
    auto token = service<TokenLirvaHttpsService>("_tokenLirvaHttpsService");
    EXPECT_EQ(authorizationOf(*token, QStringLiteral("/d"), true), "");
}

// A failed provider lookup must not be remembered: the same service object fails first and
// succeeds once the provider is registered.
TEST_F(ApisServiceDiTest, WithoutItsProviderARequestFailsAndTheNextOneLooksAgain) {
    auto album = service<AlbumSpotifyHttpsService>("_albumSpotifyHttpsService");
    server.route(QStringLiteral("/e"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, "{}"); });
    auto request = std::make_shared<const ApisTestRequest>(server.url(QStringLiteral("/e")), false);
    EXPECT_ANY_THROW((void)test::runTask(album->invokeSingleResponse<utils::Json>(request)));
    // The route for "/e" exists, so an empty request list shows that the failure came before
    // anything was sent.
    EXPECT_TRUE(server.requests().empty());
    container.registerSingleton<AuthProviderBase>(
        std::make_shared<ApisTestProvider>(QStringLiteral("spotify")),
        QString::fromLatin1(AuthProviderBase::kAuthSpotifyProvider));
    EXPECT_EQ(authorizationOf(*album, QStringLiteral("/f"), false), "Bearer spotify-anon");
}

} // namespace
} // namespace lirva::app::services::network
