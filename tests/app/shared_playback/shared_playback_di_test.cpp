#include "api/rest/share_link_api.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/auth/lirva/auth_lirva_di.h"
#include "app/base/config/app_config.h"
#include "app/base/di/feature_delegate_registry.h"
#include "app/base/di/main_di_configurator.h"
#include "app/base/di/service_container.h"
#include "app/services/di/share_link_api_di.h"
#include "app/services/network/https/api_resolver_service.h"
#include "app/services/network/https/http_client_builder.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "app/shared_playback/shared_playback_di.h"
#include "app/shared_playback/shared_playback_engine_bridge.h"
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/fake_services/fake_shared_sessions.h"
#include "tests/support/held_requests.h"
#include "tests/support/run_task.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

namespace lirva::app::shared_playback {
namespace {

using Json = nlohmann::ordered_json;

class SharedPlaybackDiStore final : public auth::AuthStoreReader {
public:
    [[nodiscard]] std::optional<QString> getUserToken() const override { return std::nullopt; }
    [[nodiscard]] QString storeFront() const override { return QStringLiteral("us"); }
};

// The coordinator as the app's own registry builds it, against the fake
// services' shared-session backend over real loopback sockets.
class SharedPlaybackDiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fakes.start(0)) << fakes.errorString().toStdString();
        const auto config = std::make_shared<base::config::AppConfig>(
            base::config::AppConfig::fromMap(fakes.configuration()));
        container.registerSingleton(config);
        services::network::ClientEnvironment environment;
        environment.scheduler = &scheduler;
        container.registerSingleton(
            std::make_shared<services::network::ClientEnvironment>(environment));
        using base::config::ApiPath;
        container.registerSingleton(
            std::make_shared<services::network::ApiResolverService>(
                config->lirvaApi,
                std::map<ApiPath, QString>{{ApiPath::auth, QStringLiteral("auth")},
                                           {ApiPath::token, QStringLiteral("token")}}),
            QStringLiteral("_lirvaApi"));
        auto configurator = std::make_shared<base::di::MainDIConfiguratorX>(
            container, base::di::Environment::test, utils::LoggerDi::logger(QStringLiteral("main")),
            std::make_shared<base::di::FeatureDelegateRegistry>());
        configurator->setUdid(QStringLiteral("device-shared-playback"));
        container.registerSingleton(configurator);
        container.registerSingleton<auth::AuthStoreReader>(
            std::make_shared<SharedPlaybackDiStore>());
        auth::lirva::AuthLirvaDi().registerServiceBaseScope(container, base::di::Environment::test);
        services::di::registerShareLinkApi(container);
        SharedPlaybackDi::registerCoordinator(container);
    }

    void TearDown() override {
        tearDownContainer();
        // Answers to the engine's background requests land while this
        // test's scheduler still exists: wait until each request has ended.
        test::fakeDropHungRequests();
        test::pumpUntil([this]() { return client->requestsInFlight() == 0; }, scheduler);
    }

    // Tears the container down as the app does when it quits, keeping the
    // REST client whose requests the test waits for.
    void tearDownContainer() {
        if (!client) {
            client = container.get<api::rest::ShareLinkApi>()->apiClient();
        }
        container.tearDown();
    }

    // A session of the fake backend playing one song, joined through the
    // coordinator's REST client.
    struct Joined {
        QString id;
        ShareSessionContextPtr context;
    };
    Joined joinPlayingSession(const SharedPlaybackCoordinator &coordinator, const QString &name) {
        test::FakeSharedSessions &backend = fakes.sharedSessions();
        const QString id = backend.addSession(name, name.toUpper());
        backend.commit(id, Json{{"currentTrackInstanceId", "a"}, {"playerState", "play"}},
                       Json::array({Json{{"trackInstanceId", "a"}, {"catalogId", "1"}}}));
        // The app's coordinator talks to the backend through its REST client.
        const auto restApi = std::dynamic_pointer_cast<SharedPlaybackApi>(coordinator.api());
        EXPECT_NE(restApi, nullptr);
        return Joined{id, test::runTask(restApi->joinSession(
                              name, SharedPlaybackLocalMode::playOnThisDevice))};
    }

    // Connects `coordinator` to `context` and runs the loop until the
    // connect ends; its failure, if any.
    std::optional<QString> connectAndWait(std::shared_ptr<SharedPlaybackCoordinator> coordinator,
                                          ShareSessionContextPtr context) {
        bool done = false;
        std::optional<QString> failure;
        auto connecting = [](std::shared_ptr<SharedPlaybackCoordinator> target,
                             ShareSessionContextPtr joined, bool *finished,
                             std::optional<QString> *error) -> QCoro::Task<void> {
            try {
                co_await target->connect(std::move(joined));
            } catch (const std::exception &caught) {
                *error = QString::fromUtf8(caught.what());
            }
            *finished = true;
        };
        auto task = connecting(std::move(coordinator), std::move(context), &done, &failure);
        EXPECT_TRUE(test::pumpUntil([&done]() { return done; }, scheduler));
        return failure;
    }

    [[nodiscard]] qsizetype requestsEndingWith(const QString &path) {
        qsizetype count = 0;
        for (const QString &request : fakes.sharedSessions().requests()) {
            count += request.endsWith(path) ? 1 : 0;
        }
        return count;
    }

    utils::VirtualScheduler scheduler;
    test::FakeServices fakes;
    base::di::ServiceContainer container;
    std::shared_ptr<api::rest::ApiClient> client;
};

TEST_F(SharedPlaybackDiTest, TheRegisteredCoordinatorJoinsAndFollowsASharedSession) {
    const std::shared_ptr<SharedPlaybackCoordinator> coordinator =
        SharedPlaybackDi::coordinator(container);
    ASSERT_NE(coordinator, nullptr);
    EXPECT_EQ(SharedPlaybackDi::coordinator(container), coordinator);
    // Playback's interface is the bridge over this same coordinator.
    ASSERT_TRUE(container.isRegistered<services::common::SharedPlaybackCoordinator>());
    const auto playbackView = container.get<services::common::SharedPlaybackCoordinator>();
    ASSERT_NE(std::dynamic_pointer_cast<SharedPlaybackEngineBridge>(playbackView), nullptr);
    EXPECT_FALSE(playbackView->sessionContext().has_value());
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::idle);

    test::FakeSharedSessions &backend = fakes.sharedSessions();
    const auto [id, context] = joinPlayingSession(*coordinator, QStringLiteral("evening"));
    const std::optional<QString> failure = connectAndWait(coordinator, context);
    ASSERT_FALSE(failure.has_value()) << failure->toStdString();
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::synced);
    EXPECT_EQ(coordinator->snapshot()->currentTrackInstanceId, QStringLiteral("a"));
    // The realtime tokens came from the backend's own endpoint.
    EXPECT_EQ(fakes.realtime().received().connects.size(), 1);
    EXPECT_EQ(fakes.realtime().received().connects[0].token(), "fake-connection");

    // The host moves on; the follower's view follows over the channel.
    backend.commit(id, Json{{"currentTrackInstanceId", "a"}, {"playerState", "pause"}});
    ASSERT_TRUE(test::pumpUntil(
        [&coordinator]() { return coordinator->snapshot()->playerState == u"pause"; }, scheduler));
    EXPECT_EQ(coordinator->snapshot()->revision, 2);

    // Playback's view of the same engine.
    SharedPlaybackEngineBridge bridge(coordinator);
    int viewStates = 0;
    QObject::connect(&bridge, &services::common::SharedPlaybackCoordinator::viewStateChanged,
                     &bridge, [&viewStates]() { ++viewStates; });
    ASSERT_TRUE(bridge.sessionContext().has_value());
    EXPECT_EQ(bridge.sessionContext()->sessionId, id);
    EXPECT_EQ(bridge.snapshot()->currentTrackInstanceId, QStringLiteral("a"));
    EXPECT_EQ(bridge.uiStatus(), services::common::SharedPlaybackUiStatus::active);
    EXPECT_EQ(bridge.realtimeConnectionState(),
              services::common::SharedRealtimeConnectionState::connected);
    EXPECT_TRUE(bridge.isRealtimeSubscribed());
    test::runTask(bridge.submitCommand(services::common::SharedPlaybackCommandType::selectTrack,
                                       QStringLiteral("a"), QStringLiteral("a")));
    EXPECT_TRUE(backend.requests().contains(QStringLiteral("POST /api/share/sessions/") + id +
                                            QStringLiteral("/commands")));

    test::runTask(coordinator->leave());
    EXPECT_EQ(bridge.uiStatus(), services::common::SharedPlaybackUiStatus::idle);
    EXPECT_GE(viewStates, 1);
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::idle);
    EXPECT_TRUE(
        test::pumpUntil([this]() { return fakes.realtime().clientCount() == 0; }, scheduler));
}

// A task still waiting on the coordinator (a start's connect of this
// computer's own device session) holds it past the container. From the
// container's teardown on it runs nothing of the session by itself: no
// transport, no lease renewal every 10 s asking the gone services for a token.
TEST_F(SharedPlaybackDiTest, AHeldCoordinatorRunsNothingOfItsSessionAfterTheTearDown) {
    std::shared_ptr<SharedPlaybackCoordinator> coordinator =
        SharedPlaybackDi::coordinator(container);
    const auto restApi = std::dynamic_pointer_cast<SharedPlaybackApi>(coordinator->api());
    ASSERT_NE(restApi, nullptr);
    const SharedPlaybackDeviceSession device = test::runTask(
        restApi->registerOwnerDevice(QStringLiteral("Desk"), QStringLiteral("linux")));
    ASSERT_NE(device.context, nullptr);
    ASSERT_TRUE(device.context->capabilities.isHost);
    ASSERT_TRUE(device.context->hostLeaseId.has_value());
    (void)connectAndWait(coordinator, device.context);
    ASSERT_TRUE(coordinator->connectionState().has_value());
    const QString lease = QStringLiteral("/host/lease");
    ASSERT_TRUE(test::pumpUntil([&]() { return requestsEndingWith(lease) >= 1; }, scheduler));

    tearDownContainer();

    EXPECT_FALSE(coordinator->connectionState().has_value());
    EXPECT_TRUE(
        test::pumpUntil([this]() { return fakes.realtime().clientCount() == 0; }, scheduler));
    const qsizetype leasesAtTearDown = requestsEndingWith(lease);
    scheduler.advance(30'000);
    EXPECT_TRUE(test::pumpUntil([this]() { return client->requestsInFlight() == 0; }, scheduler));
    EXPECT_EQ(requestsEndingWith(lease), leasesAtTearDown);
    coordinator.reset();
}

// A task still holding the coordinator may end the session after the
// container's teardown (leaving it is what a start that gave up does): the
// request still carries the account's token, which the share-link client
// took with it when it was built, instead of asking the emptied container.
TEST_F(SharedPlaybackDiTest, AHeldCoordinatorStillLeavesItsSessionAfterTheTearDown) {
    std::shared_ptr<SharedPlaybackCoordinator> coordinator =
        SharedPlaybackDi::coordinator(container);
    test::FakeSharedSessions &backend = fakes.sharedSessions();
    const auto [id, context] = joinPlayingSession(*coordinator, QStringLiteral("late"));
    ASSERT_FALSE(connectAndWait(coordinator, context).has_value());
    ASSERT_EQ(coordinator->status(), SharedPlaybackUiStatus::synced);

    tearDownContainer();

    const QString leave =
        QStringLiteral("POST /api/share/sessions/") + id + QStringLiteral("/leave");
    EXPECT_FALSE(backend.requests().contains(leave));
    std::optional<QString> failure;
    try {
        test::runTask(coordinator->leave());
    } catch (const std::exception &caught) {
        failure = QString::fromUtf8(caught.what());
    }
    EXPECT_FALSE(failure.has_value()) << failure->toStdString();
    EXPECT_TRUE(backend.requests().contains(leave));
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::idle);
    coordinator.reset();
}

// Where a connect waits on the backend, which holds that request.
struct HeldConnect {
    const char *name;
    // The request the server holds.
    const char *held;
    // Whether the connect is past its clock's sample by then.
    bool pastItsClock;
};

class SharedPlaybackDiHeldConnectTest
    : public SharedPlaybackDiTest
    , public ::testing::WithParamInterface<HeldConnect> {};

QCoro::Task<void> connectRecordingTheEnd(std::shared_ptr<SharedPlaybackCoordinator> target,
                                         ShareSessionContextPtr joined, bool *finished,
                                         std::optional<QString> *error) {
    try {
        co_await target->connect(std::move(joined));
    } catch (const std::exception &caught) {
        *error = QString::fromUtf8(caught.what());
    }
    *finished = true;
}

// The user's scope closes while a task still waits on the coordinator's
// connect, and the connect on the backend: the request ends with the
// container, and the connect with it, failed, before another turn of the
// loop. At quit none comes, and the connect would hold the coordinator and
// the REST client for ever. Waiting on the sign-in service for its
// connection token, the held connect keeps the coordinator, whose REST client
// keeps the account's provider and through it the sign-in service, so that
// service never goes by itself and its client never ends the request: the
// container's teardown must end it.
TEST_P(SharedPlaybackDiHeldConnectTest, EndsAsTheContainerGoes) {
    std::shared_ptr<SharedPlaybackCoordinator> coordinator =
        SharedPlaybackDi::coordinator(container);
    const auto [id, context] =
        joinPlayingSession(*coordinator, QString::fromLatin1(GetParam().name));
    test::fakeAddHang(QString::fromLatin1(GetParam().held));
    bool done = false;
    std::optional<QString> failure;
    auto task = connectRecordingTheEnd(std::move(coordinator), context, &done, &failure);
    ASSERT_TRUE(test::pumpUntil([]() { return test::heldRequests() >= 1; }, scheduler));
    ASSERT_FALSE(done);
    if (GetParam().pastItsClock) {
        EXPECT_GE(requestsEndingWith(QStringLiteral("/clock")), 1);
    }

    tearDownContainer();

    EXPECT_TRUE(done);
    EXPECT_TRUE(failure.has_value());
    test::fakeClearFaults();
}

INSTANTIATE_TEST_SUITE_P(Waits, SharedPlaybackDiHeldConnectTest,
                         ::testing::Values(HeldConnect{"held", "/api/share/clock", false},
                                           HeldConnect{"token", "/auth/ws/connect", true}),
                         [](const ::testing::TestParamInfo<HeldConnect> &info) {
                             return std::string(info.param.pastItsClock ? "OnItsConnectionToken"
                                                                        : "OnTheBackendsClock");
                         });

} // namespace
} // namespace lirva::app::shared_playback
