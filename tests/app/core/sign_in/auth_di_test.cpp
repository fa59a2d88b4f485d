#include "app/auth/apple/music_reauthorizer.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/auth/sign_in/auth_store.h"
#include "app/base/di/feature_delegate_registry.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/initial_route_resolver.h"
#include "app/base/navigation/navigation_di.h"
#include "app/core/sign_in/auth_di.h"
#include "tests/support/run_task.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::core::sign_in {
namespace {

TEST(AuthDi, BothDelegatesTakeTheirPlacesInTheFixedOrders) {
    base::di::FeatureDelegateRegistry registry;
    registry.add<AuthDi>();
    registry.add<LoginDi>();
    EXPECT_EQ(registry.serviceBaseDelegates().size(), 1U);
    EXPECT_EQ(registry.screenBaseDelegates().size(), 2U);
    EXPECT_EQ(registry.screenUserDelegates().size(), 2U);
}

TEST(AuthDi, RegistersTheStoreThePagesAndTheRoadsOfTheSignIn) {
    QTemporaryDir folder;
    base::di::ServiceContainer container;
    AuthDi auth(folder.path());
    LoginDi login;
    auth.registerServiceBaseScope(container, base::di::Environment::test);
    test::runTask(container.allReady());
    base::navigation::NavigationDi().registerScreenBaseScope(container);
    auth.registerScreenBaseScope(container);
    login.registerScreenBaseScope(container);
    container.pushNewScope(QStringLiteral("user"));
    auth.registerScreenUserScope(container, base::di::Environment::test);
    login.registerScreenUserScope(container, base::di::Environment::test);

    // The catalogue reads the sign-in's record through the reader.
    const auto reader = container.get<auth::AuthStoreReader>();
    EXPECT_EQ(reader.get(), static_cast<auth::AuthStoreReader *>(AuthDi::store(container).get()));
    const auto pages = base::navigation::NavigationDi::pages(container);
    EXPECT_TRUE(pages->has(base::navigation::RouteId::intro));
    EXPECT_TRUE(pages->has(base::navigation::RouteId::login));
    EXPECT_TRUE(container.isRegistered<base::navigation::InitialRouteResolver>());
    EXPECT_TRUE(container.isRegistered<auth::apple::MusicSignIn>());
    test::runTask(AuthDi::store(container)->loadAsync());
}

} // namespace
} // namespace lirva::app::core::sign_in
