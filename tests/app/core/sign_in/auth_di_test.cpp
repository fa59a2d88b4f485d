/*
 * The sign-in's two delegates are run against real containers to see where they sit in the app's
 * order, what they register and what a sign-out does to playback. Registration follows the scopes:
 * services first, then screens, then a pushed user scope. The last test plays songs into a saved
 * queue, calls the sign-out hook as the bloc would, and reads the queue back from the store.
 */
#include "app/auth/apple/music_reauthorizer.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/auth/sign_in/auth_bloc.h"
#include "app/auth/sign_in/auth_store.h"
#include "app/base/di/feature_delegate_registry.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/initial_route_resolver.h"
#include "app/base/navigation/navigation_di.h"
#include "app/core/feature_delegates.h"
#include "app/core/sign_in/auth_di.h"
#include "cache/feature_databases.h"
#include "tests/app/playback/current_play_bloc_harness.h"
#include "tests/support/run_task.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::core::sign_in {
namespace {

// The registry knows the app's full order but holds only these two delegates, so the sizes count
// just them: one has a service part, and both have a screen part and a user part.
TEST(AuthDi, BothDelegatesTakeTheirPlacesInTheFixedOrders) {
    base::di::FeatureDelegateRegistry registry(featureDelegateOrder());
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
    // Registrations may still be completing after the call returns, so the container is awaited
    // before the screens are added on top.
    test::runTask(container.allReady());
    // This provides the page registry in which the intro and login pages are looked up below, so
    // it runs ahead of the two delegates.
    base::navigation::NavigationDi().registerScreenBaseScope(container);
    auth.registerScreenBaseScope(container);
    login.registerScreenBaseScope(container);
    container.pushNewScope(QStringLiteral("user"));
    auth.registerScreenUserScope(container, base::di::Environment::test);
    login.registerScreenUserScope(container, base::di::Environment::test);

    // The catalogue reads the sign-in's record through the reader.
    const auto reader = container.get<auth::AuthStoreReader>();
    // Both look-ups must lead to one object; with two, a sign-in saved through the store could go
    // unseen by the reader.
    EXPECT_EQ(reader.get(), static_cast<auth::AuthStoreReader *>(AuthDi::store(container).get()));
    const auto pages = base::navigation::NavigationDi::pages(container);
    EXPECT_TRUE(pages->has(base::navigation::RouteId::intro));
    EXPECT_TRUE(pages->has(base::navigation::RouteId::login));
    EXPECT_TRUE(container.isRegistered<base::navigation::InitialRouteResolver>());
    EXPECT_TRUE(container.isRegistered<auth::apple::MusicSignIn>());
    // The folder is new and holds no record, so this checks that a first load completes without
    // throwing.
    test::runTask(AuthDi::store(container)->loadAsync());
}

// A sign-out in the store is a failed re-authorisation with the music
// service, never the user's choice: the queue saved for the next start stays.
TEST(AuthDi, ASignOutKeepsTheSavedQueue) {
    QTemporaryDir folder;
    base::di::ServiceContainer container;
    cache::SharedIsolatePool pool;
    utils::VirtualScheduler clock;
    cache::CurrentPlayDriftManager saved(folder.path(), clock, pool);
    playback::harness::CurrentPlayBlocHarness player(true, std::nullopt, &saved);
    // The harness keeps ownership, hence the empty deleter. The bloc has to be in the container so
    // that a hook looking for the player there would find it; otherwise the test could pass
    // without touching the queue.
    container.registerSingleton<playback::CurrentPlayBloc>(
        std::shared_ptr<playback::CurrentPlayBloc>(player.bloc.get(),
                                                   [](playback::CurrentPlayBloc *) {}));
    player.play(playback::harness::harnessSongs(3));
    player.run(1'000);
    test::runTask(player.bloc->cacheWritesSettledAsync());
    // Stopping here when nothing was saved keeps a failed write apart from a queue lost by the
    // sign-out.
    ASSERT_TRUE(test::runTask(saved.getItemAsync(QStringLiteral("currentState"))).has_value());

    // What the bloc runs when the store announces a sign-out.
    const auth::sign_in::AuthBlocHooks hooks = AuthDi::blocHooks(container);
    // The hook may be unset, which also leaves the queue alone; calling an empty function would
    // throw.
    if (hooks.signedOut) {
        hooks.signedOut();
    }
    // The player gets the same time again and its writes are awaited, so a removal started by the
    // sign-out would have reached the store before it is read.
    player.run(1'000);
    test::runTask(player.bloc->cacheWritesSettledAsync());
    EXPECT_TRUE(test::runTask(saved.getItemAsync(QStringLiteral("currentState"))).has_value());
    EXPECT_TRUE(test::runTask(saved.getListItemAsync(QStringLiteral("currentSongs"))).has_value());
    // The bloc closes before the store it writes to, and both before the pool and the folder go
    // away.
    player.bloc->close();
    test::runTask(saved.close());
}

} // namespace
} // namespace lirva::app::core::sign_in
