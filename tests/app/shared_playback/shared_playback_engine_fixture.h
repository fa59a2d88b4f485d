/*
 * Runs one coordinator against a fake backend and realtime server while a virtual clock decides
 * when its timers fire. SetUp wires the HTTP client, the API and the coordinator to the fakes and
 * hooks up recorders that store the emitted states, closed sessions and presence events for tests
 * to read. A test first puts a session on the backend, gets a context from join() or host() and
 * hands it to connect(). From there it alternates scheduler.advance(), which makes timers due,
 * with pumpUntil(), which lets the answers arrive. TearDown destroys the coordinator before it
 * waits for the remaining requests.
 */
#pragma once

#include "api/rest/api_client.h"
#include "api/rest/share_link_api.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/fake_services/fake_shared_sessions.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "utils/random_source.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

namespace lirva::app::shared_playback::test_engine {

class EngineFixtureRandom final : public utils::RandomSource {
public:
    // A constant draw makes whatever is derived from it the same on each run; the tests expect
    // timers to fire at exact milliseconds.
    double nextUnit() override { return 0.0; }
};

// One coordinator against the loopback backend and realtime server, on a
// virtual scheduler; what it emits is recorded.
class SharedEngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fakes.start(0)) << fakes.errorString().toStdString();
        apiClient =
            api::rest::ApiClient::create(api::rest::HttpBearerAuth(QStringLiteral("account-token")),
                                         QStringLiteral("http://") + fakes.backendAuthority());
        sharedApi = std::make_shared<SharedPlaybackApi>(
            std::make_shared<api::rest::ShareLinkApi>(apiClient), scheduler);
        SharedPlaybackCoordinatorDeps deps;
        deps.api = sharedApi;
        // Answers without suspending: a call that names a channel gets the fake's subscription
        // token, a call without one gets a fixed connection token.
        deps.realtimeToken =
            [](std::optional<QString> channel) -> QCoro::Task<std::optional<QString>> {
            co_return channel ? QString::fromLatin1(test::FakeSharedSessions::kSubscriptionToken)
                              : QStringLiteral("fake-connection");
        };
        deps.realtimeEndpoint = fakes.realtime().url();
        // The scheduler, random source and logger are passed as plain pointers, so they stay owned
        // by the fixture and must outlive the coordinator.
        deps.scheduler = &scheduler;
        deps.random = &random;
        deps.logger = &logger;
        coordinator = std::make_unique<SharedPlaybackCoordinator>(std::move(deps));
        // The coordinator is also the context object of these connections, so they end with it and
        // the lambdas, which hold the fixture's this, are not called afterwards.
        QObject::connect(coordinator.get(), &SharedPlaybackCoordinator::states, coordinator.get(),
                         [this](const SharedPlaybackViewState &state) { states.push_back(state); });
        QObject::connect(
            coordinator.get(), &SharedPlaybackCoordinator::closedSessions, coordinator.get(),
            [this](const ShareSessionContextPtr &context) { closed.push_back(context); });
        QObject::connect(coordinator.get(), &SharedPlaybackCoordinator::observationRequests,
                         coordinator.get(), [this]() { ++observationRequests; });
        QObject::connect(coordinator.get(), &SharedPlaybackCoordinator::presenceEvents,
                         coordinator.get(),
                         [this](const SharedPresenceEvent &event) { presence.push_back(event); });
    }

    void TearDown() override {
        // The coordinator goes first, so that it cannot start new requests during the wait. Held
        // requests are dropped before the wait because they get no answer of their own and would
        // keep the count above zero.
        coordinator.reset();
        scheduler.runPending();
        // Requests still on their way land while this scheduler lives: wait
        // until each has its answer or its failure.
        test::fakeDropHungRequests();
        test::pumpUntil([this]() { return apiClient->requestsInFlight() == 0; }, scheduler);
    }

    test::FakeSharedSessions &backend() { return fakes.sharedSessions(); }

    // Ids follow the position: queueJson(3, 2) gives t2, t3 and t4 with catalogue ids 2, 3 and 4.
    // Two calls with the same `first` share their leading items, so queueJson(7) is queueJson(6)
    // with t6 appended.
    static nlohmann::ordered_json queueJson(int count, int first = 0) {
        nlohmann::ordered_json queue = nlohmann::ordered_json::array();
        for (int k = first; k < first + count; ++k) {
            queue.push_back(nlohmann::ordered_json{{"trackInstanceId", "t" + std::to_string(k)},
                                                   {"catalogId", std::to_string(k)}});
        }
        return queue;
    }

    // A session playing track `current` of a queue of `count` items.
    QString playingSession(int count = 2, int current = 1, const char *shortId = "mix") {
        const QString id =
            backend().addSession(QString::fromLatin1(shortId), QStringLiteral("Mix"));
        // Committed straight on the fake, before any client joins. The defaults give the queue t0,
        // t1 with t1 playing; `current` must be below `count` for the track to be in the queue.
        backend().commit(
            id,
            nlohmann::ordered_json{{"currentTrackInstanceId", "t" + std::to_string(current)},
                                   {"playerState", "play"}},
            queueJson(count));
        // The session id is what request paths carry; join() and host() take the short id instead.
        return id;
    }

    // Blocks until the join is answered. The context is not connected yet; that takes connect().
    ShareSessionContextPtr join(const char *shortId = "mix") {
        return test::runTask(sharedApi->joinSession(QString::fromLatin1(shortId),
                                                    SharedPlaybackLocalMode::remoteOnly));
    }
    ShareSessionContextPtr host(const char *shortId = "mix") {
        return test::runTask(sharedApi->startSession(QString::fromLatin1(shortId)));
    }

    // Shared by the test and the coroutine, so it stays valid whichever of them ends first.
    struct Outcome {
        bool done = false;
        std::optional<QString> error;
    };
    template <typename Make>
    std::shared_ptr<Outcome> start(Make make) {
        auto outcome = std::make_shared<Outcome>();
        // The lambda captures nothing because its closure dies when start() returns, while the
        // coroutine may still be suspended. Parameters are copied into the coroutine's frame and
        // live as long as it does.
        auto run = [](Make maker, std::shared_ptr<Outcome> out) -> QCoro::Task<void> {
            try {
                co_await maker();
            } catch (const std::exception &error) {
                out->error = QString::fromUtf8(error.what());
            }
            // Set last, so a test that sees `done` can read `error` at once.
            out->done = true;
        };
        running.push_back(run(std::move(make), outcome));
        return outcome;
    }
    bool pumpUntil(const std::function<bool()> &condition) {
        return test::pumpUntil(condition, scheduler);
    }
    // Connects, and waits for the first heartbeat (and a host's first
    // lease renewal) to be answered, so that what a test scripts next meets
    // the requests it means.
    void connect(const ShareSessionContextPtr &context) {
        // Both counts are taken before the connect starts, so a second connect in one test waits
        // for its own heartbeat and renewal and not for earlier ones.
        const std::size_t beats = presence.size();
        const int renewals = logger.count(QStringLiteral("Shared playback host lease renewed"));
        SharedPlaybackCoordinator *target = coordinator.get();
        const auto outcome = start([target, context]() { return target->connect(context); });
        ASSERT_TRUE(pumpUntil([outcome]() { return outcome->done; }));
        ASSERT_FALSE(outcome->error.has_value()) << outcome->error->toStdString();
        ASSERT_TRUE(pumpUntil([this, beats]() { return presence.size() > beats; }));
        // A listener sends no lease renewal, so waiting for one would fail the connect.
        if (context->capabilities.isHost && context->hostLeaseId) {
            ASSERT_TRUE(pumpUntil([this, renewals]() {
                return logger.count(QStringLiteral("Shared playback host lease renewed")) >
                       renewals;
            }));
        }
    }
    // Runs `make`'s task to its end; its error text or none.
    template <typename Make>
    std::optional<QString> finish(Make make) {
        const auto outcome = start(std::move(make));
        // EXPECT and not ASSERT, since ASSERT cannot leave a function that returns a value. A task
        // that does not end fails the test and reads as no error.
        EXPECT_TRUE(pumpUntil([outcome]() { return outcome->done; }));
        return outcome->error;
    }

    int count(const QString &request) const {
        int n = 0;
        // Lines must match exactly, method and path, as in "GET /api/share/clock". The cast is
        // needed because sharedSessions() is called on a const fixture here; the list is only
        // read.
        for (const QString &line :
             const_cast<test::FakeServices &>(fakes).sharedSessions().requests()) {
            n += line == request ? 1 : 0;
        }
        return n;
    }
    int requests(const QString &sessionId, const char *method, const char *action) const {
        return count(QString::fromLatin1(method) + QStringLiteral(" /api/share/sessions/") +
                     sessionId + QLatin1Char('/') + QString::fromLatin1(action));
    }
    [[nodiscard]] std::optional<QString> lastError() const {
        // None means either that no state was emitted yet or that the latest one carries no error.
        return states.empty() ? std::nullopt : states.back().error;
    }

    // Members are destroyed in reverse order, so the scheduler, declared first, goes last, after
    // the API and the client that work with it.
    utils::VirtualScheduler scheduler;
    EngineFixtureRandom random;
    test::RecordingLogger logger{QStringLiteral("SharedPlaybackCoordinator")};
    test::FakeServices fakes;
    std::shared_ptr<SharedPlaybackApi> sharedApi;
    std::shared_ptr<api::rest::ApiClient> apiClient;
    std::unique_ptr<SharedPlaybackCoordinator> coordinator;
    std::vector<SharedPlaybackViewState> states;
    std::vector<ShareSessionContextPtr> closed;
    std::vector<SharedPresenceEvent> presence;
    int observationRequests = 0;
    std::vector<QCoro::Task<void>> running;
};

} // namespace lirva::app::shared_playback::test_engine
