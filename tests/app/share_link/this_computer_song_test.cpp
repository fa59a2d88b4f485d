/*
 * Checks how thisComputerSongText turns the playing item of a view model into one line of text.
 * The table cases fill in just the item's title and artist and compare the result with an expected
 * optional, so no text and an empty text stay distinct. A separate test covers the calls that
 * carry no item at all.
 */
#include "app/share_link/devices/this_computer_song.h"

#include "app/playback/current_play_view_model.h"

#include <gtest/gtest.h>

namespace lirva::app::share_link {
namespace {

// An unset or blank title gives no text even when the artist is known, while a missing or blank
// artist only drops the dash and what follows it.
struct SongTextCase {
    const char *name;
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> expected;
};

class ThisComputerSongTextTest : public ::testing::TestWithParam<SongTextCase> {};

TEST_P(ThisComputerSongTextTest, NamesTheSongAndItsArtist) {
    const SongTextCase &c = GetParam();
    playback::CurrentPlayViewModel data;
    services::common::NowPlayingItem item;
    item.title = c.title;
    item.artist = c.artist;
    data.nowPlayingItem = item;
    EXPECT_EQ(thisComputerSongText(data), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThisComputerSongTextTest,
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
        // GoogleTest needs these names to be unique and made of letters, digits or underscores.
        return std::string(info.param.name);
    });

TEST(ThisComputerSongText, NothingPlaysWithoutAnItem) {
    EXPECT_EQ(thisComputerSongText(std::nullopt), std::nullopt);
    EXPECT_EQ(thisComputerSongText(playback::CurrentPlayViewModel{}), std::nullopt);
}

} // namespace
} // namespace lirva::app::share_link
