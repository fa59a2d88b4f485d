/*
 * Runs the shared playback coordinator against an in-process fake backend and checks which session
 * snapshots it accepts, how it completes a long queue, and when it fetches again. A test prepares
 * a session, joins it through a link, connects, and then publishes channel messages or scripts the
 * backend's next answers. Pumping and virtual time drive the work, and the results are read from
 * the backend's request list, the logger and the recorded UI states. Scripted failures, holds and
 * answers have to be set before the request they are meant for goes out.
 */
#include "app/shared_playback/shared_queue_pages.h"
#include "tests/app/shared_playback/shared_playback_engine_fixture.h"

namespace lirva::app::shared_playback::test_engine {
namespace {

using Json = nlohmann::ordered_json;

class SharedSnapshotsTest : public SharedEngineFixture {
protected:
    // A listener (no control) of a 1,234-item queue playing item 600.
    QString listenedSession() {
        // The session, its link mode and the later join are tied together by the link name
        // "radio". The mode is set before the join, so the participant is a listener from the
        // start.
        const QString id = playingSession(1'234, 600, "radio");
        backend().setLinkMode(QStringLiteral("radio"), QStringLiteral("Listen"));
        return id;
    }
    // Counts page attempts, not successes: a request answered with an error is in the backend's
    // list too. The prefix includes "/queue/", so snapshot requests of the same session stay out.
    int pageRequests(const QString &id) {
        int n = 0;
        for (const QString &line : backend().requests()) {
            n += line.startsWith(QStringLiteral("GET /api/share/sessions/") + id +
                                 QStringLiteral("/queue/"))
                     ? 1
                     : 0;
        }
        return n;
    }
};

TEST_F(SharedSnapshotsTest, AListenerSeesAWindowFirstAndPagesTheRestNearestTheTrackFirst) {
    const QString id = listenedSession();
    connect(join("radio"));
    // The first snapshot shows the loaded run around the current track.
    const auto first = std::find_if(states.begin(), states.end(), [](const auto &state) {
        // Looks for the earliest synced state rather than the last one, because paging adds later
        // states that already show the whole queue.
        return state.status == SharedPlaybackUiStatus::synced;
    });
    ASSERT_NE(first, states.end());
    ASSERT_TRUE(first->snapshot->queue.has_value());
    // The window is items 500 to 699, with the current item 600 in the middle. That leaves 1,234 -
    // 200 = 1,034 items for the pages: 500 + 34 + 500, hence three requests.
    EXPECT_EQ(first->snapshot->queue->size(), 200U);
    EXPECT_EQ(first->snapshot->queueOffset, 500);
    EXPECT_EQ(first->snapshot->queueTotal, 1'234);
    // Then 700-1199, 1200-1233 and 0-499 in pages of at most 500.
    ASSERT_TRUE(pumpUntil([this]() { return coordinator->snapshot()->hasCompleteQueue(); }));
    EXPECT_EQ(coordinator->snapshot()->queue->size(), 1'234U);
    EXPECT_EQ(pageRequests(id), 3);
    EXPECT_EQ(logger.count(QStringLiteral("Shared queue paging completed: session=") + id +
                           QStringLiteral(", queueRevision=1, count=1234, requests=3")),
              1);
    // The full queue is shown with the status unchanged.
    EXPECT_EQ(states.back().status, SharedPlaybackUiStatus::synced);
    EXPECT_EQ(states.back().snapshot->queue->size(), 1'234U);
    // A later fetch sends the queue revision it holds and gets no queue.
    test::runTask(coordinator->refreshSnapshot());
    // The held revision and count are sent along so that the backend can leave the queue out. The
    // queue must then be carried over from the held snapshot, which is why its size is checked
    // again below.
    EXPECT_EQ(logger.count(QStringLiteral("knownQueueRevision=1, knownQueueCount=1234")), 1);
    EXPECT_EQ(logger.count(QStringLiteral("queueReused=true")), 1);
    EXPECT_EQ(coordinator->snapshot()->queue->size(), 1'234U);
}

// With control of the session the request names no window, so the first answer already holds all
// 1,234 items and nothing is left to page.
TEST_F(SharedSnapshotsTest, AControllerAsksForTheWholeQueue) {
    playingSession(1'234, 600);
    connect(join());
    EXPECT_TRUE(coordinator->snapshot()->hasCompleteQueue());
    EXPECT_EQ(logger.count(QStringLiteral("queueWindow=null")), 1);
    EXPECT_FALSE(coordinator->isQueuePaging());
}

TEST_F(SharedSnapshotsTest, PageFailuresRetryTwiceThenStopWithWhatWasLoaded) {
    const QString id = listenedSession();
    // Three failures cover the first attempt and both retries. A fourth request would succeed,
    // which the end of the test relies on.
    backend().failNext(QStringLiteral("queue"), 503, "unavailable", std::nullopt, 3);
    connect(join("radio"));
    const auto failed = [this](int n) {
        return pumpUntil(
            [this, n]() { return logger.count(QStringLiteral("Shared queue page failed")) == n; });
    };
    ASSERT_TRUE(failed(1));
    // 1 s after the first failure, 2 s after the second.
    scheduler.advance(999);
    // At 999 ms the retry must not have gone out; the one millisecond that follows makes it due.
    EXPECT_EQ(pageRequests(id), 1);
    scheduler.advance(1);
    ASSERT_TRUE(failed(2));
    EXPECT_EQ(pageRequests(id), 2);
    scheduler.advance(2'000);
    ASSERT_TRUE(pumpUntil([this, id]() { return pageRequests(id) == 3; }));
    ASSERT_TRUE(pumpUntil([this]() { return !coordinator->isQueuePaging(); }));
    // Plenty of virtual time for a further retry, so an unchanged count of three shows that paging
    // has given up. The 200 items of the window stay usable and the status stays synced.
    scheduler.advance(10'000);
    EXPECT_EQ(pageRequests(id), 3);
    EXPECT_EQ(coordinator->snapshot()->queue->size(), 200U);
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::synced);
    // The next accepted snapshot starts paging again.
    backend().commit(id, Json{{"currentTrackInstanceId", "t601"}, {"playerState", "play"}});
    ASSERT_TRUE(pumpUntil([this]() { return coordinator->snapshot()->hasCompleteQueue(); }));
}

TEST_F(SharedSnapshotsTest, AQueueThatChangedUnderThePagesIsFetchedAsAFreshWindow) {
    const QString id = listenedSession();
    // A single conflict answer for the first page: the pages belong to a queue revision that the
    // backend no longer has.
    backend().failNext(QStringLiteral("queue"), 409, "queue_revision_changed");
    connect(join("radio"));
    ASSERT_TRUE(pumpUntil(
        [this]() { return logger.count(QStringLiteral("Shared queue pages discarded")) == 1; }));
    // The window is fetched again, without the queue revision it held.
    ASSERT_TRUE(pumpUntil([this]() {
        // Naming the held revision here could bring an answer without a queue, and the discarded
        // pages would never be replaced.
        return logger.count(QStringLiteral("purpose=queue window, knownQueueRevision=null")) == 1;
    }));
    ASSERT_TRUE(pumpUntil([this]() {
        return logger.count(QStringLiteral("Shared playback snapshot received")) == 2;
    }));
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::synced);
    EXPECT_EQ(requests(id, "GET", "snapshot"), 2);
}

TEST_F(SharedSnapshotsTest, AWildQueueCountFromTheServerIsNeverAllocated) {
    const QString id = listenedSession();
    // A hand-written answer with three real items and a window that claims 4e12. That number fits
    // a 64-bit integer, so it has to be refused by a limit on the count and not by a failed
    // conversion.
    Json answer{{"snapshot", Json{{"sessionId", id.toStdString()},
                                  {"generation", 1},
                                  {"revision", 1},
                                  {"queueRevision", 1},
                                  {"currentTrackInstanceId", "t1"},
                                  {"playerState", "play"},
                                  {"queue", queueJson(3)}}},
                {"status", "Active"},
                {"queueWindow", Json{{"queueRevision", 1}, {"offset", 0}, {"count", 4e12}}}};
    backend().answerNext(QStringLiteral("snapshot"), answer);
    connect(join("radio"));
    EXPECT_EQ(logger.count(QStringLiteral("Shared playback queue window refused")), 1);
    // Refusing the window means no page bookkeeping is created at all, yet the three items that
    // did arrive are kept.
    EXPECT_FALSE(coordinator->queuePages());
    EXPECT_FALSE(coordinator->isQueuePaging());
    ASSERT_TRUE(coordinator->snapshot()->queue.has_value());
    EXPECT_EQ(coordinator->snapshot()->queue->size(), 3U);
}

TEST_F(SharedSnapshotsTest, TwoRefreshesShareOneRequest) {
    const QString id = playingSession();
    connect(join());
    // Taken after the connect, whose own snapshot request would otherwise be counted.
    const int before = requests(id, "GET", "snapshot");
    SharedPlaybackCoordinator *target = coordinator.get();
    // Both calls are started before anything is pumped to completion. The second passes a
    // different argument and still has to finish from the one request.
    const auto a = start([target]() { return target->refreshSnapshot(); });
    const auto b = start([target]() { return target->refreshSnapshot(true); });
    ASSERT_TRUE(pumpUntil([a, b]() { return a->done && b->done; }));
    EXPECT_FALSE(a->error.has_value());
    EXPECT_FALSE(b->error.has_value());
    EXPECT_EQ(requests(id, "GET", "snapshot"), before + 1);
}

TEST_F(SharedSnapshotsTest, AFetchOfAnOlderAttemptIsAbortedAsSuperseded) {
    const QString id = playingSession();
    const ShareSessionContextPtr context = join();
    connect(context);
    // The held answer keeps the refresh in flight while the second connect runs. Only one answer
    // is held, so the fetch of the new attempt can complete.
    backend().holdNext(QStringLiteral("snapshot"));
    SharedPlaybackCoordinator *target = coordinator.get();
    const auto refresh = start([target]() { return target->refreshSnapshot(); });
    // The first request came from the connect and the second is the refresh. Reconnecting before
    // it has reached the backend would let another request take the hold.
    ASSERT_TRUE(pumpUntil([this, id]() { return requests(id, "GET", "snapshot") == 2; }));
    connect(context);
    ASSERT_TRUE(pumpUntil([refresh]() { return refresh->done; }));
    ASSERT_TRUE(refresh->error.has_value());
    EXPECT_TRUE(refresh->error->startsWith(QStringLiteral("Shared playback snapshot refresh "
                                                          "superseded: token=")))
        << refresh->error->toStdString();
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::synced);
}

// One row of the acceptance table: what is published, what must be held afterwards, and a log text
// that shows which path was taken.
struct OrderCase {
    const char *name;
    // Published after the connect (held: generation 1, revision 1, queue
    // revision 1 with a queue): a session status without a queue first
    // when `bare` is set, then the message.
    bool bare;
    qint64 generation;
    qint64 revision;
    qint64 queueRevision;
    bool withQueue;
    qint64 expectedRevision;
    qint64 expectedGeneration;
    const char *log;
};

class SharedSnapshotOrderTest
    : public SharedSnapshotsTest
    , public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SharedSnapshotOrderTest, AcceptsByGenerationAndRevision) {
    const OrderCase &param = GetParam();
    const QString id = playingSession(3, 1);
    connect(join());
    const auto snapshotOf = [&id](qint64 generation, qint64 revision, qint64 queueRevision,
                                  bool withQueue) {
        Json snapshot{{"sessionId", id.toStdString()},  {"generation", generation},
                      {"revision", revision},           {"queueRevision", queueRevision},
                      {"currentTrackInstanceId", "t2"}, {"playerState", "pause"}};
        // The queue revision is sent even without a queue, so a receiver can notice that its queue
        // is out of date.
        if (withQueue) {
            snapshot["queue"] = queueJson(3);
        }
        return snapshot;
    };
    auto *session = backend().session(id);
    // Revision 2 names queue revision 2 but brings no queue, so the held queue of revision 1 no
    // longer fits and is dropped. Only then can a second message with revision 2 add something.
    if (param.bare) {
        backend().publish(id, QStringLiteral("sessionStatus"),
                          Json{{"status", "active"}, {"snapshot", snapshotOf(1, 2, 2, false)}}, 2);
        ASSERT_TRUE(pumpUntil([this]() { return coordinator->snapshot()->revision == 2; }));
        ASSERT_FALSE(coordinator->snapshot()->queue.has_value());
    }
    // Moved before publishing so that the backend's session and the message name the same
    // generation.
    session->generation = param.generation;
    backend().publish(
        id, QStringLiteral("snapshotCommitted"),
        snapshotOf(param.generation, param.revision, param.queueRevision, param.withQueue),
        param.revision);
    // A refused message leaves the snapshot as it was, so there is no change to wait for; the log
    // line is the sign that it was handled.
    ASSERT_TRUE(pumpUntil([this, &param]() {
        return logger.count(QString::fromLatin1(param.log)) >= 1;
    })) << logger.all().toStdString();
    // A message that leads to a fetch may pass through recovering, and the revisions are compared
    // only after that.
    ASSERT_TRUE(pumpUntil(
        [this]() { return coordinator->status() != SharedPlaybackUiStatus::recovering; }));
    EXPECT_EQ(coordinator->snapshot()->revision, param.expectedRevision);
    EXPECT_EQ(coordinator->snapshot()->generation, param.expectedGeneration);
}

// Generation is compared before revision: generation 2 with revision 1 replaces generation 1 with
// revision 1. Within a generation the next revision is taken even when its queue revision is
// lower. Revision 3 while 1 is held means that 2 was missed, so a fetch follows and the message
// itself is not adopted.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedSnapshotOrderTest,
    ::testing::Values(
        OrderCase{"Stale", false, 1, 0, 1, true, 1, 1, "Shared playback stale realtime event"},
        OrderCase{"EqualRevisionWithoutNewQueue", false, 1, 1, 1, true, 1, 1,
                  "reason=stale_revision"},
        OrderCase{"EqualRevisionEnrichesAMissingQueue", true, 1, 2, 2, true, 2, 1,
                  "equal-revision snapshot enriched queue"},
        OrderCase{"TwoAheadFetches", false, 1, 3, 1, false, 1, 1, "purpose=snapshot, "},
        OrderCase{"NewerGenerationForAFollower", false, 2, 1, 1, true, 1, 2,
                  "generation=2, revision=1, queueRevision=1, track=t2"},
        OrderCase{"NewerRevisionOlderQueueRevision", false, 1, 2, 0, true, 2, 1,
                  "generation=1, revision=2, queueRevision=0"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SharedSnapshotsTest, AChangeSetOnTheChannelAppliesToTheHeldQueue) {
    const QString id = playingSession(5, 1);
    connect(join());
    // The baseline for both halves: the first change set must not add a fetch, the second must add
    // exactly one.
    const int fetches = requests(id, "GET", "snapshot");
    Json committed{
        {"sessionId", id.toStdString()},
        {"generation", 1},
        {"revision", 2},
        {"queueRevision", 2},
        {"currentTrackInstanceId", "t1"},
        {"playerState", "play"},
        {"queueOps",
         Json{{"baseQueueRevision", 1},
              {"queueRevision", 2},
              {"count", 5},
              {"ops",
               Json::array({Json{
                   {"op", "move"}, {"index", 4}, {"ids", Json::array({"t4"})}, {"to", 0}}})}}}};
    // Moving t4 from index 4 to 0 turns t0 t1 t2 t3 t4 into t4 t0 t1 t2 t3. The message carries
    // only this operation, and its base revision 1 matches the held queue.
    backend().publish(id, QStringLiteral("snapshotCommitted"), committed, 2);
    ASSERT_TRUE(pumpUntil([this]() { return coordinator->snapshot()->revision == 2; }));
    EXPECT_EQ(coordinator->snapshot()->queue->front().trackInstanceId, QStringLiteral("t4"));
    EXPECT_EQ(coordinator->queuePages()->queueRevision(), 2);
    EXPECT_EQ(requests(id, "GET", "snapshot"), fetches);
    // A change set for another base revision does not apply: the queue is
    // fetched.
    committed["revision"] = 3;
    // Revision 3 is the expected successor of 2, so the message is in order. Only the base queue
    // revision 3 is wrong, as the held queue is at 2.
    committed["queueRevision"] = 4;
    committed["queueOps"]["baseQueueRevision"] = 3;
    committed["queueOps"]["queueRevision"] = 4;
    backend().publish(id, QStringLiteral("snapshotCommitted"), committed, 3);
    ASSERT_TRUE(pumpUntil(
        [this, id, fetches]() { return requests(id, "GET", "snapshot") == fetches + 1; }));
}

} // namespace
} // namespace lirva::app::shared_playback::test_engine
