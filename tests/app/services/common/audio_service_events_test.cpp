/*
 * Sends player events from a scripted host to the audio service and checks what reaches the
 * playback link, the statistics hook and the slider tick. A plain string event names a state, and
 * the service asks the host for the current item; a pushed event carries state, item, position and
 * generation, and is used without asking. Many tests start from a settled, playing queue with the
 * link's records cleared, so the syncs and states they count come from their own events. Time is
 * virtual: an event takes effect once run() has delivered it.
 */
#include "tests/app/services/common/audio_service_harness.h"

#include <gtest/gtest.h>

namespace lirva::app::services::common::audio_tests {
namespace {

// A playing queue, settled, with the player stream listened to.
struct AudioEventsScene {
    // The 1,000 ms carry play past its settling wait, in which events are held back, and the
    // clearing removes what play itself reported. sliderTicks and statistics are not cleared and
    // go on counting from the setup.
    AudioEventsScene() {
        h.service->listen();
        h.start(h.service->playAsync(audioIds(3)));
        h.run(1000);
        h.run(10);
        h.link.syncs.clear();
        h.link.reports.clear();
        h.link.states.clear();
    }
    void send(const char *state) {
        h.peer.sendPlayer(QString::fromLatin1(state));
        h.run(10);
    }
    AudioServiceHarness h;
};

TEST(AudioServiceEvents, APauseWhilePlaySettlesChangesNothing) {
    AudioServiceHarness h;
    h.service->listen();
    h.start(h.service->playAsync(audioIds(3)));
    // 10 ms is too short to end the settling wait, so the pause below arrives while play is still
    // in progress.
    h.run(10);
    h.link.syncs.clear();
    h.peer.sendPlayer(QStringLiteral("MPMusicPlaybackStatePaused"));
    h.run(10);
    EXPECT_TRUE(h.link.states.empty());
    EXPECT_TRUE(h.link.syncs.empty());
    EXPECT_TRUE(h.service->isPlaying());
}

TEST(AudioServiceEvents, TheLastStateHeldWhilePlaySettlesIsTakenWhenItEnds) {
    AudioServiceHarness h;
    h.service->listen();
    h.start(h.service->playAsync(audioIds(3)));
    h.run(10);
    // Both events arrive within the wait. The later one replaces the earlier, so the flag ends as
    // not playing.
    h.peer.sendPlayer(QStringLiteral("MPMusicPlaybackStatePlaying"));
    h.peer.sendPlayer(QStringLiteral("MPMusicPlaybackStatePaused"));
    h.run(10);
    EXPECT_TRUE(h.service->isPlaying());
    // Cleared here so that the one sync counted below is the one made when the wait ends.
    h.link.syncs.clear();
    h.run(1'000);
    // The flag follows the host's last word; the bloc's state is the
    // command's own.
    EXPECT_FALSE(h.service->isPlaying());
    EXPECT_TRUE(h.link.states.empty());
    EXPECT_EQ(h.link.syncs.size(), 1U);
}

// transport is the number of native transport commands the link reports as running. At 0, a pause,
// play or stop event reaches the link as a state; at 1 or 2 the same event adds no state but still
// causes one sync. An interruption gives no state even at 0.
struct EventCase {
    const char *name;
    const char *event;
    int transport;
    std::vector<PlayerStateType> states;
    std::size_t syncs;
};

class AudioServiceEventTable : public ::testing::TestWithParam<EventCase> {};

TEST_P(AudioServiceEventTable, StatesMoveOnlyWhenNotTransient) {
    AudioEventsScene scene;
    scene.h.link.transport = GetParam().transport;
    scene.send(GetParam().event);
    EXPECT_EQ(scene.h.link.states, GetParam().states);
    EXPECT_EQ(scene.h.link.syncs.size(), GetParam().syncs);
    if (!scene.h.link.states.empty()) {
        // 7 is the commandGeneration the test link starts with. The service must pass it on with
        // the state.
        EXPECT_EQ(scene.h.link.generations.back(), 7);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioServiceEventTable,
    ::testing::Values(
        EventCase{"paused", "MPMusicPlaybackStatePaused", 0, {PlayerStateType::pause}, 1},
        EventCase{"playing", "MPMusicPlaybackStatePlaying", 0, {PlayerStateType::play}, 1},
        EventCase{"stopped", "MPMusicPlaybackStateStopped", 0, {PlayerStateType::stop}, 1},
        EventCase{"interrupted", "MPMusicPlaybackStateInterrupted", 0, {}, 1},
        EventCase{"transientPause", "MPMusicPlaybackStatePaused", 1, {}, 1},
        EventCase{"transientStop", "MPMusicPlaybackStateStopped", 2, {}, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AudioServiceEvents, BeforeRegistrationOnlyThePlayingFlagMoves) {
    AudioServiceHarness h;
    h.link.registered = false;
    h.service->listen();
    h.run(0);
    h.peer.sendPlayer(QStringLiteral("MPMusicPlaybackStatePlaying"));
    h.run(10);
    EXPECT_TRUE(h.service->isPlaying());
    h.peer.sendPlayer(QStringLiteral("MPMusicPlaybackStateStopped"));
    h.run(10);
    EXPECT_FALSE(h.service->isPlaying());
    EXPECT_TRUE(h.link.states.empty());
    // Without a registered bloc nothing can take a sync, so the host must not be asked for the
    // item either.
    EXPECT_EQ(h.peer.count(QStringLiteral("nowPlayingInfo")), 0);
}

TEST(AudioServiceEvents, AStrangeStreamValueIsOnlyASync) {
    AudioEventsScene scene;
    // Goes out as raw bytes, past the peer's helpers. The length is 8: one byte for \x07, as the
    // escape ends at the g, and seven letters.
    scene.h.hostEnd.send(QStringLiteral("app.lirva/player"), QByteArray("\x07garbage", 8));
    scene.h.run(10);
    EXPECT_TRUE(scene.h.link.states.empty());
}

// What follows the host's player (the sound format row) hears each event,
// a state or a song change alike, also before the current-play bloc exists.
TEST(AudioServiceEvents, EachPlayerEventIsAnnounced) {
    AudioServiceHarness h;
    h.link.registered = false;
    int announced = 0;
    // Declared after announced and the harness, so it is destroyed first and the connection ends
    // with it. Events delivered while the harness shuts down can then no longer reach the captured
    // counter.
    QObject context;
    QObject::connect(h.service.get(), &AudioService::playerEventReceived, &context,
                     [&announced]() { ++announced; });
    h.service->listen();
    h.run(0);
    EXPECT_EQ(announced, 0);
    h.peer.sendPlayer(QStringLiteral("MPMusicPlaybackStatePlaying"));
    h.run(10);
    EXPECT_EQ(announced, 1);
    h.peer.sendPlayer(QStringLiteral("MPMusicPlayerControllerNowPlayingItemDidChange"));
    h.run(10);
    EXPECT_EQ(announced, 2);
    // Ten seconds without an event show that the passing of time alone announces nothing.
    h.run(10000);
    EXPECT_EQ(announced, 2);
}

// The id is used twice, as itemId and as the store ID in the item, so the two agree. The service
// orders events by generation. Position and duration are fixed so that tests can compare them with
// the report.
toolkit::Value pushedEvent(const char *state, const char *id, long long generation) {
    return toolkit::Value{{"state", state},
                          {"itemId", id},
                          {"position", 4.5},
                          {"duration", 180.0},
                          {"generation", generation},
                          {"item",
                           {{"MPMediaItemPropertyPlaybackStoreID", id},
                            {"MPMediaItemPropertyTitle", "Pushed"},
                            {"playbackEntryId", "entry-1"}}}};
}

TEST(AudioServiceEvents, APushedEventSyncsWhatItSaysWithoutAsking) {
    AudioEventsScene scene;
    // Drops the calls made by the setup, so the empty list at the end speaks for the event and the
    // state question alone.
    scene.h.peer.clearCalls();
    scene.h.peer.sendPlayerValue(pushedEvent("MPMusicPlaybackStatePlaying", "s1", 2));
    // Read before run() moves the clock: the report must carry the time the event arrived, not a
    // time up to 10 ms later.
    const qint64 arrived = scene.h.scheduler.nowMs();
    scene.h.run(10);
    EXPECT_EQ(scene.h.link.states, std::vector<PlayerStateType>{PlayerStateType::play});
    ASSERT_EQ(scene.h.link.syncs.size(), 1U);
    EXPECT_EQ(scene.h.link.syncs[0].id, QStringLiteral("s1"));
    EXPECT_EQ(scene.h.link.syncs[0].title, QStringLiteral("Pushed"));
    EXPECT_EQ(scene.h.link.syncs[0].playbackEntryId, QStringLiteral("entry-1"));
    ASSERT_TRUE(scene.h.link.reports[0].has_value());
    EXPECT_EQ(scene.h.link.reports[0]->position, 4.5);
    EXPECT_EQ(scene.h.link.reports[0]->duration, 180.0);
    EXPECT_EQ(scene.h.link.reports[0]->timestamp, arrived);
    // The state it pushed answers the next question for a second.
    auto state = scene.h.start(scene.h.service->currentPlayerStateAsync());
    // start() moves no time, so a filled holder means the answer was there at once.
    ASSERT_TRUE(state->has_value());
    EXPECT_EQ(**state, PlayerStateType::play);
    EXPECT_TRUE(scene.h.peer.calls().empty());
}

// The generations arrive as 5, 4, 5. The 4 is below the highest seen and is dropped with its state
// and item; the last 5 equals it and is taken. That leaves play and pause, and two syncs.
TEST(AudioServiceEvents, AnEventOfAnOlderGenerationIsDropped) {
    AudioEventsScene scene;
    scene.h.peer.sendPlayerValue(pushedEvent("MPMusicPlaybackStatePlaying", "s2", 5));
    scene.h.peer.sendPlayerValue(pushedEvent("MPMusicPlaybackStatePaused", "s1", 4));
    scene.h.peer.sendPlayerValue(pushedEvent("MPMusicPlaybackStatePaused", "s2", 5));
    scene.h.run(10);
    EXPECT_EQ(scene.h.link.states,
              (std::vector<PlayerStateType>{PlayerStateType::play, PlayerStateType::pause}));
    ASSERT_EQ(scene.h.link.syncs.size(), 2U);
    EXPECT_EQ(scene.h.link.syncs[1].id, QStringLiteral("s2"));
}

TEST(AudioServiceEvents, AnAnswerAskedForIsDroppedWhenANewerEventCameMeanwhile) {
    AudioEventsScene scene;
    // The paused event makes the service ask, and the answer is held for 500 ms. The pushed event
    // arrives 10 ms later, and run(600) goes well past the held answer, so a sync made from it
    // would show up as a second entry.
    scene.h.peer.answerAfter(QStringLiteral("nowPlayingInfo"), 500);
    scene.send("MPMusicPlaybackStatePaused");
    scene.h.peer.sendPlayerValue(pushedEvent("MPMusicPlaybackStatePlaying", "s2", 1));
    scene.h.run(10);
    scene.h.run(600);
    // Only the pushed event's item reached the bloc.
    ASSERT_EQ(scene.h.link.syncs.size(), 1U);
    EXPECT_EQ(scene.h.link.syncs[0].id, QStringLiteral("s2"));
}

TEST(AudioServiceEvents, AnUnreadableEventIsLoggedAndTheHostAsked) {
    AudioEventsScene scene;
    scene.h.peer.clearCalls();
    toolkit::Value bad = pushedEvent("MPMusicPlaybackStatePlaying", "s1", 1);
    // One bad field spoils the whole event: its state is valid, yet it must not reach the link.
    // The service falls back to asking the host, as it does for a plain string event.
    bad["position"] = -3;
    scene.h.peer.sendPlayerValue(bad);
    scene.h.run(10);
    EXPECT_TRUE(scene.h.link.states.empty());
    EXPECT_EQ(scene.h.peer.count(QStringLiteral("nowPlayingInfo")), 1);
    EXPECT_EQ(scene.h.logger.count(QStringLiteral("\"position\" is negative")), 1)
        << scene.h.logger.all().toStdString();
}

TEST(AudioServiceStatistics, OnePerSongAfter30LocalSeconds) {
    AudioEventsScene scene;
    scene.send("MPMusicPlaybackStatePlaying");
    // The setup took 1,010 ms and send() another 10, so with 28,980 here 30,000 ms have passed and
    // nothing has been counted yet. The statistic falls within the next second.
    scene.h.run(29'000 - 20);
    EXPECT_TRUE(scene.h.statistics.isEmpty());
    scene.h.run(1'000);
    EXPECT_EQ(scene.h.statistics, QStringList{QStringLiteral("s0")});
    // The same song plays on for another 30 seconds and must not be counted again.
    scene.h.run(30'000);
    EXPECT_EQ(scene.h.statistics.size(), 1);
}

TEST(AudioServiceStatistics, NothingCountsForMusicPlayedElsewhere) {
    AudioEventsScene scene;
    scene.h.link.remoteControl = true;
    // Long enough for a local song to be counted. The slider still ticks about once a second; its
    // count includes the ticks from the setup.
    scene.h.run(40'000);
    EXPECT_TRUE(scene.h.statistics.isEmpty());
    EXPECT_GE(scene.h.sliderTicks, 39);
}

TEST(AudioServiceEvents, APendingShuffleReloadPlaysTheRotatedQueueOnASongChange) {
    AudioEventsScene scene;
    scene.send("MPMusicPlaybackStatePlaying");
    scene.h.service->reloadIds =
        std::vector<QString>{QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")};
    scene.h.service->reloadIdsPending = true;
    scene.h.peer.clearCalls();
    scene.h.link.syncs.clear();
    // The same song again: nothing to reload.
    scene.send("MPMusicPlaybackStatePlaying");
    EXPECT_EQ(scene.h.peer.count(QStringLiteral("play")), 0);
    EXPECT_EQ(scene.h.link.syncs.size(), 1U);
    scene.h.link.syncs.clear();
    // Moves to index 1, so the next event reports another song and the pending reload starts
    // there: c, d, e is rotated to d, e, c.
    scene.h.start(scene.h.service->goToAsync(1));
    scene.send("MPMusicPlaybackStatePlaying");
    ASSERT_EQ(scene.h.peer.count(QStringLiteral("play")), 1);
    // Reading the last call also shows that nothing was asked of the host after play.
    EXPECT_EQ(scene.h.peer.calls().back().arguments["ids"], toolkit::Value::array({"d", "e", "c"}));
    EXPECT_FALSE(scene.h.service->reloadIdsPending);
    // The event that sets off the reload makes no sync of its own.
    EXPECT_TRUE(scene.h.link.syncs.empty());
}

// While playing, the elapsed time is added to the sampled 10.0 seconds: 2,500 ms give 12.5. A
// known duration of 11,000 ms caps that at 11.0. When paused, or without an elapsed time, the
// sample stays at 10.0.
struct PositionCase {
    const char *name;
    PlayerStateType state;
    std::optional<qint64> elapsedMs;
    std::optional<qint64> durationMs;
    double expected;
};

class AudioServiceRemotePosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(AudioServiceRemotePosition, ExtrapolatesWhilePlaying) {
    AudioServiceHarness h;
    const auto &c = GetParam();
    h.link.sample = PlaybackPositionSample{c.state, 10.0, std::nullopt, c.elapsedMs, c.durationMs};
    ASSERT_TRUE(h.service->remotePlaybackPosition().has_value());
    EXPECT_DOUBLE_EQ(*h.service->remotePlaybackPosition(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioServiceRemotePosition,
    ::testing::Values(PositionCase{"playing", PlayerStateType::play, 2500, std::nullopt, 12.5},
                      PositionCase{"capped", PlayerStateType::play, 2500, 11'000, 11.0},
                      PositionCase{"paused", PlayerStateType::pause, 2500, std::nullopt, 10.0},
                      PositionCase{"noClock", PlayerStateType::play, std::nullopt, std::nullopt,
                                   10.0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AudioServiceEvents, ListenTwiceSubscribesOnceAndDisposeEndsTheTick) {
    AudioEventsScene scene;
    // The scene already listens. A second subscription would deliver the pause twice and leave two
    // states.
    scene.h.service->listen();
    scene.send("MPMusicPlaybackStatePaused");
    EXPECT_EQ(scene.h.link.states.size(), 1U);
    // The harness calls dispose() again in its destructor, so it has to stand being called twice.
    scene.h.service->dispose();
    const int ticks = scene.h.sliderTicks;
    scene.h.run(5000);
    EXPECT_EQ(scene.h.sliderTicks, ticks);
}

} // namespace
} // namespace lirva::app::services::common::audio_tests
