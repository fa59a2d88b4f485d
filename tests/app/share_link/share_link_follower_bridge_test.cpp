// One app following a session whose host the test plays through the fake
// backend's commits: what a follower makes of each committed snapshot (the
// position with the time since it was taken, a queue it cannot play, a
// queue the server left out), pauses while the host applies, stale applies,
// and the recovery runs with what they ask of the backend.
#include "app/playback/current_play_events.h"
#include "app/share_link/playable_queue_builder.h"
#include "app/share_link/share_link_recovery_events.h"
#include "app/share_link/share_link_session_events.h"
#include "host/platform/music_item.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "tests/app/share_link/share_link_bloc_rig.h"
#include "utils/shared_completion.h"

#include <gtest/gtest.h>

#include <limits>

namespace lirva::app::share_link {
namespace {

using Json = nlohmann::ordered_json;
using host::platform::PlaybackStatus;
using shared_playback::SharedPlaybackUiStatus;

// SetUp registers the session under this id and join() passes the same one to the bloc, so the two
// have to match.
constexpr auto kShortId = "evening";

// Holds the bloc's event queue until released.
class BridgeGateEvent final : public ShareLinkEvent {
public:
    // The completion is taken by value, yet the test releases the gate through its own object, so
    // copies have to share one result.
    explicit BridgeGateEvent(utils::SharedCompletion<bool> release) : release(std::move(release)) {}
    // The awaited value is dropped because only the moment of release counts, and the emitter
    // stays unused, so the gate adds no state of its own to the recorded ones.
    QCoro::Task<void> applyAsync(ShareLinkBloc &, bloc::Emitter<ShareLinkState>) override {
        (void)co_await release.waitAsync();
    }
    utils::SharedCompletion<bool> release;
};

// Each test gets a backend session that is already playing, plus an app that has not joined it
// yet. Tests call join(), then commit() as the host, and read the outcome from the bloc state, the
// coordinator, the manager's last host state, the fake player or the counted log lines. Backend,
// app and player share one virtual clock, while backend requests are real round trips, so a test
// runs the clock for player timers and pumps until network answers are in.
class ShareLinkFollowerBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app->started) << app->fakes.errorString().toStdString();
        // With the server's now coming from the virtual clock, a position time built from
        // scheduler.nowMs() lies on the server's own time scale, and the time since it was taken
        // is exactly what the test chose.
        backend().setTimeSource([this]() { return scheduler.nowMs(); });
        // Songs t0 to t2 go both into the player's catalogue and into the songs list. The ids and
        // ISRCs (USt0 for t0) must agree with what item() writes into the shared queue.
        for (int i = 0; i < 3; ++i) {
            host::platform::Song song;
            song.id = QStringLiteral("t") + QString::number(i);
            song.title = QStringLiteral("Song ") + song.id;
            song.artistName = QStringLiteral("Artist");
            song.albumTitle = QStringLiteral("Album");
            song.isrc = QStringLiteral("US") + song.id;
            song.durationSeconds = 180.0;
            player.catalog.addSong(song);
            songs.push_back(playback::harness::harnessSong(song.id, song.isrc));
        }
        sessionId = backend().addSession(QString::fromLatin1(kShortId), QStringLiteral("Evening"));
        app->makeBloc();
        // The host plays before anyone joins.
        commitPlaying(queueOf({0, 1, 2}));
    }

    // The app goes first, while the player end it was built on still exists; only then are hung
    // player calls released and the player disconnected.
    void TearDown() override {
        app.reset();
        player.player.releaseHungCalls();
        player.disconnect();
    }

    test::FakeSharedSessions &backend() { return app->backend(); }

    // Waits for an active session that is also no longer loading. The coordinator's context has to
    // exist afterwards, because commit() takes it as the sign that there is a follower to wait
    // for.
    void join(ShareJoinMode mode) {
        app->bloc->add(std::make_shared<JoinShareLinkEvent>(QString::fromLatin1(kShortId), mode));
        ASSERT_TRUE(app->pumpUntil([this]() {
            return app->bloc->state().activeSession.has_value() && !app->bloc->state().isLoading;
        })) << app->blocLog.all().toStdString();
        ASSERT_TRUE(app->coordinator->context());
    }

    // The queue item of song `index` ("ti<index>"), without its catalogue
    // metadata when asked.
    Json item(int index, bool withMetadata = true) const {
        // The index picks the song whose metadata is attached and also numbers every id below, so
        // index 1 gives ti1, t1 and USt1. It must be below the three songs made in SetUp.
        const apple::Song &song = *songs[std::size_t(index)];
        Json entry{{"trackInstanceId", "ti" + std::to_string(index)},
                   {"catalogId", "t" + std::to_string(index)},
                   {"isrc", "USt" + std::to_string(index)},
                   {"name", "Song t" + std::to_string(index)},
                   {"artistName", "Artist"},
                   {"durationMs", 180'000}};
        // The other fields stay even without metadata, which leaves an item that is still in the
        // queue but that a listening device cannot map.
        if (withMetadata) {
            entry["metadata"] = sharedPlaybackSongMetadata(song);
        }
        return entry;
    }
    Json queueOf(std::initializer_list<int> indexes) const {
        Json queue = Json::array();
        for (const int index : indexes) {
            queue.push_back(item(index));
        }
        return queue;
    }

    // The host commits: the snapshot, and a new queue when given.
    void commit(const QString &current, const QString &playerState, qint64 positionMs,
                qint64 positionAtServerTimeMs, std::optional<Json> queue = std::nullopt) {
        // Position and position time are passed on untouched, so a test can claim any age for the
        // snapshot. Without a queue argument the commit carries a snapshot only; an empty array is
        // different, being a new queue with nothing in it.
        backend().commit(sessionId,
                         Json{{"currentTrackInstanceId", current.toStdString()},
                              {"playerState", playerState.toStdString()},
                              {"positionMs", positionMs},
                              {"positionAtServerTimeMs", positionAtServerTimeMs},
                              {"repeatMode", "none"},
                              {"shuffle", false}},
                         std::move(queue));
        // A follower has it once its coordinator holds that revision.
        const qint64 revision = backend().session(sessionId)->revision;
        // Before a join there is no context and nobody to wait for, which is how SetUp can commit.
        // After a join the exact revision is awaited, so code following commit() may read the
        // coordinator's snapshot as the one just committed.
        if (app->coordinator->context()) {
            EXPECT_TRUE(app->pumpUntil([this, revision]() {
                return app->coordinator->snapshot() &&
                       app->coordinator->snapshot()->revision == revision;
            }));
        }
        app->pump();
    }
    // The position is 10 s and taken at this very moment, so a follower has no elapsed time to add
    // to it.
    void commitPlaying(std::optional<Json> queue = std::nullopt) {
        commit(QStringLiteral("ti0"), QStringLiteral("play"), 10'000, scheduler.nowMs(),
               std::move(queue));
    }

    // Lets the virtual clock run in 100 ms steps until `condition` holds:
    // players load on virtual timers.
    bool runUntil(const std::function<bool()> &condition, qint64 limitMs = 10'000) {
        // The condition is checked before each step, so one that already holds costs no virtual
        // time. The default limit allows 100 steps, and the check after the loop counts what the
        // last step brought about. A limit that is no multiple of 100 is rounded up: 250 runs for
        // 300 ms.
        for (qint64 waited = 0; waited < limitMs; waited += 100) {
            if (condition()) {
                return true;
            }
            app->run(100);
        }
        return condition();
    }

    [[nodiscard]] int blocLines(const QString &text) const { return app->blocLog.count(text); }
    // Tests note the size of the request log before an action and pass it as the start index, so
    // requests made by the join or by earlier steps are not counted.
    [[nodiscard]] int requestsEndingWith(const QString &tail, qsizetype from = 0) const {
        int count = 0;
        const QStringList &all = app->fakes.sharedSessions().requests();
        for (qsizetype k = from; k < all.size(); ++k) {
            count += all[k].endsWith(tail) ? 1 : 0;
        }
        return count;
    }

    // The view state the coordinator would emit now, with another status.
    [[nodiscard]] shared_playback::SharedPlaybackViewState
    viewNow(SharedPlaybackUiStatus status) const {
        shared_playback::SharedPlaybackViewState view;
        view.status = status;
        // Context and snapshot are the coordinator's current ones, so an emitted view belongs to
        // the live session and its present revision, and a reaction to it can only come from the
        // status.
        view.context = app->coordinator->context();
        view.snapshot = app->coordinator->snapshot();
        return view;
    }

    // Members are built in this order and destroyed in reverse: the player end needs the
    // scheduler, and the app needs both.
    utils::VirtualScheduler scheduler;
    playback::host_fixture::CurrentPlayHostEnd player{scheduler};
    // Held by pointer so that TearDown can destroy the app before it touches the player.
    std::unique_ptr<rig::ShareLinkBlocRig> app =
        std::make_unique<rig::ShareLinkBlocRig>(scheduler, player.appEnd);
    // The position in this list is the song number that item() and queueOf() take.
    std::vector<apple::SongPtr> songs;
    QString sessionId;
};

TEST_F(ShareLinkFollowerBridgeTest, APlayHereFollowerPlaysTheCommittedSong) {
    join(ShareJoinMode::listen);
    // Loading takes virtual time, so the clock has to run here; pumping alone would not bring the
    // player to Playing.
    ASSERT_TRUE(runUntil([this]() {
        const auto entry = player.player.currentEntry();
        return entry && entry->itemId() == QStringLiteral("t0") &&
               player.player.state().status == PlaybackStatus::Playing;
    })) << app->blocLog.all().toStdString();
    // The host's only commit came before the join, so the snapshot met on joining is the one thing
    // to apply.
    EXPECT_EQ(blocLines(QStringLiteral("Shared playback local snapshot apply enqueued: ")), 1);
}

// Every case commits a position of 10 s and varies only the player state and the age of the
// position.
struct PositionCase {
    const char *name;
    const char *playerState;
    // Where the host took the position, relative to the server's now.
    qint64 takenAgoMs;
    // While playing this is 10 s plus the age, with the age held between 0 and 60 s. In any other
    // state tested here it is the plain 10 s.
    double expectedSeconds;
};

class ShareLinkFollowerPositionTest
    : public ShareLinkFollowerBridgeTest
    , public ::testing::WithParamInterface<PositionCase> {};

// An age of 20 s gives 10 + 20 = 30, an age of 90 s is cut to a minute and gives 70, and a time 5
// s ahead of the server counts as no age at all and leaves 10.
TEST_P(ShareLinkFollowerPositionTest, ThePositionAdvancesByTheTimeSinceItWasTakenAtMostAMinute) {
    const PositionCase &param = GetParam();
    join(ShareJoinMode::listen);
    // The age is subtracted from now, so a negative one puts the position time into the future.
    commit(QStringLiteral("ti0"), QString::fromLatin1(param.playerState), 10'000,
           scheduler.nowMs() - param.takenAgoMs);
    const qint64 revision = app->fakes.sharedSessions().session(sessionId)->revision;
    // commit() has only waited for the coordinator. The state handed to the manager carries the
    // revision as its wsEpoch, and waiting for that keeps the check off the state left by the
    // join.
    ASSERT_TRUE(app->pumpUntil([this, revision]() {
        return app->manager->lastHostState && app->manager->lastHostState->wsEpoch == revision;
    }));
    ASSERT_TRUE(app->manager->lastHostState->playbackPosition.has_value());
    // The snapshot counts in milliseconds and the host state in seconds; the tolerance absorbs
    // rounding in the conversion.
    EXPECT_NEAR(*app->manager->lastHostState->playbackPosition, param.expectedSeconds, 0.05);
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinkFollowerPositionTest,
    ::testing::Values(PositionCase{"playingTakenNow", "play", 0, 10.0},
                      PositionCase{"playingTaken20sAgo", "play", 20'000, 30.0},
                      PositionCase{"playingTaken90sAgoAdvancesOnlyAMinute", "play", 90'000, 70.0},
                      PositionCase{"playingFromTheFutureDoesNotGoBack", "play", -5'000, 10.0},
                      PositionCase{"pausedDoesNotAdvance", "pause", 20'000, 10.0}),
    [](const ::testing::TestParamInfo<PositionCase> &info) { return info.param.name; });

TEST_F(ShareLinkFollowerBridgeTest, APositionTakenAtTheStartOfTimeAdvancesOneMinuteOnly) {
    join(ShareJoinMode::listen);
    // A snapshot whose time is the smallest number there is: handed to the
    // bridge as is (no server decoding in between), it counts as long ago.
    shared_playback::SharedPlaybackViewState view = viewNow(app->coordinator->status());
    ASSERT_TRUE(view.snapshot);
    // The coordinator's snapshot is shared, so a copy is altered and wrapped anew, leaving the
    // coordinator's own untouched.
    shared_playback::PlaybackSnapshot hostile = *view.snapshot;
    hostile.playerState = QStringLiteral("play");
    hostile.positionMs = 10'000;
    // Subtracting this from any time at or above zero exceeds a signed 64-bit number, so the age
    // cannot be had by plain subtraction. The expected result is the same as for any old position:
    // 10 + 60 = 70.
    hostile.positionAtServerTimeMs = std::numeric_limits<qint64>::min();
    hostile.stationSearchSkippedCount = std::numeric_limits<qint64>::max();
    view.snapshot = std::make_shared<const shared_playback::PlaybackSnapshot>(hostile);
    // The bridge is called directly and the result is read with no pump in between, so it has to
    // reach the manager within this call. The join's own state stands at about 10 s and could not
    // pass for the 70 expected below.
    app->bloc->follower().onSharedPlaybackState(view);
    ASSERT_TRUE(app->manager->lastHostState.has_value());
    ASSERT_TRUE(app->manager->lastHostState->playbackPosition.has_value());
    EXPECT_NEAR(*app->manager->lastHostState->playbackPosition, 70.0, 0.05);
    // The largest 64-bit count must not turn negative on its way into the host state. A missing
    // value reads as -1 and fails as well.
    EXPECT_GE(app->manager->lastHostState->stationSearchSkippedCount.value_or(-1), 0);
}

// The two flags spoil the committed queue independently of each other, so their combination shows
// which reason takes precedence.
struct UnplayableCase {
    const char *name;
    ShareJoinMode mode;
    bool missingMetadata;
    // The current track is not in the queue.
    bool currentMissing;
    // An empty text means that nothing may be reported.
    const char *expectedReason;
};

class ShareLinkFollowerUnplayableTest
    : public ShareLinkFollowerBridgeTest
    , public ::testing::WithParamInterface<UnplayableCase> {};

TEST_P(ShareLinkFollowerUnplayableTest, AQueueThisDeviceCannotPlayIsReportedOnceWithItsReason) {
    const UnplayableCase &param = GetParam();
    join(param.mode);
    Json queue = queueOf({0, 1});
    // Only the third item can lack metadata. The current one, ti0, is complete, so a single
    // incomplete item anywhere in the queue is enough to make the whole queue unplayable.
    queue.push_back(item(2, !param.missingMetadata));
    // No item is ever called ti9, so this points the snapshot at a track outside the queue.
    commit(param.currentMissing ? QStringLiteral("ti9") : QStringLiteral("ti0"),
           QStringLiteral("play"), 0, scheduler.nowMs(), queue);
    app->run(500);
    const QString reason = QString::fromLatin1(param.expectedReason);
    // A remote control does not play on this device, so the same incomplete queue must leave both
    // the status and the log alone.
    if (reason.isEmpty()) {
        EXPECT_NE(app->coordinator->status(), SharedPlaybackUiStatus::unavailableOnDevice);
        EXPECT_EQ(blocLines(QStringLiteral("Shared playback queue cannot be mapped locally")), 0);
        return;
    }
    // The verdict has to show in two places: the coordinator takes on the status, and the bloc's
    // state repeats it together with the reason.
    EXPECT_EQ(app->coordinator->status(), SharedPlaybackUiStatus::unavailableOnDevice);
    EXPECT_EQ(app->bloc->state().sharedPlaybackStatus, SharedPlaybackUiStatus::unavailableOnDevice);
    EXPECT_EQ(app->bloc->state().sharedPlaybackError, reason);
    // The coordinator's own unavailable state is not reported again.
    EXPECT_EQ(blocLines(QStringLiteral("Shared playback queue cannot be mapped locally")), 1);
}

// When metadata and current track are both missing, the metadata reason is the one expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinkFollowerUnplayableTest,
    ::testing::Values(UnplayableCase{"itemWithoutMetadata", ShareJoinMode::listen, true, false,
                                     "Shared queue metadata is incomplete on this device"},
                      UnplayableCase{"currentTrackNotInTheQueue", ShareJoinMode::listen, false,
                                     true,
                                     "The current shared track is unavailable on this device"},
                      UnplayableCase{"withoutMetadataAndCurrentTrack", ShareJoinMode::listen, true,
                                     true, "Shared queue metadata is incomplete on this device"},
                      UnplayableCase{"remoteOnlyPlaysNothingSoReportsNothing",
                                     ShareJoinMode::remoteControl, true, false, ""}),
    [](const ::testing::TestParamInfo<UnplayableCase> &info) { return info.param.name; });

TEST_F(ShareLinkFollowerBridgeTest, AQueueTheServerLeftOutIsAskedForOncePerQueueRevision) {
    join(ShareJoinMode::listen);
    // The host commits a queue revision whose queue the server keeps to
    // itself (empty in every answer); the follower's own forced refresh, the
    // second snapshot request from here on, fails.
    int fetched = 0;
    // The hook counts snapshot requests and arms the failure during the second one, so the fetch
    // for the commit succeeds and the follower's own refresh is the one to fail.
    backend().setSnapshotHook([this, &fetched](const QString &) {
        if (++fetched == 2) {
            backend().failNext(QStringLiteral("snapshot"), 500, "snapshot_unavailable");
        }
    });
    // The empty array makes this a new queue revision, unlike the commit further down that passes
    // no queue and so stays on the same one.
    commit(QStringLiteral("ti0"), QStringLiteral("play"), 0, scheduler.nowMs(), Json::array());
    app->run(1'000);
    const QString asked =
        QStringLiteral("Shared playback queue missing; requesting full snapshot once");
    // The refresh is a real round trip to the loopback server: at load it
    // may land after the virtual second above.
    const QString failed = QStringLiteral("Shared playback full snapshot recovery failed: ");
    ASSERT_TRUE(app->pumpUntil([&]() { return blocLines(failed) >= 1; }))
        << app->blocLog.all().toStdString();
    // One request for this revision, even though it failed: a failed refresh is not a reason to
    // ask again.
    EXPECT_EQ(blocLines(asked), 1) << app->blocLog.all().toStdString();
    EXPECT_EQ(fetched, 2);
    EXPECT_EQ(blocLines(failed), 1);

    // More view states of the same queue revision ask for nothing.
    commit(QStringLiteral("ti0"), QStringLiteral("pause"), 1'000, scheduler.nowMs());
    // Emitting on the coordinator's signal gives the bridge one more view of the same snapshot
    // without any new commit.
    emit app->coordinator->states(viewNow(SharedPlaybackUiStatus::synced));
    app->run(1'000);
    EXPECT_EQ(blocLines(asked), 1);

    // A new queue revision, still left out, is asked for once more, and its
    // refresh answering the same empty queue asks for nothing further.
    commit(QStringLiteral("ti0"), QStringLiteral("play"), 0, scheduler.nowMs(), Json::array());
    app->run(1'000);
    // Its committed snapshot and the refresh it asks for: the fourth and last.
    ASSERT_TRUE(app->pumpUntil([&]() { return blocLines(asked) >= 2 && fetched >= 4; }))
        << app->blocLog.all().toStdString();
    EXPECT_EQ(blocLines(asked), 2);
    // From here the count has to stand still for two virtual seconds; an empty answer that
    // triggered another refresh would show up as a rising number.
    const int before = fetched;
    app->run(2'000);
    EXPECT_EQ(fetched, before);
    // The hook refers to the local counter, so it is taken out before that counter goes out of
    // scope.
    backend().setSnapshotHook({});
}

// The follower has to be playing first, otherwise the Paused status at the end would prove
// nothing. The views are emitted by hand, with no commit, so that both belong to the same
// snapshot.
TEST_F(ShareLinkFollowerBridgeTest, TwoApplyingViewStatesOfOneGenerationPauseTheFollowerOnce) {
    join(ShareJoinMode::listen);
    ASSERT_TRUE(
        runUntil([this]() { return player.player.state().status == PlaybackStatus::Playing; }));
    const QString paused = QStringLiteral("Shared playback follower paused pending");
    emit app->coordinator->states(viewNow(SharedPlaybackUiStatus::applying));
    emit app->coordinator->states(viewNow(SharedPlaybackUiStatus::applying));
    app->run(500);
    EXPECT_EQ(blocLines(paused), 1);
    EXPECT_EQ(player.player.state().status, PlaybackStatus::Paused);
    // Another status in between, and applying again pauses again.
    emit app->coordinator->states(viewNow(SharedPlaybackUiStatus::commandPending));
    emit app->coordinator->states(viewNow(SharedPlaybackUiStatus::applying));
    app->pump();
    EXPECT_EQ(blocLines(paused), 2);
}

TEST_F(ShareLinkFollowerBridgeTest, AnApplyHandledAfterANewerOneWasEnqueuedDoesNothing) {
    join(ShareJoinMode::listen);
    ASSERT_TRUE(
        runUntil([this]() { return player.player.state().status == PlaybackStatus::Playing; }));
    // Collects the epoch of every sync event the local player handles from now on. The join's
    // apply has already led to playing by this point, so its older epoch is not expected in the
    // list.
    std::vector<std::optional<qint64>> applied;
    auto original = app->currentPlay->transitionListener;
    // The earlier listener is still called after the recording, so whatever depends on it keeps
    // working.
    app->currentPlay->transitionListener = [original,
                                            &applied](const playback::CurrentPlayEvent &event,
                                                      const playback::CurrentPlayState &before,
                                                      const playback::CurrentPlayState &after) {
        if (const auto *sync = dynamic_cast<const playback::SyncWsPlayEvent *>(&event)) {
            applied.push_back(sync->model.wsEpoch);
        }
        if (original) {
            original(event, before, after);
        }
    };
    // The bloc is busy while two revisions arrive.
    utils::SharedCompletion<bool> release;
    app->bloc->add(std::make_shared<BridgeGateEvent>(release));
    // Lets the gate begin before the commits, so that their applies queue up behind it instead of
    // being handled at once.
    app->pump();
    commit(QStringLiteral("ti0"), QStringLiteral("play"), 20'000, scheduler.nowMs());
    const qint64 older = app->coordinator->snapshot()->revision;
    commit(QStringLiteral("ti0"), QStringLiteral("play"), 40'000, scheduler.nowMs());
    const qint64 newer = app->coordinator->snapshot()->revision;
    ASSERT_GT(newer, older);
    // One apply from the join and one from each commit. Both new ones are queued although the
    // first is already outdated, so dropping it has to happen when it is handled, not when it is
    // enqueued.
    EXPECT_EQ(blocLines(QStringLiteral("Shared playback local snapshot apply enqueued: ")), 3);
    release.complete(true);
    app->run(1'000);
    // Without this check the loop below would pass on an empty list, that is, even if neither
    // apply had reached the player.
    ASSERT_FALSE(applied.empty());
    for (const std::optional<qint64> &epoch : applied) {
        EXPECT_EQ(epoch, newer);
    }
    // The player must end on the newer revision, not merely have skipped the older one.
    EXPECT_EQ(app->currentPlay->state().data()->wsEpoch, newer);
}

TEST_F(ShareLinkFollowerBridgeTest, ALiveParticipantsRecoveryRefreshesOnlyAndAppliesAgain) {
    join(ShareJoinMode::listen);
    ASSERT_TRUE(
        runUntil([this]() { return player.player.state().status == PlaybackStatus::Playing; }));
    const QString enqueued = QStringLiteral("Shared playback local snapshot apply enqueued: ");
    ASSERT_EQ(blocLines(enqueued), 1);
    const shared_playback::ShareSessionContextPtr context = app->coordinator->context();
    const qsizetype before = backend().requests().size();

    // finish() runs the recovery to its end and yields its error, so no value means success.
    EXPECT_FALSE(app->finish(app->bloc->session().recoverSharedSession()).has_value());
    // One snapshot fetch, no new connection (no clock samples, same context).
    EXPECT_EQ(requestsEndingWith(QStringLiteral("/snapshot"), before), 1);
    EXPECT_EQ(requestsEndingWith(QStringLiteral("/api/share/clock"), before), 0);
    EXPECT_EQ(requestsEndingWith(QStringLiteral("/host/resume"), before), 0);
    EXPECT_EQ(app->coordinator->context(), context);
    // The same revision and status reach the player again.
    app->pump();
    // Nothing was committed in between, so the second apply can only come from the recovery.
    EXPECT_EQ(blocLines(enqueued), 2);
}

TEST_F(ShareLinkFollowerBridgeTest, RequestsDuringARecoveryJoinItAndAnAppResumeRunsItOnceMore) {
    join(ShareJoinMode::listen);
    app->run(500);
    const qsizetype before = backend().requests().size();
    // Two requests while one runs (its snapshot request is on its way): one
    // pass, whose failure both callers hear.
    backend().failNext(QStringLiteral("snapshot"), 500, "snapshot_unavailable");
    const auto first = app->start(app->bloc->session().recoverSharedSession());
    const auto second = app->start(app->bloc->session().recoverSharedSession());
    // Both calls must still be open here, which proves that the second arrived while the first was
    // running.
    EXPECT_FALSE(*first.done);
    EXPECT_FALSE(*second.done);
    ASSERT_TRUE(app->pumpUntil([&]() { return *first.done && *second.done; }));
    EXPECT_TRUE(first.error->has_value());
    EXPECT_EQ(*first.error, *second.error);
    EXPECT_EQ(requestsEndingWith(QStringLiteral("/snapshot"), before), 1);

    // An app resume while a pass runs: exactly one more pass.
    const qsizetype later = backend().requests().size();
    const auto plain = app->start(app->bloc->session().recoverSharedSession());
    // The argument marks the call as an app resume. Such a call may not settle for the pass
    // already under way, so it adds one: two snapshot requests in total, against one for the two
    // plain calls above.
    const auto resumed = app->start(app->bloc->session().recoverSharedSession(true));
    ASSERT_TRUE(app->pumpUntil([&]() { return *plain.done && *resumed.done; }));
    EXPECT_FALSE(plain.error->has_value()) << plain.error->value_or(QString()).toStdString();
    EXPECT_FALSE(resumed.error->has_value());
    EXPECT_EQ(requestsEndingWith(QStringLiteral("/snapshot"), later), 2);
    // A request after the run ended starts a new one.
    EXPECT_FALSE(app->finish(app->bloc->session().recoverSharedSession()).has_value());
    // Counted from the same mark as before: two from the joined run and one from this new one.
    EXPECT_EQ(requestsEndingWith(QStringLiteral("/snapshot"), later), 3);
}

// Nobody joins here, so both events find no active link. Neither may emit a state, not even a
// passing loading one, which the unchanged number of recorded states shows.
TEST_F(ShareLinkFollowerBridgeTest, AResumeWithoutAnActiveLinkYieldsNoState) {
    const std::size_t before = app->states.size();
    app->bloc->add(std::make_shared<ResumeSharedSessionEvent>());
    app->bloc->add(std::make_shared<ForceSyncEvent>());
    app->run(500);
    EXPECT_EQ(app->states.size(), before);
    EXPECT_EQ(blocLines(QStringLiteral("Shared playback resume skipped: no active share link")), 1);
}

TEST_F(ShareLinkFollowerBridgeTest, AFailedResumeShowsItsErrorAndASuccessfulOneClearsIt) {
    join(ShareJoinMode::listen);
    app->run(500);
    // The failure is armed only after the join has settled, so the resume's own snapshot request
    // is the one to meet it.
    backend().failNext(QStringLiteral("snapshot"), 500, "snapshot_unavailable");
    app->bloc->add(std::make_shared<ResumeSharedSessionEvent>());
    ASSERT_TRUE(app->pumpUntil([this]() { return app->bloc->state().error.has_value(); }));
    EXPECT_TRUE(app->bloc->state().error->startsWith(QStringLiteral("Failed to restore session: ")))
        << app->bloc->state().error->toStdString();
    EXPECT_FALSE(app->bloc->state().isLoading);
    EXPECT_EQ(blocLines(QStringLiteral("Shared playback resume failed: ")), 1);

    // No failure is armed this time, so the same event succeeds and has to remove the error the
    // first one left.
    app->bloc->add(std::make_shared<ResumeSharedSessionEvent>());
    ASSERT_TRUE(app->pumpUntil(
        [this]() { return blocLines(QStringLiteral("Shared playback resume completed: ")) == 1; }));
    app->pump();
    EXPECT_FALSE(app->bloc->state().error.has_value());
}

TEST_F(ShareLinkFollowerBridgeTest, AForcedSyncShowsLoadingWhileItRunsAndNoErrorWhenItFails) {
    join(ShareJoinMode::listen);
    app->run(500);
    backend().failNext(QStringLiteral("snapshot"), 500, "snapshot_unavailable");
    // Marks where the states of the forced sync begin, so loading states from the join are not
    // mistaken for its own.
    const std::size_t before = app->states.size();
    app->bloc->add(std::make_shared<ForceSyncEvent>());
    ASSERT_TRUE(app->pumpUntil(
        [this]() { return blocLines(QStringLiteral("Force sync failed: session=")) == 1; }));
    app->pump();
    // Loading is over by the time the failure is logged and pumped, so it can only be found among
    // the recorded states.
    bool loadingShown = false;
    for (std::size_t k = before; k < app->states.size(); ++k) {
        loadingShown = loadingShown || app->states[k].isLoading;
    }
    EXPECT_TRUE(loadingShown);
    EXPECT_FALSE(app->bloc->state().isLoading);
    EXPECT_FALSE(app->bloc->state().error.has_value());
    // The coordinator's status tells what went wrong.
    EXPECT_EQ(app->bloc->state().sharedPlaybackStatus, SharedPlaybackUiStatus::syncError);
}

// Each case starts with presence set and local loading on, and states which of the two survive the
// status.
struct StatusCase {
    const char *name;
    SharedPlaybackUiStatus status;
    bool keepsPresence;
    bool keepsLoading;
};

class ShareLinkStatusEventTest
    : public ShareLinkFollowerBridgeTest
    , public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ShareLinkStatusEventTest, ACoordinatorStatusDropsPresenceAndLocalLoadingAsItsKindSays) {
    const StatusCase &param = GetParam();
    join(ShareJoinMode::listen);
    app->run(500);
    // Both preparing events carry the live connection's id, taken from the coordinator's context.
    const QString connection = app->coordinator->context()->connectionId;
    SharePresenceView presence;
    presence.listeners = 2;
    app->bloc->add(std::make_shared<UpdateSharedPresenceInternalEvent>(connection, presence));
    app->bloc->add(std::make_shared<UpdateLocalPlaybackLoadingInternalEvent>(connection, true));
    // Taken before the preparing events have been pumped, so their states fall into the searched
    // range too. The made-up error text is what singles out the state of the status event, even
    // from a status the coordinator reports itself.
    const std::size_t before = app->states.size();
    app->bloc->add(std::make_shared<UpdateSharedPlaybackStatusInternalEvent>(
        param.status, QStringLiteral("why")));
    app->pump();
    // The state the status made, not the last one: the live session's own
    // presence may arrive from the loopback server a moment later.
    const std::optional<ShareLinkState> made =
        app->stateSince(before, [&param](const ShareLinkState &s) {
            return s.sharedPlaybackStatus == param.status &&
                   s.sharedPlaybackError == QStringLiteral("why");
        });
    ASSERT_TRUE(made.has_value());
    const ShareLinkState &state = *made;
    EXPECT_EQ(state.sharedPlaybackStatus, param.status);
    EXPECT_EQ(state.sharedPlaybackError, QStringLiteral("why"));
    EXPECT_EQ(state.presence.has_value(), param.keepsPresence);
    EXPECT_EQ(state.localPlaybackLoading, param.keepsLoading);
}

// Presence and loading are dropped independently: recovering loses presence but keeps loading,
// idle and connecting lose both, and synced keeps both.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinkStatusEventTest,
    ::testing::Values(StatusCase{"recovering", SharedPlaybackUiStatus::recovering, false, true},
                      StatusCase{"idle", SharedPlaybackUiStatus::idle, false, false},
                      StatusCase{"connecting", SharedPlaybackUiStatus::connecting, false, false},
                      StatusCase{"synced", SharedPlaybackUiStatus::synced, true, true}),
    [](const ::testing::TestParamInfo<StatusCase> &info) { return info.param.name; });

// A follower sees its own user's ratings of the shared songs, never the
// host user's, and the queue's name.
TEST_F(ShareLinkFollowerBridgeTest, TheFollowersQueueCarriesItsOwnUsersRatings) {
    // Only song 1 is rated by the follower's user. Its ISRC is USt1, and the key is compared in
    // upper case as UST1.
    app->personalRatings = [](const apple::SongPtr &song) -> std::optional<qint64> {
        return song && song->isrcKey() == QStringLiteral("UST1") ? std::optional<qint64>(80)
                                                                 : std::nullopt;
    };
    join(ShareJoinMode::listen);
    // The host's metadata carries the host user's rating of every song.
    Json queue = queueOf({0, 1, 2});
    // Every song gets the host's 20, so a rating that leaked through would show as 20 on the songs
    // the follower has not rated.
    for (Json &entry : queue) {
        entry["metadata"]["attributes"]["rating"] = 20;
    }
    // Commits directly because the helper has no queue name. It therefore also has to wait for the
    // new revision itself.
    backend().commit(sessionId,
                     Json{{"currentTrackInstanceId", "ti1"},
                          {"playerState", "pause"},
                          {"positionMs", 0},
                          {"positionAtServerTimeMs", scheduler.nowMs()},
                          {"queueName", "  Evening mix  "}},
                     queue);
    const qint64 revision = backend().session(sessionId)->revision;
    ASSERT_TRUE(app->pumpUntil([this, revision]() {
        return app->manager->lastHostState && app->manager->lastHostState->wsEpoch == revision;
    }));
    const playback::CurrentPlayModel &model = *app->manager->lastHostState->currentPlayModel;
    ASSERT_TRUE(model.songs().has_value());
    ASSERT_EQ(model.songs()->size(), 3U);
    // The current track arrives as an instance id, ti1, and becomes its index in the queue, 1.
    EXPECT_EQ(model.current(), 1);
    // The spaces around the committed name are trimmed.
    EXPECT_EQ(model.name(), QStringLiteral("Evening mix"));
    // An unrated song has no rating at all, neither the host's 20 nor a zero.
    EXPECT_EQ((*model.songs())[0]->rating(), std::nullopt);
    EXPECT_EQ((*model.songs())[1]->rating(), std::optional<qint64>(80));
    EXPECT_EQ((*model.songs())[2]->rating(), std::nullopt);
}

} // namespace
} // namespace lirva::app::share_link
