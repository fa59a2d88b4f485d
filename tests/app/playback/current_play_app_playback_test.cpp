// The listening rules current play applies by itself: what plays, the
// shuffled order and the order for a start song.
#include "app/playback/current_play_app_playback.h"
#include "tests/app/playback/current_play_bloc_harness.h"
#include "tests/support/run_task.h"
#include "utils/random_source.h"

#include <gtest/gtest.h>

namespace lirva::app::playback::harness {
namespace {

// Always the lowest pick: a shuffle that moves each last song to the front.
class AppPlaybackFixedRandom final : public utils::RandomSource {
public:
    double nextUnit() override { return 0.0; }
};

QString appPlaybackIds(const std::vector<apple::SongPtr> &songs) {
    QStringList ids;
    for (const auto &song : songs) {
        ids << song->id.value_or(QString());
    }
    return ids.join(QLatin1Char(','));
}

std::vector<apple::SongPtr> appPlaybackQueue() {
    auto songs = harnessSongs(5);
    songs[1] = songs[1]->withRating(-1);                // disliked
    songs[3]->currentStoreFront = QStringLiteral("de"); // another storefront
    return songs;
}

TEST(CurrentPlayAppPlayback, OnlyUsableSongsThatAreNotDislikedPlay) {
    CurrentPlayBasicSongRules rules(std::make_shared<AppPlaybackFixedRandom>());
    const auto songs = appPlaybackQueue();
    EXPECT_EQ(appPlaybackIds(rules.goodSongs(songs)), QStringLiteral("s0,s2,s4"));
    const bool expected[] = {true, false, true, false, true};
    for (std::size_t i = 0; i < songs.size(); ++i) {
        EXPECT_EQ(rules.canPlayCurrentSong(songs[i], songs), expected[i]) << i;
    }
}

TEST(CurrentPlayAppPlayback, AShufflePutsThePlayableSongsFirst) {
    CurrentPlayBasicSongRules rules(std::make_shared<AppPlaybackFixedRandom>());
    const auto shuffled = rules.shuffle(appPlaybackQueue());
    ASSERT_EQ(shuffled.size(), 5U);
    QStringList firstThree;
    for (int i = 0; i < 3; ++i) {
        firstThree << *shuffled[static_cast<std::size_t>(i)]->id;
    }
    firstThree.sort();
    EXPECT_EQ(firstThree.join(QLatin1Char(',')), QStringLiteral("s0,s2,s4"));
}

TEST(CurrentPlayAppPlayback, TheStartSongLeadsAndSongsThatCannotPlayTrail) {
    CurrentPlayBasicSongRules rules(std::make_shared<AppPlaybackFixedRandom>());
    const auto songs = appPlaybackQueue();
    const auto sorted = test::runTask(rules.sortSongsAudioAsync(songs, songs[2]));
    EXPECT_EQ(appPlaybackIds(sorted), QStringLiteral("s2,s4,s0,s3,s1"));
    // Without hooks nothing is cached and a dislike is not sent anywhere.
    EXPECT_TRUE(test::runTask(rules.cachedSongsByIsrcAsync({QStringLiteral("USS0")})).empty());
}

} // namespace
} // namespace lirva::app::playback::harness
