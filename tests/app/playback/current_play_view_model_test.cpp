/*
 * Builds player view models and derives successors with copyWith, which takes a Changes value and
 * a clock and returns the result, leaving its source as it was. A field left unset in Changes
 * keeps its old value, so going back to null takes a separate clear flag. Times come from a
 * virtual scheduler that moves only on advance, which makes stamps and elapsed values exact. The
 * last tests cover values read from a model and the version counter of the state around it.
 */
#include "app/playback/current_play_view_model.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::app::playback {
namespace {

using Changes = CurrentPlayViewModel::Changes;

TEST(CurrentPlayViewModel, LoadingStartIsStampedOncePerSong) {
    utils::VirtualScheduler clock(1'000'000);
    CurrentPlayViewModel model;
    Changes toA;
    toA.loadingSongCatalogId = QStringLiteral("A");
    model = model.copyWith(toA, clock);
    EXPECT_EQ(model.loadingSongStartedAt, 1'000'000);
    clock.advance(500);
    // Naming the same song again at 1'000'500 must not restamp it, or repeated updates would keep
    // pushing the loading start forward.
    model = model.copyWith(toA, clock);
    EXPECT_EQ(model.loadingSongStartedAt, 1'000'000);
    Changes toB;
    toB.loadingSongCatalogId = QStringLiteral("B");
    model = model.copyWith(toB, clock);
    EXPECT_EQ(model.loadingSongStartedAt, 1'000'500);
    Changes clear;
    // The clear flag wins over a value in the same Changes: the 7 is dropped and the stamp goes
    // with the id.
    clear.loadingSongStartedAt = 7;
    clear.clearLoadingSongCatalogId = true;
    model = model.copyWith(clear, clock);
    EXPECT_EQ(model.loadingSongCatalogId, std::nullopt);
    EXPECT_EQ(model.loadingSongStartedAt, std::nullopt);
}

TEST(CurrentPlayViewModel, StopwatchStartsWhenPlayBegins) {
    utils::VirtualScheduler clock;
    CurrentPlayViewModel paused;
    paused.playerStateType = PlayerStateType::pause;
    Changes play;
    play.playerStateType = PlayerStateType::play;
    const auto playing = paused.copyWith(play, clock);
    // Fatal on failure, because the lines below dereference the stopwatch.
    ASSERT_TRUE(playing.remoteElapsedClock);
    clock.advance(2500);
    EXPECT_EQ(playing.remoteElapsedClock->elapsedMs(), 2500);
    // Play onto play carries the running stopwatch over, so the 2500 ms counted so far are kept.
    const auto stillPlaying = playing.copyWith(play, clock);
    EXPECT_EQ(stillPlaying.remoteElapsedClock, playing.remoteElapsedClock);
    Changes reset;
    reset.resetRemoteElapsedClock = true;
    EXPECT_NE(stillPlaying.copyWith(reset, clock).remoteElapsedClock, playing.remoteElapsedClock);
    // The stopwatch is no part of equality.
    EXPECT_EQ(stillPlaying.copyWith(reset, clock), stillPlaying);
}

TEST(CurrentPlayViewModel, OnlyClearFlagsSetNull) {
    utils::VirtualScheduler clock;
    CurrentPlayViewModel model;
    model.stationId = QStringLiteral("ra.1");
    model.stationTitle = QStringLiteral("Radio");
    model.stationSearchSkippedCount = 2;
    model.pendingSeekPosition = 4.0;
    model.resolvingNativeSongId = QStringLiteral("n");
    EXPECT_EQ(model.copyWith({}, clock), model);
    EXPECT_TRUE(model.isSearchingStationSong());
    Changes search;
    // Ends only the search: the skipped count of 2 goes, while the station stays.
    search.clearStationSongSearch = true;
    const auto searched = model.copyWith(search, clock);
    EXPECT_EQ(searched.stationSearchSkippedCount, std::nullopt);
    EXPECT_EQ(searched.stationId, QStringLiteral("ra.1"));
    Changes all;
    all.clearStationPlayback = true;
    all.clearPendingSeekPosition = true;
    all.clearResolvingNativeSong = true;
    const auto cleared = model.copyWith(all, clock);
    EXPECT_FALSE(cleared.isStationPlayback());
    EXPECT_EQ(cleared.stationTitle, std::nullopt);
    EXPECT_EQ(cleared.pendingSeekPosition, std::nullopt);
    EXPECT_EQ(cleared.resolvingNativeSongId, std::nullopt);
}

TEST(CurrentPlayViewModel, ShowControlNeedsACurrentSong) {
    auto song = std::make_shared<apple::Song>();
    song->id = QStringLiteral("a");
    CurrentPlayViewModel model;
    model.currentPlayModel = CurrentPlayModel(std::nullopt, {0, std::vector<apple::SongPtr>{song}});
    // The player state is still unset here, which counts differently from an explicit none.
    EXPECT_TRUE(model.showControl());
    model.playerStateType = PlayerStateType::none;
    EXPECT_FALSE(model.showControl());
    model.playerStateType = PlayerStateType::pause;
    model.showControlPanel = false;
    EXPECT_FALSE(model.showControl());
}

TEST(CurrentPlayViewModel, MapHasExactlyItsKeys) {
    CurrentPlayViewModel model;
    model.repeatState = RepeatState::all;
    model.shuffleState = ShuffleState::shuffle;
    const auto map = model.toMap();
    // Checked as a total, so a key added to or dropped from toMap fails here.
    EXPECT_EQ(map.size(), 10U);
    EXPECT_EQ(map["repeatState"], "all");
    EXPECT_EQ(map["shuffleState"], "shuffle");
    // An unset field is written as a null entry, not left out.
    EXPECT_TRUE(map["stationId"].is_null());
    EXPECT_EQ(model.toString(),
              QStringLiteral("CurrentPlayViewModel: l=null} playerStateType=null"));
}

TEST(CurrentPlayState, CopiesCountVersions) {
    const CurrentPlayState first(0, true, CurrentPlayViewModel{}, {});
    // The copy's version is its source's plus one, 0 to 1, while loading takes the value passed.
    const auto next = first.copyWithoutError(std::nullopt, false);
    EXPECT_EQ(next.version(), 1);
    EXPECT_FALSE(next.isLoading());
}

} // namespace
} // namespace lirva::app::playback
