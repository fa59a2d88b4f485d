/*
 * Exercises checkAndSyncPlaylistsAsync against a loopback backend: the check request, the look-up
 * of the playlists the backend wants, and the sync request that follows. The fixture's build()
 * swaps the playlist and song look-ups for lambdas that record what they were asked and return
 * canned data. The tests then compare those records with the requests the server received. The
 * last test builds its own service instead, with a library look-up whose playlist has no tracks.
 */
#include "app/apple/playlist/playlist.h"
#include "tests/app/services/common/lirva/lirva_service_fixture.h"

#include <nlohmann/json.hpp>

namespace lirva::app::services::common::lirva {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;

// Both storefronts of the parsed playlist are "us". Text that is not JSON makes parse() throw,
// which fails the test at this point.
apple::Playlist lirvaSyncPlaylist(const char *json) {
    return apple::Playlist::fromMap(utils::Json::parse(json),
                                    {QStringLiteral("us"), QStringLiteral("us")});
}

// The playlist check and sync with the playlist and song look-ups of the
// playlist features stood in by lists.
class LirvaPlaylistSyncTest : public LirvaServiceFixture {
protected:
    // Called by a test after its routes are set. It starts from a fresh deps(), so the logger,
    // HTTP service and error reporting stay those of the base fixture and only the two look-ups
    // differ.
    void build() {
        LirvaServiceDeps withSources = deps();
        withSources.playlists.catalogPlaylists =
            [this](QStringList ids) -> QCoro::Task<std::vector<apple::Playlist>> {
            asked << ids;
            std::vector<apple::Playlist> found;
            for (const QString &id : ids) {
                // Each found playlist has one track with just an id and a type. The ISRC is
                // missing on purpose, so it has to come from the song look-up below. The
                // concatenated string lives until the end of this statement, which is long enough
                // for the parse.
                found.push_back(lirvaSyncPlaylist(
                    (R"({"id":")" + id.toStdString() +
                     R"(","type":"playlists","relationships":{"tracks":{"data":[{"id":"5","type":"songs"}]}}})")
                        .c_str()));
            }
            co_return found;
        };
        withSources.playlists.songsBySongId =
            [this](std::vector<apple::SongPtr> songs) -> QCoro::Task<std::vector<apple::SongPtr>> {
            // Adds up the songs handed in, so a single call with one track gives 1.
            resolved += static_cast<int>(songs.size());
            // The same song is returned whatever was asked; its ISRC "USRC5" is what the sync body
            // must contain.
            co_return std::vector<apple::SongPtr>{LirvaServiceFixture::song(
                R"({"id":"5","type":"songs","attributes":{"isrc":"USRC5","name":"Five","durationInMillis":1000,"playParams":{"id":"5"}}})")};
        };
        facade = std::make_unique<LirvaService>(std::move(withSources));
    }

    QStringList asked;
    int resolved = 0;
    std::unique_ptr<LirvaService> facade;
};

TEST_F(LirvaPlaylistSyncTest, SendsOnlyThePlaylistTheCheckAskedForLast) {
    // The backend asks for two playlists, "pl.a" and "pl.b", and the expectations below allow only
    // the second to be looked up and sent.
    server.route(QStringLiteral("/api/playlists/check/"), [](const ScriptedRequest &) {
        return ScriptedReply::json(200, R"({"data":["pl.a","pl.b"]})");
    });
    server.route(QStringLiteral("/api/playlists/sync/"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, "{}"); });
    build();
    test::runTask(facade->checkAndSyncPlaylistsAsync(
        lirvaSyncPlaylist(
            R"({"id":"pl.a","type":"playlists","attributes":{"lastModifiedDate":"2024-01-02"}})"),
        QStringLiteral("us")));
    EXPECT_EQ(asked, QStringList{QStringLiteral("pl.b")});
    EXPECT_EQ(resolved, 1);
    // The order matters: request 0 is the check with the playlist's modification date, request 1
    // the sync.
    ASSERT_EQ(server.requests().size(), 2U);
    EXPECT_EQ(server.requests()[0].body,
              R"([{"id":"pl.a","storeFront":"us","lastModifiedDate":"2024-01-02"}])");
    const utils::Json sync = utils::Json::parse(server.requests()[1].body.toStdString());
    EXPECT_EQ(sync["storeFrontId"], "us");
    ASSERT_EQ(sync["data"].size(), 1U);
    EXPECT_EQ(sync["data"][0]["id"], "pl.b");
    // Tracks travel as plain ISRC strings, not as the song objects the look-up returned.
    EXPECT_EQ(sync["data"][0]["relationships"]["tracks"]["data"].dump(), R"(["USRC5"])");
}

TEST_F(LirvaPlaylistSyncTest, AnEmptyCheckAnswerSendsNothingAndAbsentPlaylistNothingAtAll) {
    server.route(QStringLiteral("/api/playlists/check/"), [](const ScriptedRequest &) {
        // The list is not empty but holds no usable id, so the work ends after the check. No sync
        // route exists here.
        return ScriptedReply::json(200, R"({"data":[null]})");
    });
    build();
    // Without a playlist even the check is left out; the request count is read before the second
    // call adds its own.
    test::runTask(facade->checkAndSyncPlaylistsAsync(std::nullopt, QStringLiteral("us")));
    EXPECT_TRUE(server.requests().empty());
    test::runTask(facade->checkAndSyncPlaylistsAsync(
        lirvaSyncPlaylist(R"({"id":"pl.a","type":"playlists"})"), QStringLiteral("us")));
    EXPECT_EQ(server.requests().size(), 1U);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(LirvaPlaylistSyncTest, APlaylistWithoutTracksFailsTheSyncWhichIsReportedNotThrown) {
    server.route(QStringLiteral("/api/playlists/check/"), [](const ScriptedRequest &) {
        return ScriptedReply::json(200, R"({"data":["p.lib"]})");
    });
    LirvaServiceDeps withLibrary = deps();
    // Returns a playlist without relationships, which is what makes the sync fail. The id "p.lib"
    // with the type "library-playlists" goes to this look-up rather than to the catalogue one.
    withLibrary.playlists.libraryPlaylist =
        [](QString id) -> QCoro::Task<std::optional<apple::Playlist>> {
        co_return lirvaSyncPlaylist(
            (R"({"id":")" + id.toStdString() + R"(","type":"library-playlists"})").c_str());
    };
    LirvaService library(std::move(withLibrary));
    test::runTask(library.checkAndSyncPlaylistsAsync(
        lirvaSyncPlaylist(R"({"id":"p.lib","type":"library-playlists"})"), QStringLiteral("us")));
    // runTask() returned normally, so the error went to reportError once and not to the caller,
    // and the sync route was not reached.
    EXPECT_EQ(reported.size(), 1U);
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/playlists/sync/")), 0);
    EXPECT_GE(logger.count(QStringLiteral("checkAndSyncPlaylistsAsync")), 1);
}

} // namespace
} // namespace lirva::app::services::common::lirva
