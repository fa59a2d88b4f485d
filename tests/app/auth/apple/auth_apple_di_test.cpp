#include "app/auth/apple/auth_apple_di.h"
#include "app/auth/apple/auth_apple_provider.h"
#include "app/auth/apple/token_lirva_https_service.h"
#include "app/core/config/app_config.h"
#include "app/core/di/service_container.h"
#include "app/services/reporting/error_service.h"
#include "tests/app/auth/auth_test_support.h"

namespace lirva::app::auth::apple {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;
using test_support::jwtExpiringAt;

constexpr qint64 kAppleDiNowSeconds = 1'700'000'000;

TEST(AuthAppleDiTest, TheFallbackDeveloperTokenIsTheConfiguredSetting) {
    utils::VirtualScheduler scheduler(kAppleDiNowSeconds * 1000);
    test::LoopbackHttpsServer server;
    server.route(QStringLiteral("/api/token/"),
                 [](const ScriptedRequest &) { return ScriptedReply::text(500, "down"); });
    const QString fallback = jwtExpiringAt(kAppleDiNowSeconds + 86'400);
    core::di::ServiceContainer container;
    container.registerSingleton(std::make_shared<services::network::ClientEnvironment>(
        test_support::authTestEnvironment(scheduler)));
    container.registerSingleton(std::make_shared<services::network::ApiResolverService>(
                                    *test_support::authTestLirvaResolver(server)),
                                QStringLiteral("_lirvaApi"));
    auto config = std::make_shared<core::config::AppConfig>(core::config::AppConfig::empty());
    config->appleApi.properties.insert(QStringLiteral("fallbackDeveloperToken"), fallback);
    container.registerSingleton(config);
    container.registerSingleton<AuthStoreReader>(std::make_shared<test_support::AuthFakeStore>());
    AuthAppleDi().registerServiceBaseScope(container, core::di::Environment::test);

    EXPECT_EQ(test::runTask(AuthAppleDi::provider(container)->getDeveloperTokenAsync()), fallback);
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/token/")), 1);
    EXPECT_TRUE(container.isRegistered<services::reporting::MusicReauthorizer>());
    EXPECT_EQ(AuthAppleDi::tokenService(container)->tag(),
              QStringLiteral("_TokenLirvaHttpService"));
}

} // namespace
} // namespace lirva::app::auth::apple
