// A follows B over the fake backend: B's player plays and pauses with A's,
// its position is pulled back when it drifts, a remote control's Next moves
// A, B's player goes to A's song and position when B plays along again after
// steering only, and a host whose lease lapsed is lost to B until A resumes.
#include "app/playback/current_play_events.h"
#include "app/share_link/share_link_recovery_events.h"
#include "app/share_link/share_link_switching_events.h"
#include "tests/app/share_link/share_link_two_blocs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lirva::app::share_link {
namespace {

using host::platform::PlaybackStatus;

class ShareLinkFollowerTest : public rig::ShareLinkTwoBlocsTest {
protected:
    void SetUp() override {
        // The backend's clock is the test's: both apps estimate the same
        // server time however fast the virtual clock runs.
        fakes.sharedSessions().setTimeSource([this]() { return scheduler.nowMs(); });
        rig::ShareLinkTwoBlocsTest::SetUp();
    }

    [[nodiscard]] static std::optional<QString>
    entryOf(const host::platform::SimulatedMusicPlayer &p) {
        const auto entry = p.currentEntry();
        return entry ? std::optional<QString>(entry->itemId()) : std::nullopt;
    }

    // A hosts a Control invitation and plays the queue from its first song;
    // B joins it as `mode` once A's playback was committed.
    QString hostAndJoin(ShareJoinMode mode) {
        const QString shortId = createOnA(SessionMode::Control);
        EXPECT_FALSE(shortId.isEmpty());
        playOnA();
        EXPECT_TRUE(until([this, shortId]() {
            return fakes.sharedSessions().sessionOfLink(shortId)->queueRevision >= 1;
        }));
        joinOnB(shortId, mode);
        EXPECT_FALSE(b->bloc->state().error.has_value())
            << b->bloc->state().error.value_or(QString()).toStdString();
        return shortId;
    }

    // B's player plays what A's plays.
    bool bFollowsA(qint64 limitMs = 20'000) {
        return runUntil(
            [this]() {
                return entryOf(hostB.player) && entryOf(hostB.player) == entryOf(hostA.player) &&
                       hostB.player.state().status == hostA.player.state().status;
            },
            limitMs);
    }

    // A's Next twice, B along each time, and 8 s into the album's last song
    // in step.
    void bothEightSecondsIntoTheLastSong() {
        for (const char *next : {"t1", "t2"}) {
            a->currentPlay->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
            ASSERT_TRUE(runUntil(
                [this, next]() {
                    return entryOf(hostA.player) == QLatin1String(next) &&
                           entryOf(hostB.player) == QLatin1String(next);
                },
                5'000))
                << logs().toStdString();
        }
        a->run(8'000);
        ASSERT_LT(positionGap(), 0.75);
        ASSERT_GT(hostB.player.playbackTime(), 6.0);
    }

    [[nodiscard]] double positionGap() const {
        return std::abs(hostA.player.playbackTime() - hostB.player.playbackTime());
    }

    [[nodiscard]] QString logs() const {
        return QStringLiteral("A:\n") + a->blocLog.all() + QStringLiteral("\nB:\n") +
               b->blocLog.all();
    }

    // B takes `event` and settles: its state then.
    ShareLinkState settleOnB(std::shared_ptr<ShareLinkEvent> event) {
        const std::size_t before = b->states.size();
        b->bloc->add(std::move(event));
        EXPECT_TRUE(until([this, before]() {
            return b->states.size() > before && !b->bloc->state().isLoading;
        })) << logs().toStdString();
        return b->bloc->state();
    }

    // B's view shows the song at `index` of A's queue.
    bool bShowsSong(int index) {
        return runUntil(
            [this, index]() {
                const auto &data = b->currentPlay->state().data();
                return data && data->currentPlayModel && data->currentPlayModel->current() == index;
            },
            20'000);
    }
};

TEST_F(ShareLinkFollowerTest, APlayingFollowerPlaysAndPausesWithTheHost) {
    hostAndJoin(ShareJoinMode::listen);
    ASSERT_TRUE(bFollowsA()) << logs().toStdString();
    EXPECT_EQ(entryOf(hostB.player), QStringLiteral("t0"));
    EXPECT_EQ(hostB.player.state().status, PlaybackStatus::Playing);
    // A start this close to the song's beginning skips the seek; A's next
    // observation (with its lease renewal every 10 s at the latest) brings
    // B within the drift threshold of 750 ms.
    EXPECT_TRUE(runUntil([this]() { return positionGap() < 0.75; }, 12'000))
        << hostA.player.playbackTime() << " vs " << hostB.player.playbackTime();

    // A pauses its player (a media key on A's computer): B pauses too.
    hostA.player.pause();
    ASSERT_TRUE(runUntil([this]() { return hostB.player.state().status == PlaybackStatus::Paused; },
                         15'000))
        << logs().toStdString();
    EXPECT_EQ(hostA.player.state().status, PlaybackStatus::Paused);
    EXPECT_EQ(entryOf(hostB.player), QStringLiteral("t0"));
}

TEST_F(ShareLinkFollowerTest, AFollowerThatDriftedIsPulledBackToTheHostsPosition) {
    hostAndJoin(ShareJoinMode::listen);
    ASSERT_TRUE(bFollowsA()) << logs().toStdString();
    ASSERT_TRUE(runUntil([this]() { return positionGap() < 0.75; }, 12'000));
    // B's player runs 5 s ahead (a stall on A, a jump on B).
    hostB.player.setPlaybackTime(hostB.player.playbackTime() + 5.0);
    ASSERT_GT(positionGap(), 4.0);
    // A's next observation (at the latest with its lease renewal every 10 s)
    // brings B back within 750 ms.
    ASSERT_TRUE(runUntil([this]() { return positionGap() < 0.75; }, 15'000))
        << hostA.player.playbackTime() << " vs " << hostB.player.playbackTime() << "\n"
        << logs().toStdString();
    // And it stays there while both play on.
    for (int k = 0; k < 10; ++k) {
        a->run(1'000);
        EXPECT_LT(positionGap(), 0.75) << k;
    }
    EXPECT_EQ(hostB.player.state().status, PlaybackStatus::Playing);
}

// A seek on the host's computer moves no song and no state, yet reaches the
// follower at once, not only with the host's next anchor (its lease renewal
// every 10 s); also a seek made as soon as the follower is aligned, whose
// push is the first the follower's connection gets after its subscription.
TEST_F(ShareLinkFollowerTest, AHostsSeekReachesTheFollowerAtOnce) {
    hostAndJoin(ShareJoinMode::listen);
    ASSERT_TRUE(bFollowsA()) << logs().toStdString();
    ASSERT_TRUE(runUntil([this]() { return positionGap() < 0.75; }, 12'000));
    const double target = hostA.player.playbackTime() + 30.0;
    a->start(a->audio->seekToAsync(target));
    EXPECT_TRUE(runUntil(
        [this, target]() {
            return hostB.player.playbackTime() > target - 1.0 && positionGap() < 0.1;
        },
        2'000))
        << hostA.player.playbackTime() << " vs " << hostB.player.playbackTime() << "\n"
        << logs().toStdString();
    EXPECT_EQ(hostB.player.state().status, PlaybackStatus::Playing);
}

// The host's Next on the album's last song, repeat off: its player starts
// that song again from the beginning, and the follower goes back with it at
// once, not after the 6 s the host would wait for a Next that moves on.
TEST_F(ShareLinkFollowerTest, AHostsNextOnTheLastSongTakesTheFollowerBackWithItAtOnce) {
    hostAndJoin(ShareJoinMode::listen);
    ASSERT_TRUE(bFollowsA()) << logs().toStdString();
    ASSERT_NO_FATAL_FAILURE(bothEightSecondsIntoTheLastSong());

    a->currentPlay->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
    a->run(300);
    ASSERT_EQ(entryOf(hostA.player), QStringLiteral("t2"));
    ASSERT_LT(hostA.player.playbackTime(), 1.0);
    EXPECT_TRUE(runUntil([this]() { return positionGap() < 0.75; }, 2'000))
        << hostA.player.playbackTime() << " vs " << hostB.player.playbackTime() << "\n"
        << logs().toStdString();
    EXPECT_EQ(entryOf(hostB.player), QStringLiteral("t2"));
    EXPECT_EQ(hostB.player.state().status, PlaybackStatus::Playing);
}

// A's Next whose clip takes 300 ms to be heard (a slow load on a busy
// machine): the session takes A's anchor once its sound starts, not only
// the press's, and B follows that start: it plays the new song in step with
// A instead of 300 ms ahead of it until the next song.
TEST_F(ShareLinkFollowerTest, AFollowerFollowsTheStartOfAHostsSlowNextNotItsPress) {
    const QString shortId = hostAndJoin(ShareJoinMode::listen);
    ASSERT_TRUE(bFollowsA()) << logs().toStdString();
    ASSERT_TRUE(runUntil([this]() { return positionGap() < 0.75; }, 12'000));
    a->run(4'000);
    hostA.player.setSoundDelays(300, 0);
    a->currentPlay->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
    ASSERT_TRUE(runUntil(
        [this]() {
            return entryOf(hostA.player) == QStringLiteral("t1") &&
                   entryOf(hostB.player) == QStringLiteral("t1") &&
                   hostA.player.playbackTime() > 0.0;
        },
        5'000))
        << logs().toStdString();
    a->run(1'000);
    const auto *session = fakes.sharedSessions().sessionOfLink(shortId);
    ASSERT_NE(session, nullptr);
    const double anchored =
        double(session->snapshot.value("positionMs", qint64(0)) + scheduler.nowMs() -
               session->snapshot.value("positionAtServerTimeMs", qint64(0))) /
        1000.0;
    EXPECT_NEAR(anchored, hostA.player.playbackTime(), 0.04) << logs().toStdString();
    EXPECT_LT(positionGap(), 0.04)
        << hostA.player.playbackTime() << " vs " << hostB.player.playbackTime() << "\n"
        << logs().toStdString();
    EXPECT_EQ(hostB.player.state().status, PlaybackStatus::Playing);
}

// B's Next, listening along, on the album's last song with repeat off: the
// host's forward starts that song again from its beginning, and B goes back
// with it at once, not when the command's budget ends or A's next anchor
// comes (both played about 5 s apart until then).
TEST_F(ShareLinkFollowerTest, AGuestsNextOnTheLastSongTakesBothBackToItsStartAtOnce) {
    hostAndJoin(ShareJoinMode::listen);
    ASSERT_TRUE(bFollowsA()) << logs().toStdString();
    ASSERT_NO_FATAL_FAILURE(bothEightSecondsIntoTheLastSong());

    b->currentPlay->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
    ASSERT_TRUE(runUntil(
        [this]() {
            return entryOf(hostA.player) == QStringLiteral("t2") &&
                   hostA.player.playbackTime() < 1.0;
        },
        2'000))
        << logs().toStdString();
    EXPECT_TRUE(runUntil(
        [this]() { return hostB.player.playbackTime() < 2.0 && positionGap() < 0.75; }, 1'500))
        << hostA.player.playbackTime() << " vs " << hostB.player.playbackTime() << "\n"
        << logs().toStdString();
    EXPECT_EQ(entryOf(hostB.player), QStringLiteral("t2"));
    EXPECT_EQ(hostB.player.state().status, PlaybackStatus::Playing);
    EXPECT_EQ(b->bloc->state().sharedPlaybackStatus, SharedPlaybackUiStatus::synced);
}

// B joins on A's second song, so B's player holds the list from there on,
// round to its start: t1, t2, t0. A's song changes, the repeat's wrap from
// the last song to the first among them, are moves of B's own player along
// that list (each one native Next), never a new queue.
TEST_F(ShareLinkFollowerTest, AFollowerWhosePlayerStartedMidListFollowsTheWrapNatively) {
    const QString shortId = createOnA(SessionMode::Control);
    ASSERT_FALSE(shortId.isEmpty());
    playOnA();
    a->currentPlay->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
    ASSERT_TRUE(runUntil(
        [this, shortId]() {
            const auto *session = fakes.sharedSessions().sessionOfLink(shortId);
            return entryOf(hostA.player) == QStringLiteral("t1") && session &&
                   session->revision >= 2;
        },
        10'000))
        << logs().toStdString();
    a->run(1'000);
    joinOnB(shortId, ShareJoinMode::listen);
    ASSERT_TRUE(bFollowsA()) << logs().toStdString();
    ASSERT_EQ(entryOf(hostB.player), QStringLiteral("t1"));
    const int queues = int(hostB.player.callLog().count(QStringLiteral("setQueue")));

    a->currentPlay->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
    ASSERT_TRUE(runUntil([this]() { return entryOf(hostB.player) == QStringLiteral("t2"); }, 5'000))
        << logs().toStdString();
    // The wrap: A's player repeats the list.
    hostA.player.setRepeatMode(host::platform::RepeatMode::All);
    a->run(1'000);
    a->currentPlay->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
    ASSERT_TRUE(
        runUntil([this]() { return entryOf(hostA.player) == QStringLiteral("t0"); }, 5'000));
    EXPECT_TRUE(runUntil(
        [this]() {
            return entryOf(hostB.player) == QStringLiteral("t0") &&
                   hostB.player.state().status == PlaybackStatus::Playing;
        },
        5'000))
        << logs().toStdString();
    a->run(2'000);
    EXPECT_EQ(entryOf(hostB.player), QStringLiteral("t0"));
    EXPECT_EQ(hostB.player.callLog().count(QStringLiteral("setQueue")), queues)
        << hostB.player.callLog().join(QLatin1Char(' ')).toStdString();
}

// B joins on the album's first song, so B's player holds the whole list.
// A repeats the album: at the last song's end A's player goes round to the
// first, and B's, holding the session's repeat mode, goes round with it on
// its own, with no new queue (B's player stopped at the list's end before
// and was given the album again). B's own mode (repeat one) is B's again
// once B leaves.
TEST_F(ShareLinkFollowerTest, AFollowerGoesRoundTheListWithTheHostAndKeepsItsOwnRepeatAfter) {
    hostB.player.setRepeatMode(host::platform::RepeatMode::One);
    const QString shortId = createOnA(SessionMode::Control);
    ASSERT_FALSE(shortId.isEmpty());
    playOnA();
    // A's Repeat: off to the whole list.
    a->currentPlay->add(std::make_shared<playback::RepeatCurrentPlayEvent>());
    ASSERT_TRUE(runUntil(
        [this, shortId]() {
            const auto *session = fakes.sharedSessions().sessionOfLink(shortId);
            return session && session->snapshot.value("repeatMode", std::string()) == "all";
        },
        5'000))
        << logs().toStdString();
    ASSERT_EQ(hostA.player.state().repeatMode, host::platform::RepeatMode::All);
    joinOnB(shortId, ShareJoinMode::listen);
    ASSERT_TRUE(bFollowsA()) << logs().toStdString();
    ASSERT_EQ(entryOf(hostB.player), QStringLiteral("t0"));
    EXPECT_TRUE(runUntil(
        [this]() { return hostB.player.state().repeatMode == host::platform::RepeatMode::All; },
        2'000))
        << logs().toStdString();
    for (const char *next : {"t1", "t2"}) {
        a->currentPlay->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
        ASSERT_TRUE(runUntil(
            [this, next]() {
                return entryOf(hostA.player) == QLatin1String(next) &&
                       entryOf(hostB.player) == QLatin1String(next);
            },
            5'000))
            << logs().toStdString();
    }
    a->run(2'000);
    const int queues = int(hostB.player.callLog().count(QStringLiteral("setQueue")));
    // Both near the last song's end (A's seek reaches B at once).
    a->start(a->audio->seekToAsync(176.0));
    ASSERT_TRUE(runUntil(
        [this]() { return hostB.player.playbackTime() > 175.0 && positionGap() < 0.75; }, 2'000))
        << logs().toStdString();
    // B a little ahead, within what the follower leaves alone: B's song
    // ends first.
    hostB.player.setPlaybackTime(hostA.player.playbackTime() + 0.4);
    // B's player goes on to the first song by itself as A's does: it
    // neither stops at the list's end nor plays the last song again.
    bool stopped = false;
    bool playedTheLastAgain = false;
    const auto watchB = [this, &stopped, &playedTheLastAgain]() {
        stopped = stopped || hostB.player.state().status == PlaybackStatus::Stopped;
        playedTheLastAgain = playedTheLastAgain || (entryOf(hostB.player) == QStringLiteral("t2") &&
                                                    hostB.player.playbackTime() < 170.0);
    };
    ASSERT_TRUE(runUntil(
        [this, &watchB]() {
            watchB();
            return entryOf(hostA.player) == QStringLiteral("t0");
        },
        6'000));
    EXPECT_TRUE(runUntil(
        [this, &watchB]() {
            watchB();
            return entryOf(hostB.player) == QStringLiteral("t0") &&
                   hostB.player.state().status == PlaybackStatus::Playing;
        },
        1'000))
        << logs().toStdString();
    EXPECT_FALSE(stopped) << logs().toStdString();
    EXPECT_FALSE(playedTheLastAgain) << logs().toStdString();
    a->run(3'000);
    EXPECT_EQ(entryOf(hostB.player), QStringLiteral("t0"));
    EXPECT_LT(positionGap(), 0.75);
    EXPECT_EQ(hostB.player.callLog().count(QStringLiteral("setQueue")), queues)
        << hostB.player.callLog().join(QLatin1Char(' ')).toStdString();

    auto left = std::make_shared<bool>(false);
    b->bloc->add(std::make_shared<CloseShareSessionEvent>([left]() { *left = true; }, true));
    ASSERT_TRUE(until([left]() { return *left; })) << b->blocLog.all().toStdString();
    EXPECT_TRUE(runUntil(
        [this]() { return hostB.player.state().repeatMode == host::platform::RepeatMode::One; },
        2'000))
        << logs().toStdString();
    EXPECT_TRUE(runUntil(
        [this]() {
            const auto &data = b->currentPlay->state().data();
            return data && data->repeatState == services::common::RepeatState::one;
        },
        2'000));
    // A's player keeps the session's mode: it is A's own.
    EXPECT_EQ(hostA.player.state().repeatMode, host::platform::RepeatMode::All);
}

// A's Next reaches B three seconds before B's song ends, and B's player
// takes four to carry out the Next: its song ends meanwhile and it goes on
// to A's new song by itself, and the Next then takes it one further. B sees
// where its player landed and goes back one, to A's song, instead of
// loading the album again from A's song.
TEST_F(ShareLinkFollowerTest, AFollowerWhosePlayerLandedOneTooFarGoesBackToTheSessionsSong) {
    hostAndJoin(ShareJoinMode::listen);
    ASSERT_TRUE(bFollowsA()) << logs().toStdString();
    ASSERT_TRUE(runUntil([this]() { return positionGap() < 0.75; }, 12'000));
    a->start(a->audio->seekToAsync(176.5));
    ASSERT_TRUE(runUntil(
        [this]() { return hostB.player.playbackTime() > 176.0 && positionGap() < 0.75; }, 2'000))
        << logs().toStdString();
    const qsizetype callsBefore = hostB.player.callLog().size();
    hostB.player.delayNext(host::platform::SimulatedMusicPlayer::Operation::SkipToNext, 4'000);

    a->currentPlay->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
    ASSERT_TRUE(
        runUntil([this]() { return entryOf(hostA.player) == QStringLiteral("t1"); }, 2'000));
    EXPECT_TRUE(runUntil(
        [this, callsBefore]() {
            return entryOf(hostB.player) == QStringLiteral("t1") &&
                   hostB.player.state().status == PlaybackStatus::Playing &&
                   hostB.player.callLog()
                       .mid(callsBefore)
                       .contains(QStringLiteral("skipToNextEntry")) &&
                   positionGap() < 0.75;
        },
        8'000))
        << entryOf(hostB.player).value_or(QStringLiteral("none")).toStdString() << " at "
        << hostB.player.playbackTime() << " vs " << hostA.player.playbackTime() << "\n"
        << logs().toStdString();
    a->run(3'000);
    EXPECT_EQ(entryOf(hostB.player), QStringLiteral("t1"));
    // The Next that went one too far, then one back; no new queue.
    const QStringList calls = hostB.player.callLog().mid(callsBefore);
    EXPECT_EQ(calls.count(QStringLiteral("skipToNextEntry")), 1) << calls.join(u' ').toStdString();
    EXPECT_EQ(calls.count(QStringLiteral("skipToPreviousEntry")), 1)
        << calls.join(u' ').toStdString();
    EXPECT_EQ(calls.count(QStringLiteral("setQueue")), 0) << calls.join(u' ').toStdString();
}

TEST_F(ShareLinkFollowerTest, ARemoteControlsNextMovesTheHostToTheNextSong) {
    hostAndJoin(ShareJoinMode::remoteControl);
    ASSERT_EQ(b->bloc->state().controllerMode, ControllerMode::controlOnly);
    ASSERT_TRUE(runUntil(
        [this]() {
            return b->currentPlay->state().data() &&
                   b->currentPlay->state().data()->sharedTrackInstanceId.has_value();
        },
        10'000))
        << logs().toStdString();
    b->currentPlay->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
    ASSERT_TRUE(
        runUntil([this]() { return entryOf(hostA.player) == QStringLiteral("t1"); }, 20'000))
        << logs().toStdString();
    // B plays nothing itself; its view follows A's committed song.
    EXPECT_FALSE(hostB.player.currentEntry());
    ASSERT_TRUE(runUntil(
        [this]() {
            const auto &data = b->currentPlay->state().data();
            return data && data->currentPlayModel && data->currentPlayModel->current() == 1;
        },
        10'000));
}

struct BackFromSteeringCase {
    const char *name;
    // How many songs A moves on while B only steers.
    int hostMoves;
    // How long B steers before it plays along again.
    qint64 steeringMs;
    const char *song;
};

class ShareLinkBackFromSteeringTest
    : public ShareLinkFollowerTest
    , public ::testing::WithParamInterface<BackFromSteeringCase> {};

// B plays along, steers only for a while (its own player paused where it
// was, its view showing A's song), then plays along again: within a second
// its player plays A's song where A is, and stays there.
TEST_P(ShareLinkBackFromSteeringTest, ThePlayerPlaysTheHostsSongWhereTheHostIs) {
    const BackFromSteeringCase &c = GetParam();
    hostAndJoin(ShareJoinMode::listen);
    ASSERT_TRUE(bFollowsA()) << logs().toStdString();
    ASSERT_TRUE(runUntil([this]() { return positionGap() < 0.75; }, 12'000));
    a->run(3'000);
    ASSERT_EQ(settleOnB(std::make_shared<ChangeControllerModeEvent>(ControllerMode::controlOnly))
                  .controllerMode,
              ControllerMode::controlOnly);
    ASSERT_EQ(hostB.player.state().status, PlaybackStatus::Paused);
    const double pausedAt = hostB.player.playbackTime();
    for (int move = 1; move <= c.hostMoves; ++move) {
        a->currentPlay->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
        ASSERT_TRUE(bShowsSong(move)) << logs().toStdString();
    }
    a->run(c.steeringMs);
    // Steering only, B's player kept still.
    ASSERT_EQ(entryOf(hostB.player), QStringLiteral("t0"));
    ASSERT_EQ(hostB.player.state().status, PlaybackStatus::Paused);
    ASSERT_EQ(hostB.player.playbackTime(), pausedAt);

    hostB.musicCalls.clear();
    const ShareLinkState along =
        settleOnB(std::make_shared<ChangeControllerModeEvent>(ControllerMode::listenLoose));
    ASSERT_EQ(along.controllerMode, ControllerMode::listenLoose);
    EXPECT_FALSE(along.error.has_value()) << along.error.value_or(QString()).toStdString();
    EXPECT_TRUE(runUntil(
        [this, &c]() {
            return entryOf(hostB.player) == QString::fromLatin1(c.song) &&
                   hostB.player.state().status == PlaybackStatus::Playing && positionGap() < 0.75;
        },
        1'000))
        << entryOf(hostB.player).value_or(QStringLiteral("none")).toStdString() << " at "
        << hostB.player.playbackTime() << " vs " << hostA.player.playbackTime() << "\n"
        << logs().toStdString();
    for (int k = 0; k < 5; ++k) {
        a->run(1'000);
        EXPECT_EQ(entryOf(hostB.player), QString::fromLatin1(c.song)) << k;
        EXPECT_EQ(hostB.player.state().status, PlaybackStatus::Playing) << k;
        EXPECT_LT(positionGap(), 0.75) << k;
    }
    // The player was moved where it is: the queue was not loaded again.
    EXPECT_FALSE(hostB.musicMethods().contains(QStringLiteral("play"))) << c.name;
}

INSTANTIATE_TEST_SUITE_P(BackFromSteering, ShareLinkBackFromSteeringTest,
                         ::testing::Values(BackFromSteeringCase{"sameSongAMomentLater", 0, 200,
                                                                "t0"},
                                           BackFromSteeringCase{"nextSong", 1, 2'000, "t1"},
                                           BackFromSteeringCase{"twoSongsOn", 2, 2'000, "t2"}),
                         [](const ::testing::TestParamInfo<BackFromSteeringCase> &info) {
                             return std::string(info.param.name);
                         });

// B joined to steer only, its player empty; playing along, it loads A's
// song and plays it where A is.
TEST_F(ShareLinkFollowerTest, AFollowerThatJoinedToSteerPlaysAlongFromNothing) {
    hostAndJoin(ShareJoinMode::remoteControl);
    ASSERT_EQ(b->bloc->state().controllerMode, ControllerMode::controlOnly);
    a->currentPlay->add(std::make_shared<playback::ForwardCurrentPlayEvent>());
    ASSERT_TRUE(bShowsSong(1)) << logs().toStdString();
    a->run(2'000);
    ASSERT_FALSE(hostB.player.currentEntry());

    settleOnB(std::make_shared<ChangeControllerModeEvent>(ControllerMode::listenLoose));
    ASSERT_EQ(b->bloc->state().controllerMode, ControllerMode::listenLoose);
    EXPECT_TRUE(runUntil(
        [this]() {
            return entryOf(hostB.player) == QStringLiteral("t1") &&
                   hostB.player.state().status == PlaybackStatus::Playing && positionGap() < 0.75;
        },
        2'000))
        << entryOf(hostB.player).value_or(QStringLiteral("none")).toStdString() << " at "
        << hostB.player.playbackTime() << " vs " << hostA.player.playbackTime() << "\n"
        << logs().toStdString();
}

TEST_F(ShareLinkFollowerTest, AHostWhoseLeaseLapsedIsLostToTheFollowerUntilItResumes) {
    const QString shortId = hostAndJoin(ShareJoinMode::listen);
    ASSERT_TRUE(bFollowsA()) << logs().toStdString();
    const QString sessionId = fakes.sharedSessions().sessionOfLink(shortId)->id;
    const qint64 generation = a->coordinator->context()->generation;

    // A's computer sleeps: its lease lapses, and its own first attempt to
    // claim it again fails.
    fakes.sharedSessions().failNext(QStringLiteral("host/resume"), 503, "state_store_unavailable");
    ASSERT_TRUE(fakes.sharedSessions().lapseHostLease(sessionId));
    ASSERT_TRUE(runUntil(
        [this]() {
            return b->bloc->state().error ==
                       QStringLiteral("Connection to the host device was lost.") &&
                   hostB.player.state().status == PlaybackStatus::Paused;
        },
        5'000))
        << logs().toStdString();
    EXPECT_EQ(b->bloc->state().sharedPlaybackStatus, SharedPlaybackUiStatus::hostUnavailable);
    // The owner never shows the follower's error.
    EXPECT_NE(a->bloc->state().error,
              std::optional<QString>(QStringLiteral("Connection to the host device was lost.")));

    // A is back and resumes: it hosts again in a new generation and B plays
    // along again.
    a->bloc->add(std::make_shared<ResumeSharedSessionEvent>());
    ASSERT_TRUE(runUntil(
        [this, shortId, generation]() {
            const auto *session = fakes.sharedSessions().sessionOfLink(shortId);
            return session->hostOnline && a->coordinator->context()->generation > generation &&
                   b->bloc->state().sharedPlaybackStatus == SharedPlaybackUiStatus::synced;
        },
        20'000))
        << logs().toStdString();
    EXPECT_EQ(fakes.sharedSessions().sessionOfLink(shortId)->hostConnectionId,
              a->coordinator->context()->connectionId);
    EXPECT_TRUE(a->coordinator->context()->capabilities.isHost);
    ASSERT_TRUE(bFollowsA()) << logs().toStdString();
    EXPECT_EQ(hostB.player.state().status, PlaybackStatus::Playing);
    EXPECT_EQ(entryOf(hostB.player), entryOf(hostA.player));
}

// The owner comes back to its session while nobody hosts it: the missing
// host starts a recovery, which takes the host lease again at once without
// refreshing the snapshot first, and publishes A's player as the host.
TEST_F(ShareLinkFollowerTest, AnOwnerWaitingForItsHostResumesTheLeaseWithoutARefreshFirst) {
    const QString sessionId =
        fakes.sharedSessions().addSession(QStringLiteral("mine"), QStringLiteral("Mine"));
    const QString sessionPath = QStringLiteral("/api/share/sessions/") + sessionId;
    auto waiting = std::make_shared<bool>(false);
    auto enter = [](rig::ShareLinkBlocRig *app, std::shared_ptr<bool> out) -> QCoro::Task<void> {
        const shared_playback::ShareSessionContextPtr context =
            co_await app->sharedApi->joinSession(
                QStringLiteral("mine"), shared_playback::SharedPlaybackLocalMode::playOnThisDevice);
        *out = context->needsHostResume() && !context->capabilities.isHost;
        ShareLink link;
        link.shortId = QStringLiteral("mine");
        app->manager->attachSharedSession(context->connectionId, ControllerMode::listenLoose, link,
                                          SessionRole::Owner);
        co_await app->coordinator->connect(context);
    };
    const qsizetype before = fakes.sharedSessions().requests().size();
    ASSERT_FALSE(a->finish(enter(a.get(), waiting)).has_value());
    ASSERT_TRUE(*waiting);
    ASSERT_TRUE(until([this]() {
        return a->coordinator->context() && a->coordinator->context()->capabilities.isHost;
    })) << a->blocLog.all().toStdString();

    const QStringList after = fakes.sharedSessions().requests().mid(before);
    const qsizetype resumed =
        after.indexOf(QStringLiteral("POST ") + sessionPath + QStringLiteral("/host/resume"));
    ASSERT_GE(resumed, 0) << after.join(QLatin1Char('\n')).toStdString();
    // The one snapshot before the resume is the connection's first.
    int snapshotsBefore = 0;
    for (qsizetype k = 0; k < resumed; ++k) {
        snapshotsBefore +=
            after[k] == QStringLiteral("GET ") + sessionPath + QStringLiteral("/snapshot") ? 1 : 0;
    }
    EXPECT_EQ(snapshotsBefore, 1) << after.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(a->blocLog.count(QStringLiteral("Shared playback host became unavailable; resuming "
                                              "owner lease automatically: ")),
              1);
    EXPECT_FALSE(a->bloc->session().shouldResumeSharedHost());
    EXPECT_TRUE(until([this]() {
        return a->blocLog.count(
                   QStringLiteral("Shared playback recovery committing host observation: ")) == 1;
    }));
    EXPECT_TRUE(fakes.sharedSessions().session(sessionId)->hostOnline);
    // A follower never sees this error on the owner.
    EXPECT_FALSE(a->bloc->state().error.has_value());
}

} // namespace
} // namespace lirva::app::share_link
