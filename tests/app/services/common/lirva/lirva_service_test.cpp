/*
 * Tests LirvaService call by call against a loopback backend. A table of endpoint cases pairs a
 * canned answer with the request that must arrive and the result the caller must get; small
 * coroutine helpers turn each typed result into JSON text so that a single test body can compare
 * them all. Further tests cover failed and malformed answers, driving the retry pauses on the
 * virtual clock, then the in-memory cache of shared playlists and the refusal of ids that do not
 * fit into a path.
 */
#include "app/services/common/lirva/lirva_paths.h"
#include "app/services/common/lirva/lirva_service.h"
#include "tests/app/services/common/lirva/lirva_service_fixture.h"

#include <nlohmann/json.hpp>

namespace lirva::app::services::common::lirva {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;

// An absent value becomes the four letters null, so in the rows below a missing field shows up as
// a string and not as a JSON null.
std::string lirvaServiceText(const std::optional<QString> &value) {
    return value ? value->toStdString() : std::string("null");
}

// Leaves out the fields that are not set, so an expected value such as {"isrc":"USRC1"} also
// states that count, rating and updated were absent.
utils::Json lirvaServiceRecent(const std::vector<RecentSongUser> &songs) {
    utils::Json list = utils::Json::array();
    for (const RecentSongUser &song : songs) {
        utils::Json entry = utils::Json::object();
        if (song.isrc) {
            entry["isrc"] = song.isrc->toStdString();
        }
        if (song.count) {
            entry["count"] = *song.count;
        }
        if (song.rating) {
            entry["rating"] = *song.rating;
        }
        if (song.updated) {
            entry["updated"] = song.updated->toStdString();
        }
        list.push_back(entry);
    }
    return list;
}

// Keeps "no answer" apart from "empty answer": an empty optional gives JSON null, an empty list
// gives []. Callers name T explicitly, because it cannot be deduced from a lambda passed as a
// std::function.
template <typename T>
utils::Json lirvaServiceOptional(const std::optional<T> &value,
                                 const std::function<utils::Json(const T &)> &render) {
    return value ? render(*value) : utils::Json(nullptr);
}

using LirvaServiceCall = std::function<QCoro::Task<std::string>(LirvaService &)>;

// One row is a complete exchange. The fields up to answer set up the backend, call runs the
// service, and the remaining ones are compared with what was sent and returned.
struct LirvaEndpointCase {
    const char *name;
    // The route the backend answers, below "/api/".
    const char *route;
    int status;
    QByteArray answer;
    LirvaServiceCall call;
    // What the backend must have been sent: method, target, JSON body ("" none).
    QByteArray method;
    QByteArray target;
    const char *body;
    // The answer as the caller got it, rendered as JSON.
    const char *expected;
};

class LirvaServiceEndpointTest
    : public LirvaServiceFixture
    , public ::testing::WithParamInterface<LirvaEndpointCase> {};

TEST_P(LirvaServiceEndpointTest, SendsTheRequestAndReadsTheAnswer) {
    const LirvaEndpointCase &c = GetParam();
    // Status and answer are copied into locals so that the route handler owns its values and does
    // not refer to the test parameter.
    const int status = c.status;
    const QByteArray answer = c.answer;
    server.route(
        QStringLiteral("/api/") + QString::fromLatin1(c.route),
        [status, answer](const ScriptedRequest &) { return ScriptedReply::json(status, answer); });
    const std::string result = test::runTask(c.call(*service));
    // Both sides are parsed and dumped again, so spacing in the table's literals does not matter.
    // It also means each helper must return valid JSON text, including for null and for void
    // calls.
    EXPECT_EQ(utils::Json::parse(result).dump(), utils::Json::parse(c.expected).dump());
    // Exactly one request: a repeated write or an additional read would fail here. It also guards
    // the access to front() below.
    ASSERT_EQ(server.requests().size(), 1U);
    const ScriptedRequest &sent = server.requests().front();
    EXPECT_EQ(sent.method, c.method);
    // The target includes the query string, so paging parameters are checked along with the path.
    EXPECT_EQ(sent.target, c.target);
    // An empty string in the table means that no body may be sent. It needs its own branch because
    // parsing empty text as JSON throws.
    if (std::string(c.body).empty()) {
        EXPECT_TRUE(sent.body.isEmpty()) << sent.body.toStdString();
    } else {
        EXPECT_EQ(utils::Json::parse(sent.body.toStdString()).dump(),
                  utils::Json::parse(c.body).dump());
    }
    // The token comes from the fixture's context, so each endpoint in the table is shown to send
    // the account's authorization.
    EXPECT_EQ(sent.header("authorization"), "Bearer acct-secret-token");
}

// Reads a list of mixed entries: in its row "USRC1" becomes a song with only an ISRC, the object
// keeps its four fields, and the empty string and the number 5 are dropped, leaving two songs.
QCoro::Task<std::string> lirvaRecentSongs(LirvaService &service) {
    const std::vector<RecentSongUser> songs = co_await service.getRecentSongs();
    co_return lirvaServiceRecent(songs).dump();
}

// The result is a plain vector, so an answer of the wrong shape cannot be told from an empty one:
// the object {"isrc":"X"} gives [].
QCoro::Task<std::string> lirvaAllRecentSongs(LirvaService &service) {
    const std::vector<RecentSongUser> songs = co_await service.getAllRecentSongs();
    co_return lirvaServiceRecent(songs).dump();
}

// The liked flag selects the path, "songs/liked/all" or "songs/disliked/all". Here a null answer
// stays null and does not turn into an empty list.
QCoro::Task<std::string> lirvaRatingSongs(LirvaService &service, bool liked) {
    const auto songs = co_await service.getRatingSongs(liked);
    co_return lirvaServiceOptional<std::vector<RecentSongUser>>(songs, lirvaServiceRecent).dump();
}

QCoro::Task<std::string> lirvaRecentAlbums(LirvaService &service) {
    const auto albums = co_await service.getRecentAlbums();
    co_return lirvaServiceOptional<std::vector<
        api::models::RecentAlbumUser>>(albums, [](const std::vector<api::models::RecentAlbumUser>
                                                      &list) {
        utils::Json rows = utils::Json::array();
        for (const auto &album : list) {
            // Since rows is an array, the two strings are added as one nested array, giving
            // [["1440","us"]] for a single album.
            rows.push_back({lirvaServiceText(album.albumId), lirvaServiceText(album.storeFront)});
        }
        return rows;
    }).dump();
}

// Returns an optional list: its row answers with an object where a list is expected and gets null,
// unlike the favourites, which give [] for the same mistake.
QCoro::Task<std::string> lirvaRecentPlaylists(LirvaService &service) {
    const auto playlists = co_await service.getRecentPlaylists();
    co_return lirvaServiceOptional<std::vector<api::models::RecentPlaylistUser>>(
        playlists,
        [](const std::vector<api::models::RecentPlaylistUser> &list) {
            utils::Json rows = utils::Json::array();
            for (const auto &playlist : list) {
                rows.push_back(
                    {lirvaServiceText(playlist.playlistId), lirvaServiceText(playlist.storeFront)});
            }
            return rows;
        })
        .dump();
}

// Only objects survive in the favourites: [{"id":"pl.1"},3,"x",null] comes back as one entry, kept
// as raw JSON.
QCoro::Task<std::string> lirvaFavorites(LirvaService &service) {
    const std::vector<utils::Json> favorites = co_await service.getFavoritePlaylists();
    co_return utils::Json(favorites).dump();
}

// Renders just the ids, which is enough to show that the number 4 between the two updates is
// skipped and that "n2", which has no contentValue, is kept.
QCoro::Task<std::string> lirvaNotifications(LirvaService &service) {
    const auto updates = co_await service.getNotifications();
    co_return lirvaServiceOptional<std::vector<api::models::PushUpdate>>(
        updates,
        [](const std::vector<api::models::PushUpdate> &list) {
            utils::Json ids = utils::Json::array();
            for (const auto &update : list) {
                ids.push_back(lirvaServiceText(update.id));
            }
            return ids;
        })
        .dump();
}

// The task is taken by value, so the coroutine frame owns it for as long as it is awaited. An
// empty optional is rendered as null.
QCoro::Task<std::string> lirvaJson(QCoro::Task<std::optional<utils::Json>> task) {
    const std::optional<utils::Json> answer = co_await std::move(task);
    co_return answer ? answer->dump() : std::string("null");
}

// The words true and false are JSON as they stand, so no quoting is needed.
QCoro::Task<std::string> lirvaBool(QCoro::Task<bool> task) {
    const bool answer = co_await std::move(task);
    co_return answer ? "true" : "false";
}

// A void call has nothing to show, so reaching the return is the result. The inner quotes make the
// word a JSON string; without them the test could not parse it.
QCoro::Task<std::string> lirvaDone(QCoro::Task<void> task) {
    co_await std::move(task);
    co_return "\"done\"";
}

QCoro::Task<std::string> lirvaShare(LirvaService &service, bool liked) {
    const std::optional<QString> id = co_await service.getShare(liked);
    // Rendered through Json so that the id is quoted; a bare lv.a-9 would not parse. An empty id
    // in the answer arrives here as no id and gives null.
    co_return id ? utils::Json(id->toStdString()).dump() : std::string("null");
}

// Sends one change and one older rating together and shows both halves of the answer: the ratings
// as rows of id, rating and storefront, and the acknowledged operation ids.
QCoro::Task<std::string> lirvaSync(LirvaService &service) {
    apple::ArtistRatingChange change{QStringLiteral("op1"), QStringLiteral("a1"),
                                     QStringLiteral("add"), 1, QStringLiteral("de")};
    // Has no storefront of its own, and the expected body shows it filled in with the user's "us";
    // the change above keeps its "de".
    apple::ArtistRating legacy{QStringLiteral("a2"), -1, std::nullopt};
    std::vector<apple::ArtistRatingChange> changes{change};
    std::vector<apple::ArtistRating> ratings{legacy};
    const auto answer = co_await service.syncArtistRatingsAsync(changes, ratings);
    if (!answer) {
        // Reached by the bad-snapshot row: a rating whose id is the text "null" makes the whole
        // answer unusable, not just that entry.
        co_return "null";
    }
    utils::Json rows = utils::Json::array();
    for (const auto &rating : answer->ratings) {
        // Rating "a1" has no storefront in the answer and is expected back with "us", while "a3"
        // keeps its "de".
        rows.push_back({rating.id.toStdString(), rating.rating.value_or(0),
                        lirvaServiceText(rating.storeFront)});
    }
    utils::Json acknowledged = utils::Json::array();
    for (const QString &id : answer->acknowledgedOperationIds) {
        acknowledged.push_back(id.toStdString());
    }
    co_return utils::Json{{"ratings", rows}, {"acknowledged", acknowledged}}.dump();
}

// Shared by the two song writes in the table. The lower-case ISRC must be sent as "USRC1", the
// song id as trackId, and the related artist as artistIds.
const char *const kLirvaServiceSong =
    R"({"id":"111","type":"songs","attributes":{"isrc":"usrc1","name":"A","rating":1},
        "relationships":{"artists":{"data":[{"id":"art1","type":"artists"}]}}})";

// Each row gets a fixture of its own, so the request count and the playlist cache start from zero.
// Several rows answer with status 200 but an unexpected shape, to separate the handling of odd
// content from that of failed requests.
INSTANTIATE_TEST_SUITE_P(
    Endpoints, LirvaServiceEndpointTest,
    ::testing::Values(
        LirvaEndpointCase{
            "recent_songs_mixed_list", "songs/recent/all", 200,
            R"(["USRC1","",{"isrc":"X2","count":3,"rating":1,"updated":"2024-05-01"},5])",
            lirvaRecentSongs, "GET", "/api/songs/recent/all", "",
            R"([{"isrc":"USRC1"},{"isrc":"X2","count":3,"rating":1,"updated":"2024-05-01"}])"},
        LirvaEndpointCase{"all_recent_songs_object", "songs/recent/isrcs", 200, R"({"isrc":"X"})",
                          lirvaAllRecentSongs, "GET", "/api/songs/recent/isrcs", "", "[]"},
        LirvaEndpointCase{"liked_songs", "songs/liked/all", 200, R"([{"isrc":"A","rating":1}])",
                          [](LirvaService &s) { return lirvaRatingSongs(s, true); }, "GET",
                          "/api/songs/liked/all", "", R"([{"isrc":"A","rating":1}])"},
        LirvaEndpointCase{"disliked_songs_null", "songs/disliked/all", 200, "null",
                          [](LirvaService &s) { return lirvaRatingSongs(s, false); }, "GET",
                          "/api/songs/disliked/all", "", "null"},
        LirvaEndpointCase{"recent_albums", "albums/recent/all", 200,
                          R"([{"albumId":"1440","storeFront":"us"}])", lirvaRecentAlbums, "GET",
                          "/api/albums/recent/all", "", R"([["1440","us"]])"},
        LirvaEndpointCase{"recent_playlists_object", "playlists/recent/all", 200, R"({"a":1})",
                          lirvaRecentPlaylists, "GET", "/api/playlists/recent/all", "", "null"},
        LirvaEndpointCase{"favorites_keep_objects", "playlists/favorites", 200,
                          R"([{"id":"pl.1"},3,"x",null])", lirvaFavorites, "GET",
                          "/api/playlists/favorites", "", R"([{"id":"pl.1"}])"},
        LirvaEndpointCase{"favorites_object", "playlists/favorites", 200, R"({"id":"pl.1"})",
                          lirvaFavorites, "GET", "/api/playlists/favorites", "", "[]"},
        LirvaEndpointCase{"save_favorite_without_image", "playlists/favorites", 200, R"({"ok":1})",
                          [](LirvaService &s) {
                              // The missing image is sent as an explicit null, not left out of the
                              // body. The object in the answer makes the result true.
                              return lirvaBool(s.saveFavoritePlaylist(
                                  std::nullopt, QStringLiteral("Mix"), QStringLiteral("pl.1"),
                                  QStringLiteral("us")));
                          },
                          "POST", "/api/playlists/favorites",
                          R"({"playlistId":"pl.1","storeFront":"us","name":"Mix","imageUrl":null})",
                          "true"},
        LirvaEndpointCase{"remove_favorite_null_answer", "playlists/favorites/remove", 200, "null",
                          [](LirvaService &s) {
                              // Status 200 alone is not success for this call: the answer is null,
                              // so the result is false.
                              return lirvaBool(s.removeFavoritePlaylist(QStringLiteral("pl.1"),
                                                                        QStringLiteral("us")));
                          },
                          "POST", "/api/playlists/favorites/remove",
                          R"({"playlistId":"pl.1","storeFront":"us"})", "false"},
        LirvaEndpointCase{"notifications", "push/all", 200,
                          R"([{"id":"n1","contentValue":"{}"},4,{"id":"n2"}])", lirvaNotifications,
                          "GET", "/api/push/all", "", R"(["n1","n2"])"},
        LirvaEndpointCase{"shared_playlist", "playlists/link/lv.a-1", 200, R"({"shareId":"s1"})",
                          [](LirvaService &s) {
                              // Passing false asks for a fresh read, so the answer has to come
                              // from the route.
                              return lirvaJson(
                                  s.getSharedPlaylist(QStringLiteral("lv.a-1"), false));
                          },
                          "GET", "/api/playlists/link/lv.a-1", "", R"({"shareId":"s1"})"},
        LirvaEndpointCase{"share_disliked", "playlists/link/create/false", 200, R"("lv.a-9")",
                          [](LirvaService &s) { return lirvaShare(s, false); }, "GET",
                          "/api/playlists/link/create/false", "", R"("lv.a-9")"},
        LirvaEndpointCase{"share_liked_without_id", "playlists/link/create/true", 200, R"("")",
                          [](LirvaService &s) { return lirvaShare(s, true); }, "GET",
                          "/api/playlists/link/create/true", "", "null"},
        LirvaEndpointCase{"artist_privacy_list", "artist/privacy", 200, "[1]",
                          [](LirvaService &s) { return lirvaJson(s.getArtistPrivacy()); }, "GET",
                          "/api/artist/privacy", "", "null"},
        LirvaEndpointCase{
            "set_artist_privacy", "artist/privacy", 200, R"({"hideLikes":true})",
            [](LirvaService &s) { return lirvaBool(s.setArtistPrivacy(true, false)); }, "POST",
            "/api/artist/privacy", R"({"hideLikes":true,"hideDislikes":false})", "true"},
        LirvaEndpointCase{"author_dislikes_page", "playlist/us/pl.1/author/artists/dislikes", 200,
                          R"({"artists":[]})",
                          [](LirvaService &s) {
                              // The false chooses dislikes in the path and 100 becomes the offset;
                              // the limit of 50 is added by the service.
                              return lirvaJson(s.getPlaylistAuthorArtists(
                                  QStringLiteral("us"), QStringLiteral("pl.1"), false, 100));
                          },
                          "GET",
                          "/api/playlist/us/pl.1/author/artists/dislikes?offset=100&limit=50", "",
                          R"({"artists":[]})"},
        LirvaEndpointCase{
            "author_summary", "playlist/de/pl.2/author/ratings/summary", 200, R"({"likes":2})",
            [](LirvaService &s) {
                // The storefront in the path is the "de" given by the caller, not the user's "us".
                return lirvaJson(s.getPlaylistAuthorRatingsSummary(QStringLiteral("de"),
                                                                   QStringLiteral("pl.2")));
            },
            "GET", "/api/playlist/de/pl.2/author/ratings/summary", "", R"({"likes":2})"},
        LirvaEndpointCase{
            "recent_album_add", "albums/recent/add", 200, "{}",
            [](LirvaService &s) { return lirvaDone(s.addRecentAlbums(QStringLiteral("1440"))); },
            "POST", "/api/albums/recent/add", R"({"AlbumId":"1440","storeFront":"us"})",
            R"("done")"},
        LirvaEndpointCase{
            "recent_playlist_add", "playlists/recent/add", 200, "{}",
            [](LirvaService &s) { return lirvaDone(s.addRecentPlaylists(QStringLiteral("pl.1"))); },
            "POST", "/api/playlists/recent/add", R"({"PlaylistId":"pl.1","storeFront":"us"})",
            R"("done")"},
        LirvaEndpointCase{
            "rating_add", "songs/rating/add", 200, "{}",
            [](LirvaService &s) {
                apple::RatingResponseDto dto;
                // The second entry has no storefront, and its key is expected to be missing from
                // the body; unlike in the artist sync, the user's storefront is not filled in.
                dto.data = {{QStringLiteral("A"), QStringLiteral("us"), 1},
                            {QStringLiteral("B"), std::nullopt, -1}};
                return lirvaBool(s.addRatingSongs(dto));
            },
            "POST", "/api/songs/rating/add",
            R"({"data":[{"isrc":"A","storeFront":"us","rating":1},{"isrc":"B","rating":-1}]})",
            "true"},
        LirvaEndpointCase{
            "statistic_add", "songs/statistic/add", 200, "{}",
            [](LirvaService &s) {
                // The last argument appears in the body as playlistId, which the recent-song write
                // below does not send.
                return lirvaDone(s.addStatisticSongs(LirvaServiceFixture::song(kLirvaServiceSong),
                                                     QStringLiteral("us"), QStringLiteral("pl.9")));
            },
            "POST", "/api/songs/statistic/add",
            R"({"isrc":"USRC1","storeFront":"us","rating":1,"trackId":"111","playlistId":"pl.9","artistIds":["art1"]})",
            R"("done")"},
        LirvaEndpointCase{
            "recent_song_add", "songs/recent/add", 200, "{}",
            [](LirvaService &s) {
                // The storefront given here, "de", is the one sent, although both the user and the
                // parsed song are set to "us".
                return lirvaDone(s.addRecentSongs(LirvaServiceFixture::song(kLirvaServiceSong),
                                                  QStringLiteral("de")));
            },
            "POST", "/api/songs/recent/add",
            R"({"isrc":"USRC1","storeFront":"de","rating":1,"trackId":"111","artistIds":["art1"]})",
            R"("done")"},
        LirvaEndpointCase{
            "artist_rating_sync", "artist/rating/sync/v2", 200,
            R"({"ratings":[{"id":"a1","rating":1},{"id":"a3","rating":-1,"storeFront":"de"}],"acknowledgedOperationIds":["op1"]})",
            lirvaSync, "POST", "/api/artist/rating/sync/v2",
            R"({"operations":[{"operationId":"op1","artistId":"a1","action":"add","rating":1,"storeFront":"de"}],
                              "legacyRatings":[{"id":"a2","rating":-1,"storeFront":"us"}]})",
            R"({"ratings":[["a1",1,"us"],["a3",-1,"de"]],"acknowledged":["op1"]})"},
        LirvaEndpointCase{
            "artist_rating_sync_bad_snapshot", "artist/rating/sync/v2", 200,
            R"({"ratings":[{"id":"null","rating":1}],"acknowledgedOperationIds":[]})", lirvaSync,
            "POST", "/api/artist/rating/sync/v2",
            R"({"operations":[{"operationId":"op1","artistId":"a1","action":"add","rating":1,"storeFront":"de"}],
                              "legacyRatings":[{"id":"a2","rating":-1,"storeFront":"us"}]})",
            "null"}),
    [](const ::testing::TestParamInfo<LirvaEndpointCase> &info) { return info.param.name; });

class LirvaServiceTest : public LirvaServiceFixture {};

// getRecentSongs() passes a lasting failure on to its caller, unlike getAllRecentSongs(), which
// returns an empty list in the test below.
TEST_F(LirvaServiceTest, ALoudReadThatFailsThrowsTheNetworkErrorAfterThreeAttempts) {
    server.route(QStringLiteral("/api/songs/recent/all"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(500, "{}"); });
    // Two pauses are driven for three attempts: the clock moves after the first and second
    // failure, and the third ends the call with the exception.
    EXPECT_THROW((void)drive(service->getRecentSongs(), 2, QStringLiteral("getHttpAsync, uri: ")),
                 http_service_base::LegacyHttpException);
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/songs/recent/all")), 3);
    EXPECT_FALSE(logger.all().contains(QStringLiteral("acct-secret-token")));
}

struct LirvaQuietFailureCase {
    const char *name;
    int status;
};

class LirvaServiceQuietFailureTest
    : public LirvaServiceFixture
    , public ::testing::WithParamInterface<LirvaQuietFailureCase> {};

// Runs two reads and two writes against the same failing status. The reads are tried three times
// and then give an empty result; the writes go out once and return normally.
TEST_P(LirvaServiceQuietFailureTest, QuietReadsGiveNothingAndWritesNeverThrow) {
    const int status = GetParam().status;
    for (const char *path : {"/api/songs/recent/isrcs", "/api/playlists/link/lv.a-1",
                             "/api/albums/recent/add", "/api/playlists/favorites"}) {
        server.route(QString::fromLatin1(path), [status](const ScriptedRequest &) {
            // The body is a valid JSON object, so it is the status alone that makes the attempt a
            // failure, and that includes 300.
            return ScriptedReply::json(status, R"({"a":1})");
        });
    }
    const QString getLine = QStringLiteral("getHttpAsync, uri: ");
    EXPECT_TRUE(drive(service->getAllRecentSongs(), 2, getLine).empty());
    // Log lines are counted from the start of the test, so the two failures awaited for the first
    // read are included in the 4 asked for here.
    EXPECT_FALSE(
        drive(service->getSharedPlaylist(QStringLiteral("lv.a-1"), false), 4, getLine).has_value());
    // The object in the failed answers must not end up in the cache, or a later cached read would
    // return it as the playlist.
    EXPECT_TRUE(service->cacheLirvaMap().empty());
    // A write that reached the server is sent once.
    test::runTask(service->addRecentAlbums(QStringLiteral("1440")));
    // The failure is told to the caller by the return value and not by an exception.
    EXPECT_FALSE(test::runTask(service->saveFavoritePlaylist(
        std::nullopt, QStringLiteral("Mix"), QStringLiteral("pl.1"), QStringLiteral("us"))));
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/songs/recent/isrcs")), 3);
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/playlists/link/lv.a-1")), 3);
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/albums/recent/add")), 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/playlists/favorites")), 1);
    EXPECT_FALSE(logger.all().contains(QStringLiteral("acct-secret-token")));
}

// Covers a redirect-class status as well as a client and a server error; all three lead to the
// same attempt counts.
INSTANTIATE_TEST_SUITE_P(Statuses, LirvaServiceQuietFailureTest,
                         ::testing::Values(LirvaQuietFailureCase{"multiple_choices", 300},
                                           LirvaQuietFailureCase{"not_found", 404},
                                           LirvaQuietFailureCase{"server_error", 503}),
                         [](const ::testing::TestParamInfo<LirvaQuietFailureCase> &info) {
                             return info.param.name;
                         });

TEST_F(LirvaServiceTest, AMalformedAnswerIsAFailureNotACrash) {
    server.route(QStringLiteral("/api/songs/recent/isrcs"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, R"(["A",)"); });
    // Valid JSON, but the entry is a bare string. The recent-songs list accepts such an entry as
    // an ISRC, the rated list does not.
    server.route(QStringLiteral("/api/songs/liked/all"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, R"(["A"])"); });
    // A body that does not decode is a failed attempt like any other.
    EXPECT_TRUE(
        drive(service->getAllRecentSongs(), 2, QStringLiteral("getHttpAsync, uri: ")).empty());
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/songs/recent/isrcs")), 3);
    // A rated-songs entry that is no object fails the call.
    EXPECT_THROW((void)test::runTask(service->getRatingSongs(true)), LirvaAnswerError);
}

// Passing true allows a cached answer but does not require one: the first call finds the cache
// empty and fetches v1, and the next two are served from memory, so the count stays at 1. Passing
// false goes to the server, gets v2 and replaces the stored entry.
TEST_F(LirvaServiceTest, TheSharedPlaylistCacheIsUsedOnlyWhenAskedAndAlwaysRefreshed) {
    server.routeSequence(
        QStringLiteral("/api/playlists/link/lv.a-1"),
        {ScriptedReply::json(200, R"({"v":1})"), ScriptedReply::json(200, R"({"v":2})")});
    EXPECT_EQ(test::runTask(service->getSharedPlaylist(QStringLiteral("lv.a-1"), true))->dump(),
              R"({"v":1})");
    EXPECT_EQ(test::runTask(service->getSharedPlaylist(QStringLiteral("lv.a-1"), true))->dump(),
              R"({"v":1})");
    EXPECT_EQ(test::runTask(service->getSharedPlaylist(QStringLiteral("lv.a-1"), true))->dump(),
              R"({"v":1})");
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/playlists/link/lv.a-1")), 1);
    EXPECT_EQ(test::runTask(service->getSharedPlaylist(QStringLiteral("lv.a-1"), false))->dump(),
              R"({"v":2})");
    EXPECT_EQ(service->cacheLirvaMap().at(QStringLiteral("lv.a-1")).dump(), R"({"v":2})");
}

TEST_F(LirvaServiceTest, AddRecentAlbumWithoutStorefrontSendsOnlyTheId) {
    // Takes effect although the service is already built, because the storefront is looked up at
    // the time of the call. The key is then left out of the body, not sent empty.
    userStorefront.clear();
    server.route(QStringLiteral("/api/albums/recent/add"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, "{}"); });
    test::runTask(service->addRecentAlbums(QStringLiteral("1440")));
    EXPECT_EQ(server.requests().front().body, R"({"AlbumId":"1440"})");
}

// One pair of path parts, of which at least one is out of form; the name labels the case in the
// test output.
struct LirvaUnsafeIdCase {
    const char *name;
    QString storefront;
    QString id;
};

class LirvaServiceUnsafeIdTest
    : public LirvaServiceFixture
    , public ::testing::WithParamInterface<LirvaUnsafeIdCase> {};

// The two kinds of call refuse differently: getSharedPlaylist() returns nothing, while the author
// reads throw LirvaPathError. Neither may send a request.
TEST_P(LirvaServiceUnsafeIdTest, AnIdOutOfFormNeverReachesAPath) {
    const LirvaUnsafeIdCase &c = GetParam();
    // In the "bad_storefront" case the id itself is valid and the shared-playlist call takes no
    // storefront, so calling it there would send a request and break the final check.
    if (!isLirvaPathId(c.id)) {
        EXPECT_FALSE(test::runTask(service->getSharedPlaylist(c.id, false)).has_value());
    }
    EXPECT_THROW(
        (void)test::runTask(service->getPlaylistAuthorArtists(c.storefront, c.id, true, 0)),
        LirvaPathError);
    EXPECT_THROW((void)test::runTask(service->getPlaylistAuthorRatingsSummary(c.storefront, c.id)),
                 LirvaPathError);
    // No route is set either, so this shows that the refusal happens before anything is sent.
    EXPECT_TRUE(server.requests().empty());
}

// The first five rows break the id: a step up the path, a query, a further path segment, a lone
// space and a trailing newline. The last keeps a valid id and puts the slash into the storefront,
// which shows that both parts are checked.
INSTANTIATE_TEST_SUITE_P(
    Ids, LirvaServiceUnsafeIdTest,
    ::testing::Values(
        LirvaUnsafeIdCase{"traversal", QStringLiteral("us"), QStringLiteral("../push/all")},
        LirvaUnsafeIdCase{"query", QStringLiteral("us"), QStringLiteral("pl.1?x=1")},
        LirvaUnsafeIdCase{"slash", QStringLiteral("us"), QStringLiteral("pl.1/x")},
        LirvaUnsafeIdCase{"blank", QStringLiteral("us"), QStringLiteral(" ")},
        LirvaUnsafeIdCase{"newline", QStringLiteral("us"), QStringLiteral("pl.1\n")},
        LirvaUnsafeIdCase{"bad_storefront", QStringLiteral("u/s"), QStringLiteral("pl.1")}),
    [](const ::testing::TestParamInfo<LirvaUnsafeIdCase> &info) { return info.param.name; });

} // namespace
} // namespace lirva::app::services::common::lirva
