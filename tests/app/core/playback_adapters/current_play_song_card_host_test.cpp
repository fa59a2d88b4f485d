/*
 * Drives the song rows' host against a real current-play bloc and play-control service, with just
 * the scheduler and the two page callbacks under the test's control. Reads of the current song
 * come straight from the bloc, while ratings travel the other way as events that wait until the
 * harness runs. Opening the now-playing page bypasses the bloc and ends in the callbacks, which
 * write to one shared list so their order can be compared.
 */
#include "app/core/playback_adapters/current_play_song_card_host.h"
#include "app/services/common/play_control_service.h"
#include "tests/app/playback/current_play_bloc_harness.h"

#include <gtest/gtest.h>

namespace lirva::app::playback {
namespace {

using components::song::SongCardHost;
using core::playback_adapters::CurrentPlaySongCardHost;
using harness::CurrentPlayBlocHarness;
using harness::harnessSongs;

// The song rows' host over a real current-play bloc and play-control service.
class CurrentPlaySongCardHostTest : public ::testing::Test {
protected:
    // Declaration order matters: the host is built from the bloc and the play-control service, so
    // it comes last and is destroyed first.
    CurrentPlayBlocHarness harness;
    QStringList opened;
    services::common::PlayControlService playControl{
        harness.scheduler,
        {.openRoute = [this] { opened << QStringLiteral("route"); },
         .refreshNative = [this] { opened << QStringLiteral("refresh"); }}};
    CurrentPlaySongCardHost host{*harness.bloc, playControl, {}};
};

TEST_F(CurrentPlaySongCardHostTest, CurrentSongAndChangesComeFromTheBloc) {
    int changes = 0;
    QObject::connect(&host, &SongCardHost::currentPlayChanged, &host, [&changes] { ++changes; });
    const auto songs = harnessSongs(3);
    // Play starts at index 1 of s0, s1, s2, hence s1 below.
    harness.play(songs, 1);
    EXPECT_GT(changes, 0);
    ASSERT_TRUE(host.hasCurrentPlay());
    ASSERT_NE(host.currentSong(), nullptr);
    EXPECT_EQ(host.currentSong()->id, QStringLiteral("s1"));
}

TEST_F(CurrentPlaySongCardHostTest, RatingsOfTheCurrentSongBecomeBlocEvents) {
    const auto songs = harnessSongs(2);
    harness.play(songs);
    host.setCurrentSongRating(1);
    host.dislikeCurrentSong(songs[0]);
    // The host's calls just queue events; this run lets the bloc handle them.
    harness.run(0);
    EXPECT_EQ(harness.handled(QStringLiteral("SetCurrentSongRatingCurrentPlayEvent")), 1);
    EXPECT_EQ(harness.handled(QStringLiteral("DislikeSongCurrentPlayEvent")), 1);
}

TEST_F(CurrentPlaySongCardHostTest, OpeningNowPlayingGoesThroughThePlayControlService) {
    host.openNowPlaying();
    EXPECT_EQ(opened, QStringList{QStringLiteral("route")});
    // The route opens within the call, but the native refresh is scheduled and shows up once the
    // clock has moved on by 16.
    harness.run(16);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("route"), QStringLiteral("refresh")}));
}

TEST_F(CurrentPlaySongCardHostTest, WithoutFiltersTheSongAloneDecides) {
    EXPECT_TRUE(host.isPlayable(*harnessSongs(1)[0]));
    apple::SongPtr elsewhere = harnessSongs(1)[0];
    elsewhere->currentStoreFront = QStringLiteral("gb");
    EXPECT_FALSE(host.isPlayable(*elsewhere));
    bool asked = false;
    // The filter refuses a song of the kind accepted in the first line, so the false below is the
    // filter's answer.
    CurrentPlaySongCardHost filtered(*harness.bloc, playControl,
                                     {.isPlayable = [&asked](const apple::Song &) {
                                         asked = true;
                                         return false;
                                     }});
    EXPECT_FALSE(filtered.isPlayable(*harnessSongs(1)[0]));
    EXPECT_TRUE(asked);
}

} // namespace
} // namespace lirva::app::playback
