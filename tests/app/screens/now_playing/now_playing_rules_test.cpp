/*
 * Checks the now-playing page's decisions on plain values: the arrangement for a given space, the
 * artwork's edge, the order and position shown for a queue, the artist line, what a tapped row
 * plays and which source a queue leads back to. Most rules run over a table of cases whose names
 * label the results. The queues come from rulesQueue, which fills a CurrentPlayModel with numbered
 * songs from rulesSong, so an expected index or title can be read straight off a row. No widget is
 * built and no clock runs: a rule is called and its result compared.
 */
#include "app/apple/song/song_attributes.h"
#include "app/playback/current_play_view_model.h"
#include "app/screens/now_playing/now_playing_rules.h"

#include <gtest/gtest.h>

namespace lirva::app::screens::now_playing {
namespace {

using playback::CurrentPlayModel;

// The index can be read back from the id, the title and the ISRC: 3 gives "s3", "Song 3" and
// "GBRUL0000003", padded with zeros to seven digits. Two calls with one index give two separate
// objects, so a comparison by pointer must take its song from the queue itself.
apple::SongPtr rulesSong(int index) {
    auto song = std::make_shared<apple::Song>();
    song->id = QStringLiteral("s%1").arg(index);
    auto &attributes = song->attributes.emplace();
    attributes.name = QStringLiteral("Song %1").arg(index);
    attributes.isrc = QStringLiteral("GBRUL%1").arg(index, 7, 10, QChar(u'0'));
    attributes.durationInMillis = 200000;
    attributes.playParams.emplace();
    return song;
}

// The current index goes into the model unchecked. Cases rely on that to hand the rules an index
// past the end, a negative one or none at all.
CurrentPlayModel rulesQueue(int count, std::optional<int> current,
                            std::optional<QString> sourceId = std::nullopt,
                            std::optional<playback::ResourceList> resources = std::nullopt) {
    std::vector<apple::SongPtr> songs;
    for (int i = 0; i < count; ++i) {
        songs.push_back(rulesSong(i));
    }
    return CurrentPlayModel(QStringLiteral("Queue"), {.current = current,
                                                      .songs = std::move(songs),
                                                      .sourceId = std::move(sourceId),
                                                      .resources = std::move(resources)});
}

// The screen and the window are separate arguments of the rule, so a row can move one limit while
// the other size stays put.
struct LayoutCase {
    const char *name;
    QSize screen;
    QSize window;
    CurrentPlayLayout expected;
};

class NowPlayingLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(NowPlayingLayoutTest, ChoosesTheArrangementForTheSpace) {
    const auto &c = GetParam();
    EXPECT_EQ(currentPlayLayoutFor(c.screen, c.window), c.expected) << c.name;
}

// Wide starts at exactly 980 by 620, and one pixel less either way gives the single arrangement.
// The 619 row keeps its 980 by 700 window, so the drop comes from the first size alone. The old
// landscape form takes 440 by 300 but neither 441 by 300 nor 400 by 700, which is taller than it
// is wide.
INSTANTIATE_TEST_SUITE_P(
    Layouts, NowPlayingLayoutTest,
    ::testing::Values(
        LayoutCase{"wide_at_980x620", {980, 620}, {980, 700}, CurrentPlayLayout::wide},
        LayoutCase{"width_979_is_not_wide", {979, 620}, {979, 700}, CurrentPlayLayout::single},
        LayoutCase{"height_619_is_not_wide", {980, 619}, {980, 700}, CurrentPlayLayout::single},
        LayoutCase{"large_landscape_window", {1440, 836}, {1440, 900}, CurrentPlayLayout::wide},
        LayoutCase{"portrait_window", {600, 900}, {600, 1000}, CurrentPlayLayout::single},
        LayoutCase{"mobile_landscape", {440, 300}, {440, 360}, CurrentPlayLayout::legacyLandscape},
        LayoutCase{"mobile_portrait", {400, 700}, {400, 760}, CurrentPlayLayout::single},
        LayoutCase{"landscape_441_wide", {441, 300}, {441, 360}, CurrentPlayLayout::single}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NowPlayingHeaderSizes, SingleHeaderLiesOnItsSideFrom600) {
    EXPECT_TRUE(currentPlaySingleHeaderLandscape(600));
    EXPECT_FALSE(currentPlaySingleHeaderLandscape(599));
}

// An empty height stands for a place that puts no limit on the artwork's height.
struct EdgeCase {
    const char *name;
    int width;
    std::optional<int> height;
    bool landscape;
    bool showStatus;
    int expected;
};

class NowPlayingArtworkEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(NowPlayingArtworkEdgeTest, SizesTheArtwork) {
    const auto &c = GetParam();
    EXPECT_EQ(currentPlayArtworkEdge(c.width, c.height, c.landscape, c.showStatus), c.expected)
        << c.name;
}

// In portrait 400 gives 300, three quarters of the width. In landscape the status line costs 80
// pixels at a height of 700, 332 against 252, and 180 is the floor for both a narrow width and a
// low height. The last row has height to spare, so there the width of 400 holds the edge to 213.
INSTANTIATE_TEST_SUITE_P(
    Edges, NowPlayingArtworkEdgeTest,
    ::testing::Values(EdgeCase{"portrait_400", 400, std::nullopt, false, false, 300},
                      EdgeCase{"landscape_floor_300", 300, std::nullopt, true, false, 180},
                      EdgeCase{"height_700_with_status", 1000, 700, true, true, 252},
                      EdgeCase{"height_700_without_status", 1000, 700, true, false, 332},
                      EdgeCase{"height_500_floor", 1000, 500, true, false, 180},
                      EdgeCase{"width_bounds_apply", 400, 2000, true, false, 213}),
    [](const auto &info) { return std::string(info.param.name); });

// The expected list holds indexes into the queue in display order, without the current song.
struct RingCase {
    const char *name;
    int count;
    std::optional<int> current;
    bool station;
    std::vector<int> expected;
};

class NowPlayingRingTest : public ::testing::TestWithParam<RingCase> {};

TEST_P(NowPlayingRingTest, OrdersTheQueue) {
    const auto &c = GetParam();
    const CurrentPlayModel queue = rulesQueue(c.count, c.current);
    EXPECT_EQ(currentPlayQueueDisplayIndexes(&queue, c.station), c.expected) << c.name;
}

// A normal queue starts after the current song and wraps: with 5 songs and current 3 it shows 4,
// 0, 1, 2. A missing, negative or too large index counts as 0 and is not clamped to the end, so 7
// gives 1, 2, 3, 4. A station runs backwards instead: current 3 of 4 shows 2, 1, 0, and current 0
// wraps to 3, 2, 1.
INSTANTIATE_TEST_SUITE_P(
    Rings, NowPlayingRingTest,
    ::testing::Values(RingCase{"wraps_after_the_end", 5, 3, false, {4, 0, 1, 2}},
                      RingCase{"current_out_of_range", 5, 7, false, {1, 2, 3, 4}},
                      RingCase{"current_missing", 5, std::nullopt, false, {1, 2, 3, 4}},
                      RingCase{"current_negative", 5, -2, false, {1, 2, 3, 4}},
                      RingCase{"last_song_current", 4, 3, false, {0, 1, 2}},
                      RingCase{"one_song", 1, 0, false, {}},
                      RingCase{"station_history_newest_first", 4, 3, true, {2, 1, 0}},
                      RingCase{"station_history_first_current", 4, 0, true, {3, 2, 1}},
                      RingCase{"station_only_current", 1, 0, true, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Unlike the display order, the position clamps an index past the end: 9 in a queue of 5 reads "5
// / 5". A missing index reads as the first song, and a null model as "0 / 0".
TEST(NowPlayingQueuePosition, HoldsThePositionInTheQueue) {
    const CurrentPlayModel one = rulesQueue(1, 0);
    EXPECT_EQ(currentPlayQueuePosition(&one), QStringLiteral("1 / 1"));
    const CurrentPlayModel five = rulesQueue(5, 9);
    EXPECT_EQ(currentPlayQueuePosition(&five), QStringLiteral("5 / 5"));
    const CurrentPlayModel missing = rulesQueue(5, std::nullopt);
    EXPECT_EQ(currentPlayQueuePosition(&missing), QStringLiteral("1 / 5"));
    EXPECT_EQ(currentPlayQueuePosition(nullptr), QStringLiteral("0 / 0"));
}

struct ArtistLineCase {
    const char *name;
    // The now-playing item's "isPreview"; none: no item.
    std::optional<std::optional<bool>> isPreview;
    const char *artist;
    const char *expected;
};

class NowPlayingArtistLineTest : public ::testing::TestWithParam<ArtistLineCase> {};

TEST_P(NowPlayingArtistLineTest, SaysSoFirstWhileAPreviewPlays) {
    const auto &c = GetParam();
    playback::CurrentPlayViewModel vm;
    // Testing the outer optional decides whether there is an item; the inner one, possibly empty,
    // is then copied into it.
    if (c.isPreview) {
        services::common::NowPlayingItem item;
        item.isPreview = *c.isPreview;
        vm.nowPlayingItem = item;
    }
    EXPECT_EQ(currentPlayArtistLine(&vm, QString::fromUtf8(c.artist), QStringLiteral("Preview")),
              QString::fromUtf8(c.expected));
}

// "notSaid" passes an empty std::optional<bool>, which fills the outer optional with an empty
// inner one: an item that does not say whether it is a preview. "noItem" passes std::nullopt,
// which leaves the outer one empty. Both show the plain artist. A preview with no artist drops the
// separator too.
INSTANTIATE_TEST_SUITE_P(
    Cases, NowPlayingArtistLineTest,
    ::testing::Values(
        ArtistLineCase{"preview", std::optional<bool>(true), "Harbor Lights",
                       "Preview · Harbor Lights"},
        ArtistLineCase{"previewWithoutArtist", std::optional<bool>(true), "", "Preview"},
        ArtistLineCase{"wholeSong", std::optional<bool>(false), "Harbor Lights", "Harbor Lights"},
        ArtistLineCase{"notSaid", std::optional<bool>(), "Harbor Lights", "Harbor Lights"},
        ArtistLineCase{"noItem", std::nullopt, "Harbor Lights", "Harbor Lights"}),
    [](const ::testing::TestParamInfo<ArtistLineCase> &info) { return info.param.name; });

TEST(NowPlayingArtistLine, WithoutAViewModelIsTheArtist) {
    EXPECT_EQ(currentPlayArtistLine(nullptr, QStringLiteral("Ayla"), QStringLiteral("Preview")),
              QStringLiteral("Ayla"));
}

// The last argument tells whether a remote queue is being steered. On a station without it, the
// tapped song becomes a queue of its own, named after the song and current at 0. With it, the four
// songs stay and the current index moves from 3 to 1, the tapped song's place.
TEST(NowPlayingSelection, StationRowsPlayAloneOrMoveTheRemoteQueue) {
    playback::CurrentPlayViewModel vm;
    vm.currentPlayModel = rulesQueue(4, 3);
    const apple::SongPtr tapped = (*vm.currentPlayModel->songs())[1];
    // No station: the queue as it is.
    EXPECT_EQ(currentPlaySelectionModel(vm, tapped, false), *vm.currentPlayModel);
    vm.stationId = QStringLiteral("ra.123");
    const CurrentPlayModel alone = currentPlaySelectionModel(vm, tapped, false);
    ASSERT_TRUE(alone.songs());
    ASSERT_EQ(alone.songs()->size(), 1U);
    EXPECT_EQ(alone.songs()->front(), tapped);
    EXPECT_EQ(alone.current(), 0);
    EXPECT_EQ(alone.name(), QStringLiteral("Song 1"));
    const CurrentPlayModel moved = currentPlaySelectionModel(vm, tapped, true);
    EXPECT_EQ(moved.current(), 1);
    EXPECT_EQ(moved.songs()->size(), 4U);
}

// An empty kind means that the queue leads nowhere, and then the query is not looked at.
struct SourceCase {
    const char *name;
    std::optional<QString> sourceId;
    bool resources;
    std::optional<CurrentPlaySource::Kind> kind;
    QString query;
};

class NowPlayingSourceTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(NowPlayingSourceTest, LeadsToTheSource) {
    const auto &c = GetParam();
    std::optional<playback::ResourceList> resources;
    if (c.resources) {
        resources = playback::ResourceList{std::make_shared<apple::Song>()};
    }
    const auto source = currentPlaySourceOf(rulesQueue(3, 0, c.sourceId, resources));
    ASSERT_EQ(source.has_value(), c.kind.has_value()) << c.name;
    if (source) {
        EXPECT_EQ(source->kind, *c.kind) << c.name;
        EXPECT_EQ(source->query, c.query) << c.name;
        // A search keeps its words in the query, so its id is left unchecked; the other kinds must
        // hand the source id on unchanged.
        if (c.kind != CurrentPlaySource::Kind::search) {
            EXPECT_EQ(source->id, *c.sourceId);
        }
    }
}

using Kind = CurrentPlaySource::Kind;
// The form of the id picks the kind, and a search takes its query from what follows the "&". "mix"
// and "radio" are both unknown ids, but the resource list handed along with "mix" makes it a
// playlist, while "radio" has none and leads nowhere.
INSTANTIATE_TEST_SUITE_P(
    Sources, NowPlayingSourceTest,
    ::testing::Values(
        SourceCase{"numeric_album", QStringLiteral("1440857781"), false, Kind::album, {}},
        SourceCase{"library_album", QStringLiteral("sp.a-42"), false, Kind::album, {}},
        SourceCase{"catalogue_playlist", QStringLiteral("pl.u-abc"), false, Kind::playlist, {}},
        SourceCase{"resources_make_a_playlist", QStringLiteral("mix"), true, Kind::playlist, {}},
        SourceCase{"search_query", QStringLiteral("searchSong&blue monday"), false, Kind::search,
                   QStringLiteral("blue monday")},
        SourceCase{"recents", QStringLiteral("/songRecent"), false, Kind::recents, {}},
        SourceCase{"liked", QStringLiteral("love"), false, Kind::liked, {}},
        SourceCase{"disliked", QStringLiteral("dislike"), false, Kind::disliked, {}},
        SourceCase{"resource_list", QStringLiteral("id.resource"), false, Kind::playlist, {}},
        SourceCase{"unknown_id", QStringLiteral("radio"), false, std::nullopt, {}},
        SourceCase{"no_source", std::nullopt, false, std::nullopt, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NowPlayingSource, NothingWithoutAModel) {
    EXPECT_FALSE(currentPlaySourceOf(std::nullopt).has_value());
}

} // namespace
} // namespace lirva::app::screens::now_playing
