/*
 * Checks that a connect replaced by a newer one cannot put its clock estimate in place of the
 * newer one's. A scripted backend answers clock requests slowly or quickly, with server times far
 * enough apart to tell whose samples were used. Two connects overlap on one virtual scheduler, and
 * the test reads the coordinator's offset after the quick one has its samples and again after the
 * slow one would have ended. The realtime link stays idle, so the clock phase is the part that
 * matters.
 */
#include "app/shared_playback/shared_playback_backend.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "tests/support/recording_logger.h"
#include "utils/random_source.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace lirva::app::shared_playback {
namespace {

// Reads the server's time halfway through the round trip, as an even link would. For 20 ms and an
// offset of 5,000 it sleeps 10 ms, reads the clock plus 5,000, and sleeps 10 ms more. Both server
// times are the same, so the server itself takes no time.
QCoro::Task<ShareClockSample> connectClockSample(utils::VirtualScheduler *scheduler,
                                                 qint64 roundTripMs, qint64 offsetMs) {
    co_await scheduler->sleepAsync(roundTripMs / 2);
    const qint64 server = scheduler->monotonicMs() + offsetMs;
    // Subtracting the first half instead of halving again keeps an odd round trip at its full
    // length.
    co_await scheduler->sleepAsync(roundTripMs - roundTripMs / 2);
    co_return ShareClockSample{server, server};
}

// The co_return is not reached, but it makes this function a coroutine. The error is then kept in
// the task and comes out where the task is awaited, not at the call.
QCoro::Task<void> connectClockUnused() {
    throw std::logic_error("not asked in this test");
    co_return;
}

// A backend that only tells the time, each request as scripted in turn:
// slow ones answer one server time, quick ones another.
class ConnectClockBackend final : public SharedPlaybackBackend {
public:
    explicit ConnectClockBackend(utils::VirtualScheduler &scheduler) : m_scheduler(&scheduler) {}

    // One entry for each clock request in the order they are made, whichever connect makes them.
    // Requests past the end are quick.
    std::vector<bool> slow;

    QCoro::Task<ShareClockSample> clock() const override {
        // The answer is chosen when the request is made, so a slow request keeps its place in the
        // script while later ones overtake it.
        const bool isSlow = m_asked < slow.size() && slow[m_asked];
        ++m_asked;
        // The slow answers are 895 s away from the quick ones, far more than the tolerance the
        // test allows.
        return isSlow ? connectClockSample(m_scheduler, 1'000, 900'000)
                      : connectClockSample(m_scheduler, 20, 5'000);
    }
    QCoro::Task<void> leave(QString, QString) const override { return connectClockUnused(); }
    QCoro::Task<void> close(QString) const override { return connectClockUnused(); }
    QCoro::Task<std::optional<api::models::ShareSessionPresenceDto>>
    heartbeat(ShareSessionContextPtr) const override {
        throw std::logic_error("not asked in this test");
    }
    QCoro::Task<void> renewHostLease(ShareSessionContextPtr) const override {
        return connectClockUnused();
    }
    QCoro::Task<ShareSessionContextPtr> resumeHost(QString, QString) const override {
        throw std::logic_error("not asked in this test");
    }
    QCoro::Task<SubmitPlaybackCommandResult> submitCommand(QString,
                                                           PlaybackCommand) const override {
        throw std::logic_error("not asked in this test");
    }
    QCoro::Task<PlaybackSnapshot> commitHostObservation(QString, HostObservation) const override {
        throw std::logic_error("not asked in this test");
    }
    QCoro::Task<Json> volumeRequest(QString, QString, QString, std::optional<Json>) const override {
        throw std::logic_error("not asked in this test");
    }
    QCoro::Task<ShareSnapshotResponse> getSnapshot(QString, std::optional<qint64>,
                                                   std::optional<qint64>,
                                                   SharedPlaybackTransfer *) const override {
        throw std::logic_error("not asked in this test");
    }
    QCoro::Task<SharedQueuePage> getQueuePage(QString, qint64, qint64, qint64,
                                              SharedPlaybackTransfer *) const override {
        throw std::logic_error("not asked in this test");
    }

private:
    utils::VirtualScheduler *m_scheduler;
    // Mutable because the backend's interface makes clock() const, while each call has to use up
    // one entry of the script.
    mutable std::size_t m_asked = 0;
};

// A channel that never connects: these tests end before it would matter.
class ConnectClockIdleLink final : public SharedPlaybackRealtimeLink {
public:
    services::network::realtime::RealtimeClientState state() const override {
        return services::network::realtime::RealtimeClientState::Connecting;
    }
    void connectToServer() override {}
    void disconnectFromServer() override {}
    void subscribe(const QString &,
                   services::network::realtime::RealtimeSubscriptionOptions) override {}
    void unsubscribe() override {}
};

class ConnectClockRandom final : public utils::RandomSource {
public:
    // A constant, so that nothing the coordinator draws can vary the timing between runs.
    double nextUnit() override { return 0.0; }
};

// The order of the members matters at the end: they are destroyed in reverse, so the tasks and the
// coordinator go before the backend, logger, random source and scheduler they were given.
class SharedPlaybackConnectClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = std::make_shared<ConnectClockBackend>(scheduler);
        SharedPlaybackCoordinatorDeps deps;
        deps.api = backend;
        deps.realtimeToken = [](std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("token");
        };
        deps.realtimeLink = [](services::network::realtime::RealtimeClientOptions) {
            return std::make_unique<ConnectClockIdleLink>();
        };
        deps.scheduler = &scheduler;
        deps.random = &random;
        deps.logger = &logger;
        coordinator = std::make_unique<SharedPlaybackCoordinator>(std::move(deps));
    }

    static ShareSessionContextPtr listenerContext() {
        return ShareSessionContext::fromJson(Json{{"sessionId", "s1"},
                                                  {"connectionId", "c1"},
                                                  {"channel", "share:session:s1"},
                                                  {"generation", 1},
                                                  {"protocolVersion", 1},
                                                  {"role", "Listener"}});
    }

    // Takes the context by value because the coroutine goes on after the caller's temporary is
    // gone. Errors are dropped: the replaced connect may fail, and the test judges the offset
    // alone.
    QCoro::Task<void> connectQuietly(ShareSessionContextPtr context) {
        try {
            co_await coordinator->connect(std::move(context));
        } catch (const std::exception &) {
        }
    }

    utils::VirtualScheduler scheduler;
    ConnectClockRandom random;
    test::RecordingLogger logger{QStringLiteral("SharedPlaybackCoordinator")};
    std::shared_ptr<ConnectClockBackend> backend;
    std::unique_ptr<SharedPlaybackCoordinator> coordinator;
    std::vector<QCoro::Task<void>> running;
};

// Entry 0 is the first connect's opening request; 1 to 3 go to the second connect, which starts at
// 100 ms; 4 and 5 are left for the first one's remaining requests. Three quick trips take 60 ms,
// so the second connect has its samples at 160 ms.
TEST_F(SharedPlaybackConnectClockTest, ASupersededConnectsEstimateIsNeverTakenOver) {
    // The first connect's three requests are slow; the second connect's,
    // made while the first one's are on their way, quick.
    backend->slow = {true, false, false, false, true, true};
    running.push_back(connectQuietly(listenerContext()));
    scheduler.advance(100);
    running.push_back(connectQuietly(listenerContext()));
    scheduler.advance(100);
    // Read at 200 ms. A tolerance of one quick round trip allows for how a sample is measured, and
    // any share of a 900,000 ms sample would go beyond it.
    EXPECT_NEAR(double(coordinator->clock().offsetMs()), 5'000.0, 20.0);
    // The first connect's samples end later and change nothing.
    scheduler.advance(3'000);
    EXPECT_NEAR(double(coordinator->clock().offsetMs()), 5'000.0, 20.0);
}

} // namespace
} // namespace lirva::app::shared_playback
