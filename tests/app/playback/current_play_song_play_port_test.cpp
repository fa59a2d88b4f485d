// The playback port against the scriptable "/music" peer: a list and the
// tapped song become one queue from that song, with its options.
#include "app/playback/current_play_song_play_port.h"
#include "tests/app/playback/current_play_playback_fixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace lirva::app::playback::harness {
namespace {

using services::common::ShuffleState;

// The port over the fixture's bloc, counting the openings of now playing.
struct PortBed {
    // With withBloc false the port is handed a null bloc, yet the asking is still counted, so a
    // test can tell "asked and got none" from "did not ask".
    explicit PortBed(bool withBloc = true)
        : port({.bloc = [this, withBloc]() -> std::shared_ptr<CurrentPlayBloc> {
                    ++blocAsked;
                    if (!withBloc) {
                        return nullptr;
                    }
                    // The fixture keeps ownership of the bloc. The empty deleter lets the port
                    // hold a shared_ptr without deleting it when the last copy goes.
                    return {f.bloc.get(), [](CurrentPlayBloc *) {}};
                },
                .openNowPlaying = [this]() { ++opened; },
                .scheduler = f.scheduler}) {}

    // Stands before port because members are built in declaration order: the port takes
    // f.scheduler when it is constructed, and it is destroyed before the fixture and the counters
    // its callbacks touch.
    CurrentPlayPlaybackFixture f;
    int blocAsked = 0;
    int opened = 0;
    CurrentPlaySongPlayPort port;
};

// A song without an id becomes an empty string, so the result keeps the length and positions of
// the list.
QStringList portIds(const std::vector<apple::SongPtr> &songs) {
    QStringList ids;
    for (const auto &song : songs) {
        ids << song->id.value_or(QString());
    }
    return ids;
}

// One row: what the port is given, then the queue and shuffle state expected from it. The field
// played is compared with the whole trace line, ids in order.
struct PortCase {
    const char *name;
    // The tapped song's index in the list; none: no song was tapped.
    std::optional<int> tapped;
    // The model's own current index.
    std::optional<int> current;
    bool shuffle;
    QString played;
    QString currentSong;
    ShuffleState shuffleState;
};

// The case's name in failure messages.
void PrintTo(const PortCase &c, std::ostream *out) {
    *out << c.name;
}

class CurrentPlaySongPlayPortTable : public ::testing::TestWithParam<PortCase> {};

// The expected queue is the list rotated to its starting song. With s0 to s3 and index 2 tapped,
// it runs s2, s3 to the end and wraps round to s0, s1.
TEST_P(CurrentPlaySongPlayPortTable, PlaysTheListFromTheTappedSong) {
    const PortCase &c = GetParam();
    PortBed bed;
    const std::vector<apple::SongPtr> songs = harnessSongs(4);
    // A null song means that nothing was tapped, and the start then falls to the model's current
    // index, or to the first song if that is unset too.
    bed.port.playSongs(
        CurrentPlayModel(QStringLiteral("Album"), {.current = c.current, .songs = songs}),
        c.tapped ? songs[static_cast<std::size_t>(*c.tapped)] : nullptr, {.shuffle = c.shuffle});
    bed.f.run(1'500);
    const auto plays = bed.f.callsOf(QStringLiteral("play"));
    // The next check reads just the first trace line, so this count is what rules out a second
    // play.
    ASSERT_EQ(plays.size(), 1U);
    // value(0) gives an empty string when no line matches, so a missing play fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(bed.f.trace().filter(QStringLiteral("play ")).value(0), c.played);
    ASSERT_TRUE(bed.f.model().currentSong());
    EXPECT_EQ(bed.f.model().currentSong()->id, c.currentSong);
    EXPECT_EQ(bed.f.model().name(), QStringLiteral("Album"));
    EXPECT_EQ(bed.f.data().shuffleState, c.shuffleState);
    EXPECT_EQ(bed.opened, 0);
    bed.f.expectInvariants();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentPlaySongPlayPortTable,
    ::testing::Values(
        PortCase{"TheTappedSongStarts", 2, std::nullopt, false, QStringLiteral("play s2,s3,s0,s1"),
                 QStringLiteral("s2"), ShuffleState::none},
        PortCase{"TheFirstTappedSong", 0, std::nullopt, false, QStringLiteral("play s0,s1,s2,s3"),
                 QStringLiteral("s0"), ShuffleState::none},
        PortCase{"WithoutATapTheModelsCurrentSong", std::nullopt, 1, false,
                 QStringLiteral("play s1,s2,s3,s0"), QStringLiteral("s1"), ShuffleState::none},
        PortCase{"WithoutATapOrCurrentTheFirstSong", std::nullopt, std::nullopt, false,
                 QStringLiteral("play s0,s1,s2,s3"), QStringLiteral("s0"), ShuffleState::none},
        // The fake rules shuffle by reversing: s3 s2 s1 s0, then from s2.
        PortCase{"ShuffledFromTheTappedSong", 2, std::nullopt, true,
                 QStringLiteral("play s2,s1,s0,s3"), QStringLiteral("s2"), ShuffleState::shuffle}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CurrentPlaySongPlayPort, NowPlayingOpensOnTheNextTurnOnceTheListIsHandedOver) {
    PortBed bed;
    bed.port.playSongs(CurrentPlayModel(QStringLiteral("Album"), {.songs = harnessSongs(2)}),
                       nullptr, {.openNowPlaying = true});
    // The opening is deferred: it has not happened when playSongs() returns, and advance(0) is
    // enough to run it.
    EXPECT_EQ(bed.opened, 0);
    bed.f.scheduler.advance(0);
    EXPECT_EQ(bed.opened, 1);
    bed.f.run(1'500);
    // The longer run covers the rest of the start, so a second opening during playback would show
    // here.
    EXPECT_EQ(bed.opened, 1);
    EXPECT_EQ(portIds(bed.f.model().copySongs()), (QStringList{"s0", "s1"}));
}

TEST(CurrentPlaySongPlayPort, AListWithoutSongsOrABlocPlaysNothingAndOpensNothing) {
    PortBed empty;
    empty.port.playSongs(CurrentPlayModel(QStringLiteral("Album"), {.songs = std::nullopt}),
                         nullptr, {.openNowPlaying = true});
    empty.port.playSongs(
        CurrentPlayModel(QStringLiteral("Album"), {.songs = std::vector<apple::SongPtr>{}}),
        nullptr, {.openNowPlaying = true});
    empty.f.run(100);
    // Neither an unset song list nor an empty one gets as far as asking for the bloc.
    EXPECT_EQ(empty.blocAsked, 0);
    EXPECT_TRUE(empty.f.callsOf(QStringLiteral("play")).empty());
    EXPECT_EQ(empty.opened, 0);

    PortBed gone(false);
    gone.port.playSongs(CurrentPlayModel(QStringLiteral("Album"), {.songs = harnessSongs(2)}),
                        nullptr, {.openNowPlaying = true});
    gone.f.run(100);
    // Here the list has songs, so the bloc is asked for once, and its absence also stops now
    // playing from opening.
    EXPECT_EQ(gone.blocAsked, 1);
    EXPECT_TRUE(gone.f.callsOf(QStringLiteral("play")).empty());
    EXPECT_EQ(gone.opened, 0);
}

// With shuffle on, tapping a song near the current one of the same list only
// moves the system player; a row of the current queue itself restarts it
// from that row.
TEST(CurrentPlaySongPlayPort, ARowOfTheCurrentQueueRestartsItWhereAListOnlyMoves) {
    for (const bool fromCurrentQueue : {false, true}) {
        PortBed bed;
        // Shuffle comes from the saved setting here, not from an option of the call. Reversing
        // gives s3 s2 s1 s0, and starting from s0 makes it s0 s3 s2 s1.
        bed.f.settings.shuffle = 1;
        const std::vector<apple::SongPtr> songs = harnessSongs(4);
        bed.port.playSongs(CurrentPlayModel(QStringLiteral("Album"), {.songs = songs}), songs[0]);
        bed.f.run(1'500);
        ASSERT_EQ(bed.f.queueIds(), (QStringList{"s0", "s3", "s2", "s1"}));
        // Drops the calls of the first start, so the counts below belong to the second tap alone.
        bed.f.clear();
        // Same list and same song in both rounds. s3 directly follows s0 in the shuffled queue,
        // and the option alone decides between goTo and play.
        bed.port.playSongs(CurrentPlayModel(QStringLiteral("Album"), {.songs = songs}), songs[3],
                           {.fromCurrentQueue = fromCurrentQueue});
        bed.f.run(1'500);
        EXPECT_EQ(bed.f.callsOf(QStringLiteral("goTo")).size(), fromCurrentQueue ? 0U : 1U)
            << bed.f.traceText().toStdString();
        EXPECT_EQ(bed.f.callsOf(QStringLiteral("play")).size(), fromCurrentQueue ? 1U : 0U)
            << bed.f.traceText().toStdString();
        ASSERT_TRUE(bed.f.model().currentSong());
        EXPECT_EQ(bed.f.model().currentSong()->id, QStringLiteral("s3"));
        bed.f.expectInvariants();
    }
}

} // namespace
} // namespace lirva::app::playback::harness
