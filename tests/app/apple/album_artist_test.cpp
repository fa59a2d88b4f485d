/*
 * Checks how album and artist JSON becomes models, how the models are written back, and which
 * values are derived from them. Fixtures or small inline maps go through fromMap with a "us"
 * context; several tests then feed toMap output back in and expect an equal result. Ordering,
 * single detection and pre-release checks use models filled in by hand. Malformed input is a theme
 * throughout: depending on its place it is skipped, read as empty, or makes the whole read throw.
 */
#include "apple_test_support.h"

#include "app/apple/album/album_lists.h"
#include "app/apple/album/album_relationships.h"
#include "app/apple/artist/artist_relationships.h"
#include "utils/base_exception.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

namespace lirva::app::apple {
namespace {

using test::appleFixture;
using test::appleUsContext;

// The attributes are optional and must be created before a date can be set. A null date leaves the
// album with attributes but no release date.
Album albumDated(const QString &id, const std::optional<QString> &date) {
    Album album;
    album.id = id;
    album.attributes.emplace();
    album.attributes->releaseDate = date;
    return album;
}

TEST(AlbumModel, FixtureReadsAndBackFillsEveryTrack) {
    const auto response = AlbumResponse::fromMap(appleFixture("album.json"), appleUsContext());
    // Fatal assertions, because the lines below dereference the response and index its data.
    ASSERT_TRUE(response && response->data);
    ASSERT_EQ(response->data->size(), 2U); // the text element is skipped
    const Album &album = response->data->at(0);
    EXPECT_EQ(album.attributes->genreNames, (QStringList{"Pop", "Music"}));
    EXPECT_TRUE(album.attributes->isExplicit());
    EXPECT_EQ(response->data->at(1).attributes->genreNames, QStringList());

    const auto &tracks = *album.relationships->tracks->data;
    ASSERT_EQ(tracks.size(), 2U);
    for (const SongPtr &track : tracks) {
        // The track's own artist 999 and album 888 are replaced.
        EXPECT_EQ(track->artistId(), QStringLiteral("501"));
        EXPECT_EQ(track->albumId(), QStringLiteral("701"));
        EXPECT_EQ(track->relationships->artists, album.relationships->artists);
        const Album &copy = track->relationships->albums->data.at(0);
        // The album put into a track carries the attributes but no relationships; otherwise it
        // would lead back to the track list and on to the tracks again.
        EXPECT_FALSE(copy.relationships);
        EXPECT_EQ(copy.attributes, album.attributes);
        EXPECT_EQ(track->currentStoreFront, QStringLiteral("us"));
    }
    // The total is the one stated in the metadata: it stays 12 although just two tracks were read.
    EXPECT_EQ(album.relationships->tracks->meta->total, 12);
}

TEST(AlbumModel, MapFormRoundTripsWithoutRelationshipLinks) {
    const auto response = AlbumResponse::fromMap(appleFixture("album.json"), appleUsContext());
    const Json written = response->toMap();
    const auto again = AlbumResponse::fromMap(written, appleUsContext());
    ASSERT_TRUE(again && again->data);
    EXPECT_EQ(again->data->at(0).attributes, response->data->at(0).attributes);
    // The second writing is compared with the first and not with the fixture, so input that the
    // models do not keep has no influence here.
    EXPECT_EQ(again->toMap(), written);
    // Pins the first key written, which makes the order of the attributes part of the expected
    // form.
    EXPECT_EQ(written.at("data").at(0).at("attributes").begin().key(), "artwork");
}

TEST(AlbumModel, GenreNamesAreRequired) {
    const Json noGenres = {{"data", {{{"id", "1"}, {"attributes", {{"name", "A"}}}}}}};
    // One album without genres makes the whole response throw, unlike a non-object in the album
    // list, which is skipped.
    EXPECT_THROW((void)AlbumResponse::fromMap(noGenres, appleUsContext()),
                 utils::RequiredException);
    // A list that is present but holds a number fails in the same way as an absent one; the number
    // is not dropped.
    const Json badGenre = {{"id", "1"}, {"attributes", {{"genreNames", {"Pop", 3}}}}};
    EXPECT_THROW((void)Album::fromMap(badGenre, appleUsContext()), utils::RequiredException);
}

TEST(AlbumModel, ReleaseKeysAreLocalMidnights) {
    struct Case {
        std::optional<QString> date;
        qint64 key;
    };
    // Keys are microseconds since 1970, and an absent month or day counts as the first: "2019-05"
    // gives 1 May 2019. The expected numbers are midnights in UTC, so local midnights equal them
    // where the local time zone is UTC. Empty, unreadable and absent dates all give -1.
    const Case cases[] = {
        {QStringLiteral("2019"), 1546300800000000},
        {QStringLiteral("2019-05"), 1556668800000000},
        {QStringLiteral("2019-05-17"), 1558051200000000},
        {QStringLiteral("1969-12-31"), -86400000000},
        {QStringLiteral(""), -1},
        {QStringLiteral("soon"), -1},
        {std::nullopt, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AlbumResponse::compareDate(albumDated(QStringLiteral("a"), c.date)), c.key)
            << c.date.value_or(QStringLiteral("<none>")).toStdString();
    }
}

// The key -1 for undated albums is larger than the negative key of 1965, so sorting by key alone
// would put them ahead of it. The comparison has to treat undated albums separately.
TEST(AlbumModel, UndatedAlbumsSortLastNotBetween1969And1970) {
    std::vector<Album> albums = {
        albumDated(QStringLiteral("undated-1"), std::nullopt),
        albumDated(QStringLiteral("1965"), QStringLiteral("1965")),
        albumDated(QStringLiteral("2019"), QStringLiteral("2019-05-17")),
        albumDated(QStringLiteral("undated-2"), QStringLiteral("n/a")),
        albumDated(QStringLiteral("1980"), QStringLiteral("1980-02")),
    };
    const std::vector<Album> sorted = AlbumResponse::sortedNewestFirst(albums);
    QStringList order;
    for (const Album &album : sorted) {
        order << *album.id;
    }
    EXPECT_EQ(order, (QStringList{"2019", "1980", "1965", "undated-1", "undated-2"}));
    // Two undated albums are equal in rank: neither comes before the other, as a sort's ordering
    // requires. The expected order also keeps undated-1 ahead of undated-2, as in the input.
    EXPECT_FALSE(AlbumResponse::newestFirst(albums[0], albums[3]));
    EXPECT_FALSE(AlbumResponse::newestFirst(albums[3], albums[0]));
    EXPECT_TRUE(AlbumResponse::newestFirst(albums[1], albums[0]));
}

TEST(AlbumModel, YearAloneHasNoDateAndFutureDatesArePreReleases) {
    // The expected "2/9/2024" depends on this locale. The setting applies to the whole process and
    // stays in force for tests that run later in it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A fixed moment is passed in, so the result does not depend on the day the test runs: 9
    // February 2024 lies after it.
    const QDateTime now(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);
    AlbumAttributes year;
    year.releaseDate = QStringLiteral("2019");
    // A bare year is no full date, so it is shown as the raw text and never counts as a
    // pre-release.
    EXPECT_FALSE(year.releaseDateTime().has_value());
    EXPECT_EQ(year.releaseDateTimeLocal(), QStringLiteral("2019"));
    EXPECT_FALSE(year.preRelease(now));
    AlbumAttributes future;
    future.releaseDate = QStringLiteral("2024-02-09");
    EXPECT_TRUE(future.preRelease(now));
    EXPECT_EQ(future.releaseDateTimeLocal(), QStringLiteral("2/9/2024"));
}

TEST(AlbumModel, DtoStubKeepsAnAlbumWithoutId) {
    const Album stub = Album::fromDtoMap(Json{{"type", "albums"}});
    EXPECT_FALSE(stub.id.has_value());
    EXPECT_EQ(stub.type, QStringLiteral("albums"));
    const AlbumRelationship lenient =
        AlbumRelationship::fromMap(Json{{"data", "x"}}, appleUsContext());
    EXPECT_TRUE(lenient.data.empty());
    EXPECT_EQ(lenient.lastPageLoaded, true);
}

TEST(ArtistModel, SingleReleasesByFlagOrName) {
    struct Case {
        const char *name;
        std::optional<bool> isSingle;
        bool expected;
    };
    // The name counts when it ends in a spaced dash and "EP" or "Single", in either letter case.
    // "Rain-Single" lacks the spaces and "EP - Live" has the word in front, so both fail. A true
    // flag is enough by itself, but a false one does not overrule the name, as "Summer – EP"
    // shows.
    const Case cases[] = {
        {"Summer \u2013 EP", false, true},           {"Rain - single", std::nullopt, true},
        {"Storm \u2014 Single", std::nullopt, true}, {"Single Ladies", std::nullopt, false},
        {"EP - Live", std::nullopt, false},          {"Blue Hours", true, true},
        {"Rain-Single", std::nullopt, false},
    };
    for (const Case &c : cases) {
        Album album;
        album.attributes.emplace();
        album.attributes->name = QString::fromUtf8(c.name);
        album.attributes->isSingle = c.isSingle;
        EXPECT_EQ(ArtistRelationships::isSingleRelease(album), c.expected) << c.name;
    }
}

TEST(ArtistModel, FixtureWithAllViewsSplitsSinglesFromAlbums) {
    const auto response = ArtistResponse::fromMap(appleFixture("artist.json"), appleUsContext());
    ASSERT_TRUE(response && response->data);
    const Artist &artist = response->data->at(0);
    EXPECT_EQ(artist.attributes->genreNames, (QStringList{"Pop", "Indie"}));
    ASSERT_TRUE(artist.views);
    EXPECT_EQ(artist.views->topSongs->data->size(), 1U);
    EXPECT_EQ(artist.views->similarArtists->data->at(0).id, QStringLiteral("502"));
    EXPECT_TRUE(artist.views->latestRelease->data.empty());
    EXPECT_EQ(artist.relationships->albums->lastPageLoaded, false);

    const std::vector<Album> singles = artist.singleAlbums();
    ASSERT_EQ(singles.size(), 1U);
    // The view's copy was met first.
    EXPECT_EQ(singles[0].attributes->name, QStringLiteral("Summer \u2013 EP (view copy)"));

    QStringList multi;
    for (const Album &album : artist.multiAlbums()) {
        multi << *album.id;
    }
    // 705 is named like a single but comes from the full-albums view; 703 is a
    // single; 704 has no date and comes last.
    EXPECT_EQ(multi, (QStringList{"705", "701", "704"}));
    // Neither the artist nor its first playlist has artwork: the first album's.
    EXPECT_EQ(artist.artworkUrl(), QStringLiteral("https://img.example/701/{w}x{h}.jpg"));
}

TEST(ArtistModel, ArtworkFallsBackToPlaylistThenAlbum) {
    const auto response = ArtistResponse::fromMap(appleFixture("artist.json"), appleUsContext());
    Artist artist = response->data->at(0);
    // A copy is edited so that the response stays as read. The artist shares this object, so the
    // later reset of the albums reaches it without a new assignment.
    auto relationships = std::make_shared<ArtistRelationships>(*artist.relationships);
    relationships->playlists.reset();
    artist.relationships = relationships;
    EXPECT_EQ(artist.artworkUrl(), QStringLiteral("https://img.example/701/{w}x{h}.jpg"));
    relationships->albums.reset();
    // With playlists and albums both gone, no source of artwork is left and the result is empty.
    EXPECT_FALSE(artist.artwork().has_value());
}

TEST(ArtistModel, CopyKeepsViewsAndEditorialNotes) {
    const auto response = ArtistResponse::fromMap(appleFixture("artist.json"), appleUsContext());
    const Artist &artist = response->data->at(0);
    ASSERT_TRUE(artist.attributes->editorialNotes.has_value());
    const Artist copy = Artist::fromMap(artist.toMap(), appleUsContext());
    // The artist cache reads artists back from this form: the note survives.
    EXPECT_EQ(copy.attributes->editorialNotes, artist.attributes->editorialNotes);
    ASSERT_TRUE(copy.views && copy.views->latestRelease);
    // An empty latest release must survive the round trip as present but empty, and not turn into
    // an absent view.
    EXPECT_TRUE(copy.views->latestRelease->data.empty());
    EXPECT_EQ(copy.toMap(), artist.toMap());
}

TEST(ArtistModel, ArtistListsWithANonObjectFailAsAWhole) {
    // The valid first artist does not save the list: the number beside it makes the whole read
    // throw, where an album list would skip such an element.
    EXPECT_THROW(
        (void)ArtistResponse::fromMap(Json{{"data", {{{"id", "1"}}, 2}}}, appleUsContext()),
        ResourceReadError);
    EXPECT_THROW((void)Artist::fromMap(Json{{"views", "x"}}, appleUsContext()), ResourceReadError);
    // A malformed top-songs value only loses the top songs.
    const Artist artist = Artist::fromMap(Json{{"views", {{"top-songs", 3}}}}, appleUsContext());
    EXPECT_FALSE(artist.views->topSongs.has_value());
}

} // namespace
} // namespace lirva::app::apple
