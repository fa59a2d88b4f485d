/*
 * Runs getPlaylistShareUrl against a scripted server and checks both the returned link and the
 * requests that were sent. A new share first posts the songs to /api/songs/sync, then asks
 * /api/playlists/link/create for an id and turns that id into a link. The tests steer this through
 * state inherited from the fixture: the server's routes, the current owner and the function that
 * refreshes songs. Routes have to be set with answerCreate before a share that is meant to reach
 * the server.
 */
#include "app/apple/song/song_attributes.h"
#include "app/services/common/lirva/lirva_service.h"
#include "tests/app/services/common/lirva/lirva_service_fixture.h"

#include <nlohmann/json.hpp>

namespace lirva::app::services::common::lirva {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;

// Two songs of one recording and a second recording.
std::vector<apple::SongPtr> playlistShareSongs() {
    // The first ISRC is lowercase and the third uppercase, so they are one recording only once
    // case is ignored.
    return {LirvaServiceFixture::song(
                R"({"id":"1","type":"songs","attributes":{"isrc":"a1","name":"First"}})"),
            LirvaServiceFixture::song(
                R"({"id":"2","type":"songs","attributes":{"isrc":"B2","name":"Second"}})"),
            LirvaServiceFixture::song(
                R"({"id":"3","type":"songs","attributes":{"isrc":"A1","name":"First again"}})")};
}

// Adds the shortcuts the tests share: scripted answers, one standard share call and a count of
// creation requests.
class PlaylistShareTest : public LirvaServiceFixture {
protected:
    // The answer is the raw JSON body, so an id needs its own quotes, as in R"("lv.a-77")".
    // Calling this again replaces the creation answer for later requests. The lambda copies the
    // answer because it is run after this method has returned.
    void answerCreate(QByteArray answer) {
        server.route(QStringLiteral("/api/songs/sync"),
                     [](const ScriptedRequest &) { return ScriptedReply::json(200, "{}"); });
        server.route(
            QStringLiteral("/api/playlists/link/create"),
            [answer](const ScriptedRequest &) { return ScriptedReply::json(200, answer); });
    }

    // Returns the task without waiting for it, which lets a test start several shares before it
    // runs any to the end.
    QCoro::Task<QString> share(std::optional<QString> playlistId = std::nullopt,
                               bool composite = false) {
        return service->getPlaylistShareUrl(QStringLiteral("Mix"), playlistShareSongs(),
                                            std::move(playlistId), QStringLiteral("us"), composite);
    }

    [[nodiscard]] int creates() const {
        return server.requestCount(QStringLiteral("/api/playlists/link/create"));
    }
};

TEST_F(PlaylistShareTest, PublishesTheSongsThenCreatesTheSharedPlaylist) {
    answerCreate(R"("lv.a-77")");
    EXPECT_EQ(test::runTask(share()), QStringLiteral("https://lirva.example/playlist/us/lv.a-77"));
    // Stops the test here if a request is missing, since the lines below index into the list.
    ASSERT_EQ(server.requests().size(), 2U);
    const utils::Json synced = utils::Json::parse(server.requests()[0].body.toStdString());
    ASSERT_EQ(synced.size(), 2U);
    // The later song of a recording wins, at the first one's place.
    EXPECT_EQ(synced[0]["id"], "A1");
    EXPECT_EQ(synced[0]["attributes"]["isrc"], "A1");
    EXPECT_EQ(synced[0]["attributes"]["name"], "First again");
    EXPECT_EQ(synced[1]["id"], "B2");
    // Unlike the sync body, which holds each recording once, the creation request keeps repeats
    // and order: three songs give A1, B2, A1.
    EXPECT_EQ(server.requests()[1].body,
              R"({"name":"Mix","storeFront":"us","songIsrcs":["A1","B2","A1"]})");
}

// QCoro tasks start running when they are created, so both shares are under way before the first
// is awaited. The second joins the first, which is why one sync and one creation serve both.
TEST_F(PlaylistShareTest, TwoOverlappingSharesOfOneListCreateItOnce) {
    answerCreate(R"("lv.a-77")");
    QCoro::Task<QString> first = share();
    QCoro::Task<QString> second = share();
    EXPECT_EQ(test::runTask(std::move(first)),
              QStringLiteral("https://lirva.example/playlist/us/lv.a-77"));
    EXPECT_EQ(test::runTask(std::move(second)),
              QStringLiteral("https://lirva.example/playlist/us/lv.a-77"));
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/songs/sync")), 1);
    EXPECT_EQ(creates(), 1);
}

// The empty id fails both waiting shares with a single creation request. The failure is not
// remembered, so the third share asks again, gets "lv.a-8" and brings the count to 2.
TEST_F(PlaylistShareTest, AFailedCreationFailsEveryoneWhoJoinedItAndIsTriedAgainLater) {
    answerCreate(R"("")");
    QCoro::Task<QString> first = share();
    QCoro::Task<QString> second = share();
    EXPECT_THROW((void)test::runTask(std::move(first)), PlaylistShareError);
    EXPECT_THROW((void)test::runTask(std::move(second)), PlaylistShareError);
    EXPECT_EQ(creates(), 1);
    answerCreate(R"("lv.a-8")");
    EXPECT_EQ(test::runTask(share()), QStringLiteral("https://lirva.example/playlist/us/lv.a-8"));
    EXPECT_EQ(creates(), 2);
}

TEST_F(PlaylistShareTest, TheSameListIsReusedAfterARestart) {
    answerCreate(R"("lv.a-77")");
    (void)test::runTask(share());
    // The creation count stays at 1 after this, so the second link comes from what was stored and
    // not from a new request.
    reopenShareCache();
    EXPECT_EQ(test::runTask(share()), QStringLiteral("https://lirva.example/playlist/us/lv.a-77"));
    EXPECT_EQ(creates(), 1);
    // Another user gets a playlist of their own.
    owner = QStringLiteral("device:d-2");
    (void)test::runTask(share());
    // The owner is part of the remembered key, so the same name and songs under "device:d-2" miss
    // the first entry.
    EXPECT_EQ(creates(), 2);
}

struct PlaylistShareBadAnswerCase {
    const char *name;
    QByteArray answer;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one the fixture already has.
class PlaylistShareBadAnswerTest
    : public PlaylistShareTest
    , public ::testing::WithParamInterface<PlaylistShareBadAnswerCase> {};

// The second share must send its own creation request; a count of 1 would mean that the bad answer
// had been kept.
TEST_P(PlaylistShareBadAnswerTest, AnAnswerWithoutASharedIdIsAnErrorAndNothingIsKept) {
    answerCreate(GetParam().answer);
    try {
        (void)test::runTask(share());
        ADD_FAILURE() << "a share without an id succeeded";
    } catch (const PlaylistShareError &error) {
        EXPECT_EQ(error.text(),
                  QStringLiteral("Could not create the shared playlist. Please try again."));
    }
    EXPECT_THROW((void)test::runTask(share()), PlaylistShareError);
    EXPECT_EQ(creates(), 2);
}

// The answer must be a bare JSON string in the shared form. An object is refused even when it
// holds a valid id, and so is "pl.123", although that id could have a public link of its own.
INSTANTIATE_TEST_SUITE_P(
    Answers, PlaylistShareBadAnswerTest,
    ::testing::Values(PlaylistShareBadAnswerCase{"empty_text", R"("")"},
                      PlaylistShareBadAnswerCase{"null", "null"},
                      PlaylistShareBadAnswerCase{"object", R"({"id":"lv.a-1"})"},
                      PlaylistShareBadAnswerCase{"other_id", R"("pl.123")"},
                      PlaylistShareBadAnswerCase{"prefix_only", R"("lv.a-")"},
                      PlaylistShareBadAnswerCase{"path_in_id", R"("lv.a-1/../../x")"}),
    [](const ::testing::TestParamInfo<PlaylistShareBadAnswerCase> &info) {
        return info.param.name;
    });

// With the composite flag off, the link is built from "pl.u-1" alone. With it on, the same id is
// passed over, and the link carries the newly created "lv.a-5".
TEST_F(PlaylistShareTest, APublicListNeedsNoRequestUnlessItIsMixed) {
    answerCreate(R"("lv.a-5")");
    EXPECT_EQ(test::runTask(share(QStringLiteral("pl.u-1"))),
              QStringLiteral("https://lirva.example/playlist/us/pl.u-1"));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(test::runTask(share(QStringLiteral("pl.u-1"), true)),
              QStringLiteral("https://lirva.example/playlist/us/lv.a-5"));
    EXPECT_EQ(creates(), 1);
}

// The song has an ISRC but no name, and that alone triggers the refresh. The refreshed song then
// replaces the old one completely: when it comes back without an ISRC, the earlier C3 is not used
// in its place and the share fails.
TEST_F(PlaylistShareTest, SongsWithoutNameAreRefreshedAndMustEndWithAnIsrc) {
    answerCreate(R"("lv.a-5")");
    const std::vector<apple::SongPtr> nameless{
        LirvaServiceFixture::song(R"({"id":"9","type":"songs","attributes":{"isrc":"C3"}})")};
    refreshTo = [](apple::SongPtr) {
        return LirvaServiceFixture::song(R"({"id":"9","type":"songs","attributes":{"name":"N"}})");
    };
    try {
        (void)test::runTask(service->getPlaylistShareUrl(QStringLiteral("Mix"), nameless,
                                                         std::nullopt, QStringLiteral("us")));
        ADD_FAILURE() << "a track without ISRC was shared";
    } catch (const PlaylistShareError &error) {
        EXPECT_EQ(error.text(),
                  QStringLiteral("Could not load every playlist track. Please try again."));
    }
    EXPECT_EQ(refreshed, QStringList{QStringLiteral("9")});
    // The ISRC check comes before the sync, so a list that cannot be completed sends nothing.
    EXPECT_TRUE(server.requests().empty());

    // The same list succeeds once the refresh returns both name and ISRC, so the earlier failure
    // left nothing behind that blocks it.
    refreshTo = [](apple::SongPtr) {
        return LirvaServiceFixture::song(
            R"({"id":"9","type":"songs","attributes":{"isrc":"C3","name":"N"}})");
    };
    EXPECT_EQ(test::runTask(service->getPlaylistShareUrl(QStringLiteral("Mix"), nameless,
                                                         std::nullopt, QStringLiteral("us"))),
              QStringLiteral("https://lirva.example/playlist/us/lv.a-5"));
}

TEST_F(PlaylistShareTest, AnEmptyListOrAnUnknownOwnerFailsWithItsText) {
    try {
        (void)test::runTask(service->getPlaylistShareUrl(QStringLiteral("Mix"), {}, std::nullopt,
                                                         QStringLiteral("us")));
        ADD_FAILURE();
    } catch (const PlaylistShareError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("The playlist is empty."));
    }
    // An empty owner makes the share fail although the songs are valid.
    owner.clear();
    try {
        (void)test::runTask(share());
        ADD_FAILURE();
    } catch (const PlaylistShareError &error) {
        EXPECT_EQ(error.text(),
                  QStringLiteral("Could not identify the playlist owner. Please try again."));
    }
    // Covers both failures above: neither the empty list nor the missing owner gets as far as the
    // sync request.
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace lirva::app::services::common::lirva
