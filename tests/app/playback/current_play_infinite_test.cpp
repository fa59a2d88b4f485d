// Replenishing the host's queue 50 songs at a time and endless playback
// through the song station, against the "/music" peer.
#include "tests/app/playback/current_play_continuity_rig.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

namespace lirva::app::playback::rig {
namespace {

using services::common::NativeQueueAppendResult;

// The rig counts handled events by type name; the endless session reads this count to show that
// the station was started once and not again for each station song.
const QString kInfiniteStart = QStringLiteral("StartInfinitePlaybackCurrentPlayEvent");

// Keeps the songs' order, so one comparison with the peer's queue catches a lost, a repeated and a
// misplaced song alike. Each song must have an id, as the optional is read unchecked.
QStringList infiniteTestIds(const std::vector<apple::SongPtr> &songs) {
    QStringList ids;
    for (const auto &song : songs) {
        ids << *song->id;
    }
    return ids;
}

// The player reaches s6, the seventh song, while 18 of the 25 handed-over songs still lie ahead.
// That is close enough to the end for the bloc to send the other five in one addPlay, which takes
// the count from 25 to 30.
TEST(CurrentPlayReplenish, ASyncNearTheEndOfTheHandedOverSongsAppendsTheRest) {
    ContinuityRig rig;
    const auto songs = rigSongs(30);
    auto model = rig.queueModel(songs);
    // Has to match the 25 songs given to hostPlays below: the append goes on from this count, so a
    // different number would leave a gap or send songs twice.
    model.loadedSongsCount = 25;
    rig.seed(model);
    rig.hostPlays(songs, 25);
    rig.sync(rigItem(QStringLiteral("s6")));
    rig.run(2'000);
    EXPECT_EQ(rig.peer->count(QStringLiteral("addPlay")), 1);
    EXPECT_EQ(rig.vm().loadedSongsCount, 30);
    EXPECT_FALSE(rig.vm().isReplenishing);
    EXPECT_EQ(rig.peer->queueIds(), infiniteTestIds(songs));
    rig.expectInvariants();
}

// The host may queue ids beyond the prefix it reports as processed: they
// are booked too, so the next batch never sends them again.
TEST(CurrentPlayReplenish, EveryAcceptedIdIsBookedSoNoneIsAppendedTwice) {
    ContinuityRig rig;
    const auto songs = rigSongs(30);
    auto model = rig.queueModel(songs);
    model.loadedSongsCount = 25;
    rig.seed(model);
    rig.hostPlays(songs, 25);
    // The peer now reports only two of the five appended songs as processed. Counting those alone
    // would give 27; the expected 30 shows that the accepted ids count too.
    rig.peer->processedLimit = 2;
    rig.sync(rigItem(QStringLiteral("s6")));
    rig.run(2'000);
    EXPECT_EQ(rig.vm().loadedSongsCount, 30);
    // A count left at 27 would make this second sync send the last three songs again, so addPlay
    // must still stand at one afterwards.
    rig.sync(rigItem(QStringLiteral("s12")));
    rig.run(2'000);
    EXPECT_EQ(rig.peer->count(QStringLiteral("addPlay")), 1);
    EXPECT_EQ(rig.peer->queueIds(), infiniteTestIds(songs));
}

// Feeds completion events straight to the bloc, without an append on the peer, so that each mix of
// processed and accepted ids can be set by hand.
TEST(CurrentPlayReplenish, CompletionsBookTheEntriesTheHostTook) {
    struct Case {
        const char *name;
        // An empty entry stands for a song that has no id to send. It still takes a place in the
        // queue, so the count has to step over it.
        std::vector<std::optional<QString>> source;
        std::vector<QString> processed;
        std::vector<QString> accepted;
        bool failed;
        int expected;
    };
    const auto a = std::optional<QString>(QStringLiteral("a"));
    const auto b = std::optional<QString>(QStringLiteral("b"));
    const auto c = std::optional<QString>(QStringLiteral("c"));
    const std::optional<QString> none;
    // The expected count is the start, 10, plus the source entries that are settled. In "gap
    // counted" the entries a, the gap and b are settled and c is not, which gives 13. In "leading
    // gap" the gap alone is passed although the host took nothing, which gives 11. The last two
    // successful rows show that the longer of the two lists decides: three ids in either one give
    // 13. A failure books nothing and leaves 10.
    const std::vector<Case> cases{
        {"gap counted", {a, none, b, c}, {"a", "b"}, {"a", "b"}, false, 13},
        {"nothing processed", {a, b}, {}, {}, false, 10},
        {"leading gap", {none, a}, {}, {}, false, 11},
        {"accepted past processed", {a, b, c}, {"a"}, {"a", "b", "c"}, false, 13},
        {"rejected but processed", {a, b, c}, {"a", "b", "c"}, {"a"}, false, 13},
        {"failure", {a, b}, {}, {}, true, 10},
    };
    for (const auto &test : cases) {
        ContinuityRig rig;
        auto model = rig.queueModel(rigSongs(20));
        model.loadedSongsCount = 10;
        // Set beforehand so that the check at the end shows the completion clearing it, after a
        // failure as well; a flag left standing would block later appends.
        model.isReplenishing = true;
        rig.seed(model);
        auto event = std::make_shared<CompleteReplenishQueueCurrentPlayEvent>();
        // The completion must carry the current generation, or the bloc drops it as belonging to
        // an older queue.
        event->projectionGeneration = rig.bloc->nativeQueueProjectionGeneration();
        event->start = 10;
        event->sourceIds = test.source;
        // A completion carries either an error or a result; the failed row leaves the result
        // unset.
        if (test.failed) {
            event->error = std::make_exception_ptr(std::runtime_error("host gone"));
        } else {
            event->result = NativeQueueAppendResult{test.processed, test.accepted};
        }
        rig.bloc->add(event);
        rig.run(0);
        EXPECT_EQ(rig.vm().loadedSongsCount, test.expected) << test.name;
        EXPECT_FALSE(rig.vm().isReplenishing) << test.name;
    }
}

// A completion from an earlier queue generation must change nothing, although its result names an
// accepted song that would otherwise raise the count from 5.
TEST(CurrentPlayReplenish, ALateCompletionLeavesANewQueueAlone) {
    ContinuityRig rig;
    auto model = rig.queueModel(rigSongs(20));
    model.loadedSongsCount = 5;
    model.isReplenishing = true;
    rig.seed(model);
    // Read before the new projection begins, because that call moves the generation on and makes
    // this value stale.
    const int stale = rig.bloc->nativeQueueProjectionGeneration();
    rig.bloc->beginNativeQueueProjection();
    auto event = std::make_shared<CompleteReplenishQueueCurrentPlayEvent>();
    event->projectionGeneration = stale;
    event->sourceIds = {QStringLiteral("a")};
    event->result = NativeQueueAppendResult{{QStringLiteral("a")}, {QStringLiteral("a")}};
    rig.bloc->add(event);
    rig.run(0);
    EXPECT_EQ(rig.vm().loadedSongsCount, 5);
    // The flag now speaks for the new queue's append. Were the late completion to clear it, a
    // second append could start beside the running one.
    EXPECT_TRUE(rig.vm().isReplenishing);
}

// With 25 of 60 songs handed over there are 35 left to send, so an addPlay count of zero comes
// from the guard and not from a lack of songs. Each row sets just one of the two conditions, which
// shows that either is enough by itself.
TEST(CurrentPlayReplenish, SkipsWhileAStationPlaysOrAnAppendRuns) {
    struct Case {
        const char *name;
        bool station;
        bool replenishing;
    };
    for (const auto &c : {Case{"station", true, false}, Case{"replenishing", false, true}}) {
        ContinuityRig rig;
        auto model = rig.queueModel(rigSongs(60));
        model.loadedSongsCount = 25;
        model.isReplenishing = c.replenishing;
        if (c.station) {
            model.stationId = QStringLiteral("ra.1");
        }
        rig.seed(model);
        rig.bloc->add(std::make_shared<ReplenishQueueCurrentPlayEvent>());
        rig.run(1'000);
        EXPECT_EQ(rig.peer->count(QStringLiteral("addPlay")), 0) << c.name;
        EXPECT_EQ(rig.vm().loadedSongsCount, 25) << c.name;
    }
}

// A 500-song queue played to its end on the peer: every song reaches the
// host's queue once, in order.
TEST(CurrentPlayReplenish, AFiveHundredSongQueuePlaysToItsEndWithoutALostOrRepeatedSong) {
    ContinuityRig rig;
    const auto songs = rigSongs(500);
    auto model = rig.queueModel(songs);
    model.loadedSongsCount = 25;
    rig.seed(model);
    rig.hostPlays(songs, 25);
    // Finishing song n must bring up song n + 1, so 499 finishes lead from index 0 to index 499.
    // The check inside the loop stops at the first wrong song and names it, where the final
    // comparison would only show that the queues differ.
    for (int played = 0; played < 499; ++played) {
        rig.peer->finishCurrentSong();
        rig.run(300);
        ASSERT_EQ(rig.peer->currentEntry()->id, *songs[static_cast<std::size_t>(played + 1)]->id)
            << "after song " << played;
    }
    EXPECT_EQ(rig.peer->queueIds(), infiniteTestIds(songs));
    EXPECT_EQ(rig.vm().loadedSongsCount, 500);
    EXPECT_EQ(rig.vm().currentPlayModel->current(), 499);
    rig.expectInvariants();
}

// Two separate rules meet here. The setting is stored unless a station plays or a session is
// shared, and playback starts only if the toggle was accepted and the player is stopped. While a
// song plays the setting is therefore stored with no station lookup.
TEST(CurrentPlayInfinite, TheToggleStoresTheSettingAndStartsOnlyWhenStopped) {
    struct Case {
        const char *name;
        PlayerStateType state;
        bool station;
        bool restricted;
        bool stored;
        // Serves for the playStation count too, since each lookup in these cases finds a station
        // and leads to one start.
        int lookups;
    };
    const std::vector<Case> cases{
        {"stopped", PlayerStateType::stop, false, false, true, 1},
        {"playing", PlayerStateType::play, false, false, true, 0},
        {"during a station", PlayerStateType::stop, true, false, false, 0},
        {"shared session", PlayerStateType::stop, false, true, false, 0},
    };
    for (const auto &c : cases) {
        ContinuityRig rig;
        rig.songStations.insert(QStringLiteral("s0"), QStringLiteral("ra.s0"));
        auto model = rig.queueModel(rigSongs(2));
        model.playerStateType = c.state;
        if (c.station) {
            model.stationId = QStringLiteral("ra.9");
        }
        rig.seed(model);
        if (c.restricted) {
            // Even the owner in the loose listening mode is refused, so being the one who steers
            // does not lift the restriction.
            ShareLink link;
            rig.manager.attachSharedSession(QStringLiteral("c"), ControllerMode::listenLoose, link,
                                            SessionRole::Owner);
        }
        rig.bloc->add(std::make_shared<ToggleInfinitePlaybackCurrentPlayEvent>());
        rig.run(1'500);
        EXPECT_EQ(rig.settings.contains(QStringLiteral("infinitePlayback")), c.stored) << c.name;
        EXPECT_EQ(rig.vm().infinitePlayback, c.stored) << c.name;
        EXPECT_EQ(rig.stationLookups.size(), c.lookups) << c.name;
        EXPECT_EQ(rig.peer->count(QStringLiteral("playStation")), c.lookups) << c.name;
    }
}

// The lookup for s0 is made and answered, but without a usable id the start ends there: nothing is
// sent to the peer and the model does not claim to be on a station.
TEST(CurrentPlayInfinite, ASongStationWithoutIdStartsNothing) {
    ContinuityRig rig;
    rig.songStations.insert(QStringLiteral("s0"), QString());
    auto model = rig.queueModel(rigSongs(2));
    model.infinitePlayback = true;
    rig.seed(model);
    rig.bloc->add(std::make_shared<StartInfinitePlaybackCurrentPlayEvent>());
    rig.run(1'000);
    EXPECT_EQ(rig.stationLookups, QStringList{QStringLiteral("s0")});
    EXPECT_EQ(rig.peer->count(QStringLiteral("playStation")), 0);
    EXPECT_FALSE(rig.vm().stationId.has_value());
}

// An endless session: a queue ends on the host and its last song's station
// takes over; every song the player plays is recorded once.
TEST(CurrentPlayInfinite, AnEndlessSessionPlaysOnThroughTheSongStation) {
    ContinuityRig rig;
    const auto songs = rigSongs(3);
    const QStringList stationSongs{QStringLiteral("r0"), QStringLiteral("r1"),
                                   QStringLiteral("r2")};
    rig.peer->stationSongs = stationSongs;
    for (const QString &id : stationSongs) {
        rig.catalogue.insert(id, rigSong(id, QStringLiteral("US") + id.toUpper()));
    }
    rig.songStations.insert(QStringLiteral("s2"), QStringLiteral("ra.s2"));
    auto model = rig.queueModel(songs);
    model.infinitePlayback = true;
    rig.seed(model);
    rig.hostPlays(songs, 3);
    // The first song is noted before anything finishes, so five finishes give six entries.
    QStringList heard{rig.peer->currentEntry()->id};
    // Two finishes stay within the queue, the third ends s2 and lets its station take over with
    // r0, and the last two move on to r1 and r2.
    for (int i = 0; i < 5; ++i) {
        rig.peer->finishCurrentSong();
        rig.run(2'000);
        heard << rig.peer->currentEntry()->id;
    }
    EXPECT_EQ(heard,
              (QStringList{QStringLiteral("s0"), QStringLiteral("s1"), QStringLiteral("s2"),
                           QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2")}));
    EXPECT_EQ(rig.handled(kInfiniteStart), 1);
    EXPECT_EQ(rig.vm().stationId, QStringLiteral("ra.s2"));
    // Once the station has taken over, the model's list holds the station's songs alone: s0 to s2
    // are gone, and r0 to r2 each appear once in the order played.
    QStringList history;
    for (const auto &song : *rig.vm().currentPlayModel->songs()) {
        history << *song->id;
    }
    EXPECT_EQ(history, stationSongs);
    rig.expectInvariants();
}

} // namespace
} // namespace lirva::app::playback::rig
