// Starting a queue against the scriptable "/music" peer: ordering, the
// restore at start, shared-session states, the same-queue shortcut, remote
// control and listening controllers, cached copies and failed starts.
#include "app/playback/current_play_handlers.h"
#include "app/services/common/playback_operation.h"
#include "tests/app/playback/current_play_playback_fixture.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace lirva::app::playback::harness {
namespace {

using services::common::PlaybackOperation;

ShareLink playSongsLink() {
    ShareLink link;
    link.shortId = QStringLiteral("s1");
    return link;
}

// Gives an empty string when there is no error, so a contains() check on it simply fails.
QString playSongsErrorText(const CurrentPlayState &state) {
    return state.error() ? utils::describeException(state.error()) : QString();
}

TEST(CurrentPlayPlaySongs, APlayFromTheThirdSongPausesThenPlaysTheRotatedQueue) {
    CurrentPlayPlaybackFixture f;
    // Index 2 of five songs: the queue is rotated to begin with the chosen song, s2,s3,s4,s0,s1,
    // and so the chosen song is published at index 0, not 2.
    f.play(harnessSongs(5), 2);

    // The golden "/music" trace of a play: the repeat read, the pause, the
    // rotated queue, the now-playing read once the player settled, and the
    // position read of that sync, which the throttle handles twice.
    EXPECT_EQ(f.traceText(), QStringLiteral("getRepeatMode; pause; play s2,s3,s4,s0,s1; "
                                            "nowPlayingInfo; currentPlaybackPosition; "
                                            "currentPlaybackPosition"));
    // Both channels in the order they crossed: calls out, player reports in.
    EXPECT_EQ(f.peer.timeline().join(QStringLiteral("; ")),
              QStringLiteral("> getRepeatMode; > pause; > play; < MPMusicPlaybackStatePlaying; "
                             "> nowPlayingInfo; > currentPlaybackPosition; "
                             "> currentPlaybackPosition"));
    EXPECT_EQ(f.transitionEvents(),
              (QStringList{QStringLiteral("PlaySongsCurrentPlayEvent:loading"),
                           QStringLiteral("PlaySongsCurrentPlayEvent"),
                           QStringLiteral("SyncNativeCurrentPlayEvent"),
                           QStringLiteral("SyncNativeCurrentPlayEvent")}));
    // The loading state already shows the player paused, in step with the pause sent before the
    // new queue.
    EXPECT_EQ(f.transitions.front().playerState, PlayerStateType::pause);
    // The play waits for its first song...
    const auto played = f.lastDataOf(QStringLiteral("PlaySongsCurrentPlayEvent"));
    EXPECT_EQ(played.loadingSongCatalogId, QStringLiteral("s2"));
    EXPECT_EQ(played.currentPlayModel->current(), 0);
    // ...which the player's report confirms.
    EXPECT_EQ(f.queueIds(),
              (QStringList{QStringLiteral("s2"), QStringLiteral("s3"), QStringLiteral("s4"),
                           QStringLiteral("s0"), QStringLiteral("s1")}));
    EXPECT_EQ(f.model().current(), 0);
    EXPECT_EQ(f.data().playerStateType, PlayerStateType::play);
    EXPECT_EQ(f.data().loadedSongsCount, 5);
    // The id set by the play is cleared by the sync that follows the player's report. While it is
    // set, the song counts as not yet confirmed.
    EXPECT_FALSE(f.data().loadingSongCatalogId.has_value());
    EXPECT_EQ(f.data().nowPlayingItem->id, QStringLiteral("s2"));
    EXPECT_EQ(f.peer.currentEntry()->id, QStringLiteral("s2"));
    f.expectInvariants();
}

TEST(CurrentPlayPlaySongs, TheSourceIsRecordedAsARecentForPlaylistsAndAlbums) {
    CurrentPlayPlaybackFixture f;
    for (const QString &source : {QStringLiteral("pl.u-123"), QStringLiteral("1440857781")}) {
        auto event = f.playEvent(harnessSongs(2));
        // Swaps in a model that names its source as the third argument, the value the recents are
        // taken from. One id has a "pl." prefix, the other is all digits, and both have to arrive
        // in the order played.
        event->currentPlayModel = CurrentPlayModel(
            QStringLiteral("Queue"), CurrentPlayModel::Args{0, harnessSongs(2), source});
        f.add(event);
        f.run(1'500);
    }
    EXPECT_EQ(f.recents, (QStringList{QStringLiteral("pl.u-123"), QStringLiteral("1440857781")}));
}

// A tap in a queue that is already playing. The current song is at index 0, so the tapped index is
// also the relative move: a tap on 3 expects goTo 3.
struct SameQueueCase {
    const char *name;
    bool shuffled;
    int tap; // published index tapped, the current one is 0
    std::optional<FromPlayState> origin;
    bool extraSong;
    std::optional<int> goTo; // the relative move expected, none: a full play
};

class CurrentPlayPlaySongsSameQueue : public ::testing::TestWithParam<SameQueueCase> {};

TEST_P(CurrentPlayPlaySongsSameQueue, OnlyANearTapInAnUnchangedShuffledQueueMovesThePlayer) {
    const auto &c = GetParam();
    CurrentPlayPlaybackFixture f;
    f.settings.shuffle = c.shuffled ? 1 : 0;
    f.play(harnessSongs(8));
    // Drops the calls of the first play, so that the trace below holds only what the tap caused.
    f.clear();

    // Taken from the published model and not from harnessSongs(), because the shuffle may have
    // reordered it. The tap counts in published order, and the same songs in another order would
    // not be the same queue.
    auto songs = f.model().copySongs();
    auto tapped = songs[static_cast<std::size_t>(c.tap)];
    if (c.extraSong) {
        songs.push_back(harnessSong(QStringLiteral("x9"), QStringLiteral("USx9")));
    }
    auto event = f.playEvent(songs, c.tap);
    event->song = tapped;
    event->sourceOfEvent = c.origin;
    f.add(event);
    f.run(1'500);

    const QStringList trace = f.trace();
    // On the short path the whole trace is compared, which also proves that no play call was sent.
    // Otherwise there must be exactly one play call and no goTo; the space after "play" ties the
    // pattern to a call that lists its songs.
    if (c.goTo) {
        EXPECT_EQ(trace.join(QStringLiteral("; ")),
                  QStringLiteral("getRepeatMode; pause; goTo ") + QString::number(*c.goTo));
    } else {
        EXPECT_EQ(trace.filter(QStringLiteral("goTo")).size(), 0);
        EXPECT_EQ(trace.filter(QRegularExpression(QStringLiteral("^play "))).size(), 1);
    }
    // Both paths end alike, with the tapped song current at index 0, whether the player was moved
    // or given a new queue.
    EXPECT_EQ(f.model().currentSong()->id, tapped->id);
    EXPECT_EQ(f.model().current(), 0);
    EXPECT_FALSE(f.state().isLoading());
}

// The first two cases move the player, by two and by three. Each of the others fails one
// condition: four songs ahead, shuffle off, a tap that names the queue row as its origin, and a
// list with one song more.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentPlayPlaySongsSameQueue,
    ::testing::Values(
        SameQueueCase{"ShuffledTwoAhead", true, 2, std::nullopt, false, 2},
        SameQueueCase{"ShuffledThreeAhead", true, 3, std::nullopt, false, 3},
        SameQueueCase{"ShuffledFourAhead", true, 4, std::nullopt, false, std::nullopt},
        SameQueueCase{"InOrderTwoAhead", false, 2, std::nullopt, false, std::nullopt},
        SameQueueCase{"FromTheQueueRow", true, 2, FromPlayState::current, false, std::nullopt},
        SameQueueCase{"OneSongMore", true, 2, std::nullopt, true, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CurrentPlayPlaySongs, AfterAFailedStartTheSameQueueIsPlayedAgainNotMoved) {
    CurrentPlayPlaybackFixture f;
    f.settings.shuffle = 1;
    // The player refuses the queue after the bloc has published it. The loading id then stays set
    // beside the error, and that pair is what marks the failure.
    f.peer.answerError(QStringLiteral("play"), QStringLiteral("queue_failed"));
    f.play(harnessSongs(6));
    ASSERT_TRUE(f.state().error());
    EXPECT_TRUE(f.data().loadingSongCatalogId.has_value());
    EXPECT_TRUE(hasNativeQueueFailure(f.state()));

    f.peer.answerNow(QStringLiteral("play"));
    f.clear();
    auto songs = f.model().copySongs();
    // Two ahead in an unchanged shuffled queue would be goTo 2 after a good start. Here the player
    // has no such queue to move in, so the songs have to be sent again, and the successful play
    // clears the error.
    auto event = f.playEvent(songs, 2);
    f.add(event);
    f.run(1'500);
    EXPECT_EQ(f.trace().filter(QStringLiteral("goTo")).size(), 0);
    EXPECT_EQ(f.trace().filter(QRegularExpression(QStringLiteral("^play "))).size(), 1);
    EXPECT_FALSE(f.state().error());
}

// Goes through all four combinations. An error without a loading song is no queue failure, and a
// loading song without an error is just a play still under way.
TEST(CurrentPlayPlaySongs, NativeQueueFailureNeedsAnErrorAndALoadingSong) {
    struct Case {
        bool error;
        bool loadingSong;
        bool failure;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false},
                         Case{false, false, false}}) {
        CurrentPlayViewModel model;
        if (c.loadingSong) {
            model.loadingSongCatalogId = QStringLiteral("s1");
        }
        const std::exception_ptr error =
            c.error ? std::make_exception_ptr(std::runtime_error("any")) : nullptr;
        EXPECT_EQ(hasNativeQueueFailure(CurrentPlayState(1, false, model, error)), c.failure)
            << c.error << c.loadingSong;
    }
}

// A queue that holds no id the player knows is an error the user sees, not
// a state that claims to play.
TEST(CurrentPlayPlaySongs, AQueueWithoutAnyPlayableIdEndsInAnErrorState) {
    CurrentPlayPlaybackFixture f;
    std::vector<apple::SongPtr> songs;
    for (int i = 0; i < 3; ++i) {
        auto song = harnessSong(QStringLiteral("n") + QString::number(i));
        // Clears the song's own id and the catalog id in its play parameters, so that neither can
        // be sent to the player.
        song->id.reset();
        song->attributes->playParams->catalogId.reset();
        songs.push_back(song);
    }
    f.play(songs);
    EXPECT_EQ(f.transitionEvents(),
              (QStringList{QStringLiteral("PlaySongsCurrentPlayEvent:loading"),
                           QStringLiteral("PlaySongsCurrentPlayEvent:error")}));
    EXPECT_TRUE(playSongsErrorText(f.state()).contains(QStringLiteral("No playable songs found")));
    // Without a space after it, the pattern catches any call that begins with "play". Nothing may
    // be started from a queue with no usable song.
    EXPECT_EQ(f.trace().filter(QRegularExpression(QStringLiteral("^play"))).size(), 0);
    f.expectInvariants();
}

// The state of the player and the autoPlay setting at start, with the full call trace and the
// published player state they should lead to.
struct RestoreCase {
    const char *name;
    bool playerPlaying;
    bool autoPlay;
    const char *trace;
    PlayerStateType playerState;
};

class CurrentPlayPlaySongsRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(CurrentPlayPlaySongsRestore, TheSavedQueueResumesOnItsSongAndAPlayingPlayerIsLeftAlone) {
    const auto &c = GetParam();
    CurrentPlayPlaybackFixture f;
    f.peer.playing = c.playerPlaying;
    f.settings.autoPlay = c.autoPlay;
    auto event = f.playEvent(harnessSongs(5), 3);
    event->sourceOfEvent = FromPlayState::cacheLoad;
    f.add(event);
    f.run(1'500);

    EXPECT_EQ(f.traceText(), QString::fromLatin1(c.trace));
    // A restarted player is followed by its report (a lone sync, handled twice).
    QStringList events{QStringLiteral("PlaySongsCurrentPlayEvent")};
    if (!c.playerPlaying) {
        events << QStringLiteral("SyncNativeCurrentPlayEvent")
               << QStringLiteral("SyncNativeCurrentPlayEvent");
    }
    // Unlike a play by the user, the restore emits no loading state first. A player found playing
    // gets no further sync either, as nothing was started.
    EXPECT_EQ(f.transitionEvents(), events);
    // The restored queue keeps its saved order and index 3, although a paused player is sent the
    // rotated list s3,s4,s0,s1,s2. A play by the user publishes the rotated list itself, with
    // index 0.
    EXPECT_EQ(f.model().current(), 3);
    EXPECT_EQ(f.model().currentSong()->id, QStringLiteral("s3"));
    EXPECT_EQ(f.data().playerStateType, c.playerState);
}

// A playing player is only read, with no play call. A paused one is sent the queue in both other
// cases, with the same trace; autoPlay decides only whether the state ends as play or pause.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentPlayPlaySongsRestore,
    ::testing::Values(
        RestoreCase{"PlayerPlays", true, true, "getRepeatMode; nowPlayingInfo; currentPlayerState",
                    PlayerStateType::play},
        RestoreCase{"PausedWithAutoPlay", false, true,
                    "getRepeatMode; nowPlayingInfo; currentPlayerState; play s3,s4,s0,s1,s2; "
                    "nowPlayingInfo; currentPlaybackPosition; currentPlaybackPosition",
                    PlayerStateType::play},
        RestoreCase{"PausedWithoutAutoPlay", false, false,
                    "getRepeatMode; nowPlayingInfo; currentPlayerState; play s3,s4,s0,s1,s2; "
                    "nowPlayingInfo; currentPlaybackPosition; currentPlaybackPosition",
                    PlayerStateType::pause}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CurrentPlayPlaySongs, RemoteControlModeNeverCommandsThePlayer) {
    CurrentPlayPlaybackFixture f;
    f.manager.beginDeviceSwitch();
    f.run(5'000);
    f.play(harnessSongs(4), 1);
    // Reading the repeat mode is the one call made; neither a pause nor a play follows, and so no
    // songs count as loaded.
    EXPECT_EQ(f.traceText(), QStringLiteral("getRepeatMode"));
    EXPECT_EQ(f.data().loadedSongsCount, 0);
    EXPECT_EQ(f.data().playbackPosition, 0.0);
    // f.play() lets 1,500 ms pass after the event, so the timestamp is the moment of handling.
    // Counted from the start of the test, the play comes at 5,000 ms, the check at 6,500.
    EXPECT_EQ(f.data().timestamp, f.scheduler.nowMs() - 1'500);
    EXPECT_FALSE(f.data().loadingSongCatalogId.has_value());
    EXPECT_EQ(f.model().currentSong()->id, QStringLiteral("s1"));
}

TEST(CurrentPlayPlaySongs, AListeningControllerSendsTheQueueToTheSessionAndEmitsNothing) {
    CurrentPlayPlaybackFixture f;
    std::vector<CurrentPlayViewModel> intents;
    // Records each intent and completes at once, so the handler is not held up by the session.
    f.manager.onControllerIntent = [&intents](CurrentPlayViewModel model) -> QCoro::Task<void> {
        intents.push_back(std::move(model));
        co_return;
    };
    f.manager.attachSharedSession(QStringLiteral("c1"), ControllerMode::listenLoose,
                                  playSongsLink(), SessionRole::Controller);
    auto event = f.playEvent(harnessSongs(3), 1);
    event->currentPlayModel =
        CurrentPlayModel(QStringLiteral("Queue"),
                         CurrentPlayModel::Args{1, harnessSongs(3), QStringLiteral("pl.9")});
    // The model was replaced, so the song is set again to match its index 1. Otherwise the event
    // would name a song from the model that playEvent() built.
    event->song = event->currentPlayModel.currentSong();
    f.add(event);
    f.run(1'500);
    EXPECT_TRUE(f.transitions.empty());
    EXPECT_EQ(f.trace().filter(QRegularExpression(QStringLiteral("^(play|pause)"))).size(), 0);
    ASSERT_EQ(intents.size(), 1U);
    EXPECT_EQ(intents.front().currentPlayModel->currentSong()->id, QStringLiteral("s1"));
    EXPECT_EQ(intents.front().playerStateType, PlayerStateType::play);
    // The source still counts as a recent, although this controller's own state and player stay
    // untouched.
    EXPECT_EQ(f.recents, QStringList{QStringLiteral("pl.9")});
}

// A session state keeps its position with the time it held, however near
// the start (a follower starts from it, see the native sync); outside a
// session's follower the seek is still made only from five seconds.
TEST(CurrentPlayPlaySongs, ASessionStateKeepsItsPositionAndItsTime) {
    struct Case {
        double position;
        bool seeks;
        const char *trace;
    };
    for (const Case c :
         {Case{0.4, false,
               "getRepeatMode; play s0,s1,s2; nowPlayingInfo; currentPlaybackPosition; "
               "currentPlaybackPosition"},
          Case{12.0, true,
               "getRepeatMode; play s0,s1,s2; nowPlayingInfo; currentPlaybackPosition; seekTo; "
               "currentPlaybackPosition"}}) {
        CurrentPlayPlaybackFixture f;
        auto event = f.playEvent(harnessSongs(3));
        event->sourceOfEvent = FromPlayState::ws;
        event->initialPlaybackPosition = c.position;
        event->initialTimestamp = 1'000;
        event->initialPlayerStateType = PlayerStateType::pause;
        f.add(event);
        f.run(1'500);
        const auto played = f.lastDataOf(QStringLiteral("PlaySongsCurrentPlayEvent"));
        // Even 0.4 s is kept as a pending seek for a session state, with the time it was valid at,
        // 1,000, and not the time of handling.
        EXPECT_EQ(played.pendingSeekPosition, c.position);
        EXPECT_EQ(played.pendingSeekAtMs, 1'000);
        EXPECT_EQ(played.playbackPosition, c.position);
        EXPECT_EQ(f.data().playerStateType, PlayerStateType::pause);
        // A session state never pauses first; it starts paused. Once the
        // player confirms the song, the pending seek is made and cleared.
        EXPECT_EQ(f.traceText(), QString::fromLatin1(c.trace));
        // The pending seek is cleared in both cases, also where 0.4 s was too near the start for a
        // seekTo to be sent.
        EXPECT_FALSE(f.data().pendingSeekPosition.has_value());
        EXPECT_FALSE(f.data().pendingSeekAtMs.has_value());
        const auto seeks = f.callsOf(QStringLiteral("seekTo"));
        // Must stop the test on a mismatch, because front() on an empty list is undefined.
        ASSERT_EQ(seeks.size(), c.seeks ? 1 : 0);
        if (c.seeks) {
            EXPECT_EQ(seeks.front().arguments.at("seconds").get<double>(), 12.0);
        }
        EXPECT_FALSE(f.peer.playing);
    }
}

// A follower that joins a session whose host ran off the end of its album
// (its player stopped there, no repeat) finds the session stopped at the
// end of the last song: it loads that song and stays paused there, as the
// session is, rather than playing on from it into the next one. Only a
// playing session starts the follower's player.
TEST(CurrentPlayPlaySongs, OnlyAPlayingSessionStartsTheFollowersPlayer) {
    struct Case {
        const char *name;
        PlayerStateType state;
        bool plays;
    };
    for (const Case c :
         {Case{"stopped", PlayerStateType::stop, false}, Case{"none", PlayerStateType::none, false},
          Case{"paused", PlayerStateType::pause, false},
          Case{"playing", PlayerStateType::play, true}}) {
        SCOPED_TRACE(c.name);
        CurrentPlayPlaybackFixture f;
        auto event = f.playEvent(harnessSongs(3), 2);
        event->sourceOfEvent = FromPlayState::ws;
        event->preserveQueueOrder = true;
        event->initialPlaybackPosition = 29.6;
        event->initialTimestamp = 1'000;
        event->initialPlayerStateType = c.state;
        f.add(event);
        f.run(1'500);
        const auto plays = f.callsOf(QStringLiteral("play"));
        // Whatever the session's state, the queue is loaded with a single play call; only its
        // "play" argument says whether the player starts.
        ASSERT_EQ(plays.size(), 1U);
        // A call without the argument is read as true, so a call that merely left it out would
        // fail the three cases that must stay paused.
        EXPECT_EQ(plays.front().arguments.value("play", true), c.plays);
        EXPECT_EQ(f.peer.playing, c.plays);
        // The session's stop and none are not carried over: the follower's state reads pause for
        // both.
        EXPECT_EQ(f.data().playerStateType,
                  c.plays ? PlayerStateType::play : PlayerStateType::pause);
        EXPECT_EQ(f.model().currentSong()->id, QStringLiteral("s2"));
    }
}

// Outside a session the old rule stands: a position of half a second or
// less is no pending seek.
TEST(CurrentPlayPlaySongs, AnOwnPlayFromNearTheStartSetsNoPendingSeek) {
    CurrentPlayPlaybackFixture f;
    auto event = f.playEvent(harnessSongs(3));
    // The same 0.4 s that a session state keeps as a pending seek. Here the event has no session
    // origin, and that alone makes the difference.
    event->initialPlaybackPosition = 0.4;
    f.add(event);
    f.run(1'500);
    const auto played = f.lastDataOf(QStringLiteral("PlaySongsCurrentPlayEvent"));
    EXPECT_FALSE(played.pendingSeekPosition.has_value());
    EXPECT_TRUE(f.callsOf(QStringLiteral("seekTo")).empty());
}

TEST(CurrentPlayPlaySongs, OnlyTheFirst25SongsAreSwappedForCachedCopies) {
    CurrentPlayPlaybackFixture f;
    const auto songs = harnessSongs(30);
    for (const auto &song : songs) {
        // The copy has equal contents but is another object, so comparing pointers later tells
        // whether the cached song or the original was published.
        auto copy = std::make_shared<apple::Song>(*song);
        f.rules.cache.insert(*song->isrcKey(), copy);
    }
    f.play(songs);
    // One lookup for the whole batch, not one for each song.
    ASSERT_EQ(f.rules.cacheLookups.size(), 1);
    EXPECT_EQ(f.rules.cacheLookups.front().size(), 25);
    const auto published = f.model().copySongs();
    ASSERT_EQ(published.size(), 30U);
    // Index 24 is the last of the 25 songs swapped and index 25 the first left alone, so the two
    // checks sit on either side of the limit.
    EXPECT_NE(published[24], songs[24]);
    EXPECT_EQ(published[24], f.rules.cache.value(QStringLiteral("USS24")));
    EXPECT_EQ(published[25], songs[25]);
    // The first 100 are warmed up 100 ms later, outside the handler.
    ASSERT_EQ(f.rules.warmed.size(), 1);
    // All 30 songs fit under the warm-up limit of 100, so the list is not cut.
    EXPECT_EQ(f.rules.warmed.front().size(), 30);
}

TEST(CurrentPlayPlaySongs, AnUnusableSessionTargetIsRefreshedOrFailsWithItsId) {
    struct Case {
        bool refreshable;
        bool fails;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        CurrentPlayPlaybackFixture f;
        auto songs = harnessSongs(3);
        const auto foreign = std::make_shared<apple::Song>(*songs[0]);
        // A storefront other than the device's own makes the first song, which is the one to be
        // played, unusable here until it is refreshed.
        foreign->currentStoreFront = QStringLiteral("de");
        songs[0] = foreign;
        if (c.refreshable) {
            f.rules.refreshed.insert(QStringLiteral("s0"),
                                     harnessSong(QStringLiteral("s0"), QStringLiteral("USs0")));
        }
        auto event = f.playEvent(songs);
        event->preserveQueueOrder = true;
        event->sourceOfEvent = FromPlayState::ws;
        PlaybackCompletion done;
        // The event gets a copy that shares its state with done, so the test can see the
        // completion after the event has been handled.
        event->completed = done;
        f.add(event);
        f.run(1'500);
        // The completion has to be reached in both cases; a caller waiting on it would otherwise
        // hang when the start fails.
        ASSERT_TRUE(done.isCompleted());
        EXPECT_EQ(f.state().error() != nullptr, c.fails);
        if (c.fails) {
            EXPECT_TRUE(playSongsErrorText(f.state()).contains(
                QStringLiteral("Shared playback target is unavailable on this device: s0")));
            EXPECT_TRUE(hasNativeQueueFailure(f.state()));
            EXPECT_EQ(f.trace().filter(QRegularExpression(QStringLiteral("^play"))).size(), 0);
        } else {
            // The refreshed song takes the place of the foreign one and the order is kept, so the
            // player gets the full list from s0.
            EXPECT_EQ(f.trace().filter(QStringLiteral("play s0,s1,s2")).size(), 1);
        }
    }
}

TEST(CurrentPlayPlaySongs, ACancelledOperationEndsQuietlyAfterTheLoadingState) {
    CurrentPlayPlaybackFixture f;
    bool wanted = true;
    auto operation =
        std::make_shared<PlaybackOperation>(QStringLiteral("op-1"), [&wanted]() { return wanted; });
    // The slow pause opens the window for the cancel: at 50 ms the handler is still waiting for
    // it. By the time it is answered at 100 ms the operation is no longer wanted, so the play call
    // is not sent.
    f.peer.answerAfter(QStringLiteral("pause"), 100);
    auto event = f.playEvent(harnessSongs(3));
    event->operation = operation;
    PlaybackCompletion done;
    event->completed = done;
    f.add(event);
    f.run(50);
    wanted = false;
    f.run(1'500);
    EXPECT_EQ(f.transitionEvents(),
              QStringList{QStringLiteral("PlaySongsCurrentPlayEvent:loading")});
    EXPECT_EQ(f.trace().filter(QRegularExpression(QStringLiteral("^play"))).size(), 0);
    ASSERT_TRUE(done.isCompleted());
    bool failed = false;
    // The completion and the flag are passed as parameters, not captured. The lambda is a
    // temporary that is gone after this statement, and its captures with it, while parameters are
    // kept in the coroutine's own frame.
    utils::spawn([](PlaybackCompletion completion, bool *out) -> QCoro::Task<void> {
        try {
            (void)co_await completion.waitAsync();
        } catch (...) {
            *out = true;
        }
    }(done, &failed));
    f.run(0);
    // A cancelled operation completes normally: whoever waits on it gets no exception, and the
    // state shows no error.
    EXPECT_FALSE(failed);
    f.expectInvariants();
}

} // namespace
} // namespace lirva::app::playback::harness
