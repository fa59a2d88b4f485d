/*
 * Tests the song provider's rating and library paths with an artist provider plugged in: rating
 * the artist of a song, likes that put the song in the library, and filling the tracks of albums,
 * playlists and plain lists. The fixture builds the artist side on two databases of its own, then
 * rebuilds the song provider so that its rating dependencies point at it. Store signals are
 * collected in member lists, which the tests compare after driving a call to its end. Some work
 * runs on after a call returns, so settleArtists() has to drain it before the objects go.
 */
#include "app/apple/album/album_relationships.h"
#include "app/apple/playlist/playlist.h"
#include "app/catalogue/artist_provider.h"
#include "app/catalogue/artist_rating_sync.h"
#include "app/catalogue/artist_repository.h"
#include "app/catalogue/artist_store.h"
#include "tests/app/catalogue/song_provider_test_support.h"

namespace lirva::app::catalogue {
namespace {

// The backend's artist rating sync answering nothing: ratings stay pending.
class SongProviderArtistsBackend final : public catalogue::ArtistRatingBackend {
public:
    QCoro::Task<std::optional<catalogue::ArtistRatingSyncResponse>>
    syncArtistRatingsAsync(std::vector<apple::ArtistRatingChange>,
                           std::vector<apple::ArtistRating>) override {
        co_return std::nullopt;
    }
};

// The song provider with the artist feature beside it, over real databases.
class SongProviderArtistsTest : public SongProviderFixture {
protected:
    SongProviderArtistsTest() {
        artistDb = std::make_unique<cache::ArtistDriftManager>(folder.path(), scheduler);
        ratingDb = std::make_unique<cache::ArtistRatingDriftManager>(folder.path(), scheduler);
        // The storefront is fixed to "us", the same one songOf() reads its songs with.
        artistRepository = std::make_unique<catalogue::ArtistRepository>(
            *artistDb, *ratingDb, []() { return QStringLiteral("us"); }, logger,
            []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
        artists = std::make_unique<catalogue::ArtistProvider>(
            *artistRepository, artistStore, *catalog, artistBackend, auth, logger);
        // The provider takes the artist pointer when it is constructed, so it can only be built
        // once `artists` is set.
        reopenWithArtists();
        QObject::connect(
            &store, &SongStore::artistRating, &context,
            [this](const UpdateRatingSong &update) { artistUpdates.push_back(update); });
        QObject::connect(&store, &SongStore::library, &context,
                         [this](const std::optional<QString> &id) {
                             // An update without an id is recorded as "?", so it shows up in the
                             // compared list instead of getting lost.
                             library.push_back(id.value_or(QStringLiteral("?")));
                         });
    }

    // Detached cache writes and syncs land before the fixture goes.
    void TearDown() override { settleArtists(); }

    // Builds a new provider over the same store and repository. Whether the setting's callback
    // exists at all is decided here, so call this again after `loveToLibrary` goes from empty to
    // set. The callback reads the member each time it is asked, so the member must not be emptied
    // while that provider is in use.
    void reopenWithArtists() {
        SongProvider::RatingDeps deps{*ratingService, *taskSaver, backend};
        deps.artists = artists.get();
        if (loveToLibrary) {
            deps.loveToLibrary = [this]() { return *loveToLibrary; };
        }
        provider = std::make_unique<SongProvider>(store, *repository, auth, *catalog, deps, logger);
    }

    // Drains the song provider's own work first, then the artist syncs. The clock is moved by one
    // at each check, because work that pauses on the scheduler does not resume by itself. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void settleArtists() {
        settle();
        ASSERT_TRUE(test::pumpUntil(
            [this]() {
                scheduler.advance(1);
                return artists->detachedSyncs() == 0 && !artists->isSyncing();
            },
            scheduler));
    }

    // Reads the song straight from JSON, so it can be rated without the provider having looked it
    // up.
    apple::SongPtr songOf(const QString &id, const QString &isrc) {
        apple::ReadContext context;
        context.currentStoreFront = QStringLiteral("us");
        return apple::Song::fromMap(songProviderSongJson(id, isrc), context);
    }

    // Empty means that the provider gets no callback for the setting, which is a different case
    // from a callback that answers false.
    std::optional<bool> loveToLibrary;
    // Members are destroyed in reverse order, so `artists` goes before the repository, store and
    // backend it was built on, and the repository before its databases.
    SongProviderArtistsBackend artistBackend;
    catalogue::ArtistStore artistStore;
    std::unique_ptr<cache::DriftManager> artistDb;
    std::unique_ptr<cache::DriftManager> ratingDb;
    std::unique_ptr<catalogue::ArtistRepository> artistRepository;
    std::unique_ptr<catalogue::ArtistProvider> artists;
    QObject context;
    std::vector<UpdateRatingSong> artistUpdates;
    QStringList library;
};

// A rating given through the song lands on its artist and can be read by the song or by the
// artist's id. Giving the same value twice toggles it: the first -1 takes 0 to -1, the second
// takes -1 back to 0.
TEST_F(SongProviderArtistsTest, TheSongsArtistTakesTheRatingAndASecondTapClearsIt) {
    const apple::SongPtr song = songOf(QStringLiteral("700"), QStringLiteral("USART0000001"));
    EXPECT_EQ(provider->ratings().artistRating(song), 0);
    drive(provider->ratings().setArtistRating(song, -1));
    EXPECT_EQ(provider->ratings().artistRating(song), -1);
    EXPECT_EQ(artists->getRating(QStringLiteral("art-1")), -1);
    drive(provider->ratings().setArtistRating(song, -1));
    EXPECT_EQ(provider->ratings().artistRating(song), 0);
    settleArtists();

    // Counted after settling, so this also shows that the syncs published nothing beyond one
    // update for each tap.
    ASSERT_EQ(artistUpdates.size(), 2U);
    EXPECT_EQ(artistUpdates[0].artistId, QStringLiteral("art-1"));
    EXPECT_EQ(artistUpdates[0].songId, QStringLiteral("700"));
    EXPECT_EQ(artistUpdates[0].isrc, QStringLiteral("USART0000001"));
    EXPECT_EQ(artistUpdates[0].storeFront, QStringLiteral("us"));
    // Both changes wait for the backend, in order.
    const auto pending = artistRepository->pendingChanges();
    ASSERT_EQ(pending.size(), 2U);
    EXPECT_EQ(pending[0].action, QStringLiteral("add"));
    EXPECT_EQ(pending[1].action, QStringLiteral("remove"));
    // No song: nothing.
    drive(provider->ratings().setArtistRating(nullptr, 1));
    EXPECT_EQ(provider->ratings().artistRating(nullptr), 0);
    EXPECT_EQ(artistUpdates.size(), 2U);
}

struct SongProviderLoveCase {
    const char *name;
    std::optional<bool> loveToLibrary;
    // The ids the store should publish, one entry for each signal and in order.
    QStringList library;
};

class SongProviderLoveTest
    : public SongProviderArtistsTest
    , public ::testing::WithParamInterface<SongProviderLoveCase> {};

// The like is followed by a dislike of the same recording, yet "710" is expected just once: the
// dislike neither publishes the song again nor takes it out. An unset setting acts like true, and
// only an explicit false keeps the song out.
TEST_P(SongProviderLoveTest, ALikedSongJoinsTheLibraryUnlessTheSettingSaysNo) {
    loveToLibrary = GetParam().loveToLibrary;
    // The constructor built its provider while the member was still empty, so the parameter takes
    // effect only with a new one.
    reopenWithArtists();
    addSong(QStringLiteral("710"), QStringLiteral("USLOVE0000001"));
    drive(provider->ratings().setLikeAsync(QStringLiteral("710"), QStringLiteral("USLOVE0000001")));
    drive(provider->ratings().setDisLikeAsync(QStringLiteral("710"),
                                              QStringLiteral("USLOVE0000001")));
    settleArtists();
    EXPECT_EQ(library, GetParam().library);
    if (!GetParam().library.isEmpty()) {
        ASSERT_TRUE(provider->librarySong());
        EXPECT_TRUE(provider->librarySong()->contains(QStringLiteral("710")));
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, SongProviderLoveTest,
                         ::testing::Values(SongProviderLoveCase{"Unset", std::nullopt, {"710"}},
                                           SongProviderLoveCase{"On", true, {"710"}},
                                           SongProviderLoveCase{"Off", false, {}}),
                         [](const auto &info) { return std::string(info.param.name); });

// Tracks are filled in place: the returned list holds the very pointer the album held. The
// placeholder starts with its ISRC alone, gets the id "720" from the catalogue and the rating 1
// from `personal`.
TEST_F(SongProviderArtistsTest, AlbumAndPlaylistTracksAreFilledWithTheirRatings) {
    addSong(QStringLiteral("720"), QStringLiteral("USALBM0000001"));
    personal[QStringLiteral("720")] = 1;
    const apple::SongPtr track = apple::Song::placeholder(QStringLiteral("USALBM0000001"));

    apple::Album album;
    auto albumRelationships = std::make_shared<apple::AlbumRelationships>();
    albumRelationships->tracks = apple::TrackRelationship{};
    albumRelationships->tracks->data = std::vector<apple::SongPtr>{track};
    album.relationships = albumRelationships;
    const std::optional<std::vector<apple::SongPtr>> filled =
        drive(provider->ratings().getSongsWithRatingAlbumAsync(album));
    ASSERT_TRUE(filled);
    ASSERT_EQ(filled->size(), 1U);
    EXPECT_EQ(filled->front().get(), track.get());
    EXPECT_EQ(track->id, QStringLiteral("720"));
    EXPECT_EQ(track->rating(), 1);

    // Without tracks there is nothing to fill.
    EXPECT_FALSE(drive(provider->ratings().getSongsWithRatingAlbumAsync(apple::Album{})));
    // The result is an empty optional rather than an empty list, for playlists as for albums.
    EXPECT_FALSE(drive(provider->ratings().getSongsWithRatingPlAsync(apple::Playlist{})));
}

// The song is in the catalogue but in no cache. Without the second argument the call asks nothing
// and leaves the song unloaded; with false it sends one batch of one ISRC and fills the same
// object.
TEST_F(SongProviderArtistsTest, ListsAreFilledFromTheCachesOnlyByDefault) {
    addSong(QStringLiteral("730"), QStringLiteral("USLIST0000001"));
    const apple::SongPtr song = apple::Song::placeholder(QStringLiteral("USLIST0000001"));
    const std::vector<apple::SongPtr> cacheOnly =
        drive(provider->ratings().getSongsWithRatingAsync({song}));
    // A song that could not be filled is still returned, so the result keeps its place for it.
    ASSERT_EQ(cacheOnly.size(), 1U);
    EXPECT_TRUE(isrcBatches.empty());
    EXPECT_FALSE(song->loaded());
    (void)drive(provider->ratings().getSongsWithRatingAsync({song}, false));
    EXPECT_EQ(isrcBatches, (std::vector<int>{1}));
    EXPECT_TRUE(song->loaded());
}

} // namespace
} // namespace lirva::app::catalogue
