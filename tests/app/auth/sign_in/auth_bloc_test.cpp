/*
 * Drives the authorisation state, the routing that follows it, the login bloc and the intro flow
 * over one rig, with a scripted peer answering as the host. A test sets the fixture's fields to
 * choose the host's token, its error code and the intro's state, then adds events and lets the rig
 * run until the result shows. Hooks only count or route, so the counters tell which side effects
 * took place and how often. The intro tests build on the same fixture but give the flow its own
 * connection and route functions, and move its time limit by hand on the virtual clock.
 */
#include "app/auth/sign_in/apple_connect_exception.h"
#include "app/auth/sign_in/auth_bloc.h"
#include "app/auth/sign_in/auth_navigate.h"
#include "app/auth/sign_in/intro_flow.h"
#include "app/auth/sign_in/login_bloc.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "tests/app/auth/sign_in/sign_in_rig.h"

#include <gtest/gtest.h>

namespace lirva::app::auth::sign_in {
namespace {

using rig::SignInRig;
using toolkit::Value;

// The authorisation state, its start routing and the login bloc over one
// sign-in rig; the host is the scriptable peer.
class AuthBlocTest : public ::testing::Test {
protected:
    // The order matters: the provider needs the scripted peer, the login bloc needs the provider,
    // the auth bloc needs both and the store, and the navigation needs the auth bloc and the
    // router. The lambdas capture this and read the fields when called, so a test can change the
    // host's answers halfway through.
    AuthBlocTest() {
        rig.usePeer();
        rig.serveStorefront();
        rig.peer->scripted = [this](const toolkit::MethodCall &call) -> std::optional<Value> {
            if (call.method == QLatin1String("fetchUserTokenSilently") ||
                call.method == QLatin1String("fetchUserToken")) {
                // Without a hostToken the host answers null, which means no token and is not a
                // channel error.
                return hostToken ? Value(hostToken->toStdString()) : Value(nullptr);
            }
            if (call.method == QLatin1String("tryGetUserToken")) {
                return hostToken ? Value(hostToken->toStdString()) : Value(nullptr);
            }
            // An empty report means no failure. With hostCode "7" the report carries the code as
            // text under "error.code", apart from the error's domain.
            if (call.method == QLatin1String("getLoginRes")) {
                if (!hostCode) {
                    return Value::object();
                }
                Value report = Value::object();
                report["error"] = "SKErrorDomain";
                report["error.code"] = hostCode->toStdString();
                return report;
            }
            return std::nullopt;
        };
        rig.makeProvider();
        LoginBlocDeps loginDeps;
        loginDeps.provider = rig.provider.get();
        loginDeps.startTrialPending = [this]() -> QCoro::Task<bool> { co_return trialPending; };
        loginDeps.finishTrial = [this]() { ++trialsFinished; };
        login = std::make_shared<LoginBloc>(loginDeps);
        AuthBlocHooks hooks;
        hooks.listen = [this]() { ++listens; };
        hooks.registerOwnerDevice = [this]() { ++ownerDevices; };
        // Opens login first and then routes the current state, so a user who is already signed in
        // can go on from there. home and navigate are filled in after this hook is made, so it
        // must not run before the constructor ends.
        hooks.leaveIntro = [this]() {
            ++introsLeft;
            base::navigation::LoginNavigate::open(*home);
            navigate->route(bloc->state());
        };
        hooks.signedOut = [this]() { ++signOuts; };
        bloc = std::make_unique<AuthBloc>(*rig.provider, *rig.store, login, hooks);
        home = base::navigation::NavlvRouterDelegate::home(
            std::make_shared<base::navigation::PageRegistry>());
        AuthNavigateHooks navigation;
        navigation.introSeen = [this]() { return introSeen; };
        navigation.configTestEnvironment = [this]() { return configTest; };
        navigation.enterHome = [this]() { ++homeEntries; };
        navigate = std::make_unique<AuthNavigate>(*bloc, home, rig.scheduler, navigation);
        // Counts the router's own change signal, which lets a test prove that an event moved
        // nothing. With home as the context object, the connection ends with it.
        QObject::connect(home.get(), &router::BaseRouterDelegate::changed, home.get(),
                         [this]() { ++routerChanges; });
    }

    // The navigation goes first because it refers to the bloc. After both blocs are closed, the
    // rig settles once more so that pending work ends while the members it may use still exist.
    ~AuthBlocTest() override {
        navigate.reset();
        bloc->close();
        login->close();
        rig.settle();
    }

    // Writes a complete signed-in record to the store. It has to run before the start event, whose
    // check then finds it.
    void storeSignedIn() {
        AuthModel model;
        model.userToken = QStringLiteral("stored-token");
        model.storeFront = StorefrontData{QStringLiteral("us"), {}, {}, {}};
        model.accountId = QStringLiteral("account-1");
        rig.drive(rig.store->saveAsync(model));
    }

    // Starts the check and routes the first state, as start-up does.
    void start(bool configTestEnvironment) {
        // Subscribed before the start event is added, so the first state cannot pass unseen.
        navigate->subscribe();
        // The tests of the silent check pass false here and let the host decide; the others pass
        // true and rely on the stored record.
        bloc->add(std::make_shared<AuthStartAuthEvent>(configTestEnvironment));
        rig.drive(navigate->resolveInitialRouteAsync(), 10);
        rig.settle();
        // The route can be resolved before the bloc has handled its start
        // event (its silent check asks the host over the channels): at load
        // a fixed number of turns left the state unset. Wait for the state
        // the tests read, not for turns.
        ASSERT_TRUE(rig.driveUntil([this] { return static_cast<bool>(bloc->state().data()); }));
        rig.settle();
    }

    // Gives an empty string while the router has no location yet, so a comparison fails plainly
    // without a null access.
    [[nodiscard]] QString location() const {
        return home->currentConfiguration().uri ? home->currentConfiguration().uri->path()
                                                : QString();
    }

    // Declared first and so destroyed last: the blocs and the navigation below use its provider,
    // store and scheduler.
    SignInRig rig;
    std::optional<QString> hostToken;
    std::optional<QString> hostCode;
    bool introSeen = false;
    bool configTest = false;
    bool trialPending = false;
    int trialsFinished = 0;
    int listens = 0;
    int ownerDevices = 0;
    int introsLeft = 0;
    int signOuts = 0;
    int homeEntries = 0;
    int routerChanges = 0;
    std::shared_ptr<LoginBloc> login;
    std::unique_ptr<AuthBloc> bloc;
    std::shared_ptr<base::navigation::NavlvRouterDelegate> home;
    std::unique_ptr<AuthNavigate> navigate;
};

// Where each first state leads.
struct AuthRouteCase {
    // Also serves as the test's name in the suite, so it may hold only letters, digits and
    // underscores and must be unique.
    const char *name;
    bool storedSignedIn;
    bool configTest;
    bool introSeen;
    const char *location;
    // The exact number of enterHome calls expected, not a minimum.
    int homeEntries;
};

class AuthRouteTest
    : public AuthBlocTest
    , public ::testing::WithParamInterface<AuthRouteCase> {};

TEST_P(AuthRouteTest, TheFirstStateGoesToIntroLoginOrHome) {
    const AuthRouteCase &c = GetParam();
    // The record must be in the store before start() runs the check.
    if (c.storedSignedIn) {
        storeSignedIn();
    }
    introSeen = c.introSeen;
    configTest = c.configTest;
    start(true);
    EXPECT_EQ(location(), QString::fromLatin1(c.location));
    // The start-up's routing and the subscription both compute the first
    // location; the router moves once, and the queue restores once (the
    // bloc restores only the first time it is asked). The subscription's
    // entry can come a few turns after the route's at load: waited for,
    // then counted exactly.
    EXPECT_TRUE(rig.driveUntil([this, &c] { return homeEntries >= c.homeEntries; }));
    EXPECT_EQ(homeEntries, c.homeEntries);
    ASSERT_TRUE(bloc->state().data());
    EXPECT_EQ(bloc->state().data()->isAuthenticated, c.storedSignedIn);
    // A signed-in start listens to the player and offers this computer.
    EXPECT_EQ(listens, c.storedSignedIn ? 1 : 0);
    EXPECT_EQ(ownerDevices, c.storedSignedIn ? 1 : 0);
    // A signed-out start lets the login screen leave its busy look.
    EXPECT_EQ(login->state().data().has_value(), !c.storedSignedIn);
}

// An unseen intro wins over a stored sign-in, unless the test configuration is on: the third and
// fourth rows differ only in that and lead to "/intro" and "/home". Home is entered twice in one
// start, once for the start-up's route and once for the subscription.
INSTANTIATE_TEST_SUITE_P(
    AuthNavigate, AuthRouteTest,
    ::testing::Values(AuthRouteCase{"newUser", false, false, false, "/intro", 0},
                      AuthRouteCase{"signedOutAfterIntro", false, false, true, "/login", 0},
                      AuthRouteCase{"signedInIntroUnseen", true, false, false, "/intro", 0},
                      AuthRouteCase{"signedInIntroUnseenTestConfig", true, true, false, "/home", 2},
                      AuthRouteCase{"returningUser", true, false, true, "/home", 2}),
    [](const ::testing::TestParamInfo<AuthRouteCase> &info) { return info.param.name; });

TEST_F(AuthBlocTest, WithoutAnyStateTheLocationIsTheIntro) {
    // locationOf gives the path without the leading slash that the router's location has after
    // routing.
    EXPECT_EQ(navigate->locationOf(AuthState::initial(false)).path(), QStringLiteral("intro"));
}

// The host has no token, so the check ends signed out, and the code from getLoginRes must survive
// in the state's data. The intro counts as seen, so the route is login.
TEST_F(AuthBlocTest, TheSilentCheckKeepsTheHostsCodeOfAnAccountWithoutSubscription) {
    hostCode = QStringLiteral("7");
    introSeen = true;
    start(false);
    ASSERT_TRUE(bloc->state().data());
    EXPECT_FALSE(bloc->state().data()->isAuthenticated);
    EXPECT_EQ(bloc->state().data()->appleMusicErrorCode, QStringLiteral("7"));
    EXPECT_EQ(location(), QStringLiteral("/login"));
}

TEST_F(AuthBlocTest, TheSilentCheckSignsAReturningUserIn) {
    hostToken = QStringLiteral("host-token");
    introSeen = true;
    start(false);
    ASSERT_TRUE(bloc->state().data());
    EXPECT_TRUE(bloc->state().data()->isAuthenticated);
    EXPECT_EQ(location(), QStringLiteral("/home"));
    EXPECT_TRUE(rig.driveUntil([this] { return homeEntries >= 2; }));
    EXPECT_EQ(homeEntries, 2);
    // The token the host gave silently is also kept in the store, where nothing was saved before.
    EXPECT_EQ(rig.store->current().userToken, QStringLiteral("host-token"));
}

TEST_F(AuthBlocTest, ASignInRoutesHomeOnceAndAStorefrontChoiceDoesNotRoute) {
    introSeen = true;
    start(true);
    ASSERT_EQ(location(), QStringLiteral("/login"));
    // The host gains its token only now; the start above had to end on login without it.
    hostToken = QStringLiteral("new-token");
    EXPECT_TRUE(rig.drive(rig.provider->authenticateAsync(), 10));
    // The login screen's hand-over is a second success: both reload.
    bloc->add(std::make_shared<AuthSuccessEvent>());
    bloc->add(std::make_shared<AuthSuccessEvent>());
    ASSERT_TRUE(rig.driveUntil([this]() { return ownerDevices == 2; }));
    EXPECT_EQ(location(), QStringLiteral("/home"));
    // Two success events register the device twice but enter home once, because the second finds
    // the user already there.
    EXPECT_EQ(homeEntries, 1);
    EXPECT_EQ(ownerDevices, 2);
    // Taken after both successes are handled, so a later difference can come only from the
    // storefront choice.
    const int changes = routerChanges;
    bloc->add(
        std::make_shared<SetStoreFrontEvent>(StorefrontData{QStringLiteral("jp"), {}, {}, {}}));
    ASSERT_TRUE(rig.driveUntil([this]() {
        return bloc->state().data()->authModel->selectedStoreFront->id == QStringLiteral("jp");
    }));
    EXPECT_EQ(routerChanges, changes);
    EXPECT_EQ(rig.store->selectedStoreFrontId(), QStringLiteral("jp"));
    EXPECT_EQ(bloc->state().data()->authModel->selectedStoreFront->id, QStringLiteral("jp"));
}

TEST_F(AuthBlocTest, SigningOutReturnsToLoginAndForgetsWhatWasKept) {
    storeSignedIn();
    introSeen = true;
    start(true);
    ASSERT_EQ(location(), QStringLiteral("/home"));
    // The music service says the account has no subscription.
    const toolkit::Value report{{"error", "SKErrorDomain error 7"}, {"error.code", "7"}};
    // The provider both throws to its caller and reports the loss to the bloc. The throw is
    // checked here, and the sign-out that follows needs the settle below.
    EXPECT_THROW(rig.drive(rig.provider->authErrorAsync(report)), AppleConnectException);
    rig.settle();
    ASSERT_TRUE(bloc->state().data());
    EXPECT_FALSE(bloc->state().data()->isAuthenticated);
    EXPECT_EQ(bloc->state().data()->appleMusicErrorCode, QStringLiteral("7"));
    EXPECT_EQ(location(), QStringLiteral("/login"));
    EXPECT_EQ(signOuts, 1);
    // The login screen, never used in this run, offers its button.
    ASSERT_TRUE(login->state().data());
    EXPECT_FALSE(login->state().isLoading());
    // The saved "account-1" must be gone too, not just the signed-in flag.
    EXPECT_FALSE(rig.store->accountId().has_value());
}

TEST_F(AuthBlocTest, LeavingTheIntroOpensLogin) {
    start(true);
    ASSERT_EQ(location(), QStringLiteral("/intro"));
    // Set before the event, since leaving the intro routes the current state: with the intro still
    // unseen, that routing would lead back to "/intro".
    introSeen = true;
    bloc->add(std::make_shared<AuthIntroEvent>());
    rig.settle();
    EXPECT_EQ(introsLeft, 1);
    EXPECT_EQ(location(), QStringLiteral("/login"));
}

// Uses its own store instead of the fixture's, because the database has to be broken before the
// store is built on it.
TEST(AuthBlocUnreadable, ARecordThatCannotBeReadLeavesTheUserSignedOut) {
    SignInRig rig;
    rig.usePeer();
    rig.makeProvider();
    // The database lives in a "folder" that is a file: nothing opens.
    QFile blocker(rig.folder.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // The file now exists on disk, so no folder of that name can be made and no database opened
    // beneath it.
    blocker.close();
    cache::AuthDriftManager broken(blocker.fileName(), rig.scheduler);
    auto storage = std::make_shared<AuthStorage>(broken, rig.secrets, rig.logger);
    AuthStore store(storage, []() { return QStringLiteral("en"); });
    auto login = std::make_shared<LoginBloc>(LoginBlocDeps{rig.provider.get(), {}, {}});
    AuthBloc bloc(*rig.provider, store, login, AuthBlocHooks{});
    bloc.add(std::make_shared<AuthStartAuthEvent>(true));
    ASSERT_TRUE(rig.driveUntil([&bloc]() { return bloc.state().data().has_value(); }));
    // The failed read ends as ordinary signed-out data with no error in the state, so start-up can
    // still route to a screen.
    EXPECT_FALSE(bloc.state().data()->isAuthenticated);
    EXPECT_FALSE(bloc.state().error());
    bloc.close();
    login->close();
    rig.settle();
}

// Follows the states in order. The bloc starts loading without data, LoggedInitialEvent gives it
// idle data, LoginingEvent shows it busy again, and only TryLoginEvent asks the host for the
// token.
TEST_F(AuthBlocTest, TheLoginBlocGoesFromBusyToIdleToConnectingToSignedIn) {
    EXPECT_TRUE(login->state().isLoading());
    EXPECT_FALSE(login->state().data());
    login->add(std::make_shared<LoggedInitialEvent>());
    rig.settle();
    ASSERT_TRUE(login->state().data());
    EXPECT_FALSE(login->state().isLoading());
    EXPECT_FALSE(login->state().data()->isSignedIn);
    hostToken = QStringLiteral("fresh");
    // With a trial pending, a successful login must finish it, and exactly once.
    trialPending = true;
    login->add(std::make_shared<LoginingEvent>());
    rig.settle();
    EXPECT_TRUE(login->state().isLoading());
    login->add(std::make_shared<TryLoginEvent>());
    ASSERT_TRUE(rig.driveUntil(
        [this]() { return login->state().data() && login->state().data()->isSignedIn; }));
    EXPECT_FALSE(login->state().isLoading());
    EXPECT_EQ(trialsFinished, 1);
}

// All three events are queued before any is handled, so they must be taken in order. The error
// state keeps the earlier data, which lets the screen show its button beside the failure.
TEST_F(AuthBlocTest, AFailedLoginKeepsItsIssueInTheErrorState) {
    hostCode = QStringLiteral("7");
    login->add(std::make_shared<LoggedInitialEvent>());
    login->add(std::make_shared<LoginingEvent>());
    login->add(std::make_shared<TryLoginEvent>());
    ASSERT_TRUE(rig.driveUntil([this]() { return login->state().error() != nullptr; }));
    EXPECT_FALSE(login->state().isLoading());
    ASSERT_TRUE(login->state().data());
    EXPECT_FALSE(login->state().data()->isSignedIn);
    try {
        std::rethrow_exception(login->state().error());
    } catch (const AppleConnectException &error) {
        // The host's code "7" arrives as a typed issue, so the screen need not know the number.
        EXPECT_EQ(error.issue(), AppleMusicConnectionIssue::subscription);
    }
}

// The intro's logic on the virtual clock.
class IntroFlowTest : public AuthBlocTest {
protected:
    IntroFlowTest() {
        // The flow's time limit runs on the rig's clock, so advancing that clock is what makes it
        // expire.
        deps.scheduler = &rig.scheduler;
        deps.setIntroSeen = [this]() {
            // Sets the same flag that the navigation reads, so routing after Done no longer leads
            // to the intro.
            ++introSeenMarks;
            introSeen = true;
        };
        deps.authenticate = [this]() -> QCoro::Task<bool> {
            ++connects;
            if (connectFails) {
                // Fails by throwing, not by returning false; the flow must handle the exception
                // and then look at lastErrorCode.
                throw std::runtime_error("connection failed");
            }
            co_return true;
        };
        deps.lastErrorCode = [this]() { return lastCode; };
        // Only records the state. The flow's request to route is checked apart from the real
        // navigation.
        deps.route = [this](const AuthState &state) { routed.push_back(state); };
        navigate->subscribe();
    }

    // Made on demand, because the flow takes the bloc's state at the moment it is built.
    std::unique_ptr<IntroFlow> makeFlow() { return std::make_unique<IntroFlow>(*bloc, deps); }

    IntroFlowDeps deps;
    int introSeenMarks = 0;
    int connects = 0;
    bool connectFails = false;
    std::optional<QString> lastCode;
    std::vector<AuthState> routed;
};

// No start event is added, so no check ever ends and only the limit can release Done. At 4'999 ms
// the intro is still open; one more millisecond makes 5'000 and opens login.
TEST_F(IntroFlowTest, DoneWaitsFiveSecondsForTheCheckThenOpensLogin) {
    auto flow = makeFlow();
    flow->setPageIndex(4);
    flow->complete();
    rig.settle();
    EXPECT_TRUE(flow->state().isConnecting);
    rig.scheduler.advance(4'999);
    EXPECT_EQ(introsLeft, 0);
    rig.scheduler.advance(1);
    rig.settle();
    EXPECT_EQ(introsLeft, 1);
    EXPECT_EQ(introSeenMarks, 1);
}

// Done is pressed before the check starts. The stored sign-in then arrives as the result, so the
// flow routes that state and never calls authenticate.
TEST_F(IntroFlowTest, DoneAfterASignedInCheckGoesHome) {
    storeSignedIn();
    auto flow = makeFlow();
    flow->setPageIndex(4);
    flow->complete();
    bloc->add(std::make_shared<AuthStartAuthEvent>(true));
    ASSERT_TRUE(rig.driveUntil([this]() { return !routed.empty(); }, 1));
    ASSERT_TRUE(routed.back().data());
    EXPECT_TRUE(routed.back().data()->isAuthenticated);
    EXPECT_EQ(connects, 0);
    EXPECT_FALSE(flow->state().isConnecting);
}

TEST_F(IntroFlowTest, ACheckWithCodeSevenAddsTheConnectPage) {
    hostCode = QStringLiteral("7");
    auto flow = makeFlow();
    EXPECT_EQ(flow->pageCount(), 5);
    // Index 4 is the last of the five pages, since the index counts from zero. The connect page
    // added later becomes the sixth.
    flow->setPageIndex(4);
    flow->complete();
    bloc->add(std::make_shared<AuthStartAuthEvent>(false));
    // A millisecond at a time: the check reads and writes the real database,
    // and the five seconds of Done must not run out meanwhile.
    ASSERT_TRUE(rig.driveUntil([&flow]() { return flow->state().showConnectPage; }, 1));
    rig.settle();
    EXPECT_EQ(flow->pageCount(), 6);
    EXPECT_FALSE(flow->state().isConnecting);
    EXPECT_TRUE(flow->state().authResolved);
    // An intro opened after such a check has the page from the start.
    const auto later = makeFlow();
    EXPECT_TRUE(later->state().showConnectPage);
}

// start() has already finished the check as signed out, so Done has nothing to wait for and
// connects at once, without the clock being advanced.
TEST_F(IntroFlowTest, DoneAfterASignedOutCheckConnectsFromTheIntro) {
    start(true);
    auto flow = makeFlow();
    flow->setPageIndex(4);
    flow->complete();
    rig.settle();
    EXPECT_EQ(connects, 1);
    ASSERT_FALSE(routed.empty());
    // Both Done and the successful connection mark the intro as seen; when Done only times out,
    // there is one mark.
    EXPECT_EQ(introSeenMarks, 2);
}

// The code decides what a failed connection does: "7" keeps the user on the connect page, and "1"
// gives up and opens login. The same flow is used for both, so a first failure must not block a
// second try.
TEST_F(IntroFlowTest, AFailedConnectionWithCodeSevenStaysOnTheConnectPage) {
    start(true);
    connectFails = true;
    lastCode = QStringLiteral("7");
    auto flow = makeFlow();
    flow->setPageIndex(4);
    flow->connectService();
    rig.settle();
    EXPECT_TRUE(flow->state().showConnectPage);
    EXPECT_FALSE(flow->state().isConnecting);
    EXPECT_EQ(introsLeft, 0);
    // Any other failure opens login.
    lastCode = QStringLiteral("1");
    flow->connectService();
    rig.settle();
    EXPECT_EQ(introsLeft, 1);
}

TEST_F(IntroFlowTest, ResultsAfterTheIntroClosedAreDropped) {
    auto flow = makeFlow();
    flow->complete();
    rig.settle();
    // Destroyed while Done is still waiting. Advancing the full 5'000 ms then passes the limit,
    // and neither the timer nor a late result may touch the flow or open login.
    flow.reset();
    rig.scheduler.advance(5'000);
    rig.settle();
    EXPECT_EQ(introsLeft, 0);
}

} // namespace
} // namespace lirva::app::auth::sign_in
