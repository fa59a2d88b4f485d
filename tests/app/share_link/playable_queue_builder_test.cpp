/*
 * Checks how a local song queue becomes the list of items for a share, and how a song seen in the
 * player is found again in that list. A long queue is cut to a window around the current song,
 * where songs without a catalogue id are set aside. Building the items takes the previous list as
 * input, because matching songs keep their instance ids and others get new ones; some tests
 * therefore feed one build into the next. The last tests cover the song metadata and the user's
 * rating laid over it.
 */
#include "app/share_link/playable_queue_builder.h"
#include "tests/app/share_link/share_link_test_songs.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <stdexcept>

namespace lirva::app::share_link {
namespace {

using test_songs::song;

// Ids "new-1", "new-2", ... in the order they are minted.
PlayableQueueBuilder countingBuilder() {
    // The count sits behind a shared_ptr so that copies of the generator go on with the same
    // numbers, and so that a lambda that is not mutable can still raise it. Each call of
    // countingBuilder starts afresh, so the first id from a new builder is new-1.
    auto counter = std::make_shared<int>(0);
    return PlayableQueueBuilder(
        [counter]() { return QStringLiteral("new-") + QString::number(++*counter); });
}

// Catalogue ids run from 100000 and the ISRC is "US" plus the id, so the song at index 3 has
// 100003 and US100003. Both differ from song to song, which keeps two songs of one queue from
// being matched by either. A count of 0 gives an empty queue.
std::vector<apple::SongPtr> catalogueSongs(int count) {
    std::vector<apple::SongPtr> songs;
    songs.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const QString id = QString::number(100000 + i);
        songs.push_back(song(id, QStringLiteral("US") + id));
    }
    return songs;
}

std::vector<QString> idsOf(const std::vector<SharedQueueItem> &items) {
    std::vector<QString> ids;
    for (const SharedQueueItem &item : items) {
        ids.push_back(item.trackInstanceId);
    }
    return ids;
}

// By default the ISRC, name and artist are absent, not empty, so a test chooses by which facts an
// item can be recognised.
SharedQueueItem item(const QString &trackInstanceId, const QString &catalogId,
                     std::optional<QString> isrc = {}, std::optional<QString> name = {},
                     std::optional<QString> artist = {}) {
    SharedQueueItem made;
    made.trackInstanceId = trackInstanceId;
    made.catalogId = catalogId;
    made.isrc = std::move(isrc);
    made.name = std::move(name);
    made.artistName = std::move(artist);
    return made;
}

// --- the window ---

struct WindowCase {
    const char *name;
    int length;
    int current;
    // expectedStart is a position in the whole queue, while expectedCurrent counts from the start
    // of the window. For an index inside the queue the two add up to it: 2500 + 4999 = 7499.
    int expectedStart;
    int expectedLength;
    int expectedCurrent;
};

class SourceWindowTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(SourceWindowTest, TheWindowMovesInSteps) {
    const WindowCase &c = GetParam();
    // Built once and shared by the cases, which copy a prefix of it. A case longer than 12,000
    // songs would reach past its end, so this number has to grow with the table.
    static const std::vector<apple::SongPtr> queue = catalogueSongs(12'000);
    const std::vector<apple::SongPtr> songs(queue.begin(), queue.begin() + c.length);
    const SharedQueueSourceWindow window = countingBuilder().sourceWindow(songs, c.current);
    EXPECT_EQ(window.windowStart, c.expectedStart);
    ASSERT_EQ(int(window.songs.size()), c.expectedLength);
    ASSERT_TRUE(window.currentIndex.has_value());
    EXPECT_EQ(*window.currentIndex, c.expectedCurrent);
    // Ties the reported start to the content: a slice of the right length taken from the wrong
    // place would pass the checks above.
    EXPECT_EQ(window.songs.front(), songs[std::size_t(c.expectedStart)]);
    EXPECT_EQ(window.unresolvedSongCount(), 0);
}

// The window holds 5,000 songs and moves in steps of 2,500 instead of with each song: at index
// 7499 it starts at 2500, and one song later it starts at 5000, which puts the current song at
// 2500 again. Near the end the start is held at 12,000 - 5,000 = 7000 so that the window stays
// full. An index outside the queue is moved to the nearest end: -3 acts as 0 and 20,000 as 11,999.
INSTANTIATE_TEST_SUITE_P(
    Windows, SourceWindowTest,
    ::testing::Values(WindowCase{"small_queue_from_the_start", 5000, 4999, 0, 5000, 4999},
                      WindowCase{"long_queue_early", 12'000, 2500, 0, 5000, 2500},
                      WindowCase{"long_queue_before_a_step", 12'000, 7499, 2500, 5000, 4999},
                      WindowCase{"long_queue_at_a_step", 12'000, 7500, 5000, 5000, 2500},
                      WindowCase{"long_queue_last_song", 12'000, 11'999, 7000, 5000, 4999},
                      WindowCase{"index_below_the_queue", 12'000, -3, 0, 5000, 0},
                      WindowCase{"index_past_the_queue", 12'000, 20'000, 7000, 5000, 4999}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PlayableQueueBuilderTest, AnEmptyQueueHasAnEmptyWindow) {
    const SharedQueueSourceWindow window = countingBuilder().sourceWindow({}, 0);
    EXPECT_TRUE(window.songs.empty());
    // With no songs there is nothing to point at, so the index has no value; a 0 would name a song
    // that does not exist.
    EXPECT_FALSE(window.currentIndex.has_value());
    EXPECT_EQ(window.windowStart, 0);
    EXPECT_EQ(window.unresolvedSongCount(), 0);
}

TEST(PlayableQueueBuilderTest, ACurrentSongWithoutCatalogueIdLeavesTheWindowWithoutCurrent) {
    // The middle song has an ISRC but no catalogue id. The ISRC alone does not let it into the
    // window.
    const std::vector<apple::SongPtr> songs{song(QStringLiteral("1")),
                                            song(std::nullopt, QStringLiteral("USX")),
                                            song(QStringLiteral("3"))};
    const SharedQueueSourceWindow window = countingBuilder().sourceWindow(songs, 1);
    // The current song itself was set aside, and no neighbour takes its place: index 1 of the
    // window is now the third song, which is not the one playing.
    EXPECT_FALSE(window.currentIndex.has_value());
    ASSERT_EQ(window.songs.size(), 2U);
    EXPECT_EQ(window.songs[1], songs[2]);
    ASSERT_EQ(window.unresolvedSongCount(), 1);
    // The song that was left out is kept in a list of its own, so a caller can tell that the
    // window is incomplete.
    EXPECT_EQ(window.unresolvedSongs[0], songs[1]);
}

TEST(PlayableQueueBuilderTest, ABlankPlayParameterFallsBackToTheSongId) {
    apple::SongPtr blank = song(QStringLiteral(" 42 "));
    // A play parameter of blanks counts as missing, so the song's own id is used, trimmed from "
    // 42 " to "42".
    blank->attributes->playParams->catalogId = QStringLiteral("  ");
    EXPECT_EQ(PlayableQueueBuilder::catalogIdOf(*blank), QStringLiteral("42"));
    // With both sources blank there is no id at all, rather than an empty one.
    blank->id = QStringLiteral(" ");
    EXPECT_FALSE(PlayableQueueBuilder::catalogIdOf(*blank).has_value());
}

// --- the canonical queue ---

TEST(PlayableQueueBuilderTest, RebuildingTheSameQueueKeepsEveryId) {
    const PlayableQueueBuilder builder = countingBuilder();
    const std::vector<apple::SongPtr> songs = catalogueSongs(4);
    // There is no earlier list and no current instance, so all four ids are newly minted in queue
    // order.
    const std::vector<SharedQueueItem> first = builder.buildCanonical(songs, 0, std::nullopt, {});
    EXPECT_EQ(idsOf(first),
              (std::vector<QString>{QStringLiteral("new-1"), QStringLiteral("new-2"),
                                    QStringLiteral("new-3"), QStringLiteral("new-4")}));
    // The same builder is used again, and its next new id would be new-5. Equal ids therefore mean
    // that they were taken over, not minted again by a restarted count.
    const std::vector<SharedQueueItem> again =
        builder.buildCanonical(songs, 0, QStringLiteral("new-1"), first);
    EXPECT_EQ(idsOf(again), idsOf(first));
    EXPECT_EQ(PlayableQueueBuilder::rotationOffset(first, again), 0);
}

TEST(PlayableQueueBuilderTest, ARotatedQueueKeepsItsIdsRotated) {
    const PlayableQueueBuilder builder = countingBuilder();
    const std::vector<apple::SongPtr> songs = catalogueSongs(5);
    const std::vector<SharedQueueItem> first = builder.buildCanonical(songs, 0, std::nullopt, {});
    // The local queue now starts two songs later; song 2 plays and keeps its
    // instance.
    std::vector<apple::SongPtr> rotated(songs.begin() + 2, songs.end());
    // The local order is now 2, 3, 4, 0, 1. The first build gave these songs new-1 to new-5 by
    // position, so the list must begin with new-3 and wrap round to new-1 and new-2.
    rotated.insert(rotated.end(), songs.begin(), songs.begin() + 2);
    const std::vector<SharedQueueItem> again =
        builder.buildCanonical(rotated, 0, first[2].trackInstanceId, first);
    EXPECT_EQ(idsOf(again), (std::vector<QString>{QStringLiteral("new-3"), QStringLiteral("new-4"),
                                                  QStringLiteral("new-5"), QStringLiteral("new-1"),
                                                  QStringLiteral("new-2")}));
    // An offset of 2 means that item i of the new list is item (i + 2) modulo 5 of the old one:
    // item 3 is old item 0, new-1.
    EXPECT_EQ(PlayableQueueBuilder::rotationOffset(first, again), 2);
}

TEST(PlayableQueueBuilderTest, ASurplusCopyOfASongGetsANewId) {
    const PlayableQueueBuilder builder = countingBuilder();
    const apple::SongPtr a = song(QStringLiteral("1"), QStringLiteral("USA"));
    const apple::SongPtr b = song(QStringLiteral("2"), QStringLiteral("USB"));
    const std::vector<SharedQueueItem> authoritative{
        item(QStringLiteral("old-a"), QStringLiteral("1"), QStringLiteral("USA")),
        item(QStringLiteral("old-b"), QStringLiteral("2"), QStringLiteral("USB"))};
    // The song a occurs twice, but the old list has one item for it. The first copy takes old-a;
    // the second must not take it again, because two entries with one instance id could not be
    // told apart, so it gets new-1.
    const std::vector<SharedQueueItem> built =
        builder.buildCanonical({a, b, a}, 0, QStringLiteral("old-a"), authoritative);
    EXPECT_EQ(idsOf(built), (std::vector<QString>{QStringLiteral("old-a"), QStringLiteral("old-b"),
                                                  QStringLiteral("new-1")}));
    // The two copies still share the catalogue id; what tells them apart is the instance id.
    EXPECT_EQ(built[2].catalogId, QStringLiteral("1"));
}

// expectedId is either the id of the authoritative item, when the song is recognised, or new-1,
// the first id of the fresh builder that each case uses.
struct ReuseCase {
    const char *name;
    SharedQueueItem authoritative;
    apple::SongPtr song;
    const char *expectedId;
};

class CanonicalReuseTest : public ::testing::TestWithParam<ReuseCase> {};

TEST_P(CanonicalReuseTest, TheIdentityOrderDecidesReuse) {
    const ReuseCase &c = GetParam();
    // A second song keeps the queues from being a rotation of each other.
    const apple::SongPtr other = song(QStringLiteral("900"), QStringLiteral("USOTHER"));
    const std::vector<SharedQueueItem> built = countingBuilder().buildCanonical(
        {c.song, other}, 0, std::nullopt,
        {c.authoritative, item(QStringLiteral("t-other"), QStringLiteral("901"))});
    EXPECT_EQ(built[0].trackInstanceId, QString::fromLatin1(c.expectedId));
}

// ISRCs match after trimming and without regard to case, as "usaaa1 " does with USAAA1, and a kept
// ISRC outweighs a changed catalogue id. Where neither side has an ISRC and the catalogue ids
// differ, name and artist together decide, again trimmed and without regard to case. The same name
// by another artist is a different song and gets a new id.
INSTANTIATE_TEST_SUITE_P(
    Identities, CanonicalReuseTest,
    ::testing::Values(
        ReuseCase{"same_catalogue_id_and_isrc",
                  item(QStringLiteral("t1"), QStringLiteral("5"), QStringLiteral("USAAA1")),
                  song(QStringLiteral("5"), QStringLiteral("usaaa1 ")), "t1"},
        ReuseCase{"catalogue_id_changed_isrc_kept",
                  item(QStringLiteral("t1"), QStringLiteral("5"), QStringLiteral("USAAA1")),
                  song(QStringLiteral("6"), QStringLiteral("USAAA1")), "t1"},
        ReuseCase{"known_only_by_name_and_artist",
                  item(QStringLiteral("t1"), QStringLiteral("5"), std::nullopt,
                       QStringLiteral("  Night Drive "), QStringLiteral("THE BAND")),
                  song(QStringLiteral("6"), std::nullopt, QStringLiteral("night drive"),
                       QStringLiteral("the band")),
                  "t1"},
        ReuseCase{"same_name_other_artist",
                  item(QStringLiteral("t1"), QStringLiteral("5"), std::nullopt,
                       QStringLiteral("Night Drive"), QStringLiteral("The Band")),
                  song(QStringLiteral("6"), std::nullopt, QStringLiteral("Night Drive"),
                       QStringLiteral("Another Band")),
                  "new-1"},
        ReuseCase{"nothing_in_common",
                  item(QStringLiteral("t1"), QStringLiteral("5"), QStringLiteral("USAAA1")),
                  song(QStringLiteral("6"), QStringLiteral("USBBB2")), "new-1"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PlayableQueueBuilderTest, ASongWithoutCatalogueIdCannotBeShared) {
    // sourceWindow sets such a song aside, but buildCanonical throws. A queue has to go through
    // the window first, or have these songs removed in some other way, before items are built from
    // it.
    try {
        (void)countingBuilder().buildCanonical({song(std::nullopt, QStringLiteral("USX"))}, 0,
                                               std::nullopt, {});
        FAIL() << "expected an argument error";
    } catch (const std::invalid_argument &error) {
        // The text is compared exactly, so a change to its wording breaks this test.
        EXPECT_STREQ(error.what(), "A shared queue item needs a catalog id.");
    }
}

TEST(PlayableQueueBuilderTest, NewIdsAreVersionFourUuids) {
    const std::vector<SharedQueueItem> built =
        PlayableQueueBuilder().buildCanonical(catalogueSongs(2), 0, std::nullopt, {});
    // The 4 that opens the third group is the version, and 8, 9, a or b at the start of the fourth
    // is the variant. The pattern also demands lower case and no braces, which QUuid's default
    // text form would add.
    const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    for (const SharedQueueItem &made : built) {
        EXPECT_TRUE(uuid.match(made.trackInstanceId).hasMatch())
            << made.trackInstanceId.toStdString();
    }
    // The form alone would also fit one constant id; the two items must differ.
    EXPECT_NE(built[0].trackInstanceId, built[1].trackInstanceId);
}

TEST(PlayableQueueBuilderTest, AnItemCarriesTheSongsFacts) {
    const std::vector<SharedQueueItem> built =
        countingBuilder().buildCanonical({song(QStringLiteral("77"), QStringLiteral(" usq1 "),
                                               QStringLiteral("Tune"), QStringLiteral("Singer"))},
                                         0, std::nullopt, {});
    ASSERT_EQ(built.size(), 1U);
    EXPECT_EQ(built[0].catalogId, QStringLiteral("77"));
    // The ISRC is stored trimmed and in upper case: " usq1 " becomes USQ1.
    EXPECT_EQ(built[0].isrc, QStringLiteral("USQ1"));
    EXPECT_EQ(built[0].name, QStringLiteral("Tune"));
    EXPECT_EQ(built[0].artistName, QStringLiteral("Singer"));
    // The test passes no duration, so these 180,000 ms come from the song helper's own default.
    EXPECT_EQ(built[0].durationMs, 180'000);
    ASSERT_TRUE(built[0].metadata.has_value());
    EXPECT_EQ((*built[0].metadata)["id"], "77");
}

// --- rotation of queues ---

struct RotationCase {
    // An authoritative queue without a value means that there is none, which is not the same as an
    // empty one.
    const char *name;
    std::optional<std::vector<SharedQueueItem>> authoritative;
    std::vector<SharedQueueItem> canonical;
    std::optional<int> expected;
};

class RotationOffsetTest : public ::testing::TestWithParam<RotationCase> {};

TEST_P(RotationOffsetTest, OnlyAnExactRotationCounts) {
    const RotationCase &c = GetParam();
    EXPECT_EQ(PlayableQueueBuilder::rotationOffset(c.authoritative, c.canonical), c.expected);
}

// Items are compared by instance id and catalogue id, so each of the three differs from the others
// in both.
const std::vector<SharedQueueItem> kAbc{item(QStringLiteral("a"), QStringLiteral("1")),
                                        item(QStringLiteral("b"), QStringLiteral("2")),
                                        item(QStringLiteral("c"), QStringLiteral("3"))};

// Two empty lists count as equal, with offset 0, but without an authoritative queue there is no
// offset even when the other list is empty. In rotated_by_two the new list begins with c, which
// stands at index 2 of kAbc. In the last row b has the catalogue id 9 instead of 2: matching
// instance ids are not enough.
INSTANTIATE_TEST_SUITE_P(
    Rotations, RotationOffsetTest,
    ::testing::Values(RotationCase{"both_empty", std::vector<SharedQueueItem>{}, {}, 0},
                      RotationCase{"no_authoritative_queue", std::nullopt, {}, std::nullopt},
                      RotationCase{"equal", kAbc, kAbc, 0},
                      RotationCase{"rotated_by_two",
                                   kAbc,
                                   {item(QStringLiteral("c"), QStringLiteral("3")),
                                    item(QStringLiteral("a"), QStringLiteral("1")),
                                    item(QStringLiteral("b"), QStringLiteral("2"))},
                                   2},
                      RotationCase{"other_length",
                                   kAbc,
                                   {item(QStringLiteral("a"), QStringLiteral("1"))},
                                   std::nullopt},
                      RotationCase{"same_ids_other_catalogue_id",
                                   kAbc,
                                   {item(QStringLiteral("a"), QStringLiteral("1")),
                                    item(QStringLiteral("b"), QStringLiteral("9")),
                                    item(QStringLiteral("c"), QStringLiteral("3"))},
                                   std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// --- the observed entry ---

struct ObservedCase {
    // The catalogue id, ISRC, title and artist are what was observed, and each may be absent. No
    // expected value means that the item cannot be placed, and then no guess is returned.
    const char *name;
    int currentIndex;
    std::optional<QString> catalogId;
    std::optional<QString> isrc;
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<int> expected;
};

class ResolveObservedIndexTest : public ::testing::TestWithParam<ObservedCase> {};

TEST_P(ResolveObservedIndexTest, TheNativeItemIsPlaced) {
    const ObservedCase &c = GetParam();
    // Entry 0 and 2 share a catalogue id; 3 and 4 share one too.
    const std::vector<SharedQueueItem> queue{
        item(QStringLiteral("t0"), QStringLiteral("10"), QStringLiteral("USA0"),
             QStringLiteral("Alpha"), QStringLiteral("One")),
        item(QStringLiteral("t1"), QStringLiteral("11"), QStringLiteral("USA1"),
             QStringLiteral("Beta"), QStringLiteral("Two")),
        item(QStringLiteral("t2"), QStringLiteral("10"), QStringLiteral("USA2"),
             QStringLiteral("Alpha"), QStringLiteral("Three")),
        item(QStringLiteral("t3"), QStringLiteral("13"), QStringLiteral("USA3"),
             QStringLiteral("Gamma"), QStringLiteral("Four")),
        item(QStringLiteral("t4"), QStringLiteral("13"), QStringLiteral("USA4"),
             QStringLiteral("Delta"), QStringLiteral("Five"))};
    // currentIndex does not answer by itself. It settles a tie when the entry it points at is
    // among the matches.
    EXPECT_EQ(PlayableQueueBuilder::resolveObservedIndex(c.currentIndex, c.catalogId, c.isrc,
                                                         c.title, c.artist, queue),
              c.expected);
}

// Catalogue id, ISRC and title with artist are tried in turn. A unique 11 is found at 1 although
// the current index is 0. The id 10 fits entries 0 and 2, and current index 2 picks the latter; 13
// fits 3 and 4 but not current 1, so "usa4" has to decide, and without it there is no result. The
// unknown 999 leaves " alpha" and "THREE" to find entry 2. With five entries, index 5 is out of
// range and gives nothing, even though 11 alone would be unique.
INSTANTIATE_TEST_SUITE_P(
    Observed, ResolveObservedIndexTest,
    ::testing::Values(
        ObservedCase{"unique_catalogue_id", 0, QStringLiteral(" 11 "), {}, {}, {}, 1},
        ObservedCase{"duplicate_catalogue_id_at_current", 2, QStringLiteral("10"), {}, {}, {}, 2},
        ObservedCase{"duplicate_catalogue_id_elsewhere_falls_to_isrc",
                     1,
                     QStringLiteral("13"),
                     QStringLiteral("usa4"),
                     {},
                     {},
                     4},
        ObservedCase{"duplicate_catalogue_id_elsewhere_without_isrc",
                     1,
                     QStringLiteral("13"),
                     {},
                     {},
                     {},
                     std::nullopt},
        ObservedCase{"title_and_artist",
                     0,
                     QStringLiteral("999"),
                     {},
                     QStringLiteral(" alpha"),
                     QStringLiteral("THREE"),
                     2},
        ObservedCase{"title_alone_ambiguous_not_current",
                     1,
                     {},
                     {},
                     QStringLiteral("Alpha"),
                     {},
                     std::nullopt},
        ObservedCase{"title_alone_ambiguous_at_current", 0, {}, {}, QStringLiteral("Alpha"), {}, 0},
        ObservedCase{"nothing_to_tell", 0, {}, {}, {}, {}, std::nullopt},
        ObservedCase{"current_out_of_range", 5, QStringLiteral("11"), {}, {}, {}, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// --- metadata ---

TEST(SharedPlaybackSongMetadataTest, TheMetadataCarriesWhatAFollowerShows) {
    // The input holds more than is passed on, such as href, type, rating and a second preview, so
    // the checks below can show what is dropped.
    const apple::SongPtr full =
        apple::Song::fromMap(utils::Json::parse(R"({
            "id": "321", "type": "songs", "href": "/v1/catalog/us/songs/321",
            "attributes": {
                "name": "Tune", "artistName": "Singer", "isrc": "USQ1", "rating": 1,
                "durationInMillis": 1000,
                "artwork": {"url": "https://img/{w}x{h}.jpg", "width": 100, "height": 100,
                            "bgColor": "112233"},
                "previews": [{"url": "https://clip/1.m4a"}, {"url": "https://clip/2.m4a"}],
                "playParams": {"id": "321", "kind": "song"}
            },
            "relationships": {"artists": {"data": [{"id": "art-7", "type": "artists"}]}}
        })"),
                             apple::ReadContext{QStringLiteral("us"), QStringLiteral("us")});
    const Json metadata = sharedPlaybackSongMetadata(*full);
    EXPECT_FALSE(metadata.contains("href"));
    EXPECT_FALSE(metadata.contains("type"));
    const Json &attributes = metadata["attributes"];
    // A rating belongs to one user, so it must not travel with the song to others.
    // sharedPlaybackSongMetadataForUser puts the receiving user's own rating in.
    EXPECT_FALSE(attributes.contains("rating"));
    EXPECT_EQ(attributes["name"], "Tune");
    ASSERT_TRUE(attributes["artwork"].is_object());
    EXPECT_FALSE(attributes["artwork"].contains("width"));
    // The {w}x{h} placeholders stay unfilled, so whoever shows the image can still choose its
    // size.
    EXPECT_EQ(attributes["artwork"]["url"], "https://img/{w}x{h}.jpg");
    EXPECT_TRUE(attributes["artwork"].contains("bgColor"));
    // Of the two previews the first is kept, reduced to its url. Json::array makes the expected
    // value a list with one object in it.
    EXPECT_EQ(attributes["previews"], Json::array({Json{{"url", "https://clip/1.m4a"}}}));
    EXPECT_EQ(metadata["relationships"]["artists"]["data"][0]["id"], "art-7");
    EXPECT_EQ(metadata["relationships"]["artists"]["data"][0]["type"], "artists");
}

// The song has no artwork, and its one preview holds an artwork but no url of its own. The keys
// must then be missing altogether; an empty object or list would look like data that is there.
TEST(SharedPlaybackSongMetadataTest, MissingArtworkAndPreviewUrlsLeaveNoEntry) {
    const apple::SongPtr bare =
        apple::Song::fromMap(utils::Json::parse(R"({"id": "5", "type": "songs",
            "attributes": {"name": "Bare", "previews": [{"artwork": {"url": "x"}}]}})"),
                             apple::ReadContext{QStringLiteral("us"), QStringLiteral("us")});
    const Json metadata = sharedPlaybackSongMetadata(*bare);
    EXPECT_FALSE(metadata["attributes"].contains("artwork"));
    EXPECT_FALSE(metadata["attributes"].contains("previews"));
    EXPECT_FALSE(metadata.contains("relationships"));
}

TEST(SharedPlaybackSongMetadataTest, TheUsersRatingReplacesAnyOtherAndTheInputStays) {
    const Json original = Json{{"id", "5"}, {"attributes", Json{{"name", "N"}, {"rating", -1}}}};
    // The function returns a changed copy. The rating goes from -1 to 1 in it and the name stays,
    // while the original keeps its -1 and can serve the next user.
    const Json liked = sharedPlaybackSongMetadataForUser(original, 1);
    EXPECT_EQ(liked["attributes"]["rating"], 1);
    EXPECT_EQ(liked["attributes"]["name"], "N");
    EXPECT_EQ(original["attributes"]["rating"], -1);
    // No rating for this user removes the one that was there; otherwise somebody else's -1 would
    // be shown as theirs.
    const Json unrated = sharedPlaybackSongMetadataForUser(original, std::nullopt);
    EXPECT_FALSE(unrated["attributes"].contains("rating"));
    // Metadata without attributes is accepted as well: the object is created, so that the rating
    // has a place to go.
    EXPECT_TRUE(sharedPlaybackSongMetadataForUser(Json{{"id", "9"}}, 1)["attributes"].is_object());
}

} // namespace
} // namespace lirva::app::share_link
