// What the host reports becomes the bloc's state: matching, the loading gate,
// songs the queue lacks, repeated recordings, the automatic skip and the
// natural end, driven through the playback services and the "/player" peer.
#include "app/playback/current_play_native_sync.h"
#include "tests/app/playback/current_play_continuity_rig.h"
#include "tests/utils/log_capture.h"

#include <gtest/gtest.h>

namespace lirva::app::playback::rig {
namespace {

using services::common::NowPlayingItem;

// These strings are compared with the event names the rig records, both in its transitions and in
// its counts of handled events, so they have to follow a renamed event class.
const QString kSyncEvent = QStringLiteral("SyncNativeCurrentPlayEvent");
const QString kForwardEvent = QStringLiteral("ForwardCurrentPlayEvent");
const QString kReplenishEvent = QStringLiteral("ReplenishQueueCurrentPlayEvent");
const QString kStartInfiniteEvent = QStringLiteral("StartInfinitePlaybackCurrentPlayEvent");

// The id decides first, tried on the current song and then on the queue. The title is a fallback
// for a missing or unknown id, and a reported artist must then agree as well.
TEST(CurrentPlayNativeSyncMatching, FindsTheReportedSongByCurrentIdThenIdThenTitle) {
    CurrentPlayModel model(QStringLiteral("Q"),
                           CurrentPlayModel::Args{.current = 1, .songs = rigSongs(4)});
    struct Case {
        const char *name;
        std::optional<QString> id;
        std::optional<QString> title;
        std::optional<QString> artist;
        int expected;
    };
    // The queue holds s0 to s3 with s1 current. Unknown id x9 with title Song s2 still finds 2 and
    // needs no artist, but the same title with the artist Other gives -1. An empty title counts as
    // no title and gives -1 too.
    const std::vector<Case> cases{
        {"current id", QStringLiteral("s1"), std::nullopt, std::nullopt, 1},
        {"queue id", QStringLiteral("s3"), std::nullopt, std::nullopt, 3},
        {"unknown id, no title", QStringLiteral("x9"), std::nullopt, std::nullopt, -1},
        {"unknown id, title", QStringLiteral("x9"), QStringLiteral("Song s2"), std::nullopt, 2},
        {"title and artist", std::nullopt, QStringLiteral("Song s2"), QStringLiteral("Artist"), 2},
        {"title, other artist", std::nullopt, QStringLiteral("Song s2"), QStringLiteral("Other"),
         -1},
        {"empty title", std::nullopt, QString(), std::nullopt, -1},
    };
    for (const auto &c : cases) {
        NowPlayingItem item;
        item.id = c.id;
        item.title = c.title;
        item.artist = c.artist;
        EXPECT_EQ(native_sync::findNowPlayingSongIndex(model, item), c.expected) << c.name;
    }
    EXPECT_EQ(native_sync::findNowPlayingSongIndex(std::nullopt, rigItem(QStringLiteral("s1"))),
              -1);
}

// The limit is exclusive: after exactly 6000 ms the wait still holds, and 6001 ms ends it. With no
// song loading there is nothing to expire. A loading song without a start time counts as expired
// at once, since its wait could otherwise not be measured or ended.
TEST(CurrentPlayNativeSyncMatching, TheLoadingWaitExpiresAfter6000Ms) {
    utils::VirtualScheduler clock;
    CurrentPlayViewModel model;
    EXPECT_FALSE(native_sync::loadingSongConfirmationExpired(model, clock));
    model.loadingSongCatalogId = QStringLiteral("a");
    EXPECT_TRUE(native_sync::loadingSongConfirmationExpired(model, clock)) << "no start time";
    model.loadingSongStartedAt = clock.nowMs();
    clock.advance(6000);
    EXPECT_FALSE(native_sync::loadingSongConfirmationExpired(model, clock));
    clock.advance(1);
    EXPECT_TRUE(native_sync::loadingSongConfirmationExpired(model, clock));
}

TEST(CurrentPlayNativeSync, AReportWithoutIdHidesThePanelAndEndsLoading) {
    ContinuityRig rig;
    auto model = rig.queueModel(rigSongs(3));
    // Set beforehand so that the check below proves the report cleared it; a resolution left
    // pending would outlive the item it belonged to.
    model.resolvingNativeSongId = QStringLiteral("x1");
    rig.seed(model, true);
    rig.sync(NowPlayingItem{});
    rig.run(300);
    EXPECT_FALSE(rig.bloc->state().isLoading());
    EXPECT_EQ(rig.vm().showControlPanel, false);
    EXPECT_FALSE(rig.vm().resolvingNativeSongId.has_value());
    rig.expectInvariants();
}

TEST(CurrentPlayNativeSync, AQueueSongMovesTheCurrentIndexAndConfirmsTheHostWindow) {
    ContinuityRig rig;
    const auto songs = rigSongs(5);
    rig.seed(rig.queueModel(songs));
    rig.hostPlays(songs, 5);
    rig.peer->position = 42.0;
    rig.sync(rigItem(QStringLiteral("s3")));
    rig.run(300);
    EXPECT_EQ(rig.vm().currentPlayModel->current(), 3);
    EXPECT_EQ(rig.vm().nowPlayingItem->id, QStringLiteral("s3"));
    EXPECT_EQ(rig.vm().playbackPosition, 42.0);
    EXPECT_FALSE(rig.bloc->state().isLoading());
    // Played entries leave the window: s3 is its head now.
    ASSERT_FALSE(rig.audio.queueWindow().ids().empty());
    EXPECT_EQ(rig.audio.queueWindow().ids().front(), QStringLiteral("s3"));
    rig.expectInvariants();
}

// While a play request waits for its target song, other reports are held
// back for 6000 ms; the wait ends also in a shared session.
TEST(CurrentPlayNativeSync, TheLoadingGateHoldsOtherSongsFor6000Ms) {
    struct Case {
        const char *name;
        QString reported;
        bool withLink;
        qint64 waitedMs;
        bool accepted;
    };
    // s0 is the song being waited for and passes at once. The other songs are held at 5000 ms and
    // let through at 6500 ms, on either side of the 6000 ms limit, and a shared session changes
    // neither result.
    const std::vector<Case> cases{
        {"target", QStringLiteral("s0"), false, 0, true},
        {"queue song early", QStringLiteral("s2"), false, 5000, false},
        {"queue song late", QStringLiteral("s2"), false, 6500, true},
        {"outside song early", QStringLiteral("x7"), false, 5000, false},
        {"outside song late", QStringLiteral("x7"), false, 6500, true},
        {"queue song late, link", QStringLiteral("s2"), true, 6500, true},
        {"queue song early, link", QStringLiteral("s2"), true, 5000, false},
    };
    for (const auto &c : cases) {
        ContinuityRig rig;
        if (c.withLink) {
            ShareLink link;
            link.isPersonal = true;
            rig.manager.attachSharedSession(QStringLiteral("c1"), ControllerMode::listenLoose, link,
                                            SessionRole::Owner);
        }
        // x7 is not in the queue, so once it is let through it has to be found in the catalogue.
        rig.catalogue.insert(QStringLiteral("x7"),
                             rigSong(QStringLiteral("x7"), QStringLiteral("USX7")));
        auto model = rig.queueModel(rigSongs(4));
        model.loadingSongCatalogId = QStringLiteral("s0");
        model.loadingSongStartedAt = rig.scheduler.nowMs();
        rig.seed(model, true);
        rig.run(c.waitedMs);
        rig.sync(rigItem(c.reported));
        rig.run(300);
        // An accepted report ends the wait and clears the loading song, while a held one leaves it
        // in place, so this field tells the two outcomes apart.
        const bool accepted = !rig.vm().loadingSongCatalogId.has_value();
        EXPECT_EQ(accepted, c.accepted) << c.name;
        if (accepted) {
            EXPECT_EQ(rig.vm().nowPlayingItem->id, c.reported) << c.name;
        }
        rig.expectInvariants();
    }
}

TEST(CurrentPlayNativeSync, AnOutsideSongAfterTheWaitNeedsAnId) {
    ContinuityRig rig;
    auto model = rig.queueModel(rigSongs(3));
    model.loadingSongCatalogId = QStringLiteral("s0");
    model.loadingSongStartedAt = rig.scheduler.nowMs();
    rig.seed(model, true);
    rig.run(7000);
    // The wait of 6000 ms is over after 7000 ms, but an item with just a title that matches no
    // queue song gives nothing to look up in the catalogue. The loading song therefore stays.
    NowPlayingItem item;
    item.title = QStringLiteral("Elsewhere");
    rig.sync(item);
    rig.run(300);
    EXPECT_EQ(rig.vm().loadingSongCatalogId, QStringLiteral("s0"));
}

TEST(CurrentPlayNativeSync, ASongTheQueueLacksIsResolvedAndSavedAsANewModel) {
    ContinuityRig rig;
    const auto songs = rigSongs(3);
    rig.seed(rig.queueModel(songs));
    // The seeded queue's own save has run.
    rig.run(1'500);
    ASSERT_FALSE(rig.bloc->hasPendingSave());
    const auto resolved = rigSong(QStringLiteral("x5"), QStringLiteral("USX5"));
    rig.catalogue.insert(QStringLiteral("x5"), resolved);
    const auto before = *rig.vm().currentPlayModel;
    rig.transitions.clear();
    rig.sync(rigItem(QStringLiteral("x5")));
    rig.run(300);
    // While it resolved: loading with index -1.
    ASSERT_FALSE(rig.transitions.empty());
    EXPECT_EQ(rig.transitions.front().event, kSyncEvent);
    EXPECT_TRUE(rig.transitions.front().isLoading);
    EXPECT_EQ(rig.transitions.front().current, -1);
    EXPECT_FALSE(rig.bloc->state().isLoading());
    EXPECT_FALSE(rig.vm().resolvingNativeSongId.has_value());
    const auto &after = *rig.vm().currentPlayModel;
    ASSERT_EQ(after.songs()->size(), 4U);
    EXPECT_EQ(after.songs()->back(), resolved);
    // s0 to s2 fill 0 to 2, so the appended song lands on 3 and replaces the -1 shown while it was
    // being looked up.
    EXPECT_EQ(after.current(), 3);
    // The queue songs were not touched in place.
    EXPECT_EQ(*before.songs(),
              std::vector<apple::SongPtr>(after.songs()->begin(), after.songs()->begin() + 3));
    EXPECT_EQ(rig.published, QStringList{QStringLiteral("x5")});
    EXPECT_EQ(rig.resolutions, 1);
    // The queue with the resolved song goes to the save pipeline.
    EXPECT_TRUE(rig.bloc->hasPendingSave());
    rig.expectInvariants();
}

// The reported song stays visible as the playing item while the index is -1, because the queue has
// no entry for it. The failure must not block a later try, so a second report of the same id has
// to start another lookup.
TEST(CurrentPlayNativeSync, AnUnresolvableSongShowsTheErrorAndIsTriedAgainOnTheNextReport) {
    ContinuityRig rig;
    rig.seed(rig.queueModel(rigSongs(2)));
    rig.sync(rigItem(QStringLiteral("gone")));
    rig.run(300);
    EXPECT_NE(rig.bloc->state().error(), nullptr);
    EXPECT_FALSE(rig.bloc->state().isLoading());
    EXPECT_EQ(rig.vm().currentPlayModel->current(), -1);
    EXPECT_EQ(rig.vm().nowPlayingItem->id, QStringLiteral("gone"));
    const int first = rig.resolutions;
    EXPECT_GE(first, 1);
    rig.sync(rigItem(QStringLiteral("gone")));
    rig.run(300);
    EXPECT_GT(rig.resolutions, first);
    rig.expectInvariants();
}

TEST(CurrentPlayNativeSync, ARepeatedRecordingIsSkippedOrStopsAtTheEnd) {
    struct Case {
        const char *name;
        int songs;
        bool expectForward;
        bool expectStop;
    };
    // s0 and s1 are the same recording; s2 another when present.
    const std::vector<Case> cases{
        {"a later unique song", 3, true, false},
        {"end of the queue", 2, false, true},
    };
    for (const auto &c : cases) {
        ContinuityRig rig;
        auto songs = rigSongs(c.songs);
        songs[1] = rigSong(QStringLiteral("s1"), QStringLiteral("USS0"));
        // The last argument keeps duplicates. With them removed the first song of an ISRC wins, s1
        // would leave the queue, and its report would be that of an unknown song.
        rig.seed(rig.queueModel(songs, 0, true));
        rig.hostPlays(songs, c.songs);
        rig.sync(rigItem(QStringLiteral("s0")));
        rig.run(300);
        // Drops the calls made for s0, so that a forward or stop found below answers the report of
        // s1.
        rig.peer->clearCalls();
        rig.sync(rigItem(QStringLiteral("s1")));
        rig.run(300);
        EXPECT_EQ(rig.commands().contains(QStringLiteral("forward")), c.expectForward) << c.name;
        EXPECT_EQ(rig.commands().contains(QStringLiteral("stop")), c.expectStop) << c.name;
        if (c.expectStop) {
            EXPECT_EQ(rig.vm().playerStateType, PlayerStateType::stop) << c.name;
        }
        rig.expectInvariants();
    }
}

// The id alone cannot show a restart. What does is the position falling from 175 s to 2 s between
// two reports of s0. That is skipped with repeat all, while with repeat one playing the song again
// is what was asked for.
TEST(CurrentPlayNativeSync, TheSameEntryRestartedFromItsEndCountsAsARepeatUnlessRepeatOne) {
    for (const auto repeat : {RepeatState::all, RepeatState::one}) {
        ContinuityRig rig;
        const auto songs = rigSongs(3);
        auto model = rig.queueModel(songs);
        model.repeatState = repeat;
        rig.seed(model);
        rig.hostPlays(songs, 3);
        rig.peer->position = 175.0;
        rig.sync(rigItem(QStringLiteral("s0")));
        rig.run(300);
        rig.peer->clearCalls();
        rig.peer->position = 2.0;
        rig.sync(rigItem(QStringLiteral("s0")));
        rig.run(300);
        EXPECT_EQ(rig.commands().contains(QStringLiteral("forward")), repeat == RepeatState::all);
    }
}

TEST(CurrentPlayNativeSync, APendingSeekIsMadeFromFiveSeconds) {
    struct Case {
        double pending;
        bool seeks;
    };
    for (const auto &c : {Case{4.2, false}, Case{12.0, true}}) {
        ContinuityRig rig;
        const auto songs = rigSongs(3);
        auto model = rig.queueModel(songs);
        model.loadingSongCatalogId = QStringLiteral("s0");
        model.loadingSongStartedAt = rig.scheduler.nowMs();
        model.pendingSeekPosition = c.pending;
        rig.seed(model, true);
        rig.sync(rigItem(QStringLiteral("s0")));
        rig.run(300);
        EXPECT_EQ(rig.peer->count(QStringLiteral("seekTo")), c.seeks ? 1 : 0) << c.pending;
        EXPECT_FALSE(rig.vm().pendingSeekPosition.has_value());
    }
}

// The confirming report of a song started in a session: a follower's
// player is brought to the session's state, while a pause the user made on
// the host's own player stands.
TEST(CurrentPlayNativeSync, APauseMadeWhileTheSongLoadsStandsOnlyOnTheSessionsHost) {
    struct Case {
        const char *name;
        bool hosts;
        int resumes;
        PlayerStateType shown;
    };
    for (const auto &c : {Case{"follower", false, 1, PlayerStateType::play},
                          Case{"host", true, 0, PlayerStateType::pause}}) {
        ContinuityRig rig;
        ShareLink link;
        link.isPersonal = true;
        // Both cases join as Owner; what tells host from follower here is the flag passed to
        // setHostsSharedSession, not the role.
        rig.manager.attachSharedSession(QStringLiteral("c1"), ControllerMode::listenLoose, link,
                                        SessionRole::Owner);
        rig.manager.setHostsSharedSession(c.hosts);
        auto model = rig.queueModel(rigSongs(3));
        model.loadingSongCatalogId = QStringLiteral("s0");
        model.loadingSongStartedAt = rig.scheduler.nowMs();
        rig.seed(model, true);
        // The player is paused while the model wants the song to play. A follower gets one resume
        // and stays on play. On the host no resume is sent and the model takes over the pause.
        rig.peer->setPlaying(false);
        rig.sync(rigItem(QStringLiteral("s0")));
        rig.run(300);
        EXPECT_EQ(rig.peer->count(QStringLiteral("resume")), c.resumes) << c.name;
        EXPECT_FALSE(rig.vm().loadingSongCatalogId.has_value()) << c.name;
        EXPECT_EQ(rig.vm().playerStateType, c.shown) << c.name;
    }
}

// A follower's song that took 850 ms to load starts where the session is by
// then, not 850 ms behind it; a host's own player is left where its user is.
TEST(CurrentPlayNativeSync, AFollowersLoadedSongStartsWhereTheSessionIsNow) {
    struct Case {
        const char *name;
        bool hosts;
        PlayerStateType session;
        double pending;
        double playerAt;
        std::optional<double> seekTo;
    };
    // A playing session moves on while the song loads: 0.2 + 0.85 = 1.05 s. A paused one does not,
    // so 3.0 stays 3.0. A player at 1.02 is 0.03 s short of 1.05, less than the 40 ms worth a
    // seek. Both 0.2 and 3.0 lie under the five seconds that a pending seek needs outside a
    // session, and a follower still seeks.
    const std::vector<Case> cases{
        {"follower, playing, 0.2 s 850 ms ago", false, PlayerStateType::play, 0.2, 0.0, 1.05},
        {"follower, paused at 3 s", false, PlayerStateType::pause, 3.0, 0.0, 3.0},
        {"follower already within 40 ms", false, PlayerStateType::play, 0.2, 1.02, std::nullopt},
        {"host", true, PlayerStateType::play, 0.2, 0.0, std::nullopt},
    };
    for (const auto &c : cases) {
        ContinuityRig rig;
        ShareLink link;
        rig.manager.attachSharedSession(QStringLiteral("c1"), ControllerMode::listenLoose, link,
                                        c.hosts ? SessionRole::Owner : SessionRole::Listener);
        rig.manager.setHostsSharedSession(c.hosts);
        auto model = rig.queueModel(rigSongs(3));
        model.loadingSongCatalogId = QStringLiteral("s0");
        model.loadingSongStartedAt = rig.scheduler.nowMs();
        model.playerStateType = c.session;
        model.pendingSeekPosition = c.pending;
        // The moment at which the pending position was true, set 850 ms in the past to stand for
        // the load time.
        model.pendingSeekAtMs = rig.scheduler.nowMs() - 850;
        rig.seed(model, true);
        rig.peer->position = c.playerAt;
        rig.peer->playing = c.session == PlayerStateType::play;
        rig.sync(rigItem(QStringLiteral("s0")));
        // Handles the report without letting virtual time pass. Even 1 ms more would add to the
        // 850 ms and push the expected 1.05 s out of its tolerance of 0.0005 s.
        rig.run(0);
        std::vector<double> seeks;
        for (const auto &call : rig.peer->calls()) {
            if (call.method == QLatin1String("seekTo")) {
                seeks.push_back(call.arguments.value("seconds", -1.0));
            }
        }
        if (c.seekTo) {
            ASSERT_EQ(seeks.size(), 1U) << c.name;
            EXPECT_NEAR(seeks.front(), *c.seekTo, 0.0005) << c.name;
        } else {
            EXPECT_TRUE(seeks.empty()) << c.name;
        }
        EXPECT_FALSE(rig.vm().pendingSeekPosition.has_value()) << c.name;
    }
}

TEST(CurrentPlayNativeSyncRules, AFollowersStartPosition) {
    struct Case {
        const char *name;
        std::optional<double> pending;
        std::optional<qint64> at;
        bool playing;
        qint64 now;
        std::optional<double> expected;
    };
    // A playing session adds the age of the position: 12.0 + (1850 - 1000) / 1000 = 12.85. Paused,
    // the time plays no part and may be missing. No result comes from a missing or negative
    // position, a time later than now, or an age that has reached 60000 ms; 59999 ms still counts
    // and gives 59.999.
    const std::vector<Case> cases{
        {"playing adds the age", 12.0, 1'000, true, 1'850, 12.85},
        {"paused keeps the position", 12.0, 1'000, false, 1'850, 12.0},
        {"paused needs no time", 12.0, std::nullopt, false, 1'850, 12.0},
        {"playing without a time", 12.0, std::nullopt, true, 1'850, std::nullopt},
        {"no position", std::nullopt, 1'000, true, 1'850, std::nullopt},
        {"a time in the future", 12.0, 2'000, true, 1'850, std::nullopt},
        {"a minute old", 12.0, 1'000, true, 61'000, std::nullopt},
        {"just under a minute", 0.0, 1'000, true, 60'999, 59.999},
        {"a negative position", -1.0, 1'000, true, 1'850, std::nullopt},
    };
    for (const auto &c : cases) {
        const auto got = native_sync::followerStartPosition(c.pending, c.at, c.playing, c.now);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got) {
            EXPECT_NEAR(*got, *c.expected, 1e-9) << c.name;
        }
    }
    // The player's distance counts in both directions: 0.05 s off asks for a seek, 0.039 s does
    // not, whether the player is ahead or behind. With no known player position the seek is made.
    EXPECT_TRUE(native_sync::followerShouldCatchUp(1.0, 0.95));
    EXPECT_FALSE(native_sync::followerShouldCatchUp(1.0, 0.961));
    EXPECT_FALSE(native_sync::followerShouldCatchUp(1.0, 1.039));
    EXPECT_TRUE(native_sync::followerShouldCatchUp(1.0, 1.05));
    EXPECT_TRUE(native_sync::followerShouldCatchUp(1.0, std::nullopt));
}

// Two neighbouring indexes in a queue of 120 pin the boundary: 80 asks for nothing, 81 asks for
// more songs. The check is for at least one request, not for an exact number.
TEST(CurrentPlayNativeSync, ReplenishmentIsAskedFromIndex81WithTheCountUnset) {
    for (const int index : {80, 81}) {
        ContinuityRig rig;
        const auto songs = rigSongs(120);
        rig.seed(rig.queueModel(songs, index));
        rig.sync(rigItem(QStringLiteral("s") + QString::number(index)));
        rig.run(300);
        EXPECT_EQ(rig.handled(kReplenishEvent) > 0, index == 81) << index;
    }
}

TEST(CurrentPlayNativeSync, AnUnplayableCurrentSongIsSkippedAfter240MsUnlessTransportMoves) {
    struct Case {
        const char *name;
        bool transportInBetween;
        int forwards;
    };
    for (const auto &c : {Case{"untouched", false, 1}, Case{"a skip in between", true, 0}}) {
        ContinuityRig rig;
        rig.blocked.insert(QStringLiteral("s1"));
        const auto songs = rigSongs(3);
        rig.seed(rig.queueModel(songs));
        rig.sync(rigItem(QStringLiteral("s1")));
        // Handles the report first, so that the wait of 240 ms starts from here. The checks then
        // fall at 200 ms, before it ends, and at 300 ms, after it.
        rig.run(0);
        rig.run(200);
        EXPECT_EQ(rig.handled(kForwardEvent), 0) << c.name;
        if (c.transportInBetween) {
            // The command does nothing on the host. Going through the transport is enough to make
            // the planned skip obsolete, so that a move made in the meantime is not followed by a
            // second one.
            auto skip = rig.bloc->runNativeTransportCommandAsync(
                []() -> QCoro::Task<toolkit::Value> { co_return toolkit::Value(); });
            rig.run(0);
        }
        rig.run(100);
        EXPECT_EQ(rig.handled(kForwardEvent), c.forwards) << c.name;
    }
}

TEST(CurrentPlayPlayerState, StatesFromTheHostAndTheSession) {
    struct Case {
        const char *name;
        PlayerStateType state;
        std::optional<QString> origin;
        bool loading;
        std::optional<PlayerStateType> expected;
        QString hostCommand;
    };
    // A pause without an origin that arrives while a song loads is not believed, and the state
    // stays on play. The same pause with the origin ws is a request from the session, so it is
    // taken over and also passed to the host's player.
    const std::vector<Case> cases{
        {"pause", PlayerStateType::pause, std::nullopt, false, PlayerStateType::pause, {}},
        {"untagged pause while loading",
         PlayerStateType::pause,
         std::nullopt,
         true,
         PlayerStateType::play,
         {}},
        {"session pause while loading", PlayerStateType::pause, QStringLiteral("ws"), true,
         PlayerStateType::pause, QStringLiteral("pause")},
        {"session play", PlayerStateType::play, QStringLiteral("ws"), false, PlayerStateType::play,
         QStringLiteral("resume")},
    };
    for (const auto &c : cases) {
        ContinuityRig rig;
        auto model = rig.queueModel(rigSongs(2));
        if (c.loading) {
            model.loadingSongCatalogId = QStringLiteral("s0");
        }
        rig.seed(model, c.loading);
        auto event = std::make_shared<SetPlayerStateTypeCurrentPlayEvent>(c.state, std::nullopt);
        event->origin = c.origin;
        rig.bloc->add(event);
        rig.run(100);
        EXPECT_EQ(rig.vm().playerStateType, c.expected) << c.name;
        EXPECT_EQ(rig.commands().contains(c.hostCommand), !c.hostCommand.isEmpty()) << c.name;
    }
}

TEST(CurrentPlayPlayerState, AStaleCommandTokenOrAFailingGuardDropsTheState) {
    ContinuityRig rig;
    rig.seed(rig.queueModel(rigSongs(2)));
    // Token 7 matches no command of this test, which makes the event stale. It and the guarded one
    // ask for a pause, so a state still on play shows that both were dropped.
    rig.bloc->add(std::make_shared<SetPlayerStateTypeCurrentPlayEvent>(PlayerStateType::pause, 7));
    auto guarded =
        std::make_shared<SetPlayerStateTypeCurrentPlayEvent>(PlayerStateType::pause, std::nullopt);
    guarded->guard = []() { return false; };
    rig.bloc->add(guarded);
    rig.run(100);
    EXPECT_EQ(rig.vm().playerStateType, PlayerStateType::play);
}

// Golden "/player" trace: the last song ends on the host, the queue's natural
// end starts the song's station, once; a stop the app sent does not.
TEST(CurrentPlayPlayerTrace, TheNaturalEndStartsTheSongStationOnce) {
    ContinuityRig rig;
    rig.settings.insert(QStringLiteral("infinitePlayback"), true);
    // The station hangs on s1, the last song. If the end of s0 started infinite playback already,
    // the lookup list below would differ.
    rig.songStations.insert(QStringLiteral("s1"), QStringLiteral("ra.s1"));
    const auto songs = rigSongs(2);
    auto model = rig.queueModel(songs);
    model.infinitePlayback = true;
    rig.seed(model);
    rig.hostPlays(songs, 2);
    // The first end only moves the host from s0 to s1. The natural end is the second one, with no
    // song left, and the calls are cleared in between so that the trace holds just what it causes.
    rig.peer->finishCurrentSong();
    rig.run(300);
    EXPECT_EQ(rig.vm().currentPlayModel->current(), 1);
    rig.peer->clearCalls();
    rig.peer->finishCurrentSong();
    rig.run(2'000);
    EXPECT_EQ(rig.handled(kStartInfiniteEvent), 1);
    EXPECT_EQ(rig.stationLookups, QStringList{QStringLiteral("s1")});
    // The whole list is compared, so one playStation and nothing else may reach the player: no
    // forward, stop or second start.
    EXPECT_EQ(rig.commands(), QStringList{QStringLiteral("playStation")});
    ASSERT_FALSE(rig.peer->calls().empty());
    EXPECT_EQ(rig.vm().stationId, QStringLiteral("ra.s1"));
    // A second stop report is no second natural end: the station plays now.
    rig.peer->sendPlayer(QStringLiteral("MPMusicPlaybackStateStopped"));
    rig.run(300);
    EXPECT_EQ(rig.handled(kStartInfiniteEvent), 1);
    rig.expectInvariants();
}

TEST(CurrentPlayPlayerTrace, AStopTheAppSentWithin3SecondsIsNoNaturalEnd) {
    ContinuityRig rig;
    rig.songStations.insert(QStringLiteral("s1"), QStringLiteral("ra.s1"));
    const auto songs = rigSongs(2);
    // The queue stands on its last song with infinite playback on in the model and a station
    // ready, the position in which a natural end matters.
    auto model = rig.queueModel(songs, 1);
    model.infinitePlayback = true;
    rig.seed(model);
    // The app's own stop comes first. The stopped report follows 100 ms later, inside the 3 s in
    // which it is taken as the answer to that command. The state still becomes stop.
    auto stopped = rig.audio.stopAsync();
    rig.run(100);
    rig.peer->sendPlayer(QStringLiteral("MPMusicPlaybackStateStopped"));
    rig.run(300);
    EXPECT_EQ(rig.vm().playerStateType, PlayerStateType::stop);
    EXPECT_EQ(rig.handled(kStartInfiniteEvent), 0);
    EXPECT_EQ(rig.peer->count(QStringLiteral("playStation")), 0);
}

// Golden "/player" trace: the host moves to a second entry of the same
// recording; the bloc skips it and follows the host to the next song.
TEST(CurrentPlayPlayerTrace, ARepeatedRecordingFromThePlayerIsForwardedPast) {
    ContinuityRig rig;
    auto songs = rigSongs(3);
    songs[1] = rigSong(QStringLiteral("s1"), QStringLiteral("USS0"));
    rig.seed(rig.queueModel(songs, 0, true));
    rig.hostPlays(songs, 3);
    rig.peer->reportForward = true;
    rig.peer->clearCalls();
    // Ending s0 takes the host to s1, the repeat. The bloc's single forward brings it to s2, whose
    // report moves the queue index to 2 and is not skipped in turn.
    rig.peer->finishCurrentSong();
    rig.run(1'000);
    EXPECT_EQ(rig.commands(), QStringList{QStringLiteral("forward")});
    EXPECT_EQ(rig.peer->currentEntry()->id, QStringLiteral("s2"));
    EXPECT_EQ(rig.vm().currentPlayModel->current(), 2);
    EXPECT_EQ(rig.vm().nowPlayingItem->id, QStringLiteral("s2"));
    rig.expectInvariants();
}

// Golden "/player" trace: the states a host sends while it rebuilds its
// queue do not move the queue or leave it loading.
TEST(CurrentPlayPlayerTrace, TransientStringsDuringARebuildLeaveTheQueueInPlace) {
    ContinuityRig rig;
    const auto songs = rigSongs(4);
    rig.seed(rig.queueModel(songs));
    rig.hostPlays(songs, 4);
    rig.run(300);
    // The noise is sent from inside a transport command, which the 50 ms sleep keeps open for a
    // while, so the states arrive while the bloc's own command is still running.
    auto rebuild =
        rig.bloc->runNativeTransportCommandAsync([&rig]() -> QCoro::Task<toolkit::Value> {
            rig.peer->sendRebuildNoise();
            co_await rig.scheduler.sleepAsync(50);
            co_return toolkit::Value();
        });
    rig.run(500);
    EXPECT_EQ(rig.vm().playerStateType, PlayerStateType::play);
    EXPECT_EQ(rig.vm().currentPlayModel->current(), 0);
    EXPECT_FALSE(rig.bloc->state().isLoading());
    EXPECT_EQ(rig.handled(kStartInfiniteEvent), 0);
    rig.expectInvariants();
}

} // namespace
} // namespace lirva::app::playback::rig

namespace lirva::app::playback::rig {
namespace {

// A listener of a shared session keeps near the host's position and keeps
// its own song until the session moves it.

// This computer listens to a host paused 30 s into the first of `count`
// songs, its own queue seeded with the same songs.
void listenToPausedHost(ContinuityRig &rig, ShareLink &link, int count) {
    rig.manager.attachSharedSession(QStringLiteral("c1"), ControllerMode::listenLoose, link,
                                    SessionRole::Listener);
    // With the host paused its position does not grow with time, so the target stays at exactly
    // 30.0 s whenever it is compared.
    CurrentPlayViewModel host;
    host.playbackPosition = 30.0;
    host.timestamp = rig.scheduler.nowMs();
    host.playerStateType = PlayerStateType::pause;
    rig.manager.lastHostState = host;
    const auto songs = rigSongs(count);
    rig.seed(rig.queueModel(songs));
    rig.hostPlays(songs, count);
}

TEST(CurrentPlayNativeSyncListener, DriftIsCorrectedAndForeignSongsWait) {
    struct Case {
        const char *name;
        QString reported;
        double localPosition;
        int seeks;
        int current;
    };
    // The host is at 30 s. A player at 10 s is far enough behind for one seek. At 29 s a single
    // sample is not enough to act on. For s2 nothing is sought, since the 30 s belong to s0, and
    // the index stays on 0 until the session moves it.
    const std::vector<Case> cases{
        {"far behind", QStringLiteral("s0"), 10.0, 1, 0},
        {"one sample slightly off", QStringLiteral("s0"), 29.0, 0, 0},
        {"another song", QStringLiteral("s2"), 10.0, 0, 0},
    };
    for (const auto &c : cases) {
        ContinuityRig rig;
        ShareLink link;
        listenToPausedHost(rig, link, 3);
        rig.peer->clearCalls();
        rig.peer->position = c.localPosition;
        rig.bloc->add(std::make_shared<SyncNativeCurrentPlayEvent>(rigItem(c.reported)));
        rig.run(0);
        EXPECT_EQ(rig.peer->count(QStringLiteral("seekTo")), c.seeks) << c.name;
        for (const auto &call : rig.peer->calls()) {
            if (call.method == QLatin1String("seekTo")) {
                EXPECT_EQ(call.arguments.value("seconds", 0.0), 30.0) << c.name;
            }
        }
        EXPECT_EQ(rig.vm().currentPlayModel->current(), c.current) << c.name;
    }
}

// A listener whose player went to another song says why once, not at every
// report of that song while it waits for the session; a new pair of songs is
// said again.
TEST(CurrentPlayNativeSyncListener, AForeignSongIsExplainedOncePerPairOfSongs) {
    // Created before the rig so that it is in place for the first line logged.
    const lirva::test::LogCapture capture;
    ContinuityRig rig;
    // The explanation is an info line; the rig's loggers start above that.
    rig.bloc->logger().setLogLevel(utils::LogLevel::debug);
    ShareLink link;
    listenToPausedHost(rig, link, 4);
    rig.peer->position = 100.0;
    const auto explained = [&capture]() {
        int count = 0;
        for (const auto &entry : capture.entries()) {
            if (entry.record.message.startsWith(
                    QStringLiteral("Native song change detected but waiting for host"))) {
                ++count;
            }
        }
        return count;
    };
    // Five reports of s2 against the queue's s0 are one pair and give one line. The report of s3
    // makes a new pair, s0 and s3, and brings the count to 2.
    for (int report = 0; report < 5; ++report) {
        rig.bloc->add(std::make_shared<SyncNativeCurrentPlayEvent>(rigItem(QStringLiteral("s2"))));
        rig.run(1'000);
    }
    EXPECT_EQ(explained(), 1);
    rig.bloc->add(std::make_shared<SyncNativeCurrentPlayEvent>(rigItem(QStringLiteral("s3"))));
    rig.run(1'000);
    EXPECT_EQ(explained(), 2);
    EXPECT_EQ(rig.vm().currentPlayModel->current(), 0);
}

} // namespace
} // namespace lirva::app::playback::rig
