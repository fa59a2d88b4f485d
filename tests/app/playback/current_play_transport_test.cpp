// Transport against the scriptable "/music" peer: next (plain and the guarded
// automatic skip), previous, refresh, the filter check, shuffle, repeat,
// remote control and listening controllers, and a long queue to its end.
#include "app/playback/current_play_handlers.h"
#include "tests/app/playback/current_play_playback_fixture.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>

namespace lirva::app::playback::harness {
namespace {

ShareLink transportLink() {
    ShareLink link;
    link.shortId = QStringLiteral("s1");
    return link;
}

TEST(CurrentPlayTransport, ASkipIsOneCountedForwardAndMovesThePlayer) {
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(4));
    f.clear();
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

struct AutoSkipCase {
    const char *name;
    int transportDelta;
    int projectionDelta;
    bool sameSong;
    std::optional<QString> entryId;
    bool rejected;
    int forwards;
};

class CurrentPlayTransportAutoSkip : public ::testing::TestWithParam<AutoSkipCase> {};

TEST_P(CurrentPlayTransportAutoSkip, ActsOnlyWhenNothingChangedSinceItWasPlanned) {
    const auto &c = GetParam();
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(4));
    f.clear();
    const auto current = f.model().currentSong();
    if (c.rejected) {
        f.rules.rejected.insert(*current->id);
    }
    auto skip = std::make_shared<ForwardCurrentPlayEvent>();
    skip->song = c.sameSong ? current : f.model().copySongs()[1];
    skip->transportGeneration = f.bloc->nativeTransportGeneration() - c.transportDelta;
    skip->projectionGeneration = f.bloc->nativeQueueProjectionGeneration() - c.projectionDelta;
    skip->playbackEntryId = c.entryId;
    f.add(skip);
    f.run(100);
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), c.forwards);
    EXPECT_EQ(f.transitions.size(), static_cast<std::size_t>(c.forwards));
}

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
    f.bloc->scheduleForwardIfCurrentSongCannotPlay(current, f.model().copySongs(), std::nullopt);
    f.run(100);
    f.add(std::make_shared<ForwardCurrentPlayEvent>());
    f.run(1'000);
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), 1);

    // Unhindered, the same plan skips 240 ms later, not before.
    f.clear();
    f.bloc->scheduleForwardIfCurrentSongCannotPlay(current, f.model().copySongs(), std::nullopt);
    f.run(230);
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), 0);
    f.run(20);
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), 1);
    f.expectInvariants();
}

// A Next pressed soon after the song it skipped to appeared is not lost:
// each press moves the player and the queue one song on, however close
// behind the last song change it comes.
struct NextAfterNextCase {
    const char *name;
    // From the first skip's song showing to the second press.
    qint64 gapMs;
};

// The case's name in failure messages.
void PrintTo(const NextAfterNextCase &c, std::ostream *out) {
    *out << c.name;
}

class CurrentPlayTransportNextAfterNext : public ::testing::TestWithParam<NextAfterNextCase> {};

TEST_P(CurrentPlayTransportNextAfterNext, BothPressesAdvance) {
    CurrentPlayPlaybackFixture f;
    f.peer.reportForward = true;
    f.play(harnessSongs(5));
    f.clear();
    const auto shown = [&f]() {
        const auto song = f.model().currentSong();
        return song ? song->id.value_or(QString()) : QString();
    };
    f.add(std::make_shared<ForwardCurrentPlayEvent>());
    for (int step = 0; step < 300 && shown() != QStringLiteral("s1"); ++step) {
        f.run(10);
    }
    ASSERT_EQ(shown(), QStringLiteral("s1"));
    f.run(GetParam().gapMs);
    f.add(std::make_shared<ForwardCurrentPlayEvent>());
    f.run(3'000);
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), 2);
    ASSERT_TRUE(f.peer.currentEntry());
    EXPECT_EQ(f.peer.currentEntry()->id, QStringLiteral("s2"));
    EXPECT_EQ(shown(), QStringLiteral("s2"));
    f.expectInvariants();
}

INSTANTIATE_TEST_SUITE_P(Cases, CurrentPlayTransportNextAfterNext,
                         ::testing::Values(NextAfterNextCase{"At300Ms", 300},
                                           NextAfterNextCase{"At900Ms", 900},
                                           NextAfterNextCase{"At3000Ms", 3'000}),
                         [](const auto &info) { return std::string(info.param.name); });

// The same for Next pressed while a new queue's first song is still to be
// confirmed by the player: once, or twice 300 ms apart.
TEST(CurrentPlayTransport, NextPressesSoonAfterANewQueueStartedAdvance) {
    for (const int presses : {1, 2}) {
        CurrentPlayPlaybackFixture f;
        f.peer.reportForward = true;
        f.add(f.playEvent(harnessSongs(4)));
        for (int press = 0; press < presses; ++press) {
            f.run(300);
            f.add(std::make_shared<ForwardCurrentPlayEvent>());
        }
        f.run(3'000);
        const QString expected = QStringLiteral("s") + QString::number(presses);
        EXPECT_EQ(f.peer.count(QStringLiteral("forward")), presses);
        ASSERT_TRUE(f.peer.currentEntry());
        EXPECT_EQ(f.peer.currentEntry()->id, expected) << presses;
        ASSERT_TRUE(f.model().currentSong());
        EXPECT_EQ(f.model().currentSong()->id, expected) << presses;
        EXPECT_FALSE(f.data().loadingSongCatalogId) << presses;
        f.expectInvariants();
    }
}

// Previous is awaited and counted like next: its failure reaches the state,
// and an automatic skip planned before it gives up.
// The player reports a queue song the listening rules now reject: the sync
// plans the same automatic skip as the transport events, by the same rules.
TEST(CurrentPlayTransport, APlayerReportOfASongTheRulesRejectSkipsItAfter240Ms) {
    for (const bool rejected : {true, false}) {
        CurrentPlayPlaybackFixture f;
        f.peer.reportForward = true;
        f.play(harnessSongs(3));
        f.clear();
        if (rejected) {
            f.rules.rejected.insert(QStringLiteral("s0"));
        }
        services::common::NowPlayingItem item;
        item.id = QStringLiteral("s0");
        f.add(std::make_shared<SyncNativeCurrentPlayEvent>(item));
        f.run(230);
        EXPECT_EQ(f.peer.count(QStringLiteral("forward")), 0) << rejected;
        f.run(300);
        EXPECT_EQ(f.peer.count(QStringLiteral("forward")), rejected ? 1 : 0) << rejected;
        // The player's report of the skip moves the queue on.
        EXPECT_EQ(f.model().current(), rejected ? 1 : 0) << rejected;
        f.expectInvariants();
    }
}

TEST(CurrentPlayTransport, PreviousIsACountedCommandWhoseFailureReachesTheState) {
    CurrentPlayPlaybackFixture f;
    f.play(harnessSongs(4));
    f.clear();
    const auto current = f.model().currentSong();
    f.rules.rejected.insert(*current->id);
    f.bloc->scheduleForwardIfCurrentSongCannotPlay(current, f.model().copySongs(), std::nullopt);
    f.peer.answerError(QStringLiteral("previous"), QStringLiteral("refused"));
    const int generation = f.bloc->nativeTransportGeneration();
    f.add(std::make_shared<PreviousCurrentPlayEvent>());
    f.run(1'000);
    EXPECT_EQ(f.bloc->nativeTransportGeneration(), generation + 1);
    EXPECT_TRUE(f.state().error());
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), 0);
    EXPECT_EQ(f.traceText(), QStringLiteral("previous"));
    f.expectInvariants();
}

struct RemoteTransportCase {
    const char *name;
    bool next;
    int startIndex;
    std::optional<int> expectedIndex;
    int remoteForwards;
};

class CurrentPlayTransportRemote : public ::testing::TestWithParam<RemoteTransportCase> {};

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
    EXPECT_EQ(f.trace().filter(QRegularExpression(QStringLiteral("^(forward|previous)"))).size(),
              0);
    EXPECT_EQ(remoteForwards, c.remoteForwards);
    EXPECT_EQ(f.model().current(), c.expectedIndex.value_or(c.startIndex));
    if (c.expectedIndex) {
        EXPECT_EQ(f.data().playbackPosition, 0.0);
        EXPECT_EQ(f.data().timestamp, f.scheduler.nowMs() - 100);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentPlayTransportRemote,
    ::testing::Values(RemoteTransportCase{"NextInTheMiddle", true, 1, 2, 0},
                      RemoteTransportCase{"NextOnTheLast", true, 2, std::nullopt, 1},
                      RemoteTransportCase{"PreviousInTheMiddle", false, 1, 0, 0},
                      RemoteTransportCase{"PreviousOnTheFirst", false, 0, std::nullopt, 0}),
    [](const auto &info) { return std::string(info.param.name); });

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
    EXPECT_EQ(f.audioLog.count(QStringLiteral("getNewRepeat RepeatState.all")), 1);
    EXPECT_TRUE(f.transitions.empty());
    EXPECT_EQ(f.traceText(), QString());
}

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
    EXPECT_EQ(f.peer.count(QStringLiteral("setRepeat")), 3);
    // The player service decides each next mode.
    EXPECT_EQ(f.audioLog.count(QStringLiteral("getNewRepeat RepeatState.all")), 1);
    EXPECT_EQ(f.audioLog.count(QStringLiteral("getNewRepeat RepeatState.one")), 1);
    EXPECT_EQ(f.audioLog.count(QStringLiteral("getNewRepeat RepeatState.none")), 1);
}

TEST(CurrentPlayTransport, ShuffleOnPutsTheCurrentSongFirstAndReloadsOnTheNextSkip) {
    CurrentPlayPlaybackFixture f;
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
    // The player service decides the next shuffle state.
    EXPECT_EQ(f.audioLog.count(QStringLiteral("getNewShuffle")), 1);
    EXPECT_TRUE(f.audio->reloadIdsPending);
    EXPECT_EQ(f.traceText(), QString());

    f.add(std::make_shared<ForwardCurrentPlayEvent>());
    f.run(1'500);
    EXPECT_TRUE(f.trace().contains(QStringLiteral("play s1,s0,s4,s3,s2")));

    f.clear();
    f.add(std::make_shared<ShuffleCurrentPlayEvent>());
    f.run(100);
    EXPECT_EQ(f.data().shuffleState, ShuffleState::none);
    EXPECT_EQ(f.audioLog.count(QStringLiteral("getNewShuffle")), 2);
    EXPECT_EQ(f.queueIds().first(), QStringLiteral("s2"));
    EXPECT_EQ(f.traceText(), QString());
}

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
        const int before = f.bloc->handledCount(sync);
        f.add(std::make_shared<RefreshNativeCurrentPlayEvent>());
        f.run(190);
        EXPECT_EQ(f.traceText(), QStringLiteral("nowPlayingInfo"));
        EXPECT_EQ(f.bloc->handledCount(sync), before);
        f.run(20);
        EXPECT_GE(f.bloc->handledCount(sync), before + 1);
    }
    {
        CurrentPlayPlaybackFixture f;
        f.peer.answerError(QStringLiteral("play"), QStringLiteral("queue_failed"));
        f.play(harnessSongs(2));
        ASSERT_TRUE(hasNativeQueueFailure(f.state()));
        f.clear();
        f.add(std::make_shared<RefreshNativeCurrentPlayEvent>());
        f.run(500);
        EXPECT_EQ(f.traceText(), QString());
    }
}

TEST(CurrentPlayTransport, TheFilterCheckSkipsOnlyASongTheFiltersReject) {
    for (const bool rejected : {false, true}) {
        CurrentPlayPlaybackFixture f;
        f.peer.reportForward = true;
        f.play(harnessSongs(3));
        f.clear();
        if (rejected) {
            f.rules.rejected.insert(QStringLiteral("s0"));
        }
        f.add(std::make_shared<CheckCurrentSongCanPlayCurrentPlayEvent>());
        f.run(100);
        EXPECT_EQ(f.peer.count(QStringLiteral("forward")), rejected ? 1 : 0);
    }
}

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
    ASSERT_EQ(f.peer.queue().size(), 25U);
    ASSERT_EQ(f.data().loadedSongsCount, 25);
    QStringList played{f.peer.currentEntry()->id};
    int replenished = 0;
    for (int skip = 1; skip < 500; ++skip) {
        const int ahead = static_cast<int>(f.peer.queue().size()) - f.peer.currentIndex() - 1;
        if (ahead < 20 && f.data().loadedSongsCount < 500) {
            // The bloc's own replenishment hands the host what follows.
            const int loaded = *f.data().loadedSongsCount;
            f.add(std::make_shared<ReplenishQueueCurrentPlayEvent>());
            f.run(0);
            ASSERT_GT(*f.data().loadedSongsCount, loaded) << "at skip " << skip;
            ASSERT_FALSE(f.data().isReplenishing);
            ++replenished;
        }
        f.add(std::make_shared<ForwardCurrentPlayEvent>());
        f.run(0);
        ASSERT_TRUE(f.peer.currentEntry().has_value());
        played << f.peer.currentEntry()->id;
        f.audio->confirmCurrentNativeQueueItem(f.peer.currentEntry()->id);
    }
    QStringList expected;
    for (const auto &song : songs) {
        expected << *song->id;
    }
    EXPECT_EQ(played.join(QLatin1Char(',')), expected.join(QLatin1Char(',')));
    EXPECT_EQ(f.peer.queueIds().join(QLatin1Char(',')), expected.join(QLatin1Char(',')));
    EXPECT_EQ(f.peer.count(QStringLiteral("forward")), 499);
    // 475 songs after the first 25, at most 50 at a time.
    EXPECT_GE(replenished, 10);
    EXPECT_EQ(f.data().loadedSongsCount, 500);
    // Past the last song the player stops; its report finds the last song,
    // and with every song handed over nothing more is appended.
    f.peer.clearCalls();
    f.add(std::make_shared<ForwardCurrentPlayEvent>());
    f.run(100);
    EXPECT_EQ(f.peer.timeline().join(QStringLiteral("; ")),
              QStringLiteral("> forward; < MPMusicPlaybackStateStopped; > nowPlayingInfo; "
                             "> currentPlaybackPosition"));
    EXPECT_EQ(f.model().current(), 499);
    f.expectInvariants();
}

} // namespace
} // namespace lirva::app::playback::harness

namespace lirva::app::playback::harness {
namespace {

TEST(CurrentPlayTransport, EventsLogUnderTheirTextForms) {
    auto play = std::make_shared<PlaySongsCurrentPlayEvent>();
    play->currentPlayModel =
        CurrentPlayModel(QStringLiteral("Mix"), CurrentPlayModel::Args{0, harnessSongs(2)});
    play->song = play->currentPlayModel.currentSong();
    auto hydrate = std::make_shared<HydrateCurrentSongRatingCurrentPlayEvent>();
    hydrate->rating = utils::RatingType::like;
    hydrate->sharedTrackInstanceId = QStringLiteral("t7");
    services::common::NowPlayingItem item;
    item.id = QStringLiteral("n1");
    const QString sync = QStringLiteral("SyncNativeCurrentPlayEvent ") + item.toString();
    const std::vector<std::pair<std::shared_ptr<CurrentPlayEvent>, QString>> cases{
        {play, QStringLiteral("PlaySongsCurrentPlayEvent {songs.length: 2, namePlaylist: Mix - set "
                              "Song s0 - s0 } ")},
        {std::make_shared<PreviousCurrentPlayEvent>(), QStringLiteral("PreviousCurrentEvent")},
        {std::make_shared<ShuffleCurrentPlayEvent>(), QStringLiteral("ShuffleCurrentEvent")},
        {std::make_shared<RepeatCurrentPlayEvent>(), QStringLiteral("RepeatCurrentEvent")},
        {std::make_shared<SetHowPlayCurrentPlayEvent>(true), QStringLiteral("SetHowPlayEvent")},
        {std::make_shared<ForwardCurrentPlayEvent>(), QStringLiteral("ForwardCurrentPlayEvent")},
        {hydrate, QStringLiteral("HydrateCurrentSongRatingCurrentPlayEvent t7 1")},
        {std::make_shared<SyncNativeCurrentPlayEvent>(item), sync},
        {std::make_shared<SetPlayerStateTypeCurrentPlayEvent>(
             services::common::PlayerStateType::play, 3),
         QStringLiteral("SetPlayerStateTypeCurrentEvent")},
        {std::make_shared<RequestPlaybackCurrentPlayEvent>(services::common::PlayerStateType::pause,
                                                           1, PlaybackCompletion()),
         QStringLiteral("RequestPlaybackCurrentPlayEvent")},
    };
    for (const auto &[event, text] : cases) {
        EXPECT_EQ(event->toString(), text);
    }
}

} // namespace
} // namespace lirva::app::playback::harness
