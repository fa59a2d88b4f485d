/*
 * Tests the account registration by signing in through the objects that the container hands out,
 * with a loopback HTTPS server as the backend. The fixture first registers what the registration
 * depends on, such as the network environment, the resolver, the configurator with the device id
 * and the store reader, and then runs the registration itself. The tests fetch the registrar, the
 * provider and the refresher from the container and judge the wiring by the requests and tokens
 * that result.
 */
#include "app/auth/lirva/auth_lirva_di.h"
#include "app/auth/lirva/auth_lirva_https_service.h"
#include "app/auth/lirva/auth_lirva_provider.h"
#include "app/auth/lirva/auth_lirva_store.h"
#include "app/base/di/feature_delegate_registry.h"
#include "app/base/di/main_di_configurator.h"
#include "app/base/di/service_container.h"
#include "app/services/push/push_service.h"
#include "app/services/reporting/error_service.h"
#include "tests/app/auth/auth_test_support.h"
#include "utils/logger_di.h"

namespace lirva::app::auth::lirva {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;

// The registration wired to the loopback backend through the container, as
// the service registry will wire it.
class AuthLirvaDiTest : public ::testing::Test {
protected:
    AuthLirvaDiTest() {
        container.registerSingleton(std::make_shared<services::network::ClientEnvironment>(
            test_support::authTestEnvironment(scheduler)));
        // The helper returns a pointer to a const resolver. Copying the object gives a non-const
        // one, so the type deduced for the registration is the plain service type.
        container.registerSingleton(std::make_shared<services::network::ApiResolverService>(
                                        *test_support::authTestLirvaResolver(server)),
                                    QStringLiteral("_lirvaApi"));
        auto configurator = std::make_shared<base::di::MainDIConfiguratorX>(
            container, base::di::Environment::test, utils::LoggerDi::logger(QStringLiteral("main")),
            std::make_shared<base::di::FeatureDelegateRegistry>());
        configurator->setUdid(QStringLiteral("device-di"));
        container.registerSingleton(configurator);
        // The type is named so that the fake is registered under the interface, not under its own
        // class.
        container.registerSingleton<AuthStoreReader>(
            std::make_shared<test_support::AuthFakeStore>());
        AuthLirvaDi().registerServiceBaseScope(container, base::di::Environment::test);
    }

    // The environment in the container keeps a pointer to this scheduler, so it stands before the
    // container and is destroyed after it.
    utils::VirtualScheduler scheduler;
    test::LoopbackHttpsServer server;
    base::di::ServiceContainer container;
};

TEST_F(AuthLirvaDiTest, TheRegisteredProviderSignsInWithTheConfiguratorsDeviceId) {
    server.route(QStringLiteral("/api/auth/signIn"),
                 [](const ScriptedRequest &) { return ScriptedReply::text(200, "di-token"); });
    server.route(QStringLiteral("/api/auth/add/push"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, "{}"); });
    const auto registrar = container.get<services::push::PushTokenRegistrar>();
    // No token is stored yet, so asking for the bearer signs the device in first. That makes the
    // sign-in the first request and the push the last one, which the checks below rely on.
    test::runTask(registrar->addPushAsync(QStringLiteral("push-1")));
    ASSERT_EQ(server.requestCount(QStringLiteral("/api/auth/add/push")), 1);
    const ScriptedRequest &push = server.requests().back();
    EXPECT_EQ(push.header("authorization"), QByteArray("Bearer di-token"));
    EXPECT_TRUE(server.requests().front().body.contains("device-di"));
    // The test environment keeps the token in the app's own storage.
    EXPECT_EQ(test::runTask(container.get<AuthLirvaStore>()->token()), QStringLiteral("di-token"));
    EXPECT_EQ(AuthLirvaDi::service(container)->tag(), QStringLiteral("_AuthLirvaHttpService"));
}

TEST_F(AuthLirvaDiTest, TheErrorServicesRefresherSignsInAgain) {
    server.routeSequence(QStringLiteral("/api/auth/signIn"),
                         {ScriptedReply::text(200, "first"), ScriptedReply::text(200, "second")});
    EXPECT_EQ(test::runTask(AuthLirvaDi::provider(container)->getToken()), QStringLiteral("first"));
    // Without a forced sign-in here the last getToken would hand out the stored "first" again.
    test::runTask(container.get<services::reporting::AccountTokenRefresher>()->refreshTokenAsync());
    EXPECT_EQ(test::runTask(AuthLirvaDi::provider(container)->getToken()),
              QStringLiteral("second"));
}

} // namespace
} // namespace lirva::app::auth::lirva
