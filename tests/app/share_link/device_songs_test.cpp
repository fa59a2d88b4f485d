/*
 * Checks the text that names the song playing on a device. currentPlaySongText takes the title and
 * artist from the player's item when there is one, and otherwise from the current song of the
 * queue. Without a usable title there is no text at all, whatever the artist is.
 */
#include "app/share_link/devices/device_songs.h"

#include "app/playback/current_play_view_model.h"
#include "tests/app/playback/current_play_bloc_harness.h"

#include <gtest/gtest.h>

namespace lirva::app::share_link {
namespace {

struct SongTextCase {
    const char *name;
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> expected;
};

class CurrentPlaySongTextTest : public ::testing::TestWithParam<SongTextCase> {};

// Only the player's item is filled and the queue stays unset, so a row without a title has nothing
// to fall back on.
TEST_P(CurrentPlaySongTextTest, NamesTheSongAndItsArtist) {
    const SongTextCase &c = GetParam();
    playback::CurrentPlayViewModel data;
    services::common::NowPlayingItem item;
    item.title = c.title;
    item.artist = c.artist;
    data.nowPlayingItem = item;
    EXPECT_EQ(currentPlaySongText(data), c.expected);
}

// Both texts are trimmed before they are judged: "  Song " and " Artist  " give "Song — Artist",
// and an artist of spaces leaves out the dash as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentPlaySongTextTest,
    ::testing::Values(
        SongTextCase{"SongAndArtist", QStringLiteral("Song"), QStringLiteral("Artist"),
                     QStringLiteral("Song — Artist")},
        SongTextCase{"TrimmedTexts", QStringLiteral("  Song "), QStringLiteral(" Artist  "),
                     QStringLiteral("Song — Artist")},
        SongTextCase{"SongAlone", QStringLiteral("Song"), std::nullopt, QStringLiteral("Song")},
        SongTextCase{"BlankArtist", QStringLiteral("Song"), QStringLiteral("  "),
                     QStringLiteral("Song")},
        SongTextCase{"NoTitle", std::nullopt, QStringLiteral("Artist"), std::nullopt},
        SongTextCase{"BlankTitle", QStringLiteral(" "), QStringLiteral("Artist"), std::nullopt}),
    [](const ::testing::TestParamInfo<SongTextCase> &info) {
        return std::string(info.param.name);
    });

// A missing view model and one with neither item nor queue both give no text.
TEST(CurrentPlaySongText, NothingPlaysWithoutAnItem) {
    EXPECT_EQ(currentPlaySongText(std::nullopt), std::nullopt);
    EXPECT_EQ(currentPlaySongText(playback::CurrentPlayViewModel{}), std::nullopt);
}

// A bloc that mirrors another device has no player item: the queue's
// current song names what plays there; the player's item wins where both
// are.
TEST(CurrentPlaySongText, WithoutAPlayerItemTheQueuesCurrentSongNamesIt) {
    std::vector<apple::SongPtr> songs{playback::harness::harnessSong(QStringLiteral("s0")),
                                      playback::harness::harnessSong(QStringLiteral("s1"))};
    songs[1]->attributes->artistName = QStringLiteral("Artist");
    playback::CurrentPlayViewModel data;
    // Index 1 makes s1 the current song; s0 is there to show that the index is used and not simply
    // the first entry.
    data.currentPlayModel = playback::CurrentPlayModel(QStringLiteral("Queue"),
                                                       playback::CurrentPlayModel::Args{1, songs});
    EXPECT_EQ(currentPlaySongText(data), QStringLiteral("Song s1 — Artist"));
    services::common::NowPlayingItem item;
    item.title = QStringLiteral("Native");
    data.nowPlayingItem = item;
    // The item has no artist, and the queue's "Artist" is not borrowed for it: the two sources are
    // not mixed.
    EXPECT_EQ(currentPlaySongText(data), QStringLiteral("Native"));
}

} // namespace
} // namespace lirva::app::share_link
