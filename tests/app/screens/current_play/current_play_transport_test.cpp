// Transport against the scriptable "/music" peer: next (plain and the guarded
// automatic skip), previous, refresh, the filter check, shuffle, repeat,
// remote control and listening controllers, and a long queue to its end.
#include "app/screens/current_play/current_play_handlers.h"
#include "tests/app/screens/current_play/current_play_playback_fixture.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace lirva::app::screens::current_play::harness {
namespace {

ShareLink transportLink() {
    ShareLink link;
    link.shortId = QStringLiteral("s1");
    return link;
}

// Starts four songs, clears what the start recorded, and then checks a single skip from every
// side: the command sent, the player's new entry, the generation count, the slider and the state
// transitions.
TEST(CurrentPlayTransport, ASkipIsOneCountedForwardAndMovesThePlayer) {
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(4));
    f.clear();
    // Read after the start, because the check is relative: the skip must add exactly one to
    // whatever count the bloc has reached by now.
    const int generation = f.bloc->nativeTransportGeneration();
    f.add(std::make_shared<ForwardCurrentPlayEvent>());
    f.run(100);
    // The golden "/music" trace of a skip.
    EXPECT_EQ(f.traceText(), QStringLiteral("forward"));
    EXPECT_EQ(f.peer.timeline().join(QStringLiteral("; ")), QStringLiteral("> forward"));
    EXPECT_EQ(f.peer.currentEntry()->id, QStringLiteral("s1"));
    EXPECT_EQ(f.bloc->nativeTransportGeneration(), generation + 1);
    EXPECT_EQ(f.sliderChanges, 1);
    EXPECT_EQ(f.transitionEvents(), QStringList{QStringLiteral("ForwardCurrentPlayEvent")});
    f.expectInvariants();
}

// One way in which the world may differ from the moment an automatic skip was planned. The deltas
// say how many generations the event lags behind the bloc, and forwards is the number of skips
// that should reach the player, 0 or 1.
struct AutoSkipCase {
    const char *name;
    int transportDelta;
    int projectionDelta;
    bool sameSong;
    // Without a value the event carries no playback entry to compare, and the skip may still go
    // ahead. The "9" case names an entry that is not the current one and stops it.
    std::optional<QString> entryId;
    bool rejected;
    int forwards;
};

class CurrentPlayTransportAutoSkip : public ::testing::TestWithParam<AutoSkipCase> {};

// An automatic skip carries a snapshot: the song, two generations and optionally the playback
// entry. The test builds that event by hand and spoils one part per case, so each guard is proved
// separately.
TEST_P(CurrentPlayTransportAutoSkip, ActsOnlyWhenNothingChangedSinceItWasPlanned) {
    const auto &c = GetParam();
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(4));
    f.clear();
    const auto current = f.model().currentSong();
    // The rejection is the reason for the skip. When it is left out, the snapshot matches in full
    // but the song can be played, so nothing should be sent.
    if (c.rejected) {
        f.rules.rejected.insert(*current->id);
    }
    auto skip = std::make_shared<ForwardCurrentPlayEvent>();
    // Playback starts at s0, so index 1 gives s1, a song that is not current.
    skip->song = c.sameSong ? current : f.model().copySongs()[1];
    // Subtracting the delta makes the event look older than the bloc: with delta 1 and the bloc at
    // generation N, the event says N - 1 and counts as stale.
    skip->transportGeneration = f.bloc->nativeTransportGeneration() - c.transportDelta;
    skip->projectionGeneration = f.bloc->nativeQueueProjectionGeneration() - c.projectionDelta;
    skip->playbackEntryId = c.entryId;
    f.add(skip);
    f.run(100);
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), c.forwards);
    // A skip that gives up must leave no trace in the state either, so the number of transitions
    // equals the number of forwards.
    EXPECT_EQ(f.transitions.size(), static_cast<std::size_t>(c.forwards));
}

// The first row, with every condition met, is the only one that expects a forward. Each later row
// changes one field from it, for example transportDelta 1 in "AfterAnotherTransport", and expects
// 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentPlayTransportAutoSkip,
    ::testing::Values(AutoSkipCase{"NothingChanged", 0, 0, true, std::nullopt, true, 1},
                      AutoSkipCase{"AfterAnotherTransport", 1, 0, true, std::nullopt, true, 0},
                      AutoSkipCase{"AfterANewQueue", 0, 1, true, std::nullopt, true, 0},
                      AutoSkipCase{"AnotherSongIsCurrent", 0, 0, false, std::nullopt, true, 0},
                      AutoSkipCase{"AnotherPlaybackEntry", 0, 0, true, QStringLiteral("9"), true,
                                   0},
                      AutoSkipCase{"PlayableAgain", 0, 0, true, std::nullopt, false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CurrentPlayTransport, APlannedAutomaticSkipGivesUpAfterTheUserPressedNext) {
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(4));
    f.clear();
    const auto current = f.model().currentSong();
    f.rules.rejected.insert(*current->id);
    // Plans the skip at time 0. The user's next follows at 100 ms, inside the 240 ms wait, and
    // raises the transport generation, so the plan finds itself out of date when it comes due.
    f.bloc->scheduleForwardIfCurrentSongCannotPlay(current, f.model().copySongs(), std::nullopt);
    f.run(100);
    f.add(std::make_shared<ForwardCurrentPlayEvent>());
    // Runs far past the moment the plan was due, so a count of one means that the plan gave up and
    // is not merely still waiting.
    f.run(1'000);
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), 1);

    // Unhindered, the same plan skips 240 ms later, not before.
    f.clear();
    f.bloc->scheduleForwardIfCurrentSongCannotPlay(current, f.model().copySongs(), std::nullopt);
    // The two runs bracket the delay: at 230 ms nothing may have been sent, and at 250 ms the skip
    // must have gone out.
    f.run(230);
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), 0);
    f.run(20);
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), 1);
    f.expectInvariants();
}

// Previous is awaited and counted like next: its failure reaches the state,
// and an automatic skip planned before it gives up.
TEST(CurrentPlayTransport, PreviousIsACountedCommandWhoseFailureReachesTheState) {
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(4));
    f.clear();
    const auto current = f.model().currentSong();
    f.rules.rejected.insert(*current->id);
    // The plan is made first and previous is added in the same instant, so the command falls
    // inside the plan's waiting time.
    f.bloc->scheduleForwardIfCurrentSongCannotPlay(current, f.model().copySongs(), std::nullopt);
    f.peer.answerError(QStringLiteral("previous"), QStringLiteral("refused"));
    const int generation = f.bloc->nativeTransportGeneration();
    f.add(std::make_shared<PreviousCurrentPlayEvent>());
    f.run(1'000);
    // The command counts although the player refused it. The raised generation is what makes the
    // planned skip give up, so no forward follows even after 1,000 ms.
    EXPECT_EQ(f.bloc->nativeTransportGeneration(), generation + 1);
    EXPECT_TRUE(f.state().error());
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), 0);
    EXPECT_EQ(f.traceText(), QStringLiteral("previous"));
    f.expectInvariants();
}

// A press of next or previous at a given queue index. An absent expectedIndex means that the index
// must stay at startIndex.
struct RemoteTransportCase {
    const char *name;
    bool next;
    int startIndex;
    std::optional<int> expectedIndex;
    int remoteForwards;
};

class CurrentPlayTransportRemote : public ::testing::TestWithParam<RemoteTransportCase> {};

// Once the device switch has begun, next and previous change the published model and send no such
// command to the local player. A next with nowhere to go in the queue is passed to the remote
// callback instead.
TEST_P(CurrentPlayTransportRemote, RemoteControlMovesThePublishedQueueOnly) {
    const auto &c = GetParam();
    CurrentPlayPlaybackFixture f;
    int remoteForwards = 0;
    f.manager.onRemoteForward = [&remoteForwards](std::optional<QString>,
                                                  std::optional<QString>) -> QCoro::Task<void> {
        ++remoteForwards;
        co_return;
    };
    f.play(harnessSongs(3));
    f.manager.beginDeviceSwitch();
    // Reaches the start index with the same forward events that are under test; two of them bring
    // the queue from 0 to 2. The counter and the trace are reset afterwards, so that only the
    // press itself is measured.
    for (int i = 0; i < c.startIndex; ++i) {
        f.add(std::make_shared<ForwardCurrentPlayEvent>());
    }
    remoteForwards = 0;
    f.clear();
    if (c.next) {
        f.add(std::make_shared<ForwardCurrentPlayEvent>());
    } else {
        f.add(std::make_shared<PreviousCurrentPlayEvent>());
    }
    f.run(100);
    // The pattern is anchored at the start of each trace line, so other calls to the player are
    // allowed and just these two commands are ruled out.
    EXPECT_EQ(f.trace().filter(QRegularExpression(QStringLiteral("^(forward|previous)"))).size(),
              0);
    EXPECT_EQ(remoteForwards, c.remoteForwards);
    EXPECT_EQ(f.model().current(), c.expectedIndex.value_or(c.startIndex));
    // A move restarts the song at position 0. The stamp is 100 ms old because it was taken when
    // the event was added, before the clock ran for 100 ms.
    if (c.expectedIndex) {
        EXPECT_EQ(f.data().playbackPosition, 0.0);
        EXPECT_EQ(f.data().timestamp, f.scheduler.nowMs() - 100);
    }
}

// With three songs the indexes are 0 to 2. Next moves 1 to 2, but at 2 there is no later song, so
// the index stays and one remote forward goes out. Previous moves 1 to 0 and does nothing at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentPlayTransportRemote,
    ::testing::Values(RemoteTransportCase{"NextInTheMiddle", true, 1, 2, 0},
                      RemoteTransportCase{"NextOnTheLast", true, 2, std::nullopt, 1},
                      RemoteTransportCase{"PreviousInTheMiddle", false, 1, 0, 0},
                      RemoteTransportCase{"PreviousOnTheFirst", false, 0, std::nullopt, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// A controller in a listening session sends its wishes out through the two manager callbacks. Its
// own state and the local player stay as they were, hence no transitions and an empty trace.
TEST(CurrentPlayTransport, AListeningControllerSendsRemoteForwardsAndIntentsOnly) {
    CurrentPlayPlaybackFixture f;
    int remoteForwards = 0;
    std::vector<CurrentPlayViewModel> intents;
    f.manager.onRemoteForward = [&remoteForwards](std::optional<QString>,
                                                  std::optional<QString>) -> QCoro::Task<void> {
        ++remoteForwards;
        co_return;
    };
    f.manager.onControllerIntent = [&intents](CurrentPlayViewModel model) -> QCoro::Task<void> {
        intents.push_back(std::move(model));
        co_return;
    };
    f.play(harnessSongs(3));
    // Attached after playback has started, so the start itself still runs as on an ordinary player
    // and the queue is there for the three presses.
    f.manager.attachSharedSession(QStringLiteral("c1"), ControllerMode::listenLoose,
                                  transportLink(), SessionRole::Controller);
    f.clear();
    f.add(std::make_shared<ForwardCurrentPlayEvent>());
    f.add(std::make_shared<PreviousCurrentPlayEvent>());
    f.add(std::make_shared<RepeatCurrentPlayEvent>());
    f.run(100);
    EXPECT_EQ(remoteForwards, 1);
    // Previous at the first song sends nothing; repeat becomes an intent.
    ASSERT_EQ(intents.size(), 1U);
    EXPECT_EQ(intents.front().repeatState, services::common::RepeatState::all);
    EXPECT_TRUE(f.transitions.empty());
    EXPECT_EQ(f.traceText(), QString());
}

// Three presses make one full cycle. The state is read after each press has settled, so a skipped
// or doubled mode would show up in the list.
TEST(CurrentPlayTransport, RepeatCyclesThroughAllOneAndNoneOnThePlayer) {
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(2));
    f.clear();
    std::vector<std::optional<services::common::RepeatState>> seen;
    for (int i = 0; i < 3; ++i) {
        f.add(std::make_shared<RepeatCurrentPlayEvent>());
        f.run(100);
        seen.push_back(f.data().repeatState);
    }
    using services::common::RepeatState;
    EXPECT_EQ(seen, (std::vector<std::optional<RepeatState>>{RepeatState::all, RepeatState::one,
                                                             RepeatState::none}));
    EXPECT_EQ(f.peer.repeatMode, QStringLiteral("MPMusicRepeatModeNone"));
    // Each press sends one command, including the last one, which turns repeat off.
    EXPECT_EQ(f.peer.count(QStringLiteral("setRepeat")), 3);
}

// Shuffling reorders the app's queue and leaves the player alone. A pending flag records that the
// player's ids are out of date, and the next skip then sends the whole new order.
TEST(CurrentPlayTransport, ShuffleOnPutsTheCurrentSongFirstAndReloadsOnTheNextSkip) {
    CurrentPlayPlaybackFixture f;
    // Starts at index 2, so s2 is the current song and has to lead the shuffled queue.
    f.play(harnessSongs(5), 2);
    f.clear();
    f.add(std::make_shared<ShuffleCurrentPlayEvent>());
    f.run(100);
    // The fake shuffle reverses: s1 s0 s4 s3 s2, then the current song first.
    EXPECT_EQ(f.queueIds(),
              (QStringList{QStringLiteral("s2"), QStringLiteral("s1"), QStringLiteral("s0"),
                           QStringLiteral("s4"), QStringLiteral("s3")}));
    EXPECT_EQ(f.model().current(), 0);
    EXPECT_EQ(f.data().shuffleState, ShuffleState::shuffle);
    EXPECT_EQ(f.settings.shuffleWrites, QList<int>{1});
    EXPECT_TRUE(f.audio->reloadIdsPending);
    EXPECT_EQ(f.traceText(), QString());

    f.add(std::make_shared<ForwardCurrentPlayEvent>());
    f.run(1'500);
    // The reload starts with the song after the current one: s2 s1 s0 s4 s3 becomes s1 s0 s4 s3,
    // with s2 moved to the end.
    EXPECT_TRUE(f.trace().contains(QStringLiteral("play s1,s0,s4,s3,s2")));

    f.clear();
    // The trace was cleared before this second press, so the empty trace below shows that turning
    // shuffle off sends nothing by itself either.
    f.add(std::make_shared<ShuffleCurrentPlayEvent>());
    f.run(100);
    EXPECT_EQ(f.data().shuffleState, ShuffleState::none);
    EXPECT_EQ(f.queueIds().first(), QStringLiteral("s2"));
    EXPECT_EQ(f.traceText(), QString());
}

// The current song is found again by its isrc after the shuffle. Here no song has one, so the
// first song without an isrc matches: k0 k1 k2 reversed is k2 k1 k0, and k2 becomes current in
// place of k0.
TEST(CurrentPlayTransport, ShuffleOfASongWithoutIsrcTakesTheFirstSongWithoutOne) {
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(3, QStringLiteral("k"), false));
    f.add(std::make_shared<ShuffleCurrentPlayEvent>());
    f.run(100);
    EXPECT_EQ(f.model().current(), 0);
    EXPECT_EQ(f.model().currentSong()->id, QStringLiteral("k2"));
}

TEST(CurrentPlayTransport, RefreshReadsThePlayerAndSyncs200MsLaterUnlessTheStartFailed) {
    const QString sync = QStringLiteral("SyncNativeCurrentPlayEvent");
    {
        CurrentPlayPlaybackFixture f;
        f.play(harnessSongs(2));
        f.clear();
        // The start may already have caused syncs, so the checks compare with this count and not
        // with zero.
        const int before = f.bloc->handledCount(sync);
        f.add(std::make_shared<RefreshNativeCurrentPlayEvent>());
        // At 190 ms the player has been read but the sync is not yet due; 20 ms more passes the
        // 200 ms mark.
        f.run(190);
        EXPECT_EQ(f.traceText(), QStringLiteral("nowPlayingInfo"));
        EXPECT_EQ(f.bloc->handledCount(sync), before);
        f.run(20);
        EXPECT_GE(f.bloc->handledCount(sync), before + 1);
    }
    {
        CurrentPlayPlaybackFixture f;
        // The error has to be in place before play is called, because it is the start itself that
        // must fail.
        f.peer.answerError(QStringLiteral("play"), QStringLiteral("queue_failed"));
        f.play(harnessSongs(2));
        ASSERT_TRUE(hasNativeQueueFailure(f.state()));
        f.clear();
        f.add(std::make_shared<RefreshNativeCurrentPlayEvent>());
        // Waits well beyond the 200 ms delay. The empty trace shows that after a failed start the
        // refresh does not even read the player.
        f.run(500);
        EXPECT_EQ(f.traceText(), QString());
    }
}

TEST(CurrentPlayTransport, TheFilterCheckSkipsOnlyASongTheFiltersReject) {
    for (const bool rejected : {false, true}) {
        CurrentPlayPlaybackFixture f;
        f.play(harnessSongs(3));
        f.clear();
        // The song is rejected after playback has begun, so the start is the same in both rounds
        // and the check event alone decides about the skip.
        if (rejected) {
            f.rules.rejected.insert(QStringLiteral("s0"));
        }
        f.add(std::make_shared<CheckCurrentSongCanPlayCurrentPlayEvent>());
        f.run(100);
        EXPECT_EQ(f.peer.count(QStringLiteral("forward")), rejected ? 1 : 0);
    }
}

// The transitions are compared right after the events are added, without running the clock, so
// both handlers must finish at once. Rotating gives two transitions, loading and then the result,
// while the panel switch gives one.
TEST(CurrentPlayTransport, RotateShowsLoadingOnceAndFlipsTheLayout) {
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(1));
    f.clear();
    f.add(std::make_shared<RotateEvent>());
    f.add(std::make_shared<SetHowPlayCurrentPlayEvent>(false));
    EXPECT_EQ(f.transitionEvents(),
              (QStringList{QStringLiteral("RotateEvent:loading"), QStringLiteral("RotateEvent"),
                           QStringLiteral("SetHowPlayCurrentPlayEvent")}));
    EXPECT_EQ(f.settings.rotations, 1);
    EXPECT_TRUE(f.settings.rotated);
    EXPECT_EQ(f.settings.showControlPanel, false);
    EXPECT_EQ(f.data().showControlPanel, false);
}

// A 500-song queue skipped through to its end: every song reaches the
// player once, in order. The test hands the tail to the host the way the
// replenishment does (below 20 ahead, at most 50 at a time, only what the
// host accepted counts as sent).
TEST(CurrentPlayTransport, A500SongQueueSkipsToItsEndWithoutALostOrRepeatedSong) {
    CurrentPlayPlaybackFixture f;
    const auto songs = harnessSongs(500);
    f.play(songs);
    std::size_t sent = f.peer.queue().size();
    ASSERT_EQ(sent, 25U);
    QStringList played{f.peer.currentEntry()->id};
    // Starts at 1 because the first song is already playing and recorded; 499 skips reach the last
    // of 500.
    for (int skip = 1; skip < 500; ++skip) {
        // Counts the songs behind the current one. At the start that is 25 - 0 - 1 = 24; at index
        // 5 it is 19, which triggers the first batch, s25 to s74.
        const int ahead = static_cast<int>(f.peer.queue().size()) - f.peer.currentIndex() - 1;
        if (ahead < 20 && sent < songs.size()) {
            std::vector<QString> ids;
            // The limit shortens the last batch: with 475 sent, 25 songs remain instead of 50.
            for (std::size_t i = sent; i < std::min(songs.size(), sent + 50); ++i) {
                ids.push_back(*songs[i]->id);
            }
            // The coroutine and the test share this result. It stays empty until the append has
            // finished, which the assertion after run(0) checks.
            auto appended =
                std::make_shared<std::optional<services::common::NativeQueueAppendResult>>();
            utils::spawn([](services::common::AudioService *audio, std::vector<QString> batch,
                            decltype(appended) out) -> QCoro::Task<void> {
                *out = co_await audio->addPlayBatchAsync(std::move(batch));
            }(f.audio.get(), std::move(ids), appended));
            f.run(0);
            ASSERT_TRUE(appended->has_value());
            // Keeps sent as the index of the next song to hand over, so the following batch begins
            // right after what the host took.
            sent += (*appended)->acceptedIds.size();
        }
        f.add(std::make_shared<ForwardCurrentPlayEvent>());
        f.run(0);
        ASSERT_TRUE(f.peer.currentEntry().has_value());
        played << f.peer.currentEntry()->id;
        // No virtual time passes between skips, so the test itself tells the service which item
        // the player has reached before it presses next again.
        f.audio->confirmCurrentNativeQueueItem(f.peer.currentEntry()->id);
    }
    QStringList expected;
    for (const auto &song : songs) {
        expected << *song->id;
    }
    // The first comparison proves the order of playing, the second that the batches built the
    // host's queue without gaps or duplicates.
    EXPECT_EQ(played.join(QLatin1Char(',')), expected.join(QLatin1Char(',')));
    EXPECT_EQ(f.peer.queueIds().join(QLatin1Char(',')), expected.join(QLatin1Char(',')));
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), 499);
    // Past the last song the player stops.
    f.peer.clearCalls();
    f.add(std::make_shared<ForwardCurrentPlayEvent>());
    f.run(100);
    // In the timeline ">" marks a call to the player and "<" an event coming back, so the stop
    // arrives before the app reads the player again.
    EXPECT_EQ(f.peer.timeline().join(QStringLiteral("; ")),
              QStringLiteral("> forward; < MPMusicPlaybackStateStopped; > nowPlayingInfo"));
    f.expectInvariants();
}

} // namespace
} // namespace lirva::app::screens::current_play::harness

namespace lirva::app::screens::current_play::harness {
namespace {

// The log texts are fixed strings that do not always follow the class names:
// PreviousCurrentPlayEvent logs as PreviousCurrentEvent. They are compared exactly, down to the
// space at the end of the play event's text.
TEST(CurrentPlayTransport, EventsLogUnderTheirTextForms) {
    auto play = std::make_shared<PlaySongsCurrentPlayEvent>();
    play->model =
        CurrentPlayModel(QStringLiteral("Mix"), CurrentPlayModel::Args{0, harnessSongs(2)});
    // Takes the song at index 0 of the model, which gives the "Song s0 - s0" part of the expected
    // text.
    play->song = play->model.currentSong();
    auto hydrate = std::make_shared<HydrateCurrentSongRatingCurrentPlayEvent>();
    // The rating is logged as its number, so like appears as 1 after the track instance id t7.
    hydrate->rating = utils::RatingType::like;
    hydrate->sharedTrackInstanceId = QStringLiteral("t7");
    const std::vector<std::pair<std::shared_ptr<CurrentPlayEvent>, QString>> cases{
        {play, QStringLiteral("PlaySongsCurrentPlayEvent {songs.length: 2, namePlaylist: Mix - set "
                              "Song s0 - s0 } ")},
        {std::make_shared<PreviousCurrentPlayEvent>(), QStringLiteral("PreviousCurrentEvent")},
        {std::make_shared<ShuffleCurrentPlayEvent>(), QStringLiteral("ShuffleCurrentEvent")},
        {std::make_shared<RepeatCurrentPlayEvent>(), QStringLiteral("RepeatCurrentEvent")},
        {std::make_shared<SetHowPlayCurrentPlayEvent>(true), QStringLiteral("SetHowPlayEvent")},
        {std::make_shared<ForwardCurrentPlayEvent>(), QStringLiteral("ForwardCurrentPlayEvent")},
        {hydrate, QStringLiteral("HydrateCurrentSongRatingCurrentPlayEvent t7 1")},
    };
    for (const auto &[event, text] : cases) {
        EXPECT_EQ(event->toString(), text);
    }
}

} // namespace
} // namespace lirva::app::screens::current_play::harness
