/*
 * Loads imported albums through importedAlbumAsync against a scripted loopback server and checks
 * both the result and the requests sent. An id with the sp.a- prefix leads to the album request,
 * then to further track pages if they are needed, then to one several-tracks request that supplies
 * the ISRCs. The paging test runs one body over a table of first and later pages. Replies have to
 * be scripted before the load, since it runs to its end inside the helper.
 */
#include "app/apple/album/album_relationships.h"
#include "app/apple/song/song.h"
#include "app/apple/song/song_attributes.h"
#include "tests/app/spotify_import/spotify_import_test_support.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace lirva::app::spotify_import {
namespace {

const QString kImportedAlbumId = QStringLiteral("1DFixLWuPkv3KT3TnV35m3");
const QString kImportedAlbumPath = QStringLiteral("/v1/albums/1DFixLWuPkv3KT3TnV35m3");
// The album's first page has two of its tracks; the full tracks come from
// the several-tracks request, one of them without an ISRC.
const QByteArray kImportedAlbum = R"({"id": "1DFixLWuPkv3KT3TnV35m3", "name": "Low Sun",
    "images": [{"url": "https://images.example/low-sun.jpg", "width": 640, "height": 640}],
    "tracks": {"href": "", "offset": 0, "next": null, "items": [
        {"id": "t1", "name": "Morning Low"}, {"id": "t2", "name": "Drift Low"},
        {"id": "t3", "name": "Intro"}]}})";
const QByteArray kImportedTracks = R"({"tracks": [
    {"id": "t1", "name": "Morning Low", "external_ids": {"isrc": "QZFKE2400001"},
     "artists": [{"id": "a1", "name": "Harbor Lights"}],
     "album": {"id": "1DFixLWuPkv3KT3TnV35m3", "name": "Low Sun", "release_date": "2024-05-10",
               "images": [{"url": "https://images.example/low-sun.jpg", "width": 640, "height": 640}]}},
    {"id": "t2", "name": "Drift Low", "external_ids": {"isrc": "QZFKE2400002"}},
    {"id": "t3", "name": "Intro", "external_ids": {}}]})";

class ImportedAlbumTest : public SpotifyImportFixture {
protected:
    std::optional<apple::Album> importedAlbum(const QString &id) {
        // The provider works on the fixture's virtual scheduler, so the task is run together with
        // it. The result is empty when there is no album, and a failure comes out as an exception.
        return test::runTaskAdvancing(importedAlbumAsync(*provider, id), scheduler);
    }
};

TEST_F(ImportedAlbumTest, AnImportedAlbumIdLoadsTheAlbumWithItsTracksByIsrc) {
    answer(kImportedAlbumPath, kImportedAlbum);
    answer(QStringLiteral("/v1/tracks"), kImportedTracks);
    // The prefix is cut off for the request path but kept in the resulting album id.
    const std::optional<apple::Album> album =
        importedAlbum(QStringLiteral("sp.a-") + kImportedAlbumId);
    ASSERT_TRUE(album);
    EXPECT_EQ(album->id, QStringLiteral("sp.a-1DFixLWuPkv3KT3TnV35m3"));
    EXPECT_EQ(album->type, QStringLiteral("spotifyAlbum"));
    EXPECT_EQ(album->attributes->name, QStringLiteral("Low Sun"));
    EXPECT_EQ(album->attributes->artwork->url,
              QStringLiteral("https://images.example/low-sun.jpg"));
    ASSERT_TRUE(album->relationships && album->relationships->tracks &&
                album->relationships->tracks->data);
    const std::vector<apple::SongPtr> &songs = *album->relationships->tracks->data;
    // The track without an ISRC cannot be found in the catalogue.
    ASSERT_EQ(songs.size(), 2U);
    EXPECT_EQ(songs[0]->attributes->isrc, QStringLiteral("QZFKE2400001"));
    EXPECT_EQ(songs[0]->attributes->name, QStringLiteral("Morning Low"));
    EXPECT_EQ(songs[1]->attributes->isrc, QStringLiteral("QZFKE2400002"));
    // The t2 entry has no album object, unlike t1, so this name cannot come from its own track
    // data.
    EXPECT_EQ(songs[1]->attributes->albumName, QStringLiteral("Low Sun"));
}

TEST_F(ImportedAlbumTest, OtherIdsAndUnknownAlbumsGiveNoAlbumAndOtherFailuresAreThrown) {
    struct Case {
        const char *name;
        QString id;
        int status;
        bool throws;
    };
    // Status 200 marks the two ids that have to be turned away before a request is made. The other
    // three send the same valid id, so the status alone decides: 404 and 400 give no album, 500
    // throws.
    const std::vector<Case> cases{
        {"an imported playlist id", QStringLiteral("sp.p-") + kImportedAlbumId, 200, false},
        {"a bare prefix", QStringLiteral("sp.a-"), 200, false},
        {"an album the service does not know", QStringLiteral("sp.a-") + kImportedAlbumId, 404,
         false},
        {"an id the service refuses", QStringLiteral("sp.a-") + kImportedAlbumId, 400, false},
        {"a failing service", QStringLiteral("sp.a-") + kImportedAlbumId, 500, true}};
    for (const Case &item : cases) {
        answer(kImportedAlbumPath, R"({"error": {"status": 1}})", item.status);
        // Earlier rows may have used the same path, so the check below compares with this count
        // and not with zero.
        const int before = server.requestCount(kImportedAlbumPath);
        if (item.throws) {
            EXPECT_ANY_THROW(importedAlbum(item.id)) << item.name;
            continue;
        }
        EXPECT_FALSE(importedAlbum(item.id)) << item.name;
        if (item.status == 200) {
            EXPECT_EQ(server.requestCount(kImportedAlbumPath), before) << item.name;
        }
    }
}

// The scripted next values are just "more", not an address, so further pages are expected at this
// path.
const QString kPagedAlbumTracksPath = QStringLiteral("/v1/albums/1DFixLWuPkv3KT3TnV35m3/tracks");

struct AlbumPagingCase {
    // Becomes part of the generated test name, so it has to be unique and made of letters and
    // digits.
    const char *name;
    // The album's first page of tracks.
    const char *firstPage;
    // Every further page the server answers, whatever offset is asked.
    const char *laterPage;
    // Counts requests to the album's tracks path; the first page comes inside the album and is not
    // one of them.
    int pagesAsked;
    int tracksAsked;
};

class ImportedAlbumPagingTest
    : public ImportedAlbumTest
    , public ::testing::WithParamInterface<AlbumPagingCase> {};

TEST_P(ImportedAlbumPagingTest, AsksFurtherPagesOnlyWhileTheyAddTracksAndTheTotalIsNotReached) {
    const AlbumPagingCase &c = GetParam();
    answer(kImportedAlbumPath, QByteArray(R"({"id": "1DFixLWuPkv3KT3TnV35m3", "name": "Low Sun",
        "tracks": )") + c.firstPage +
                                   "}");
    answer(kPagedAlbumTracksPath, c.laterPage);
    QStringList askedIds;
    // Records the request target and answers with no tracks, because the test looks at which ids
    // were asked, not at the album built from them.
    server.route(QStringLiteral("/v1/tracks"), [&askedIds](const test::ScriptedRequest &request) {
        askedIds.push_back(QString::fromUtf8(request.target));
        return test::ScriptedReply::json(200, R"({"tracks": []})");
    });
    (void)importedAlbum(QStringLiteral("sp.a-") + kImportedAlbumId);
    EXPECT_EQ(server.requestCount(kPagedAlbumTracksPath), c.pagesAsked);
    ASSERT_EQ(askedIds.size(), 1);
    // Full decoding turns an escaped comma (%2C) back into a comma before the split, so both
    // spellings give the same count.
    const QStringList ids = QUrlQuery(QUrl(askedIds.front()).query())
                                .queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded)
                                .split(QLatin1Char(','));
    EXPECT_EQ(ids.size(), c.tracksAsked) << askedIds.front().toStdString();
}

// RepeatedPageSayingMore: the further page brings t1 and t2 again, adds nothing, and ends the
// paging at 1 page and 2 ids. TotalReached: 1 track plus 2 makes the total of 3, so no second page
// is asked although next says more. FirstPageHoldsTheTotal: 1 of 1 is there already, so 0 pages.
INSTANTIATE_TEST_SUITE_P(
    Pages, ImportedAlbumPagingTest,
    ::testing::Values(
        // Every page says there is more and repeats the same tracks.
        AlbumPagingCase{"RepeatedPageSayingMore",
                        R"({"offset": 0, "next": "more", "items": [{"id": "t1"}, {"id": "t2"}]})",
                        R"({"offset": 2, "next": "more", "items": [{"id": "t1"}, {"id": "t2"}]})",
                        1, 2},
        AlbumPagingCase{"EmptyPageSayingMore",
                        R"({"offset": 0, "next": "more", "items": [{"id": "t1"}]})",
                        R"({"offset": 1, "next": "more", "items": []})", 1, 1},
        // New tracks on every page, but the total is reached after one.
        AlbumPagingCase{"TotalReached",
                        R"({"offset": 0, "total": 3, "next": "more", "items": [{"id": "t1"}]})",
                        R"({"offset": 1, "total": 3, "next": "more",
                            "items": [{"id": "t2"}, {"id": "t3"}]})",
                        1, 3},
        AlbumPagingCase{"FirstPageHoldsTheTotal",
                        R"({"offset": 0, "total": 1, "next": "more", "items": [{"id": "t1"}]})",
                        R"({"offset": 1, "next": "more", "items": [{"id": "t2"}]})", 0, 1},
        AlbumPagingCase{"LastPage", R"({"offset": 0, "next": "more", "items": [{"id": "t1"}]})",
                        R"({"offset": 1, "next": null, "items": [{"id": "t2"}]})", 1, 2}),
    [](const ::testing::TestParamInfo<AlbumPagingCase> &info) { return info.param.name; });

TEST_F(ImportedAlbumTest, AnAlbumWhosePageOffsetIsOutOfRangeIsMalformedAndNotPaged) {
    // The offset is the largest signed 64-bit value, so adding even one track to it would
    // overflow.
    answer(kImportedAlbumPath, R"({"id": "1DFixLWuPkv3KT3TnV35m3", "name": "Low Sun",
        "tracks": {"offset": 9223372036854775807, "next": "more", "items": [{"id": "t1"}]}})");
    // A good answer is ready for the page path, so the throw cannot be put down to a failing page
    // request.
    answer(kPagedAlbumTracksPath, R"({"offset": 0, "next": null, "items": []})");
    EXPECT_ANY_THROW((void)importedAlbum(QStringLiteral("sp.a-") + kImportedAlbumId));
    EXPECT_EQ(server.requestCount(kPagedAlbumTracksPath), 0);
}

} // namespace
} // namespace lirva::app::spotify_import
