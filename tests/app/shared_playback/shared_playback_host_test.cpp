/*
 * Checks how a coordinator keeps a hosted or joined session alive and how it reports the host's
 * playback to the backend. The tests prepare the fake's next answer with failNext, answerNext or
 * holdNext, advance the virtual clock to the tick that sends the request, and pump until the
 * status, the log or a request count shows the outcome. Connecting has to come before the
 * scripting, or the connect's own requests would use up the prepared answer. For observations,
 * observed() builds a snapshot on top of the coordinator's current one and commit() sends it.
 */
#include "tests/app/shared_playback/shared_playback_engine_fixture.h"

namespace lirva::app::shared_playback::test_engine {
namespace {

using Json = nlohmann::ordered_json;

class SharedHostTest : public SharedEngineFixture {
protected:
    // This computer hosts a fresh session of `count` items.
    QString hosted(int count = 4) {
        // The session plays t1, so `count` must be at least 2 for that track to be in the queue.
        const QString id = playingSession(count, 1);
        context = host();
        connect(context);
        return id;
    }
    // Needs a connected session, as the current snapshot is dereferenced. Only the queue is
    // replaced; generation, revisions and player state stay those of the coordinator's snapshot,
    // so the result counts as an observation made on the latest base.
    PlaybackSnapshot observed(const Json &queue) const {
        PlaybackSnapshot snapshot = *coordinator->snapshot();
        std::vector<SharedQueueItem> items;
        for (const Json &item : queue) {
            items.push_back(SharedQueueItem::fromJson(item));
        }
        return snapshot.copyWith(items);
    }
    // No error means only that the task ended without throwing, not that the backend accepted the
    // observation. Refusals are handled inside the coordinator and show in its status, lastError()
    // and the log.
    std::optional<QString> commit(PlaybackSnapshot snapshot,
                                  std::optional<NativeApplyAck> ack = std::nullopt) {
        SharedPlaybackCoordinator *target = coordinator.get();
        return finish(
            [target, snapshot, ack]() { return target->commitNativeObservation(ack, snapshot); });
    }
    ShareSessionContextPtr context;
};

TEST_F(SharedHostTest, TheLeaseIsRenewedAtOnceAndEvery10Seconds) {
    const QString id = hosted();
    EXPECT_EQ(requests(id, "PUT", "host/lease"), 1);
    // One renewal writes two lines that carry its trigger, so 2 here agrees with the single
    // request above.
    EXPECT_EQ(logger.count(QStringLiteral("trigger=initial")), 2);
    // The first renewal started before the clock synchronisation ended.
    EXPECT_LT(logger.all().indexOf(QStringLiteral("host lease renewal started")),
              logger.all().indexOf(QStringLiteral("clock synchronized")));
    // Stopping 1 ms short of 10'000 shows that the renewal does not go early; the following 1 ms
    // makes it due.
    scheduler.advance(9'999);
    EXPECT_EQ(requests(id, "PUT", "host/lease"), 1);
    scheduler.advance(1);
    ASSERT_TRUE(pumpUntil([this, id]() { return requests(id, "PUT", "host/lease") == 2; }));
    // The request can be counted before its answer is handled, so the wait goes on until both
    // lines of the periodic renewal are there.
    ASSERT_TRUE(
        pumpUntil([this]() { return logger.count(QStringLiteral("trigger=periodic")) == 2; }));
    // The presence heartbeat went once, when the connect completed.
    EXPECT_EQ(requests(id, "PUT", "heartbeat"), 1);
}

TEST_F(SharedHostTest, AListenerRenewsNoLeaseButBeatsEvery15Seconds) {
    const QString id = playingSession();
    connect(join());
    ASSERT_TRUE(pumpUntil([this]() { return presence.size() == 1; }));
    // A host's first renewal starts during the connect, so after a finished connect a count of 0
    // shows that this seat sends none.
    EXPECT_EQ(requests(id, "PUT", "host/lease"), 0);
    EXPECT_TRUE(presence[0].answered);
    EXPECT_EQ(presence[0].hostOnline, true);
    scheduler.advance(15'000);
    ASSERT_TRUE(pumpUntil([this]() { return presence.size() == 2; }));
    EXPECT_EQ(requests(id, "PUT", "heartbeat"), 2);
}

TEST_F(SharedHostTest, AHungRenewalIsGivenUpSoTheNextOneIsSent) {
    const QString id = hosted();
    // Times from the connect: the second renewal leaves at 10 s and is held, the tick at 20 s is
    // skipped, the held renewal is given up at 25 s (10 + 15), and the tick at 30 s sends the
    // third.
    backend().holdNext(QStringLiteral("host/lease"));
    scheduler.advance(10'000);
    // The request must have reached the fake before time moves on, or the later steps would not
    // measure from its sending.
    ASSERT_TRUE(pumpUntil([this, id]() { return requests(id, "PUT", "host/lease") == 2; }));
    // Still unanswered at the next tick: skipped.
    scheduler.advance(10'000);
    ASSERT_TRUE(
        pumpUntil([this]() { return logger.count(QStringLiteral("reason=in_flight")) == 1; }));
    // 15 s after it was sent it counts as an uncertain outcome...
    scheduler.advance(4'999);
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::synced);
    scheduler.advance(1);
    ASSERT_TRUE(pumpUntil(
        [this]() { return coordinator->status() == SharedPlaybackUiStatus::recovering; }));
    // Only the prefix is compared; the text after it describes the particular failure.
    EXPECT_TRUE(lastError()->startsWith(QStringLiteral("host_lease_outcome_uncertain: ")));
    // ...and the next tick renews again; its success restores the status.
    scheduler.advance(5'000);
    ASSERT_TRUE(pumpUntil([this, id]() { return requests(id, "PUT", "host/lease") == 3; }));
    ASSERT_TRUE(
        pumpUntil([this]() { return coordinator->status() == SharedPlaybackUiStatus::synced; }));
}

TEST_F(SharedHostTest, TheServerClockIsEstimatedAgainEveryMinuteWhileConnected) {
    playingSession();
    connect(join());
    const QString clock = QStringLiteral("GET /api/share/clock");
    // One estimate takes three requests, so the count moves in steps of three: 3 after the
    // connect, 6 after the first minute.
    ASSERT_EQ(count(clock), 3);
    // Read before the fake's clock jumps, as the base for the difference checked below.
    const qint64 offset = coordinator->clock().offsetMs();
    // The server's clock moved on by 250 s meanwhile.
    backend().setClockOffsetMs(250'000);
    scheduler.advance(59'999);
    EXPECT_EQ(count(clock), 3);
    scheduler.advance(1);
    ASSERT_TRUE(pumpUntil([this]() {
        return logger.count(QStringLiteral("Shared playback clock resynchronized")) == 1;
    }));
    EXPECT_EQ(count(clock), 6);
    // The server jumped 250 s while this computer's stopwatch moved 60 s:
    // the offset grows by 190 s (and the little real time the test took).
    EXPECT_NEAR(double(coordinator->clock().offsetMs() - offset), 190'000.0, 10'000.0);
    // A failed estimate keeps the last one and leaves the session as it was.
    const qint64 kept = coordinator->clock().offsetMs();
    // An answer with the receive time alone is not enough for an estimate, so the resync fails
    // although the request was answered.
    backend().setClockAnswer(Json{{"serverReceiveTimeMs", 1}});
    scheduler.advance(60'000);
    ASSERT_TRUE(pumpUntil([this]() {
        return logger.count(QStringLiteral("Shared playback clock resync failed")) == 1;
    }));
    // Compared exactly, without the tolerance used above: a failed estimate must not touch the
    // offset at all.
    EXPECT_EQ(coordinator->clock().offsetMs(), kept);
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::synced);
}

// One refused renewal and what must follow. `withSnapshot` adds a snapshot to the refusal, a null
// `error` leaves the error text unchecked, and `fenced` means that the coordinator gives the
// session up: it reports it as closed once and drops its context.
struct LeaseCase {
    const char *name;
    const char *code;
    bool withSnapshot;
    SharedPlaybackUiStatus status;
    const char *error;
    bool fenced;
};

class SharedLeaseFailureTest
    : public SharedHostTest
    , public ::testing::WithParamInterface<LeaseCase> {};

TEST_P(SharedLeaseFailureTest, ActsOnTheBackendsCode) {
    const LeaseCase &param = GetParam();
    // Hosting comes before failNext because the connect sends a renewal of its own, which would
    // otherwise take the refusal.
    const QString id = hosted();
    std::optional<Json> snapshot;
    if (param.withSnapshot) {
        snapshot = Json{{"sessionId", id.toStdString()}, {"generation", 9}, {"revision", 1}};
    }
    // The HTTP status is 409 in all cases, so the different outcomes come from the code in the
    // body.
    backend().failNext(QStringLiteral("host/lease"), 409, param.code, snapshot);
    scheduler.advance(10'000);
    ASSERT_TRUE(pumpUntil([this, &param]() { return coordinator->status() == param.status; }));
    if (param.error != nullptr) {
        EXPECT_TRUE(lastError()->startsWith(QString::fromLatin1(param.error)))
            << lastError()->toStdString();
    }
    EXPECT_EQ(closed.size(), param.fenced ? 1U : 0U);
    if (param.fenced) {
        // With a snapshot the logged generation is the 9 it carries. Without one it is 2, one past
        // the generation 1 that a fresh session starts with.
        EXPECT_EQ(logger.count(param.withSnapshot ? QStringLiteral("newGeneration=9")
                                                  : QStringLiteral("newGeneration=2")),
                  1);
        EXPECT_FALSE(coordinator->context());
    }
}

// Three codes end the hosting for good and leave the coordinator idle. The others keep the
// session: an unavailable host gets its own status, and the remaining two count as an uncertain
// outcome, which later renewals can clear. The last argument turns the case names into test names,
// so they must differ and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedLeaseFailureTest,
    ::testing::Values(
        LeaseCase{"LeaseLostWithSnapshot", "lease_lost", true, SharedPlaybackUiStatus::idle,
                  nullptr, true},
        LeaseCase{"StaleGeneration", "stale_generation", false, SharedPlaybackUiStatus::idle,
                  nullptr, true},
        LeaseCase{"NotHost", "not_host", false, SharedPlaybackUiStatus::idle, nullptr, true},
        LeaseCase{"StoreUnavailable", "state_store_unavailable", false,
                  SharedPlaybackUiStatus::recovering, "host_lease_outcome_uncertain", false},
        LeaseCase{"HostUnavailable", "host_unavailable", false,
                  SharedPlaybackUiStatus::hostUnavailable, "host_lease: ", false},
        // Only a resume is fenced by an active session.
        LeaseCase{"SessionActive", "session_active", false, SharedPlaybackUiStatus::recovering,
                  "host_lease_outcome_uncertain: ", false}),
    [](const auto &info) { return std::string(info.param.name); });

// `revoked` tells whether the code must end the session or leave it synced.
struct PresenceCase {
    const char *name;
    const char *code;
    bool revoked;
};

class SharedPresenceFailureTest
    : public SharedHostTest
    , public ::testing::WithParamInterface<PresenceCase> {};

TEST_P(SharedPresenceFailureTest, EndsTheSessionOnlyWhenRevoked) {
    const PresenceCase &param = GetParam();
    playingSession();
    connect(join());
    backend().failNext(QStringLiteral("heartbeat"), 403, param.code);
    // The connect already used the first heartbeat, so the scripted refusal meets the second one,
    // due at 15 s.
    scheduler.advance(15'000);
    // A refused heartbeat also emits a presence event, with `answered` false, so a size of 2 marks
    // the moment the failure was taken in.
    ASSERT_TRUE(pumpUntil([this]() { return presence.size() == 2; }));
    EXPECT_FALSE(presence[1].answered);
    ASSERT_TRUE(pumpUntil([this, &param]() {
        return coordinator->status() ==
               (param.revoked ? SharedPlaybackUiStatus::idle : SharedPlaybackUiStatus::synced);
    }));
    EXPECT_EQ(closed.size(), param.revoked ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedPresenceFailureTest,
    ::testing::Values(PresenceCase{"AccessRevoked", "relationship_access_revoked", true},
                      PresenceCase{"ConnectionInactive", "connection_inactive", true},
                      PresenceCase{"ConnectionMissing", "connection_missing", true},
                      PresenceCase{"SessionClosed", "session_closed", true},
                      PresenceCase{"OtherCode", "rate_limited", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SharedHostTest, AHostSeenOfflineAndOnlineAgainMovesTheStatus) {
    const QString id = playingSession();
    connect(join());
    // This takes the second heartbeat, since the first was answered during the connect.
    backend().answerNext(QStringLiteral("heartbeat"), Json{{"hostOnline", false}});
    scheduler.advance(15'000);
    ASSERT_TRUE(pumpUntil(
        [this]() { return coordinator->status() == SharedPlaybackUiStatus::hostUnavailable; }));
    EXPECT_EQ(lastError(), QStringLiteral("presence: waitingForHost"));
    // An answer without the flag changes nothing.
    backend().answerNext(QStringLiteral("heartbeat"), Json::object());
    scheduler.advance(15'000);
    // The status is not expected to change here, so the wait is for the third presence event,
    // which shows that the answer was handled.
    ASSERT_TRUE(pumpUntil([this]() { return presence.size() == 3; }));
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::hostUnavailable);
    // Counted before the unscripted beat. The fake's own answer says the host is online, and going
    // back to synced must cost exactly one snapshot fetch.
    const int fetches = requests(id, "GET", "snapshot");
    scheduler.advance(15'000);
    ASSERT_TRUE(
        pumpUntil([this]() { return coordinator->status() == SharedPlaybackUiStatus::synced; }));
    EXPECT_EQ(requests(id, "GET", "snapshot"), fetches + 1);
}

TEST_F(SharedHostTest, TwoResumesShareOneRequestAndTheNewContextConnects) {
    const QString id = hosted();
    SharedPlaybackCoordinator *target = coordinator.get();
    // Both calls are made before anything is pumped, so the second finds the first still under way
    // and joins it: two finished outcomes, one POST.
    const auto a = start([target]() { return target->resumeHost(); });
    const auto b = start([target]() { return target->resumeHost(); });
    ASSERT_TRUE(pumpUntil([a, b]() { return a->done && b->done; }));
    EXPECT_FALSE(a->error.has_value());
    EXPECT_FALSE(b->error.has_value());
    EXPECT_EQ(requests(id, "POST", "host/resume"), 1);
    // The resume moves the session from generation 1 to 2. The old context is replaced, not
    // closed, so nothing is reported in `closed`.
    EXPECT_EQ(coordinator->context()->generation, 2);
    EXPECT_TRUE(closed.empty());
    ASSERT_TRUE(
        pumpUntil([this]() { return coordinator->status() == SharedPlaybackUiStatus::synced; }));
    // A later call starts a new one.
    const auto c = start([target]() { return target->resumeHost(); });
    ASSERT_TRUE(pumpUntil([c]() { return c->done; }));
    EXPECT_EQ(requests(id, "POST", "host/resume"), 2);
}

TEST_F(SharedHostTest, AResumeRefusedForAnActiveSessionFencesTheHost) {
    hosted();
    backend().failNext(QStringLiteral("host/resume"), 409, "session_active");
    SharedPlaybackCoordinator *target = coordinator.get();
    // The refusal does not reach the caller as an exception. On a resume this code ends the
    // hosting, while on a lease renewal the same code only leads to recovering.
    EXPECT_FALSE(finish([target]() { return target->resumeHost(); }).has_value());
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::idle);
    EXPECT_EQ(closed.size(), 1U);
}

TEST_F(SharedHostTest, AnObservationCommitsAndAChangeSetGoesWhenTheBackendTakesThem) {
    const QString id = hosted(6);
    // Whole queues while the backend takes no change sets.
    ASSERT_FALSE(commit(observed(queueJson(7))).has_value());
    EXPECT_EQ(coordinator->snapshot()->queue->size(), 7U);
    EXPECT_EQ(logger.count(QStringLiteral("host queue change planned")), 0);
    backend().setQueueOpsVersion(1);
    // The refresh lies between the switch and the next commit so that the coordinator can learn
    // that change sets are now accepted.
    test::runTask(coordinator->refreshSnapshot());
    Json queue = queueJson(7);
    // Removes t2 and leaves six items, which makes a plan of one operation with nothing inserted:
    // count=6, ops=1, inserted=0.
    queue.erase(queue.begin() + 2);
    // Read before the commit, because the accepted change must raise it by exactly one.
    const qint64 queueRevision = coordinator->snapshot()->queueRevision;
    ASSERT_FALSE(commit(observed(queue)).has_value());
    // The plan's own line: the applied change set, when the channel echoes
    // it back, logs the same counts in another order.
    ASSERT_TRUE(pumpUntil(
        [this]() { return logger.count(QStringLiteral("count=6, ops=1, inserted=0")) == 1; }));
    ASSERT_TRUE(pumpUntil([this, queueRevision]() {
        return coordinator->snapshot()->queueRevision == queueRevision + 1;
    }));
    EXPECT_EQ(coordinator->snapshot()->queue->size(), 6U);
    EXPECT_EQ(backend().session(id)->queue.size(), 6U);
}

TEST_F(SharedHostTest, ARefusedChangeSetIsSentAgainWhole) {
    const QString id = hosted(6);
    backend().setQueueOpsVersion(1);
    test::runTask(coordinator->refreshSnapshot());
    // The refusal is used up by the change set, so the second request, with the whole queue, is
    // answered normally.
    backend().failNext(QStringLiteral("host/observations"), 400, "invalid_queue_ops");
    Json queue = queueJson(6);
    queue.erase(queue.begin() + 3);
    ASSERT_FALSE(commit(observed(queue)).has_value());
    EXPECT_EQ(logger.count(QStringLiteral("host queue ops rejected; sending the whole queue")), 1);
    // Two requests for one commit: the refused change set and the whole queue after it. The caller
    // sees neither an error nor the repetition.
    EXPECT_EQ(requests(id, "PUT", "host/observations"), 2);
    EXPECT_EQ(coordinator->snapshot()->queue->size(), 5U);
}

TEST_F(SharedHostTest, AConflictAdoptsTheBackendsSnapshotAndObservesAgainAfter2Seconds) {
    const QString id = hosted();
    // Same generation but a later revision than the coordinator's, so its snapshot can be adopted
    // without giving up the hosting.
    Json newer{{"sessionId", id.toStdString()},
               {"generation", 1},
               {"revision", 5},
               {"queueRevision", 1},
               {"currentTrackInstanceId", "t2"},
               {"playerState", "pause"}};
    backend().failNext(QStringLiteral("host/observations"), 409, "stale_revision", newer);
    ASSERT_FALSE(commit(observed(queueJson(4))).has_value());
    EXPECT_EQ(coordinator->snapshot()->revision, 5);
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::recovering);
    EXPECT_EQ(lastError(), QStringLiteral("host_observation_retry:conflict:stale_revision"));
    // Requests for an observation may have been counted before, so only the increase is checked:
    // none at 1'999 ms, one at 2'000 ms.
    const int before = observationRequests;
    scheduler.advance(1'999);
    EXPECT_EQ(observationRequests, before);
    scheduler.advance(1);
    EXPECT_EQ(observationRequests, before + 1);
}

TEST_F(SharedHostTest, AnUnavailableStoreLeavesAnObservationUncertain) {
    const QString id = hosted();
    backend().failNext(QStringLiteral("host/observations"), 503, "state_store_unavailable");
    const int fetches = requests(id, "GET", "snapshot");
    EXPECT_FALSE(commit(observed(queueJson(4))).has_value());
    EXPECT_EQ(logger.count(QStringLiteral("Shared playback host observation rejected")), 0);
    EXPECT_EQ(logger.count(QStringLiteral("host observation outcome is uncertain")), 1);
    // An uncertain outcome means the write may have landed all the same. One snapshot fetch
    // settles that, which is why no rejection is logged.
    EXPECT_EQ(requests(id, "GET", "snapshot"), fetches + 1);
    // The backend did not move past the base: observed again in 2 s.
    EXPECT_EQ(lastError(), QStringLiteral("host_observation_retry:state_store_unavailable"));
}

// A network failure: nothing answers within the request's 20 s.
TEST_F(SharedHostTest, AnObservationThatTimesOutIsUncertainNeverARejection) {
    const QString id = hosted();
    backend().holdNext(QStringLiteral("host/observations"));
    const int fetches = requests(id, "GET", "snapshot");
    SharedPlaybackCoordinator *target = coordinator.get();
    const PlaybackSnapshot snapshot = observed(queueJson(4));
    // Started without waiting, unlike commit(), because the clock has to be advanced while the
    // request is still open.
    const auto outcome = start(
        [target, snapshot]() { return target->commitNativeObservation(std::nullopt, snapshot); });
    // Waits until the fake holds the request, so that the 20 s below run out on it and not before
    // it was sent.
    ASSERT_TRUE(pumpUntil([this, id]() { return requests(id, "PUT", "host/observations") == 1; }));
    scheduler.advance(20'000);
    ASSERT_TRUE(pumpUntil([outcome]() { return outcome->done; }));
    EXPECT_FALSE(outcome->error.has_value()) << outcome->error->toStdString();
    EXPECT_EQ(logger.count(QStringLiteral("host observation outcome is uncertain")), 1);
    EXPECT_EQ(requests(id, "GET", "snapshot"), fetches + 1);
}

TEST_F(SharedHostTest, ADemandedAcknowledgementHoldsObservationsUntilTheCommandArrives) {
    const QString id = hosted();
    // The backend holds a command for this host that has not arrived.
    backend().session(id)->commands.push_back(
        Json{{"commandId", "c9"},
             {"commandSequence", 1},
             {"status", "Pending"},
             {"expiresAtUtc",
              QDateTime::fromMSecsSinceEpoch(coordinator->clock().serverNowMs() + 8'000, Qt::UTC)
                  .toString(Qt::ISODateWithMs)
                  .toStdString()}});
    backend().failNext(QStringLiteral("host/observations"), 409, "native_ack_required");
    EXPECT_FALSE(commit(observed(queueJson(4))).has_value());
    EXPECT_TRUE(coordinator->isAwaitingHostCommand());
    EXPECT_EQ(lastError(), QStringLiteral("awaiting_host_command"));
    // Without an acknowledgement nothing is sent meanwhile.
    const int sent = requests(id, "PUT", "host/observations");
    EXPECT_FALSE(commit(observed(queueJson(4))).has_value());
    EXPECT_EQ(requests(id, "PUT", "host/observations"), sent);
    // The command arrives on the channel: recovery ends.
    backend().publish(
        id, QStringLiteral("commandRequested"),
        Json{{"commandId", "c9"},
             {"command", Json{{"commandId", "c9"}, {"type", "Pause"}, {"generation", 1}}}},
        1);
    ASSERT_TRUE(pumpUntil([this]() { return !coordinator->isAwaitingHostCommand(); }));
    // With the command in hand the host is busy carrying it out, so the status goes to applying
    // and not to synced.
    EXPECT_EQ(coordinator->status(), SharedPlaybackUiStatus::applying);
}

TEST_F(SharedHostTest, AnObservationOfAnOlderQueueRevisionIsDroppedBeforeAnyRequest) {
    const QString id = hosted();
    PlaybackSnapshot older = observed(queueJson(4));
    // The session's queue was committed once by playingSession(), so its revision is above 0 and
    // this observation is older than what the coordinator knows.
    older.queueRevision = 0;
    const int sent = requests(id, "PUT", "host/observations");
    EXPECT_FALSE(commit(older).has_value());
    EXPECT_EQ(requests(id, "PUT", "host/observations"), sent);
    EXPECT_EQ(logger.count(QStringLiteral("host observation ignored before API")), 1);
}

} // namespace
} // namespace lirva::app::shared_playback::test_engine
