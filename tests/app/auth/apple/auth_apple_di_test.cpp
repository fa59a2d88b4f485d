/*
 * Checks that registering AuthAppleDi in a service container yields a working Apple token
 * provider. Each test fills a container with an environment, configuration and a fake store,
 * registers the auth services, and then asks for a token or sends a request to loopback HTTPS
 * servers. The first test takes the resolver for the token backend from its own registration; the
 * second lets the network registry supply it, and follows a token from the backend into the header
 * of a catalogue request.
 */
#include "app/apple/song/song_lists.h"
#include "app/auth/apple/auth_apple_di.h"
#include "app/auth/apple/auth_apple_provider.h"
#include "app/auth/apple/token_lirva_https_service.h"
#include "app/base/config/app_config.h"
#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/services/network/https/apis/apis_service_di.h"
#include "app/services/network/https/apis/backend_services.h"
#include "app/services/reporting/error_service.h"
#include "tests/app/auth/auth_test_support.h"

namespace lirva::app::auth::apple {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;
using test_support::jwtExpiringAt;

// In seconds, as the exp of a token is; the scheduler counts milliseconds, hence the factor of
// 1000 wherever it is built.
constexpr qint64 kAppleDiNowSeconds = 1'700'000'000;

TEST(AuthAppleDiTest, TheFallbackDeveloperTokenIsTheConfiguredSetting) {
    utils::VirtualScheduler scheduler(kAppleDiNowSeconds * 1000);
    test::LoopbackHttpsServer server;
    // The backend answers with an error, so the token returned below can only be the configured
    // one.
    server.route(QStringLiteral("/api/token/"),
                 [](const ScriptedRequest &) { return ScriptedReply::text(500, "down"); });
    // Valid for another day by the scheduler's clock, since an expired fallback would not be used.
    const QString fallback = jwtExpiringAt(kAppleDiNowSeconds + 86'400);
    base::di::ServiceContainer container;
    container.registerSingleton(std::make_shared<services::network::ClientEnvironment>(
        test_support::authTestEnvironment(scheduler)));
    // Registered under a name, which keeps this resolver apart from others of the same type.
    container.registerSingleton(std::make_shared<services::network::ApiResolverService>(
                                    *test_support::authTestLirvaResolver(server)),
                                QStringLiteral("_lirvaApi"));
    auto config = std::make_shared<base::config::AppConfig>(base::config::AppConfig::empty());
    // The fallback is read from the free-form properties of the Apple settings by this key.
    config->appleApi.properties.insert(QStringLiteral("fallbackDeveloperToken"), fallback);
    container.registerSingleton(config);
    container.registerSingleton<AuthStoreReader>(std::make_shared<test_support::AuthFakeStore>());
    AuthAppleDi().registerServiceBaseScope(container, base::di::Environment::test);

    // One call goes through both steps: the backend is asked once, with no second try after the
    // 500, and then the fallback is returned.
    EXPECT_EQ(test::runTask(AuthAppleDi::provider(container)->getDeveloperTokenAsync()), fallback);
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/token/")), 1);
    EXPECT_TRUE(container.isRegistered<services::reporting::MusicReauthorizer>());
    EXPECT_EQ(AuthAppleDi::tokenService(container)->tag(),
              QStringLiteral("_TokenLirvaHttpService"));
}

} // namespace
} // namespace lirva::app::auth::apple

namespace lirva::app::auth::apple {
namespace {

// The app's own wiring: the registry's catalogue service finds the provider
// the auth Di registered, which takes its developer token from the product
// backend; no test provider stands in between.
TEST(AuthAppleDiTest, ACatalogueRequestThroughTheRegistryCarriesTheProvidersToken) {
    // Two servers play the two sides: backend hands out the developer token and musicApi answers
    // the catalogue request, so each can be checked for what it received.
    utils::VirtualScheduler scheduler(kAppleDiNowSeconds * 1000);
    test::LoopbackHttpsServer backend;
    const QString developerToken = jwtExpiringAt(kAppleDiNowSeconds + 3600);
    backend.route(QStringLiteral("/api/token/"), [developerToken](const ScriptedRequest &) {
        return ScriptedReply::text(200, developerToken.toUtf8());
    });
    test::LoopbackHttpsServer musicApi;
    musicApi.route(QStringLiteral("/v1/catalog/us/songs"), [](const ScriptedRequest &) {
        return ScriptedReply::json(200, R"({"data": [{"id": "101", "type": "songs"}]})");
    });

    base::config::AppConfig config = base::config::AppConfig::empty();
    // The domain carries the port as well, because the loopback server does not listen on the
    // default one. With version "v1" the request arrives at the /v1 path routed above.
    config.appleApi.domain = musicApi.host() + u':' + QString::number(musicApi.port());
    config.appleApi.version = QStringLiteral("v1");
    config.lirvaApi.domain = backend.host() + u':' + QString::number(backend.port());
    // Together with the service's own "token/" this gives /api/token/, the path the backend
    // answers.
    config.lirvaApi.apiPrefix = QStringLiteral("api");
    base::di::ServiceContainer container;
    const services::network::ClientEnvironment environment =
        test_support::authTestEnvironment(scheduler);
    container.registerSingleton(
        std::make_shared<services::network::ClientEnvironment>(environment));
    container.registerSingleton(std::make_shared<base::config::AppConfig>(config));
    container.registerSingleton<base::config::AppSettings>(
        std::make_shared<base::config::AppSettings>(config));
    auto store = std::make_shared<test_support::AuthFakeStore>();
    store->userToken = QStringLiteral("music-user-secret");
    container.registerSingleton<AuthStoreReader>(store);
    // The registry first: its resolvers are the ones the provider's token
    // service uses, as at start-up.
    services::network::ApisServiceDi(environment)
        .registerServiceBaseScope(container, base::di::Environment::test);
    // Waits until the registrations made so far are ready before the auth services are added on
    // top of them.
    test::runTask(container.allReady());
    AuthAppleDi().registerServiceBaseScope(container, base::di::Environment::test);

    const auto catalog = container.get<services::network::CatalogAppleHttpsService>(
        QStringLiteral("_catalogAppleHttpsService"));
    const auto songs =
        test::runTask(catalog->getMultipleSongsById(QStringLiteral("101"), QStringLiteral("us")));
    ASSERT_TRUE(songs && songs->data);
    ASSERT_EQ(songs->data->size(), 1U);
    // A single request reached the music API, so front() below is the catalogue call itself.
    ASSERT_EQ(musicApi.requests().size(), 1U);
    EXPECT_EQ(musicApi.requests().front().header("authorization"),
              ("Bearer " + developerToken).toUtf8());
    // The token was fetched from the backend for this request, and only once.
    EXPECT_EQ(backend.requestCount(QStringLiteral("/api/token/")), 1);
}

} // namespace
} // namespace lirva::app::auth::apple
