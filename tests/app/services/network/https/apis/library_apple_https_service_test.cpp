/*
 * Runs the Apple library service against a scripted HTTP server and checks both what it sends and
 * what it makes of the answers. A test first scripts the replies for a path, then runs a service
 * coroutine to its end with test::runTask, and only then reads server.requests(), which keeps
 * growing in order of arrival for the length of a test. In the paging tests the reply depends on
 * the offset in the query, so the service's own reading of a next link decides which page it gets.
 * Request bodies are compared as decoded JSON, so key order and spacing do not matter.
 */
#include "tests/app/services/network/https/apis/apis_services_test_support.h"
#include "utils/json_sync.h"

namespace lirva::app::services::network {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;

// A page of `count` library playlists from `first` on, linking to `next`.
QByteArray libraryPage(int first, int count, const QString &next) {
    utils::Json data = utils::Json::array();
    for (int i = first; i < first + count; ++i) {
        utils::Json playlist = utils::Json::object();
        // The number in the id is the position in the whole library, not in the page:
        // libraryPage(200, 50, {}) gives p.lib200 to p.lib249. That lets a test see from one id
        // whether the pages were joined in order.
        playlist["id"] = "p.lib" + std::to_string(i);
        playlist["type"] = "library-playlists";
        playlist["attributes"] = {{"name", "Mix " + std::to_string(i)}, {"canEdit", true}};
        data.push_back(playlist);
    }
    utils::Json page = utils::Json::object();
    page["data"] = data;
    // An empty link leaves the key out instead of sending an empty string, which is how a last
    // page looks to the service.
    if (!next.isEmpty()) {
        page["next"] = next.toStdString();
    }
    // The total stays 250 however many playlists are really sent. The paging-end test expects a
    // stop at 200 all the same, so the links must end the paging and not this number.
    page["meta"] = {{"total", 250}};
    return utils::JsonSync::encodeBytes(page);
}

// Gives an empty string when the query has no offset, which the handlers below take as the request
// for the first page.
QString libraryOffsetOf(const ScriptedRequest &request) {
    return apisQueryOf(request).queryItemValue(QStringLiteral("offset"));
}

class LibraryAppleServiceTest : public ApisServicesFixture {
protected:
    // Member initializers run after the base fixture is constructed, so the container and server
    // it sets up are there when the service is resolved.
    std::shared_ptr<LibraryAppleHttpsService> library =
        service<LibraryAppleHttpsService>("_libraryAppleHttpsService");
    const QString playlistsPath = QStringLiteral("/v1/me/library/playlists");
};

TEST_F(LibraryAppleServiceTest, TwoHundredFiftyPlaylistsAreReadInThreePagesIntoOneResponse) {
    server.route(playlistsPath, [](const ScriptedRequest &request) {
        const QString offset = libraryOffsetOf(request);
        if (offset.isEmpty()) {
            return ScriptedReply::json(
                200, libraryPage(0, 100, QStringLiteral("/v1/me/library/playlists?offset=100")));
        }
        if (offset == QStringLiteral("100")) {
            return ScriptedReply::json(
                200, libraryPage(100, 100, QStringLiteral("/v1/me/library/playlists?offset=200")));
        }
        // Any offset other than 100 lands here, so a wrong third offset would still get the last
        // page; the check of the third target below is what catches it.
        return ScriptedReply::json(200, libraryPage(200, 50, {}));
    });
    const std::optional<LibraryPlaylistsResponse> all =
        test::runTask(library->getAllLibraryApple());
    ASSERT_TRUE(all && all->data);
    EXPECT_EQ(all->data->size(), 250U);
    // Index 249 is the last of 250, the end of the third page. The size check above does not stop
    // the test, so at() is what guards against a shorter list.
    EXPECT_EQ(all->data->at(249).id, QStringLiteral("p.lib249"));
    // The merged response no longer links anywhere and is marked complete, so a caller cannot
    // mistake it for a first page.
    EXPECT_FALSE(all->next.has_value());
    EXPECT_EQ(all->lastPageLoaded, true);
    ASSERT_EQ(server.requests().size(), 3U);
    // The next links carry no limit, yet each request has limit=100: only the offset is taken from
    // a link, and the rest of the query is built anew.
    EXPECT_EQ(server.requests()[0].target, "/v1/me/library/playlists?limit=100");
    EXPECT_EQ(server.requests()[1].target, "/v1/me/library/playlists?limit=100&offset=100");
    EXPECT_EQ(server.requests()[2].target, "/v1/me/library/playlists?limit=100&offset=200");
    // Later pages need both tokens as much as the first one does, so each request is checked.
    for (const ScriptedRequest &sent : server.requests()) {
        EXPECT_EQ(sent.header("authorization"), "Bearer developer-token-1");
        EXPECT_EQ(sent.header("music-user-token"), "user-token-1");
    }
}

// One way for the second page to link on, with the requests, the merged size and the log entry
// expected of it.
struct LibraryPagingCase {
    const char *name;
    // The next link of the second page.
    const char *secondNext;
    // Requests sent in all.
    int requests;
    // Playlists in the merged response.
    std::size_t playlists;
    bool logged;
};

TEST_F(LibraryAppleServiceTest, PagingEndsOnARepeatedOrMissingOffsetWithWhatItHas) {
    // The first page links to offset 100, so 100 has been asked by the time these links are read.
    // Offset 0 counts as repeated too, although the first request sent no offset, and 0100 is
    // expected to count as 100 again. A link without an offset also stops the paging with a log
    // entry, while an absent link is the normal end and logs nothing.
    const LibraryPagingCase cases[] = {
        {"repeatsSecondPage", "/v1/me/library/playlists?offset=100", 2, 200, true},
        {"backToFirstPage", "/v1/me/library/playlists?offset=0", 2, 200, true},
        {"leadingZeros", "/v1/me/library/playlists?offset=0100", 2, 200, true},
        {"noOffset", "/v1/me/library/playlists?limit=100", 2, 200, true},
        {"lastPage", "", 2, 200, false},
    };
    for (const LibraryPagingCase &each : cases) {
        SCOPED_TRACE(each.name);
        // The handler stays in the fixture's server after this round, and the server outlives the
        // local table, so the handler keeps its own copy of the case.
        LibraryPagingCase current = each;
        server.route(playlistsPath, [current](const ScriptedRequest &request) {
            if (libraryOffsetOf(request).isEmpty()) {
                return ScriptedReply::json(
                    200,
                    libraryPage(0, 100, QStringLiteral("/v1/me/library/playlists?offset=100")));
            }
            // This page answers any offset, so a service that followed the repeated link would be
            // given the same page again without end.
            return ScriptedReply::json(
                200, libraryPage(100, 100, QString::fromLatin1(current.secondNext)));
        });
        // A fresh logger for each round lets the count below start from zero.
        ApisServicesTestLogger logger;
        // Built by hand to pass in the logger, but with the settings of the fixture's client, so
        // its requests reach the same scripted server.
        std::shared_ptr<LibraryAppleHttpsService> paging =
            std::make_shared<LibraryAppleHttpsService>(
                ApisServiceDi::appleApiResolverService(container),
                std::make_unique<HttpClient>(scheduler, library->client().settings()),
                QStringLiteral("_LibraryAppleHttpService"), logger);
        // Requests add up over the rounds, so only the difference belongs to this one: the third
        // round starts at 4 and ends at 6.
        const std::size_t before = server.requests().size();
        const std::optional<LibraryPlaylistsResponse> all =
            test::runTask(paging->getAllLibraryApple());
        ASSERT_TRUE(all && all->data);
        EXPECT_EQ(static_cast<int>(server.requests().size() - before), each.requests);
        EXPECT_EQ(all->data->size(), each.playlists);
        EXPECT_FALSE(all->next.has_value());
        EXPECT_EQ(logger.count(QStringLiteral("Paging stopped")), each.logged ? 1 : 0);
    }
}

TEST_F(LibraryAppleServiceTest, TracksOfOnePageAreReturnedAsTheyCame) {
    answer(
        QStringLiteral("/v1/me/library/playlists/p.1/tracks"),
        R"({"data": [{"id": "i.1", "type": "library-songs"}, {"id": "i.2", "type": "library-songs"}]})");
    const auto tracks = test::runTask(library->getLibraryRelationshipApple(QStringLiteral("p.1")));
    ASSERT_TRUE(tracks);
    EXPECT_EQ(tracks->data.size(), 2U);
    // With no next link there was nothing to merge, so the mark stays unset instead of being true
    // as after paging.
    EXPECT_FALSE(tracks->lastPageLoaded.has_value());
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(server.requests()[0].target, "/v1/me/library/playlists/p.1/tracks?limit=100");
}

TEST_F(LibraryAppleServiceTest, TrackPagesFollowTheirNextLinksForTheSamePlaylist) {
    server.route(QStringLiteral("/v1/me/library/playlists/p.2/tracks"), [](const ScriptedRequest
                                                                               &request) {
        if (libraryOffsetOf(request).isEmpty()) {
            return ScriptedReply::json(
                200,
                R"({"data": [{"id": "i.1"}], "next": "/v1/me/library/playlists/p.2/tracks?offset=100"})");
        }
        // No next link here, so the paging ends after this second page.
        return ScriptedReply::json(200, R"({"data": [{"id": "i.2"}, {"id": "i.3"}]})");
    });
    const auto tracks = test::runTask(library->getLibraryRelationshipApple(QStringLiteral("p.2")));
    ASSERT_TRUE(tracks);
    ASSERT_EQ(tracks->data.size(), 3U);
    // Index 2 is the second track of the second page, so this also shows that the later page was
    // appended whole and in order.
    EXPECT_EQ(tracks->data[2]->id, QStringLiteral("i.3"));
    EXPECT_EQ(tracks->lastPageLoaded, true);
    EXPECT_EQ(server.requests().back().target,
              "/v1/me/library/playlists/p.2/tracks?limit=100&offset=100");
}

TEST_F(LibraryAppleServiceTest, APlaylistAndTheFoldersAreReadFreshEachTime) {
    answer(
        QStringLiteral("/v1/me/library/playlists/p.7"),
        R"({"data": [{"id": "p.7", "attributes": {"name": "Seven", "description": {"standard": "S"}}}]})");
    answer(
        QStringLiteral("/v1/me/library/playlist-folders"),
        R"({"data": [{"id": "f.1", "type": "library-playlist-folders", "attributes": {"name": "Imports"}}]})");
    // Both reads run twice with the same arguments. An answer served from memory would leave the
    // request counts below at 1.
    for (int i = 0; i < 2; ++i) {
        const auto playlist =
            test::runTask(library->getLibraryPlaylistApple(QStringLiteral("p.7")));
        // The checks short-circuit from left to right, so front() is not reached on an absent or
        // empty list.
        ASSERT_TRUE(playlist && playlist->data && playlist->data->size() == 1);
        ASSERT_TRUE(playlist->data->front().attributes);
        EXPECT_EQ(playlist->data->front().attributes->name, QStringLiteral("Seven"));
        const auto folders = test::runTask(library->getFolderLibraryAppleRequest());
        ASSERT_TRUE(folders && folders->data.size() == 1);
        // The folder's name sits under "attributes" in the JSON but is read directly from the
        // folder, unlike the playlist's, which keeps its attributes object.
        EXPECT_EQ(folders->data.front().name, QStringLiteral("Imports"));
    }
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/me/library/playlists/p.7")), 2);
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/me/library/playlist-folders")), 2);
    EXPECT_EQ(server.requests().front().header("music-user-token"), "user-token-1");
}

TEST_F(LibraryAppleServiceTest, WritesSendTheirBodies) {
    answer(QStringLiteral("/v1/me/library/playlists"), R"({"data": [{"id": "p.new"}]})");
    answer(QStringLiteral("/v1/me/library/playlist-folders"), R"({"data": [{"id": "f.new"}]})");
    // A 204 has no body, so adding tracks has to succeed without any JSON to parse.
    server.route(QStringLiteral("/v1/me/library/playlists/p.new/tracks"),
                 [](const ScriptedRequest &) { return ScriptedReply::text(204, ""); });

    LibraryPlaylistCreationRequest playlist;
    playlist.name = QStringLiteral("Road trip");
    playlist.tracks = {{QStringLiteral("101"), QStringLiteral("songs")}};
    playlist.parent = {{QStringLiteral("f.1"), QStringLiteral("library-playlist-folders")}};
    const auto created = test::runTask(library->createLibraryPlaylist(playlist));
    ASSERT_TRUE(created && created->data);
    EXPECT_EQ(created->data->front().id, QStringLiteral("p.new"));
    EXPECT_EQ(server.requests().back().method, "POST");
    // The name goes under "attributes", while tracks and parent go under "relationships", each
    // wrapped in a "data" list even for a single entry. back() is the latest request, so this
    // check has to come before the next call.
    EXPECT_EQ(utils::JsonSync::decode(server.requests().back().body),
              utils::Json::parse(R"({"attributes": {"name": "Road trip"}, "relationships":
                  {"tracks": {"data": [{"id": "101", "type": "songs"}]},
                   "parent": {"data": [{"id": "f.1", "type": "library-playlist-folders"}]}}})"));

    LibraryPlaylistFolderCreationRequest folder;
    folder.name = QStringLiteral("Imports");
    const auto folderMade = test::runTask(library->createLibraryFolder(folder));
    ASSERT_TRUE(folderMade);
    EXPECT_EQ(folderMade->data.front().id, QStringLiteral("f.new"));
    // "relationships" is always null and so not sent.
    EXPECT_EQ(utils::JsonSync::decode(server.requests().back().body),
              utils::Json::parse(R"({"attributes": {"name": "Imports"}})"));

    // The ids are given as 2, 1 on purpose of order: JSON arrays compare element by element, so a
    // sorted list would fail. fromIds gives each id the type "songs".
    test::runTask(library->addTracksLibraryPlaylist(
        QStringLiteral("p.new"),
        LibraryPlaylistTracksRequest::fromIds({QStringLiteral("2"), QStringLiteral("1")})));
    EXPECT_EQ(utils::JsonSync::decode(server.requests().back().body),
              utils::Json::parse(
                  R"({"data": [{"id": "2", "type": "songs"}, {"id": "1", "type": "songs"}]})"));
}

TEST_F(LibraryAppleServiceTest, AddingACataloguePlaylistPostsToTheLibraryRootWithItsIdOnly) {
    server.route(QStringLiteral("/v1/me/library"),
                 [](const ScriptedRequest &) { return ScriptedReply::text(202, ""); });
    test::runTask(library->addResourceLibraryAppleRequest(QStringLiteral("pl.abc")));
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(server.requests()[0].method, "POST");
    // The brackets of ids[playlists] are expected percent-encoded, as %5B and %5D.
    EXPECT_EQ(server.requests()[0].target, "/v1/me/library?ids%5Bplaylists%5D=pl.abc");
}

TEST_F(LibraryAppleServiceTest, AFailingLaterPageFailsTheCall) {
    server.route(playlistsPath, [](const ScriptedRequest &request) {
        if (libraryOffsetOf(request).isEmpty()) {
            return ScriptedReply::json(
                200, libraryPage(0, 100, QStringLiteral("/v1/me/library/playlists?offset=100")));
        }
        // The first 100 playlists have arrived by now, but they are not returned: a refused page
        // fails the whole call, whereas a repeated link ends it with what was read.
        return ScriptedReply::json(403, R"({"errors": [{"status": "403"}]})");
    });
    EXPECT_THROW((void)test::runTask(library->getAllLibraryApple()), HttpsException);
}

} // namespace
} // namespace lirva::app::services::network
