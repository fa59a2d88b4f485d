/*
 * Checks how ratings and library additions reach the song store and its listeners, and how a
 * native song is written as JSON. A rating never edits a song already handed out: a new object
 * takes its place, is published at once if the song is known, and is published again on
 * confirmation. The tests therefore compare addresses as well as values, and call settle() before
 * they count updates. The lookup, ratings and library parts of the provider are expected to show
 * the same state. The native song tests stand apart and need no provider.
 */
#include "app/catalogue/native_song.h"
#include "tests/app/catalogue/song_provider_test_support.h"

#include <nlohmann/json.hpp>

#include <type_traits>

namespace lirva::app::catalogue {
namespace {

// ---- The store: readable by all, changed by the provider only ------------------

template <typename T>
constexpr bool kSongStoreReadOnly = std::is_const_v<std::remove_reference_t<T>>;

// The accessors are asked for on a non-const store, so an overload that returned a mutable
// reference would be chosen here and stop the build. The reference is stripped first because a
// reference type is itself never const; the const sits on what it refers to.
static_assert(kSongStoreReadOnly<decltype(std::declval<SongStore &>().ratings())>);
static_assert(kSongStoreReadOnly<decltype(std::declval<SongStore &>().sentRatings())>);
static_assert(kSongStoreReadOnly<decltype(std::declval<SongStore &>().isrcRatings())>);
static_assert(kSongStoreReadOnly<decltype(std::declval<SongStore &>().recents())>);
static_assert(kSongStoreReadOnly<decltype(std::declval<SongStore &>().librarySongs())>);

// ---- Ratings publish new song objects --------------------------------------------

class SongPublishTest : public SongProviderFixture {
protected:
    // Updates are collected from the moment the fixture exists, so a test that prepares with a
    // lookup has to clear the list before the step it measures.
    SongPublishTest() {
        QObject::connect(&store, &SongStore::songRating, &context,
                         [this](const UpdateRatingSong &update) { updates.push_back(update); });
    }
    // Cache writes started by a lookup pause on the scheduler, so they are let through while the
    // provider is still there.
    void TearDown() override { settle(); }

    QObject context;
    std::vector<UpdateRatingSong> updates;
};

struct SongPublishCase {
    const char *name;
    // The rating the user had, then the one given.
    int before;
    // Picks the call as well as the expected result: 1 likes, -1 dislikes and anything else
    // deletes the rating, so a delete has to be given as 0.
    int given;
};

class SongPublishRatingTest
    : public SongPublishTest
    , public ::testing::WithParamInterface<SongPublishCase> {};

// In the "dislike" case the lookup hands out a song rated 1, the dislike publishes a song rated -1
// twice, and the object handed out first still reads 1.
TEST_P(SongPublishRatingTest, ARatingIsANewSongObjectAndTheHandedOutOneStays) {
    const SongPublishCase &c = GetParam();
    addSong(QStringLiteral("300"), QStringLiteral("USPUB0000001"));
    personal[QStringLiteral("300")] = c.before;
    const std::vector<apple::SongPtr> found =
        drive(provider->lookup().getSongsByIsrcAsync({QStringLiteral("USPUB0000001")}));
    ASSERT_EQ(found.size(), 1U);
    const apple::SongPtr handedOut = found.front();
    ASSERT_EQ(handedOut->rating(), c.before);
    // A copy by value, so that the whole song can be compared later; a second pointer would follow
    // any change to the object.
    const apple::Song asHandedOut = *handedOut;
    // What the lookup still has under way must land before the list is cleared, or it could be
    // counted with the two updates of the rating.
    settle();
    updates.clear();

    const QString id = QStringLiteral("300");
    const std::optional<QString> isrc = QStringLiteral("USPUB0000001");
    if (c.given == 1) {
        drive(provider->ratings().setLikeAsync(id, isrc));
    } else if (c.given == -1) {
        drive(provider->ratings().setDisLikeAsync(id, isrc));
    } else {
        drive(provider->ratings().deleteRatingAsync(id, isrc));
    }
    settle();

    // Published at once and confirmed: each time the recording's song as a
    // new object with the rating given.
    ASSERT_EQ(updates.size(), 2U);
    for (const UpdateRatingSong &update : updates) {
        EXPECT_EQ(update.rating, c.given);
        ASSERT_TRUE(update.song);
        EXPECT_NE(update.song.get(), handedOut.get());
        EXPECT_EQ(update.song->rating(), c.given);
        EXPECT_EQ(update.song->id, QStringLiteral("300"));
    }
    // What was handed out before never changed.
    EXPECT_EQ(*handedOut, asHandedOut);
    EXPECT_EQ(handedOut->rating(), c.before);
    // Later lookups hand out the published song itself.
    const std::vector<apple::SongPtr> again =
        drive(provider->lookup().getSongsByIsrcAsync({QStringLiteral("USPUB0000001")}, true));
    // The lookup is cache only and must return the object of the last update, the confirmed one,
    // not merely an equal song.
    ASSERT_EQ(again.size(), 1U);
    EXPECT_EQ(again.front().get(), updates.back().song.get());
}

// Each case gives a rating that differs from the one before (0 to 1, 1 to -1, -1 to 0), so a value
// left unchanged cannot pass.
INSTANTIATE_TEST_SUITE_P(Ratings, SongPublishRatingTest,
                         ::testing::Values(SongPublishCase{"like", 0, 1},
                                           SongPublishCase{"dislike", 1, -1},
                                           SongPublishCase{"delete", -1, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// A like needs no earlier lookup. The first update then carries the rating with a null song, and
// the song comes only with the confirmation, so listeners have to expect updates without one.
TEST_F(SongPublishTest, ARecordingNeverLookedUpIsPublishedWithItsSongOnceFound) {
    addSong(QStringLiteral("310"), QStringLiteral("USPUB0000002"));
    drive(provider->ratings().setLikeAsync(QStringLiteral("310"), QStringLiteral("USPUB0000002")));
    settle();
    ASSERT_EQ(updates.size(), 2U);
    // Nothing known yet when the like was shown at once.
    EXPECT_FALSE(updates[0].song);
    ASSERT_TRUE(updates[1].song);
    EXPECT_EQ(updates[1].song->rating(), 1);
}

// The rating appears at the service between two lookups of one ISRC. The second must read it
// although the song is already known, and must return it in another object, leaving the first as
// it was.
TEST_F(SongPublishTest, ARatingReadLaterReplacesTheSongInsteadOfChangingIt) {
    addSong(QStringLiteral("320"), QStringLiteral("USPUB0000003"));
    // Looked up without ratings: the song is handed out unrated.
    const std::vector<apple::SongPtr> unrated = drive(
        provider->lookup().getSongsByIsrcAsync({QStringLiteral("USPUB0000003")}, false, false));
    ASSERT_EQ(unrated.size(), 1U);
    // What an unrated song reports is not the point here, so the value is kept as it is and only
    // checked for staying the same.
    const std::optional<qint64> before = unrated.front()->rating();
    personal[QStringLiteral("320")] = -1;
    const std::vector<apple::SongPtr> rated =
        drive(provider->lookup().getSongsByIsrcAsync({QStringLiteral("USPUB0000003")}));
    ASSERT_EQ(rated.size(), 1U);
    EXPECT_EQ(rated.front()->rating(), -1);
    EXPECT_NE(rated.front().get(), unrated.front().get());
    EXPECT_EQ(unrated.front()->rating(), before);
}

// ---- The provider's parts ----------------------------------------------------------

TEST_F(SongPublishTest, ThePartsShareOneStateWhicheverDoorIsUsed) {
    // The rating goes in through ratings() and must be seen through lookup() and library() without
    // a restart or reload in between.
    addSong(QStringLiteral("330"), QStringLiteral("USPUB0000004"));
    drive(provider->ratings().setLikeAsync(QStringLiteral("330"), QStringLiteral("USPUB0000004")));
    settle();
    // The ISRC is enough to find the rating; no catalogue id is given.
    EXPECT_EQ(provider->ratings().personalRating(QStringLiteral("USPUB0000004"), std::nullopt), 1);
    const std::vector<apple::SongPtr> viaLookup =
        drive(provider->lookup().getSongsByIsrcAsync({QStringLiteral("USPUB0000004")}, true));
    ASSERT_EQ(viaLookup.size(), 1U);
    EXPECT_EQ(viaLookup.front()->rating(), 1);
    // The like put the song in the library.
    ASSERT_TRUE(provider->library().librarySong());
    EXPECT_TRUE(provider->library().librarySong()->contains(QStringLiteral("330")));
}

// ---- Library songs --------------------------------------------------------------

TEST_F(SongPublishTest, TheLibraryIsUnknownUntilLoadedThenHoldsAddedSongsByTheirIds) {
    QStringList published;
    QObject::connect(&store, &SongStore::library, &context,
                     [&published](const std::optional<QString> &id) {
                         published.push_back(id.value_or(QStringLiteral("?")));
                     });
    // An empty optional means that the library was not loaded yet, while an empty container means
    // that it was loaded and has no songs. Readers have to keep the two apart.
    EXPECT_FALSE(store.librarySongs().has_value());
    // The first read starts the load; this platform's player has no songs.
    (void)provider->librarySong();
    ASSERT_TRUE(store.librarySongs().has_value());
    EXPECT_TRUE(store.librarySongs()->isEmpty());
    // Loading publishes nothing; the signal comes with the addition below.
    EXPECT_TRUE(published.isEmpty());

    drive(provider->addSongToLibrary(QStringLiteral("340")));
    ASSERT_EQ(store.librarySongs()->size(), 1);
    // Added songs are filed under their id with nothing else known: the entry equals a song made
    // from the id alone, with its other nine fields null.
    const NativeSong added = store.librarySongs()->value(QStringLiteral("340"));
    EXPECT_EQ(added, NativeSong::withId(QStringLiteral("340")));
    EXPECT_EQ(published, QStringList{QStringLiteral("340")});
    EXPECT_EQ(logger.count(QStringLiteral("addSongToLibrary 340")), 1);
}

struct NativeSongCase {
    const char *name;
    NativeSong song;
    // The exact text expected, so a key that is missing, renamed or out of order fails the case.
    const char *json;
};

class NativeSongTest : public ::testing::TestWithParam<NativeSongCase> {};

// Holds both writers, toJson() and the dump of toMap(), to one text. Comparing text instead of
// single values is what makes the key order count.
TEST_P(NativeSongTest, MapsAllTenKeysInOrderKeepingNulls) {
    EXPECT_EQ(GetParam().song.toJson(), QString::fromUtf8(GetParam().json));
    EXPECT_EQ(GetParam().song.toMap().dump(), std::string(GetParam().json));
}

// Sets nine of the ten fields and leaves `lyrics` empty, which the "full" case expects as null.
// The rating is 0 on purpose: zero must be written as 0, not as null. Each call returns a new
// value, so a test may change its copy.
NativeSong nativeSongFull() {
    NativeSong song;
    song.id = QStringLiteral("1440857781");
    song.mediaType = 1;
    song.title = QStringLiteral("Rain on Glass");
    song.artist = QStringLiteral("The Lanterns");
    song.rating = 0;
    song.albumTitle = QStringLiteral("Night Trains");
    song.isCloudItem = true;
    song.releaseDate = QStringLiteral("2020-05-01");
    song.playCount = 12;
    return song;
}

// The cases have one, nine and no fields set. Even a default song writes all ten keys.
INSTANTIATE_TEST_SUITE_P(
    Songs, NativeSongTest,
    ::testing::Values(NativeSongCase{"idOnly", NativeSong::withId(QStringLiteral("340")),
                                     R"({"id":"340","mediaType":null,"title":null,"artist":null,)"
                                     R"("rating":null,"albumTitle":null,"isCloudItem":null,)"
                                     R"("releaseDate":null,"playCount":null,"lyrics":null})"},
                      NativeSongCase{
                          "full", nativeSongFull(),
                          R"({"id":"1440857781","mediaType":1,"title":"Rain on Glass",)"
                          R"("artist":"The Lanterns","rating":0,"albumTitle":"Night Trains",)"
                          R"("isCloudItem":true,"releaseDate":"2020-05-01","playCount":12,)"
                          R"("lyrics":null})"},
                      NativeSongCase{"nothing", NativeSong{},
                                     R"({"id":null,"mediaType":null,"title":null,"artist":null,)"
                                     R"("rating":null,"albumTitle":null,"isCloudItem":null,)"
                                     R"("releaseDate":null,"playCount":null,"lyrics":null})"}),
    [](const auto &info) { return std::string(info.param.name); });

// One differing field is enough to make songs unequal: playCount 13 against 12, or id "1" against
// "2" with everything else unset.
TEST(NativeSongEqualityTest, TwoSongsAreEqualWhenAllTenFieldsAre) {
    EXPECT_EQ(nativeSongFull(), nativeSongFull());
    NativeSong other = nativeSongFull();
    other.playCount = 13;
    EXPECT_NE(other, nativeSongFull());
    EXPECT_NE(NativeSong::withId(QStringLiteral("1")), NativeSong::withId(QStringLiteral("2")));
}

} // namespace
} // namespace lirva::app::catalogue
