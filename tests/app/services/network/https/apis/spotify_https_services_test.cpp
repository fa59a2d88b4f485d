/*
 * Checks the Spotify album and track services, and the parsing of their answers, against a
 * scripted local HTTPS server. The service tests queue replies by path, run one call to its end,
 * then compare the parsed result and the requests the server recorded. Other tests need no server:
 * they pass links or JSON straight to the static functions. Together they pin how links become
 * ids, how long id lists are split and joined again, and which malformed answers are tolerated or
 * refused.
 */
#include "app/apple/common/resource_json.h"
#include "tests/app/services/network/https/apis/apis_services_test_support.h"
#include "utils/json_sync.h"

namespace lirva::app::services::network {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;

class SpotifyServicesTest : public ApisServicesFixture {
protected:
    std::shared_ptr<AlbumSpotifyHttpsService> albums =
        service<AlbumSpotifyHttpsService>("_albumSpotifyHttpsService");
    std::shared_ptr<TrackSpotifyHttpsService> tracks =
        service<TrackSpotifyHttpsService>("_trackSpotifyHttpsService");
};

struct SpotifyAlbumIdCase {
    const char *input;
    const char *id;
};

// A link is cut at the next slash, query or fragment, so ".../album/4aawy/extra#x" gives "4aawy",
// and its scheme may be missing. Another host is not recognised, so that address comes back whole,
// just like a bare id.
TEST(SpotifyAlbumIdTest, LinksGiveTheirIdAndAnythingElseIsUsedAsItIs) {
    const SpotifyAlbumIdCase cases[] = {
        {"https://open.spotify.com/album/4aawyAB9vmqN3uQ7FjRGTy?si=abc", "4aawyAB9vmqN3uQ7FjRGTy"},
        {"https://open.spotify.com/album/4aawyAB9vmqN3uQ7FjRGTy", "4aawyAB9vmqN3uQ7FjRGTy"},
        {"open.spotify.com/album/4aawyAB9vmqN3uQ7FjRGTy", "4aawyAB9vmqN3uQ7FjRGTy"},
        {"https://open.spotify.com/album/4aawy/extra#x", "4aawy"},
        {"4aawyAB9vmqN3uQ7FjRGTy", "4aawyAB9vmqN3uQ7FjRGTy"},
        {"https://example.com/album/1", "https://example.com/album/1"},
    };
    for (const SpotifyAlbumIdCase &each : cases) {
        EXPECT_EQ(AlbumSpotifyHttpsService::albumIdFrom(QString::fromLatin1(each.input)),
                  QString::fromLatin1(each.id))
            << each.input;
    }
}

TEST_F(SpotifyServicesTest, AnAlbumLinkIsAskedByItsIdWithTheStreamingToken) {
    // The image carries no height on purpose: it must read as 0 and not fail the album.
    answer(QStringLiteral("/v1/albums/4aawy"),
           R"({"id": "4aawy", "name": "Album", "images": [{"url": "https://i/1"}],
               "releaseDate": "2020-01-01", "totalTracks": 2,
               "tracks": {"href": "h", "items": [{"id": "t1", "name": "One"}], "limit": 50,
                          "offset": 0, "next": null, "total": 1}})");
    // The link's "?si=1" must not reach the request, whose target is checked below.
    const std::optional<spotify::AlbumSpotify> album = test::runTask(
        albums->getAlbumSpotify(QStringLiteral("https://open.spotify.com/album/4aawy?si=1")));
    ASSERT_TRUE(album);
    EXPECT_EQ(album->name, QStringLiteral("Album"));
    EXPECT_EQ(album->totalTracks, 2);
    ASSERT_EQ(album->images.size(), 1U);
    EXPECT_EQ(album->images[0].height, 0);
    ASSERT_TRUE(album->tracks);
    ASSERT_EQ(album->tracks->items.size(), 1U);
    EXPECT_EQ(album->tracks->items[0].id, QStringLiteral("t1"));
    const ScriptedRequest &sent = server.requests().back();
    EXPECT_EQ(sent.target, "/v1/albums/4aawy");
    EXPECT_EQ(sent.header("authorization"), "Bearer streaming-token-1");
}

TEST_F(SpotifyServicesTest, AlbumTrackPagesAskFiftyFromTheOffset) {
    answer(QStringLiteral("/v1/albums/4aawy/tracks"),
           R"({"items": [{"id": "t51"}], "offset": 50, "limit": 50})");
    // The caller gives only the offset; the page size of 50 is added by the service. Offset 50 is
    // therefore the second page.
    const std::optional<spotify::TracksSpotify> page =
        test::runTask(albums->getAlbumTracksSpotify(QStringLiteral("4aawy"), 50));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->offset, 50);
    // The reply has no href, which reads as an empty string and does not make the page malformed.
    EXPECT_EQ(page->href, QString());
    EXPECT_EQ(server.requests().back().target, "/v1/albums/4aawy/tracks?offset=50&limit=50");
}

TEST_F(SpotifyServicesTest, OneHundredTwentyIdsAreAskedFiftyFiftyTwentyAndJoinedInOrder) {
    // Builds its reply from the ids it was asked for, so the joined result reveals which ids were
    // sent and in what order.
    server.route(QStringLiteral("/v1/tracks"), [](const ScriptedRequest &request) {
        // Decoded fully before splitting, since a comma sent as %2C would otherwise leave all the
        // ids in one piece.
        const QStringList ids = apisQueryOf(request)
                                    .queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded)
                                    .split(u',');
        utils::Json list = utils::Json::array();
        for (const QString &id : ids) {
            list.push_back({{"id", id.toStdString()},
                            {"name", "Track " + id.toStdString()},
                            {"external_ids", {{"isrc", "ISRC" + id.toStdString()}}}});
        }
        utils::Json body = utils::Json::object();
        body["tracks"] = list;
        return ScriptedReply::json(200, utils::JsonSync::encodeBytes(body));
    });
    QStringList ids;
    for (int i = 0; i < 120; ++i) {
        ids << QStringLiteral("t%1").arg(i);
    }
    // A repeated id is asked once.
    ids << QStringLiteral("t3");
    const std::vector<spotify::TrackSpotify> found =
        test::runTask(tracks->getTracksByListSpotify(ids));
    ASSERT_EQ(server.requests().size(), 3U);
    // The repeated "t3" makes 121 entries but 120 distinct ids, hence 50 + 50 + 20. Sizes are
    // compared by position, so the batches must also reach the server in order.
    const std::size_t sizes[] = {50, 50, 20};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(
            static_cast<std::size_t>(apisQueryOf(server.requests()[i])
                                         .queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded)
                                         .split(u',')
                                         .size()),
            sizes[i]);
    }
    ASSERT_EQ(found.size(), 120U);
    EXPECT_EQ(found[0].id, QStringLiteral("t0"));
    EXPECT_EQ(found[119].id, QStringLiteral("t119"));
    // Index 57 lies in the second batch, at position 7, so this checks an entry that was placed by
    // the joining and not by a single reply.
    ASSERT_TRUE(found[57].externalIds);
    EXPECT_EQ(found[57].externalIds->isrc, QStringLiteral("ISRCt57"));
}

TEST_F(SpotifyServicesTest, NoIdsSendNothingAndAReplyWithoutTracksIsEmpty) {
    // An empty list must return before any request is made; the server's request log below has to
    // be empty.
    EXPECT_TRUE(test::runTask(tracks->getTracksByListSpotify({})).empty());
    EXPECT_TRUE(server.requests().empty());
    answer(QStringLiteral("/v1/tracks"), R"({"other": 1})");
    EXPECT_TRUE(test::runTask(tracks->getTracksByListSpotify({QStringLiteral("a")})).empty());
}

// Sixty ids make batches of 50 and 10. The first succeeds and the second gets a 404, so the call
// throws and returns nothing from the first batch. Two requests in total also show that the 404
// was not retried.
TEST_F(SpotifyServicesTest, AFailingBatchFailsTheWholeCall) {
    server.routeSequence(QStringLiteral("/v1/tracks"),
                         {ScriptedReply::json(200, R"({"tracks": []})"),
                          ScriptedReply::json(404, R"({"error": {"status": 404}})")});
    QStringList ids;
    for (int i = 0; i < 60; ++i) {
        ids << QString::number(i);
    }
    EXPECT_THROW((void)test::runTask(tracks->getTracksByListSpotify(ids)), HttpsException);
    EXPECT_EQ(server.requests().size(), 2U);
}

TEST_F(SpotifyServicesTest, ATracksListWithANullEntryDropsThatEntryOnly) {
    // The Web API answers null for an id it does not know.
    answer(QStringLiteral("/v1/tracks"), R"({"tracks": [{"id": "a"}, null, {"id": "c"}]})");
    // Three ids give two tracks, so a caller cannot match results to ids by position: "c" was
    // asked third but is found at index 1.
    const std::vector<spotify::TrackSpotify> found = test::runTask(tracks->getTracksByListSpotify(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    ASSERT_EQ(found.size(), 2U);
    EXPECT_EQ(found[1].id, QStringLiteral("c"));
}

TEST_F(SpotifyServicesTest, ATracksListWithANonObjectEntryStillFailsToParse) {
    // Only null stands for an unknown track. Any other non-object, such as this 7, is a malformed
    // answer, and the valid entry before it does not save the call.
    answer(QStringLiteral("/v1/tracks"), R"({"tracks": [{"id": "a"}, 7]})");
    EXPECT_THROW((void)test::runTask(tracks->getTracksByListSpotify({QStringLiteral("a")})),
                 HttpsException);
}

// Both spellings of the two keys must be read, since a reader that knew only one would leave the
// date and total of the other at their defaults.
TEST(SpotifyAlbumAnswer, SnakeCaseAndCamelCaseBothKeepReleaseDateAndTotal) {
    const auto snake = spotify::AlbumSpotify::fromMap(
        utils::Json::parse(R"({"id": "x", "release_date": "2024-05-10", "total_tracks": 12})"));
    const auto camel = spotify::AlbumSpotify::fromMap(
        utils::Json::parse(R"({"id": "x", "releaseDate": "2020-01-01", "totalTracks": 2})"));
    ASSERT_TRUE(snake && camel);
    EXPECT_EQ(snake->releaseDate, QStringLiteral("2024-05-10"));
    EXPECT_EQ(snake->totalTracks, 12);
    EXPECT_EQ(camel->releaseDate, QStringLiteral("2020-01-01"));
    EXPECT_EQ(camel->totalTracks, 2);
}

struct TrackPageCase {
    // Becomes the last part of the test's name, so it must be unique and use only letters, digits
    // and underscores, as GoogleTest requires.
    const char *name;
    const char *page;
    // Whether the page reads; a position or size out of range is malformed.
    bool reads;
};

class TrackPageBoundsTest : public ::testing::TestWithParam<TrackPageCase> {};

TEST_P(TrackPageBoundsTest, OffsetsLimitsAndTotalsOutOfRangeAreMalformed) {
    const utils::Json page = utils::Json::parse(GetParam().page);
    if (GetParam().reads) {
        EXPECT_TRUE(spotify::TracksSpotify::fromMap(page));
    } else {
        // An out-of-range number has to throw; clamping it or returning no page would let a bad
        // answer pass as a valid or missing one.
        EXPECT_THROW((void)spotify::TracksSpotify::fromMap(page), apple::ResourceReadError);
    }
}

// The range includes both ends of 0 to 1,000,000,000: that maximum still reads, while
// 1,000,000,001 and -1 do not. The largest 64-bit value matters because adding even 1 to it, as
// when working out a next offset, would overflow. The same number as text is refused too.
INSTANTIATE_TEST_SUITE_P(
    Pages, TrackPageBoundsTest,
    ::testing::Values(
        TrackPageCase{"Ordinary", R"({"offset": 50, "limit": 50, "total": 120})", true},
        TrackPageCase{"LargestAllowed",
                      R"({"offset": 1000000000, "limit": 1000000000, "total": 1000000000})", true},
        TrackPageCase{"OffsetNearInt64Max", R"({"offset": 9223372036854775807})", false},
        TrackPageCase{"OffsetJustBeyond", R"({"offset": 1000000001})", false},
        TrackPageCase{"NegativeOffset", R"({"offset": -1})", false},
        TrackPageCase{"NegativeTotal", R"({"total": -5})", false},
        TrackPageCase{"HugeLimit", R"({"limit": 9223372036854775807})", false},
        TrackPageCase{"OffsetAsText", R"({"offset": "9223372036854775807"})", false}),
    [](const ::testing::TestParamInfo<TrackPageCase> &info) { return info.param.name; });

} // namespace
} // namespace lirva::app::services::network
