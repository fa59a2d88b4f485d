/*
 * Runs the real coordinator against fake backend and realtime servers on loopback, with its timers
 * on a virtual clock. The fixture joins or starts a session through the same API object the
 * coordinator uses, hands the context to connect, and collects the emitted states, closed sessions
 * and host commands in vectors that the tests read. Network traffic moves while a test pumps the
 * loop, and time limits pass when it advances the scheduler. A test therefore pumps until a
 * request is seen before it advances the clock past that request's limit.
 */
#include "api/rest/api_client.h"
#include "api/rest/share_link_api.h"
#include "app/services/network/realtime/realtime_events.h"
#include "app/services/network/realtime/realtime_frame_codec.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/fake_services/fake_shared_sessions.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "utils/random_source.h"
#include "utils/shared_completion.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

#include <gtest/gtest.h>

namespace lirva::app::shared_playback {
namespace {

using Json = nlohmann::ordered_json;
namespace rt = services::network::realtime;

// A constant draw of 0.0 makes whatever the coordinator derives from randomness the same on each
// run, so the tests can advance the clock by fixed amounts, such as the 500 ms after a dropped
// connection.
class CoordinatorTestRandom final : public utils::RandomSource {
public:
    double nextUnit() override { return 0.0; }
};

// Selects how token() answers: with a token at once, with no token at once, or by staying
// suspended until the fixture completes `never`. The last lets a test act in the middle of a
// connect or run it into its time limit.
enum class TokenMode {
    give,
    none,
    never
};

class SharedPlaybackCoordinatorTest : public ::testing::Test {
protected:
    // The fakes have to be started before anything else here, because the REST base address and
    // the realtime endpoint are both read from them. The API object and the coordinator share one
    // scheduler, so a single advance moves the time limits of both.
    void SetUp() override {
        ASSERT_TRUE(fakes.start(0)) << fakes.errorString().toStdString();
        apiClient =
            api::rest::ApiClient::create(api::rest::HttpBearerAuth(QStringLiteral("account-token")),
                                         QStringLiteral("http://") + fakes.backendAuthority());
        sharedApi = std::make_shared<SharedPlaybackApi>(
            std::make_shared<api::rest::ShareLinkApi>(apiClient), scheduler);
        SharedPlaybackCoordinatorDeps deps;
        deps.api = sharedApi;
        // One callback serves two kinds of token: without a channel the coordinator wants a
        // connection token, with a channel a token for that channel's subscription.
        deps.realtimeToken = [this](std::optional<QString> channel) {
            return token(std::move(channel));
        };
        deps.realtimeEndpoint = fakes.realtime().url();
        deps.scheduler = &scheduler;
        deps.random = &random;
        deps.logger = &logger;
        coordinator = std::make_unique<SharedPlaybackCoordinator>(std::move(deps));
        // The coordinator is both sender and context of these connections, so they end with it and
        // none outlives the reset in TearDown.
        QObject::connect(coordinator.get(), &SharedPlaybackCoordinator::states, coordinator.get(),
                         [this](const SharedPlaybackViewState &state) { states.push_back(state); });
        QObject::connect(
            coordinator.get(), &SharedPlaybackCoordinator::closedSessions, coordinator.get(),
            [this](const ShareSessionContextPtr &context) { closed.push_back(context); });
        QObject::connect(
            coordinator.get(), &SharedPlaybackCoordinator::hostCommands, coordinator.get(),
            [this](const PendingPlaybackCommand &command) { hostCommands.push_back(command); });
    }

    void TearDown() override {
        // Must come before the held token is released below: in the other order the waiting
        // connect would carry on with a live coordinator during teardown.
        coordinator.reset();
        // A token held back on purpose comes now, so that what waits on it
        // ends; its coordinator is gone and takes nothing of it.
        never.complete(true);
        scheduler.runPending();
        // Heartbeats and lease renewals still on their way are answered by
        // the loopback backend within a few turns; their answers must land
        // while this test's scheduler still exists.
        test::fakeDropHungRequests();
        test::pumpUntil([this]() { return apiClient->requestsInFlight() == 0; }, scheduler);
    }

    // The request is recorded before the first suspension point, so tests can use a non-empty
    // tokenRequests as the sign that connect has reached the token stage, even when the answer is
    // held back.
    QCoro::Task<std::optional<QString>> token(std::optional<QString> channel) {
        tokenRequests.push_back(channel.value_or(QStringLiteral("<connection>")));
        if (tokenMode == TokenMode::never) {
            // The copy lives in the coroutine frame and still wakes when TearDown completes
            // `never`. Execution then falls through to the normal answer below, since the mode is
            // neither changed nor tested for `never` again.
            const utils::SharedCompletion<bool> held = never;
            co_await held.waitAsync();
        }
        if (tokenMode == TokenMode::none) {
            co_return std::nullopt;
        }
        co_return channel ? QString::fromLatin1(test::FakeSharedSessions::kSubscriptionToken)
                          : QStringLiteral("fake-connection");
    }

    test::FakeSharedSessions &backend() { return fakes.sharedSessions(); }

    // A session with an authoritative snapshot at revision 1.
    QString playingSession() {
        // Has to run before join() or startSession(), which look the session up by the name "mix".
        // The commit names t1 as the current track and brings a queue of two entries, values that
        // later checks compare with to tell an applied message from an ignored one.
        const QString id = backend().addSession(QStringLiteral("mix"), QStringLiteral("Mix"));
        backend().commit(id, Json{{"currentTrackInstanceId", "t1"}, {"playerState", "play"}},
                         Json::array({Json{{"trackInstanceId", "t1"}, {"catalogId", "1"}},
                                      Json{{"trackInstanceId", "t2"}, {"catalogId", "2"}}}));
        return id;
    }

    // Each call yields a context of its own, so two calls stand for two separate joins of the same
    // session. The task is run to its end here, before any connect starts.
    ShareSessionContextPtr join() {
        return test::runTask(
            sharedApi->joinSession(QStringLiteral("mix"), SharedPlaybackLocalMode::remoteOnly));
    }

    // Starts connect and pumps until it ends; the error text, or none.
    struct Outcome {
        // Set on success as well as on failure, so a waiting test can't hang on a connect that
        // threw; whether it failed is told by `error` alone.
        bool done = false;
        std::optional<QString> error;
    };
    // Static, with what it needs passed by value or as a pointer, because the arguments are kept
    // in the coroutine frame across suspensions. The shared outcome can be written even if the
    // test that started it has dropped its own reference.
    static QCoro::Task<void> watch(SharedPlaybackCoordinator *target,
                                   ShareSessionContextPtr context,
                                   std::shared_ptr<Outcome> outcome) {
        try {
            co_await target->connect(std::move(context));
        } catch (const std::exception &error) {
            outcome->error = QString::fromUtf8(error.what());
        }
        outcome->done = true;
    }
    // Returns as soon as connect first suspends, which lets a test leave, start a second connect
    // or move time meanwhile. The task is kept in `running` so that it is held for as long as the
    // fixture lives.
    std::shared_ptr<Outcome> startConnect(ShareSessionContextPtr context) {
        auto outcome = std::make_shared<Outcome>();
        running.push_back(watch(coordinator.get(), std::move(context), outcome));
        return outcome;
    }
    bool pumpUntil(const std::function<bool()> &condition) {
        return test::pumpUntil(condition, scheduler);
    }
    // A connect that doesn't end is recorded as a failure, but the outcome is still returned. The
    // callers' check that `error` is empty would pass in that case, so this expectation is what
    // catches it.
    std::shared_ptr<Outcome> connectAndWait(ShareSessionContextPtr context) {
        auto outcome = startConnect(std::move(context));
        EXPECT_TRUE(pumpUntil([outcome]() { return outcome->done; }));
        return outcome;
    }

    // Compares the whole request line, so the snapshots of other sessions and the other calls for
    // this one are left out. The fetch made by connect counts too: a result of 2 means one more
    // fetch since then.
    int snapshotRequests(const QString &sessionId) const {
        const QString path =
            QStringLiteral("GET /api/share/sessions/") + sessionId + QStringLiteral("/snapshot");
        int count = 0;
        for (const QString &line : fakes_requests()) {
            count += line == path ? 1 : 0;
        }
        return count;
    }
    // The cast is there because sharedSessions() can't be called on the const fixture that the
    // const counting helper sees; the request list is just read through it.
    const QStringList &fakes_requests() const {
        return const_cast<test::FakeServices &>(fakes).sharedSessions().requests();
    }
    QStringList statusNames() const {
        QStringList names;
        for (const auto &state : states) {
            names << valueName(state.status);
        }
        return names;
    }
    // Sends a realtime message without committing anything, so a later snapshot fetch still
    // returns the backend's older state. The generation is swapped on the session for the one call
    // and put back, so that the message carries it while the backend's session keeps its own. The
    // session must exist, as the pointer is used unchecked.
    void publish(const QString &sessionId, const char *type, Json payload, qint64 revision,
                 std::optional<qint64> generation = std::nullopt) {
        auto *session = backend().session(sessionId);
        const qint64 saved = session->generation;
        if (generation) {
            session->generation = *generation;
        }
        backend().publish(sessionId, QString::fromLatin1(type), std::move(payload), revision);
        session->generation = saved;
    }
    // Names t2 where the committed snapshot names t1, so the current track shows whether this
    // payload was applied. It carries a queue revision but no queue, which makes the coordinator
    // keep the queue it has or fetch one. The generation inside stays 1 even when publish() is
    // given another for the message around it.
    Json snapshotPayload(const QString &sessionId, qint64 revision, qint64 queueRevision = 1) {
        return Json{{"sessionId", sessionId.toStdString()},
                    {"generation", 1},
                    {"revision", revision},
                    {"queueRevision", queueRevision},
                    {"currentTrackInstanceId", "t2"},
                    {"playerState", "play"}};
    }

    // Declared first and so destroyed last: the API object and the coordinator below hold on to
    // it. Members go in reverse order, which puts the stored tasks first and the objects they may
    // refer to after them.
    utils::VirtualScheduler scheduler;
    CoordinatorTestRandom random;
    test::RecordingLogger logger{QStringLiteral("SharedPlaybackCoordinator")};
    test::FakeServices fakes;
    std::shared_ptr<SharedPlaybackApi> sharedApi;
    std::shared_ptr<api::rest::ApiClient> apiClient;
    std::unique_ptr<SharedPlaybackCoordinator> coordinator;
    std::vector<SharedPlaybackViewState> states;
    std::vector<ShareSessionContextPtr> closed;
    std::vector<PendingPlaybackCommand> hostCommands;
    TokenMode tokenMode = TokenMode::give;
    QStringList tokenRequests;
    // Completed once, in TearDown, and shared by any token requests held back during the test.
    utils::SharedCompletion<bool> never;
    std::vector<QCoro::Task<void>> running;
};

TEST_F(SharedPlaybackCoordinatorTest, ConnectsAListenerStageByStage) {
    // The offset is 24 hours (86,400,000 ms), far beyond the minute of slack in the check below,
    // so a clock that merely followed the local one would fail it.
    backend().setClockOffsetMs(86'400'000);
    const QString id = playingSession();
    const ShareSessionContextPtr context = join();
    const auto outcome = connectAndWait(context);
    ASSERT_FALSE(outcome->error.has_value()) << outcome->error->toStdString();
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::synced);
    EXPECT_EQ(statusNames(), (QStringList{QStringLiteral("connecting"), QStringLiteral("synced")}));
    ASSERT_TRUE(coordinator->snapshot());
    EXPECT_EQ(coordinator->snapshot()->revision, 1);
    EXPECT_EQ(coordinator->snapshot()->currentTrackInstanceId, QStringLiteral("t1"));
    EXPECT_TRUE(coordinator->isSubscribed());
    EXPECT_EQ(coordinator->connectionState(), rt::RealtimeClientState::Connected);
    EXPECT_TRUE(coordinator->isCurrentContext(context));
    // The server runs a day ahead of this machine's wall clock.
    EXPECT_GT(coordinator->clock().serverNowMs(),
              QDateTime::currentMSecsSinceEpoch() + 86'400'000 - 60'000);
    // A single entry shows that the first subscription was made without asking the callback for a
    // channel token.
    EXPECT_EQ(tokenRequests, QStringList{QStringLiteral("<connection>")});
    EXPECT_EQ(logger.count(QStringLiteral("Shared playback sync completed: session=") + id +
                           QStringLiteral(", generation=1, revision=1, queueRevision=1")),
              1);
    EXPECT_EQ(snapshotRequests(id), 1);
}

// The version is tested before any state is touched: connect fails with an error, yet the status
// stays idle and no view state is emitted, unlike a failure at a later stage.
TEST_F(SharedPlaybackCoordinatorTest, AnUnsupportedProtocolChangesNothing) {
    const ShareSessionContextPtr context =
        ShareSessionContext::fromJson(Json{{"protocolVersion", 2}, {"sessionId", "s"}});
    const auto outcome = connectAndWait(context);
    EXPECT_EQ(outcome->error, QStringLiteral("Unsupported shared playback protocol 2"));
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::idle);
    EXPECT_TRUE(states.empty());
}

struct StageCase {
    const char *name;
    const char *stage;
    const char *error;
    // Zero for a stage that fails through an answer; otherwise the exact virtual time after which
    // it gives up. It also picks the kind of token failure, as two cases share the
    // connection_token stage.
    qint64 advanceMs;
};

class SharedPlaybackConnectStageTest
    : public SharedPlaybackCoordinatorTest
    , public ::testing::WithParamInterface<StageCase> {};

// Breaks one stage and leaves the ones before it working, then checks that the same stage name
// turns up in the view state and in the log, while the caller gets the bare error text.
TEST_P(SharedPlaybackConnectStageTest, ReportsTheStageThatFailed) {
    const auto &param = GetParam();
    playingSession();
    ShareSessionContextPtr context = join();
    const QString stage = QString::fromLatin1(param.stage);
    if (stage == u"clock_sync") {
        // The answer has a receive time but lacks the rest of what a clock sample needs, so the
        // request itself succeeds and the failure comes from reading the answer.
        backend().setClockAnswer(Json{{"serverReceiveTimeMs", 5}});
    } else if (stage == u"connection_token") {
        tokenMode = param.advanceMs > 0 ? TokenMode::never : TokenMode::none;
    } else if (stage == u"transport") {
        // The connect still reaches the server and is recorded there, which the wait below relies
        // on; just the reply is withheld.
        fakes.realtime().setHoldReplies(true);
    } else if (stage == u"initial_snapshot") {
        // A well-formed context for a session the backend doesn't have. The stages before the
        // snapshot don't need the session to exist there, so the first failure is the 404 on the
        // snapshot.
        Json json{{"protocolVersion", 1},
                  {"sessionId", "gone"},
                  {"generation", 1},
                  {"connectionId", "c"},
                  {"channel", "share:session:gone"},
                  {"role", "Listener"}};
        context = ShareSessionContext::fromJson(json);
    }
    auto outcome = startConnect(context);
    if (param.advanceMs > 0) {
        // Time moves once the request whose answer never comes was sent.
        ASSERT_TRUE(pumpUntil([this, stage]() {
            return stage == u"transport" ? !fakes.realtime().received().connects.isEmpty()
                                         : !tokenRequests.isEmpty();
        }));
        // Pins the limit to the millisecond: for 20,000 the clock goes to 19,999, where connect
        // must still be waiting, and one more millisecond ends it.
        scheduler.advance(param.advanceMs - 1);
        EXPECT_FALSE(outcome->done);
        scheduler.advance(1);
    }
    ASSERT_TRUE(pumpUntil([outcome]() { return outcome->done; }));
    ASSERT_TRUE(outcome->error.has_value());
    EXPECT_EQ(*outcome->error, QString::fromUtf8(param.error));
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::syncError);
    ASSERT_FALSE(states.empty());
    // The view's text is the stage, a colon and the error, for example "connection_token: Unable
    // to get Centrifugo connection token".
    EXPECT_EQ(states.back().error, stage + QStringLiteral(": ") + QString::fromUtf8(param.error));
    EXPECT_EQ(logger.count(QStringLiteral("Shared playback sync failed: stage=") + stage), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, SharedPlaybackConnectStageTest,
    ::testing::Values(
        StageCase{"ClockSync", "clock_sync", "Clock response without server times", 0},
        StageCase{"NoConnectionToken", "connection_token",
                  "Unable to get Centrifugo connection token", 0},
        StageCase{"ConnectionTokenTimeout", "connection_token",
                  "Shared playback connection token timed out", 20'000},
        // The client gives up on an unanswered connect first, after 10 s.
        StageCase{"TransportConnectUnanswered", "transport", "connect 1: timeout", 10'000},
        StageCase{"InitialSnapshot", "initial_snapshot",
                  "SharedPlaybackHttpException(404, session_not_found): session_not_found", 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SharedPlaybackCoordinatorTest, ALostSubscriptionFailsTheConnectOnce) {
    playingSession();
    fakes.realtime().failNextSubscribes(1, 103, QStringLiteral("permission denied"), false);
    const auto outcome = connectAndWait(join());
    ASSERT_TRUE(outcome->error.has_value());
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::syncError);
    EXPECT_TRUE(states.back().error->startsWith(QStringLiteral("subscription")))
        << states.back().error->toStdString();
    // The prefix without a stage counts failures of any stage, so a refusal reported once by the
    // subscription and again by the waiting connect would give 2 and fail.
    EXPECT_EQ(logger.count(QStringLiteral("Shared playback sync failed:")), 1);
}

TEST_F(SharedPlaybackCoordinatorTest, LeavingWhileTheTokenIsAwaitedEndsConnectQuietly) {
    const QString id = playingSession();
    tokenMode = TokenMode::never;
    const ShareSessionContextPtr context = join();
    auto outcome = startConnect(context);
    ASSERT_TRUE(pumpUntil([this]() { return !tokenRequests.isEmpty(); }));
    // Connect is suspended in the token callback at this point. Leaving has to clear the context
    // and the connection at once and tell the backend, without waiting for that connect to end.
    test::runTask(coordinator->leave());
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::idle);
    EXPECT_FALSE(coordinator->context());
    EXPECT_FALSE(coordinator->connectionState().has_value());
    EXPECT_TRUE(fakes_requests().contains(QStringLiteral("POST /api/share/sessions/") + id +
                                          QStringLiteral("/leave")));
    // The token never comes; the time limit passes, and connect ends without
    // reporting anything.
    scheduler.advance(20'000);
    ASSERT_TRUE(pumpUntil([outcome]() { return outcome->done; }));
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::idle);
    EXPECT_EQ(logger.count(QStringLiteral("Shared playback sync failed")), 0);
}

TEST_F(SharedPlaybackCoordinatorTest, TheSecondOfTwoConnectsKeepsTheTransport) {
    playingSession();
    const ShareSessionContextPtr first = join();
    const ShareSessionContextPtr second = join();
    // Neither connect is waited for before the other starts, so the second takes over while the
    // first is under way. The first has to end without an error, since being replaced is not a
    // failure.
    auto a = startConnect(first);
    auto b = startConnect(second);
    ASSERT_TRUE(pumpUntil([a, b]() { return a->done && b->done; }));
    EXPECT_FALSE(a->error.has_value());
    EXPECT_FALSE(b->error.has_value());
    EXPECT_TRUE(coordinator->isCurrentContext(second));
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::synced);
    // Pumped for rather than checked at once, because the server learns that a replaced connection
    // closed on a later turn of the loop.
    EXPECT_TRUE(pumpUntil([this]() { return fakes.realtime().clientCount() == 1; }));
}

TEST_F(SharedPlaybackCoordinatorTest, ARecoveredResubscribeInTheSameEpochFetchesNothing) {
    const QString id = playingSession();
    ASSERT_FALSE(connectAndWait(join())->error.has_value());
    // Cleared so that the front of the list is the first state after the drop, not one left from
    // connecting.
    states.clear();
    fakes.realtime().dropAll();
    ASSERT_TRUE(pumpUntil(
        [this]() { return coordinator->status() == SharedPlaybackUiStatus::recovering; }));
    EXPECT_TRUE(states.front().error->startsWith(QStringLiteral("transport_connecting ")));
    scheduler.advance(500);
    ASSERT_TRUE(
        pumpUntil([this]() { return coordinator->status() == SharedPlaybackUiStatus::synced; }));
    // Still the one fetch made by connect: a recovered stream has no gap, so the held snapshot
    // stays valid.
    EXPECT_EQ(snapshotRequests(id), 1);
    EXPECT_EQ(coordinator->snapshot()->revision, 1);
}

TEST_F(SharedPlaybackCoordinatorTest, ANewEpochFetchesARecoverySnapshot) {
    const QString id = playingSession();
    ASSERT_FALSE(connectAndWait(join())->error.has_value());
    const QString channel = backend().session(id)->channel;
    backend().commit(id, Json{{"currentTrackInstanceId", "t2"}, {"playerState", "pause"}});
    ASSERT_TRUE(pumpUntil([this]() { return coordinator->snapshot()->revision == 2; }));
    // The epoch has to change before the connections are dropped, so that the resubscribe meets
    // the new one. Offsets from the old epoch mean nothing in it, and the coordinator must treat
    // that as a gap even though no revision was missed.
    fakes.realtime().resetStream(channel, QStringLiteral("epoch-after-restart"));
    fakes.realtime().dropAll();
    ASSERT_TRUE(pumpUntil(
        [this]() { return coordinator->status() == SharedPlaybackUiStatus::recovering; }));
    scheduler.advance(500);
    ASSERT_TRUE(pumpUntil([this, id]() {
        return snapshotRequests(id) == 2 && coordinator->status() == SharedPlaybackUiStatus::synced;
    }));
    EXPECT_EQ(logger.count(QStringLiteral("initial=false, gap=true")), 1);
    EXPECT_EQ(coordinator->snapshot()->playerState, QStringLiteral("pause"));
}

TEST_F(SharedPlaybackCoordinatorTest, EventsHeldBeforeTheFirstSnapshotApplyInRevisionOrder) {
    const QString id = playingSession();
    // Committed just as the subscription is granted, before the snapshot can
    // arrive, and published out of order.
    bool published = false;
    // The signal comes for each command the server receives, so the flag limits the publishing to
    // the first time a subscribe has been recorded.
    QObject::connect(&fakes.realtime(), &test::FakeRealtimeServer::commandReceived,
                     coordinator.get(), [this, id, &published]() {
                         if (published || fakes.realtime().received().subscribes.isEmpty()) {
                             return;
                         }
                         published = true;
                         // Applied as they arrive, 3 would be two ahead of the snapshot's 1 and
                         // cause another fetch. Sorted, they go 2, 3, 4 on top of 1 without a gap,
                         // which is why one snapshot request is enough.
                         for (const qint64 revision : {3, 2, 4}) {
                             publish(id, "snapshotCommitted", snapshotPayload(id, revision),
                                     revision);
                         }
                     });
    ASSERT_FALSE(connectAndWait(join())->error.has_value());
    ASSERT_TRUE(pumpUntil([this]() { return coordinator->snapshot()->revision == 4; }))
        << logger.all().toStdString();
    EXPECT_EQ(logger.count(QStringLiteral("bufferedEvents=3")), 1);
    EXPECT_EQ(snapshotRequests(id), 1);
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::synced);
    // The queue of revision 1 is kept: the queue revision did not change.
    ASSERT_TRUE(coordinator->snapshot()->queue.has_value());
    EXPECT_EQ(coordinator->snapshot()->queue->size(), 2U);
}

TEST_F(SharedPlaybackCoordinatorTest, RealtimeMessagesFollowTheStalenessAndGapRules) {
    const QString id = playingSession();
    ASSERT_FALSE(connectAndWait(join())->error.has_value());
    // The same revision again passes the realtime test but is not applied
    // over the held snapshot (it brings no queue); a lower one is stale.
    publish(id, "snapshotCommitted", snapshotPayload(id, 1), 1);
    ASSERT_TRUE(pumpUntil([this]() {
        return logger.count(QStringLiteral("Shared playback snapshot ignored: "
                                           "reason=stale_revision")) == 1;
    }));
    EXPECT_EQ(coordinator->snapshot()->currentTrackInstanceId, QStringLiteral("t1"));
    // A repeat of what is applied is expected, not a warning.
    for (const auto &record : logger.records) {
        if (record.message.contains(QStringLiteral("reason=stale_revision"))) {
            EXPECT_EQ(record.call, utils::LogCall::info);
        }
    }
    publish(id, "snapshotCommitted", snapshotPayload(id, 0), 0);
    ASSERT_TRUE(pumpUntil([this]() {
        return logger.count(
                   QStringLiteral("Shared playback stale realtime event ignored: type=")) == 1;
    }));
    // Two ahead: not applied, a snapshot is fetched instead.
    states.clear();
    publish(id, "snapshotCommitted", snapshotPayload(id, 3), 3);
    ASSERT_TRUE(pumpUntil([this, id]() { return snapshotRequests(id) == 2; }));
    ASSERT_TRUE(
        pumpUntil([this]() { return coordinator->status() == SharedPlaybackUiStatus::synced; }));
    EXPECT_EQ(statusNames().first(), QStringLiteral("recovering"));
    // The fetch returns the backend's own state, still at revision 1, because publish() committed
    // nothing. The 3 that was announced must not have been taken over.
    EXPECT_EQ(coordinator->snapshot()->revision, 1);
    // A new queue revision without its queue: the queue is fetched.
    publish(id, "snapshotCommitted", snapshotPayload(id, 2, 5), 2);
    // Revision 2 follows directly on 1, so it is no revision gap; the queue revision going from 1
    // to 5 without a queue is what causes the third request.
    ASSERT_TRUE(pumpUntil([this, id]() { return snapshotRequests(id) == 3; }));
    ASSERT_TRUE(pumpUntil([this]() {
        return logger.count(QStringLiteral("Shared playback realtime queue gap detected")) == 1;
    }));
}

TEST_F(SharedPlaybackCoordinatorTest, AMalformedMessageIsDroppedAndTheNextHandled) {
    const QString id = playingSession();
    ASSERT_FALSE(connectAndWait(join())->error.has_value());
    const QString channel = backend().session(id)->channel;
    // Three different ways to be unreadable: a field of the wrong type, bytes that aren't text,
    // and valid JSON that isn't an object. Each must cost just its own message and leave the
    // subscription and the status as they were.
    fakes.realtime().publish(
        channel, QByteArray("{\"type\": \"snapshotCommitted\", \"generation\": \"x\"}"));
    fakes.realtime().publish(channel, QByteArray("\xff\xfe not text"));
    fakes.realtime().publish(channel, QByteArray("[1, 2]"));
    publish(id, "snapshotCommitted", snapshotPayload(id, 2), 2);
    ASSERT_TRUE(pumpUntil([this]() { return coordinator->snapshot()->revision == 2; }));
    EXPECT_EQ(logger.count(QStringLiteral("Shared playback realtime message dropped")), 3);
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::synced);
}

TEST_F(SharedPlaybackCoordinatorTest, OnlyTheServersPublicationsCount) {
    const QString id = playingSession();
    ASSERT_FALSE(connectAndWait(join())->error.has_value());
    // Another participant publishes a state of its own on the channel.
    const Json forged{{"type", "snapshotCommitted"},
                      {"sessionId", id.toStdString()},
                      {"generation", 1},
                      {"revision", 2},
                      {"payload", snapshotPayload(id, 2)}};
    // Built as a raw frame because the publication needs client info, which marks it as published
    // by a client rather than by the server. Its content would otherwise be the valid next
    // revision, so the publisher is the one reason to refuse it.
    rt::wire::Reply reply;
    reply.mutable_push()->set_channel(backend().session(id)->channel.toStdString());
    reply.mutable_push()->mutable_pub()->set_data(forged.dump());
    reply.mutable_push()->mutable_pub()->mutable_info()->set_client("another-client");
    QByteArray frame;
    rt::RealtimeFrameCodec::append(frame, reply);
    fakes.realtime().sendRawToAll(frame);
    ASSERT_TRUE(pumpUntil([this]() {
        return logger.count(QStringLiteral("Shared playback realtime message refused")) == 1;
    }));
    EXPECT_EQ(coordinator->snapshot()->revision, 1);
    EXPECT_EQ(coordinator->snapshot()->currentTrackInstanceId, QStringLiteral("t1"));
    // The server's own word still counts.
    publish(id, "snapshotCommitted", snapshotPayload(id, 2), 2);
    // The same revision is accepted from the server, which shows that the refused message did not
    // advance the held revision.
    ASSERT_TRUE(pumpUntil([this]() { return coordinator->snapshot()->revision == 2; }));
}

TEST_F(SharedPlaybackCoordinatorTest, SessionStatusesMoveTheViewAndAClosedSessionEnds) {
    const QString id = playingSession();
    const ShareSessionContextPtr context = join();
    ASSERT_FALSE(connectAndWait(context)->error.has_value());
    // Looked for among the emitted states, not in the current status: the
    // first heartbeat's answer (the host is online) may land in the same
    // turn of the loop and refresh the view back to synced.
    const std::size_t before = states.size();
    publish(id, "sessionStatus", Json{{"status", "paused-by-moon"}}, 1);
    // Searches afresh on each call, since a newly emitted state may reallocate the vector and
    // invalidate earlier iterators. Starting at `before` leaves out the states from connecting.
    const auto unavailable = [this, before]() {
        return std::find_if(states.begin() + qint64(before), states.end(),
                            [](const SharedPlaybackViewState &state) {
                                return state.status == SharedPlaybackUiStatus::hostUnavailable;
                            });
    };
    ASSERT_TRUE(pumpUntil([&unavailable, this]() { return unavailable() != states.end(); }));
    // A status the app doesn't know is handled as waitingForHost, so the view turns to
    // hostUnavailable rather than staying synced or failing.
    EXPECT_EQ(unavailable()->error,
              QStringLiteral("session_status: waitingForHost generation=1 revision=1"));
    publish(id, "sessionStatus", Json{{"status", "active"}}, 1);
    ASSERT_TRUE(
        pumpUntil([this]() { return coordinator->status() == SharedPlaybackUiStatus::synced; }));
    publish(id, "sessionStatus", Json{{"status", "closed"}}, 1);
    ASSERT_TRUE(
        pumpUntil([this]() { return coordinator->status() == SharedPlaybackUiStatus::idle; }));
    ASSERT_EQ(closed.size(), 1U);
    EXPECT_EQ(closed[0], context);
    EXPECT_FALSE(coordinator->context());
    EXPECT_FALSE(coordinator->connectionState().has_value());
}

TEST_F(SharedPlaybackCoordinatorTest, TheHostRunsRequestedCommandsAndIsFencedByANewerGeneration) {
    const QString id = playingSession();
    const ShareSessionContextPtr host =
        test::runTask(sharedApi->startSession(QStringLiteral("mix")));
    ASSERT_TRUE(host->capabilities.isHost);
    ASSERT_FALSE(connectAndWait(host)->error.has_value());

    // A command of a type this app does not know is never run.
    publish(id, "commandRequested",
            Json{{"commandId", "c0"}, {"command", Json{{"commandId", "c0"}, {"type", "Rewind"}}}},
            1);
    ASSERT_TRUE(pumpUntil([this]() {
        return logger.count(QStringLiteral("Shared playback command of unknown type refused")) == 1;
    }));
    EXPECT_TRUE(hostCommands.empty());

    publish(id, "commandRequested",
            Json{{"commandId", "c1"}, {"command", Json{{"commandId", "c1"}, {"type", "Pause"}}}},
            1);
    ASSERT_TRUE(pumpUntil([this]() { return hostCommands.size() == 1; }));
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::applying);
    EXPECT_EQ(hostCommands[0].command.type, SharedPlaybackCommandType::pause);

    publish(id, "commandStatus", Json::array({Json{{"commandId", "c1"}, {"status", "Applied"}}}),
            1);
    // The status message brings no playback state, so a command reported as applied makes the
    // coordinator fetch the snapshot: request 2 after the one from connect.
    ASSERT_TRUE(pumpUntil([this, id]() { return snapshotRequests(id) == 2; }));
    EXPECT_FALSE(coordinator->hasPendingCommand());

    // Revision 2 would be next in line, but the message has generation 2 while this host holds 1.
    // Another host has taken over, so the session is closed here instead of the snapshot being
    // applied.
    publish(id, "snapshotCommitted", snapshotPayload(id, 2), 2, 2);
    ASSERT_TRUE(
        pumpUntil([this]() { return coordinator->status() == SharedPlaybackUiStatus::idle; }));
    ASSERT_EQ(closed.size(), 1U);
    EXPECT_EQ(closed[0], host);
    EXPECT_EQ(logger.count(QStringLiteral("Shared playback host fenced by newer generation")), 1);
}

TEST_F(SharedPlaybackCoordinatorTest, ACommandDeliveredAgainReachesTheHostsPlayerOnce) {
    const QString id = playingSession();
    const ShareSessionContextPtr host =
        test::runTask(sharedApi->startSession(QStringLiteral("mix")));
    ASSERT_FALSE(connectAndWait(host)->error.has_value());
    const Json seek{{"commandId", "c1"},
                    {"command", Json{{"commandId", "c1"}, {"type", "Seek"}, {"generation", 1}}}};

    publish(id, "commandRequested", seek, 1);
    ASSERT_TRUE(pumpUntil([this]() { return hostCommands.size() == 1; }));
    // Again while it is carried out, with the same revision.
    publish(id, "commandRequested", seek, 1);
    // The log counts add up over the test, so this waits for 1 and the repeat after settling waits
    // for 2. Waiting for the log line also proves that the repeat was handled before the command
    // list is checked.
    ASSERT_TRUE(pumpUntil([this]() {
        return logger.count(QStringLiteral("Shared playback repeated command ignored")) == 1;
    }));
    EXPECT_EQ(hostCommands.size(), 1U);
    EXPECT_EQ(coordinator->pendingCommand()->commandId, QStringLiteral("c1"));

    // Again after it settled, with a newer revision.
    publish(id, "commandStatus", Json::array({Json{{"commandId", "c1"}, {"status", "Rejected"}}}),
            1);
    ASSERT_TRUE(pumpUntil([this]() { return !coordinator->hasPendingCommand(); }));
    // No command is pending any more and the revision is newer, so neither can be what stops it:
    // the coordinator has to remember command ids beyond the time they are pending.
    publish(id, "commandRequested", seek, 2);
    ASSERT_TRUE(pumpUntil([this]() {
        return logger.count(QStringLiteral("Shared playback repeated command ignored")) == 2;
    }));
    EXPECT_EQ(hostCommands.size(), 1U);
    EXPECT_FALSE(coordinator->hasPendingCommand());

    // Another command still goes through.
    publish(id, "commandRequested",
            Json{{"commandId", "c2"},
                 {"command", Json{{"commandId", "c2"}, {"type", "Pause"}, {"generation", 1}}}},
            2);
    // Comes with the same revision as the repeat that was just ignored, so it is the new id that
    // lets it through.
    ASSERT_TRUE(pumpUntil([this]() { return hostCommands.size() == 2; }));
    EXPECT_EQ(hostCommands[1].commandId, QStringLiteral("c2"));
}

TEST_F(SharedPlaybackCoordinatorTest, AnExpiringSubscriptionAsksForAFreshChannelToken) {
    // Set before connecting, as the lifetime is given out when the subscription is granted.
    // Advancing by the same 60 s then brings the second token request, and its entry is the
    // channel's name rather than the connection marker.
    fakes.realtime().setSubscriptionTtlSeconds(60);
    const QString id = playingSession();
    ASSERT_FALSE(connectAndWait(join())->error.has_value());
    scheduler.advance(60'000);
    ASSERT_TRUE(pumpUntil([this]() { return tokenRequests.size() == 2; }));
    EXPECT_EQ(tokenRequests.last(), backend().session(id)->channel);
}

} // namespace
} // namespace lirva::app::shared_playback
