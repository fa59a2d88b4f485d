/*
 * Runs the catalogue operations of CatalogAppleHttpsService against a loopback server: a test
 * scripts a reply, runs the coroutine to its end and then looks at the parsed result, the recorded
 * request or both. A table pins the exact path and query of ten calls, and the separate tests
 * cover parsing, storefronts, empty lists, stored replies, id escaping, paging and errors. Server,
 * container and credentials come from ApisServicesFixture. A reply must be scripted before the
 * call that needs it, since the call runs to completion at once.
 */
#include "app/apple/artist/artist.h"
#include "app/apple/artist/artist_relationships.h"
#include "app/apple/genre/genre.h"
#include "app/apple/song/song_lists.h"
#include "app/services/network/https/apis/catalog_apple_requests.h"
#include "tests/app/services/network/https/apis/apis_services_test_support.h"

namespace lirva::app::services::network {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;

class CatalogAppleServiceTest : public ApisServicesFixture {
protected:
    // This initialiser runs after the base fixture's constructor, so the container is already
    // filled and ready when the service is fetched.
    std::shared_ptr<CatalogAppleHttpsService> catalog =
        service<CatalogAppleHttpsService>("_catalogAppleHttpsService");
};

// One row of the table below: an operation and the request it must produce. The operations return
// different types, so each is wrapped in a coroutine that drops its result and gives them one
// common signature.
struct CatalogRequestCase {
    const char *name;
    // The service is taken by reference and the coroutine keeps only that reference, so the
    // service must outlive the task. The wrappers capture nothing, so no state is tied to the
    // lifetime of the lambda.
    std::function<QCoro::Task<void>(CatalogAppleHttpsService &)> call;
    // Used twice: as the route to script and as the start of the expected target, so it must not
    // contain the query.
    const char *path;
    // The query as sent, in order.
    const char *query;
};

// Queries are written in their encoded form, because they are compared with the raw target. A
// comma appears as %2C and square brackets as %5B and %5D, so the ids "1,2" become "ids=1%2C2". An
// empty query means that the target has no question mark at all.
const CatalogRequestCase kCatalogRequestCases[] = {
    {"songsByIsrc",
     [](CatalogAppleHttpsService &s) -> QCoro::Task<void> {
         (void)co_await s.getMultipleSongsByIsrc(QStringLiteral("USAAA1,USBBB2"),
                                                 QStringLiteral("us"));
     },
     "/v1/catalog/us/songs", "filter%5Bisrc%5D=USAAA1%2CUSBBB2"},
    {"songsById",
     [](CatalogAppleHttpsService &s) -> QCoro::Task<void> {
         (void)co_await s.getMultipleSongsById(QStringLiteral("1,2"), QStringLiteral("de"));
     },
     "/v1/catalog/de/songs", "ids=1%2C2"},
    {"album",
     [](CatalogAppleHttpsService &s) -> QCoro::Task<void> {
         (void)co_await s.getAlbumByIdCatalog(false, QStringLiteral("77"), QStringLiteral("us"));
     },
     "/v1/catalog/us/albums/77", ""},
    {"albumsById",
     [](CatalogAppleHttpsService &s) -> QCoro::Task<void> {
         (void)co_await s.getMultipleAlbumsById(QStringLiteral("7,8"), QStringLiteral("us"));
     },
     "/v1/catalog/us/albums", "ids=7%2C8"},
    {"artist",
     [](CatalogAppleHttpsService &s) -> QCoro::Task<void> {
         (void)co_await s.getArtistByIdCatalog(true, QStringLiteral("5"), QStringLiteral("us"));
     },
     "/v1/catalog/us/artists/5",
     "include=albums%2Cplaylists%2Cstation&views=top-songs%2Cfull-albums%2Csingles%2Csimilar-"
     "artists%2Clatest-release"},
    {"artistsWithoutInclude",
     [](CatalogAppleHttpsService &s) -> QCoro::Task<void> {
         (void)co_await s.getMultipleArtistsById(QStringLiteral("5,6"), std::nullopt,
                                                 QStringLiteral("us"));
     },
     "/v1/catalog/us/artists", "ids=5%2C6"},
    {"artistsWithInclude",
     [](CatalogAppleHttpsService &s) -> QCoro::Task<void> {
         (void)co_await s.getMultipleArtistsById(QStringLiteral("5"),
                                                 QStringLiteral("artists,playlists,station,albums"),
                                                 QStringLiteral("us"));
     },
     "/v1/catalog/us/artists", "ids=5&include=artists%2Cplaylists%2Cstation%2Calbums"},
    {"songStation",
     [](CatalogAppleHttpsService &s) -> QCoro::Task<void> {
         (void)co_await s.getSongRelationship(QStringLiteral("9"), QStringLiteral("us"));
     },
     "/v1/catalog/us/songs/9/station", "limit=1"},
    {"genres",
     [](CatalogAppleHttpsService &s) -> QCoro::Task<void> {
         (void)co_await s.getAllTopGenres(QStringLiteral("us"));
     },
     "/v1/catalog/us/genres", "limit=100"},
    {"station",
     [](CatalogAppleHttpsService &s) -> QCoro::Task<void> {
         (void)co_await s.getStationByIdCatalog(QStringLiteral("ra.1"), QStringLiteral("us"));
     },
     "/v1/catalog/us/stations/ra.1", ""},
};

TEST_F(CatalogAppleServiceTest, EachOperationSendsItsPathAndQueryWithTheDeveloperTokenOnly) {
    for (const CatalogRequestCase &each : kCatalogRequestCases) {
        SCOPED_TRACE(each.name);
        const QString path = QString::fromLatin1(each.path);
        // An empty list is enough for every row, since the wrappers ignore what was parsed.
        answer(path, R"({"data": []})");
        // The server keeps its requests across rows, so the count is compared with its value
        // before the call. A stored reply would leave it unchanged, and an extra request would
        // raise it by two. The two artist batch rows share a path and differ only in their query,
        // yet each must reach the server.
        const std::size_t before = server.requests().size();
        test::runTask(each.call(*catalog));
        ASSERT_EQ(server.requests().size(), before + 1);
        const ScriptedRequest &sent = server.requests().back();
        EXPECT_EQ(sent.method, "GET");
        // For the "songsById" row this gives "/v1/catalog/de/songs" plus "?" plus "ids=1%2C2"; for
        // "album" it is the path alone.
        const QByteArray expected =
            path.toLatin1() + (each.query[0] ? QByteArray("?") + each.query : QByteArray());
        EXPECT_EQ(sent.target, expected);
        EXPECT_EQ(sent.header("authorization"), "Bearer developer-token-1");
        // The fixture's provider sends the same developer token in both modes and adds this header
        // only in authorised mode. The authorization check alone could therefore not tell the
        // modes apart.
        EXPECT_FALSE(sent.hasHeader("music-user-token"));
    }
}

TEST_F(CatalogAppleServiceTest, SongsAreParsedIntoTheResourceModel) {
    // The second song has no attributes, yet it must still be counted: a sparse resource is kept
    // and does not fail the whole list.
    answer(QStringLiteral("/v1/catalog/us/songs"),
           R"({"data": [{"id": "101", "type": "songs", "attributes": {"name": "First",
               "isrc": "USAAA0000001"}}, {"id": "102", "type": "songs"}]})");
    const std::optional<apple::SongResponse> songs = test::runTask(
        catalog->getMultipleSongsById(QStringLiteral("101,102"), QStringLiteral("us")));
    ASSERT_TRUE(songs && songs->data);
    ASSERT_EQ(songs->data->size(), 2U);
    EXPECT_EQ(songs->data->at(0)->id, QStringLiteral("101"));
}

// An artist's top songs carry the storefront they were read in, one artist
// or many: without it no row of the artist page could play them.
TEST_F(CatalogAppleServiceTest, ArtistTopSongsKnowTheStorefrontTheyWereReadIn) {
    // The reply does not mention a storefront, so the "de" expected below can only come from the
    // argument of the call. Both routes share this body, which lets the single and the batch
    // lookup be checked in the same way.
    const char *artist = R"({"data": [{"id": "5", "type": "artists",
        "attributes": {"name": "Mira"}, "views": {"top-songs": {"data": [
        {"id": "101", "type": "songs", "attributes": {"name": "First"}}]}}}]})";
    answer(QStringLiteral("/v1/catalog/de/artists/5"), artist);
    answer(QStringLiteral("/v1/catalog/de/artists"), artist);
    // A fatal assertion needs a function returning void, so this lambda can only record a failure
    // and go on. It therefore tests each link again before following it and returns an empty
    // optional when one is missing.
    const auto topSongStorefront = [](const std::optional<apple::Artist> &found) {
        EXPECT_TRUE(found && found->views && found->views->topSongs &&
                    found->views->topSongs->data && found->views->topSongs->data->size() == 1U);
        return found && found->views && found->views->topSongs && found->views->topSongs->data &&
                       !found->views->topSongs->data->empty()
                   ? found->views->topSongs->data->front()->currentStoreFront
                   : std::nullopt;
    };
    const std::optional<apple::Artist> one = test::runTask(
        catalog->getArtistByIdCatalog(true, QStringLiteral("5"), QStringLiteral("de")));
    EXPECT_EQ(topSongStorefront(one), QStringLiteral("de"));
    const std::optional<apple::ArtistResponse> many = test::runTask(
        catalog->getMultipleArtistsById(QStringLiteral("5"), std::nullopt, QStringLiteral("de")));
    ASSERT_TRUE(many && many->data && many->data->size() == 1U);
    EXPECT_EQ(topSongStorefront(many->data->front()), QStringLiteral("de"));
}

// A successful reply with no entries means "not found" and gives an empty optional, whereas an
// HTTP error such as the 404 in the last test is thrown.
TEST_F(CatalogAppleServiceTest, AnEmptyDataListGivesNoAlbumArtistOrStation) {
    answer(QStringLiteral("/v1/catalog/us/albums/1"), R"({"data": []})");
    answer(QStringLiteral("/v1/catalog/us/artists/2"), R"({"data": []})");
    answer(QStringLiteral("/v1/catalog/us/stations/3"), R"({"data": []})");
    EXPECT_FALSE(test::runTask(
        catalog->getAlbumByIdCatalog(true, QStringLiteral("1"), QStringLiteral("us"))));
    EXPECT_FALSE(test::runTask(
        catalog->getArtistByIdCatalog(true, QStringLiteral("2"), QStringLiteral("us"))));
    EXPECT_FALSE(
        test::runTask(catalog->getStationByIdCatalog(QStringLiteral("3"), QStringLiteral("us"))));
}

// The request count goes 1, 1, 2: the first forced call also stores its reply, the call without
// refresh is served from that, and the second forced call goes out although a stored reply exists.
TEST_F(CatalogAppleServiceTest, AlbumRefreshReachesTheNetworkAndWithoutItAStoredReplyServes) {
    answer(QStringLiteral("/v1/catalog/us/albums/42"),
           R"({"data": [{"id": "42", "type": "albums", "attributes": {"name": "Stored",
               "genreNames": ["Pop"]}}]})");
    const QString path = QStringLiteral("/v1/catalog/us/albums/42");
    auto first = test::runTask(
        catalog->getAlbumByIdCatalog(true, QStringLiteral("42"), QStringLiteral("us")));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, QStringLiteral("42"));
    EXPECT_EQ(server.requestCount(path), 1);
    (void)test::runTask(
        catalog->getAlbumByIdCatalog(false, QStringLiteral("42"), QStringLiteral("us")));
    EXPECT_EQ(server.requestCount(path), 1);
    (void)test::runTask(
        catalog->getAlbumByIdCatalog(true, QStringLiteral("42"), QStringLiteral("us")));
    EXPECT_EQ(server.requestCount(path), 2);
}

// Neither call takes a refresh flag. Each runs twice with the same arguments, so a count of 2
// shows that the first reply was not reused.
TEST_F(CatalogAppleServiceTest, GenresAndAlbumBatchesAlwaysReachTheNetwork) {
    answer(QStringLiteral("/v1/catalog/us/genres"), R"({"data": []})");
    answer(QStringLiteral("/v1/catalog/us/albums"), R"({"data": []})");
    for (int i = 0; i < 2; ++i) {
        (void)test::runTask(catalog->getAllTopGenres(QStringLiteral("us")));
        (void)test::runTask(
            catalog->getMultipleAlbumsById(QStringLiteral("1"), QStringLiteral("us")));
    }
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/catalog/us/genres")), 2);
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/catalog/us/albums")), 2);
}

TEST_F(CatalogAppleServiceTest, IdsFromLinksStayOneSegmentOfThePath) {
    // An id taken from a shared link must not walk out of its folder or
    // start a query of its own.
    // Routed as the server reads the path.
    server.route(
        QUrl(QStringLiteral("/v1/catalog/us/albums/a%2F..%2Fb%3Fx%3D1")).path(),
        [](const ScriptedRequest &) { return ScriptedReply::json(200, R"({"data": []})"); });
    (void)test::runTask(
        catalog->getAlbumByIdCatalog(true, QStringLiteral("a/../b?x=1"), QStringLiteral("us")));
    ASSERT_FALSE(server.requests().empty());
    // Compares the raw target, because a decoded path would hide whether the id was escaped. The
    // slashes become %2F, the question mark %3F and the equals sign %3D, while the dots stay and
    // are harmless between escaped slashes.
    EXPECT_EQ(server.requests().back().target, "/v1/catalog/us/albums/a%2F..%2Fb%3Fx%3D1");
    // An id of just ".." has no character that escaping would change and would still name the
    // parent folder, so it is refused with an exception.
    EXPECT_THROW((void)test::runTask(catalog->getAlbumByIdCatalog(true, QStringLiteral(".."),
                                                                  QStringLiteral("us"))),
                 utils::RequiredException);
}

TEST_F(CatalogAppleServiceTest, ArtistAlbumPagesAskForOneHundredFromTheOffset) {
    answer(
        QStringLiteral("/v1/catalog/gb/artists/5/albums"),
        R"({"data": [{"id": "a1", "type": "albums"}], "next": "/v1/catalog/gb/artists/5/albums?offset=200"})");
    // The request is built here and passed to the generic call, with the service's own API object
    // as the base for its address. Only the offset is given; the limit of 100 comes from the
    // request itself.
    std::shared_ptr<const HttpsRequest<std::optional<apple::AlbumRelationship>>> request =
        std::make_shared<const GetArtistAlbumsCatalogAppleRequest>(
            catalog->api(), QStringLiteral("5"), QStringLiteral("100"), QStringLiteral("gb"));
    const std::optional<apple::AlbumRelationship> page = test::runTask(
        catalog->invokeSingleResponse<std::optional<apple::AlbumRelationship>>(request));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->data.size(), 1U);
    // The scripted reply names a next page at offset 200, but the last request is still the one
    // for offset 100, so one call reads one page and does not follow the link.
    EXPECT_EQ(server.requests().back().target,
              "/v1/catalog/gb/artists/5/albums?offset=100&limit=100");
}

// The error status must reach the caller as an exception and not as an empty result, which would
// look the same as a lookup that found nothing.
TEST_F(CatalogAppleServiceTest, AFailingRequestReachesTheCallerAsAnHttpsException) {
    server.route(QStringLiteral("/v1/catalog/us/songs"), [](const ScriptedRequest &) {
        return ScriptedReply::json(404, R"({"errors": [{"status": "404"}]})");
    });
    EXPECT_THROW((void)test::runTask(
                     catalog->getMultipleSongsById(QStringLiteral("1"), QStringLiteral("us"))),
                 HttpsException);
}

} // namespace
} // namespace lirva::app::services::network
