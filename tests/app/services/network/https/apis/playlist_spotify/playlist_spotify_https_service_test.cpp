/*
 * Drives the import of a Spotify playlist through a scripted HTTP server, a local realtime server
 * and a scheduler clock that tests move by hand. start() begins an import and finish() waits until
 * its result is in the shared outcome, which is replaced before another start in the same test.
 * When the first GET finds the import still queued, the service waits for a publication on the
 * job's channel or polls the status every second, for ninety seconds at the longest, and success
 * leads to a second GET. Request counts and the number of connected clients show which way was
 * taken and whether a connection stayed open.
 */
#include "tests/app/services/network/https/apis/playlist_spotify/playlist_spotify_test_support.h"

#include "app/services/network/https/https_exception.h"

namespace lirva::app::services::network {
namespace {

const QString kPlaylistPath = QStringLiteral("/spotify/playlists/abc");
const QString kStatusPath = QStringLiteral("/spotify/playlists/abc/status");
// Without a uri this answer counts as still queued; the fetched answer below differs from it only
// in having one.
const QByteArray kQueued = R"({"name": "Road trip"})";
const QByteArray kFetched = R"({"uri": "spotify:playlist:abc", "name": "Road trip"})";
const QByteArray kStillQueued = R"({"playlistId": "abc", "status": "Queued", "queued": true})";
const QByteArray kSucceeded = R"({"playlistId": "abc", "status": "Success"})";

class PlaylistImportTest : public PlaylistImportFixture {
protected:
    // The first GET finds the import queued, the next one fetched.
    void queueThenFetch() { answerSequence(kPlaylistPath, {kQueued, kFetched}); }
    // Waits until the wait's client is subscribed to the job's channel and
    // the wait has taken in the subscription's answer: it polls, its first
    // look due a second on. The server's count alone came before that
    // answer, and time moved on then ran out under the still waiting
    // readiness instead of the poll.
    bool subscribed() {
        return pumpUntil([this]() {
            return realtimeServer.received().subscribes.size() == 1 &&
                   scheduler.nextDueMs() == scheduler.monotonicMs() + 1'000;
        });
    }
};

TEST_F(PlaylistImportTest, AFetchedPlaylistIsReturnedAndThenServedFromMemoryForADay) {
    answer(kPlaylistPath, kFetched);
    // A link with a query, a spotify: URI and a bare id are used in turn here. All three come down
    // to abc, so the second start is answered from memory although its text differs.
    start(QStringLiteral("https://open.spotify.com/playlist/abc?si=42"));
    ASSERT_TRUE(finish());
    ASSERT_TRUE(outcome->playlist);
    EXPECT_EQ(outcome->playlist->name, QStringLiteral("Road trip"));
    const test::ScriptedRequest &sent = server.requests().back();
    EXPECT_EQ(sent.target, "/spotify/playlists/abc?limit=50");
    EXPECT_EQ(sent.header("authorization"), "Bearer account-token-1");
    // The first answer was complete, so there was nothing to wait for and no realtime connection
    // was opened.
    EXPECT_EQ(realtimeServer.received().connections, 0);

    // A new outcome keeps the finished one from being taken for the result of the next start.
    outcome = std::make_shared<PlaylistImportOutcome>();
    start(QStringLiteral("spotify:playlist:abc"));
    ASSERT_TRUE(finish());
    EXPECT_TRUE(outcome->playlist);
    EXPECT_EQ(count(kPlaylistPath), 1);

    // A day is 24 * 60 * 60 * 1,000 = 86,400,000 ms, so this is one millisecond past the time the
    // playlist is kept.
    advance(86'400'001);
    outcome = std::make_shared<PlaylistImportOutcome>();
    start(QStringLiteral("abc"));
    ASSERT_TRUE(finish());
    EXPECT_TRUE(outcome->playlist);
    EXPECT_EQ(count(kPlaylistPath), 2);
}

TEST_F(PlaylistImportTest, AQueuedImportEndsWithThePublicationOnItsChannel) {
    queueThenFetch();
    answer(kStatusPath, kStillQueued);
    start(QStringLiteral("abc"));
    ASSERT_TRUE(subscribed());
    const auto &connects = realtimeServer.received().connects;
    ASSERT_EQ(connects.size(), 1);
    // Connecting and subscribing each present a token of their own.
    EXPECT_EQ(connects[0].token(), "conn-1");
    EXPECT_EQ(realtimeServer.received().subscribes[0].channel(), "spotify:playlist:abc");
    EXPECT_EQ(realtimeServer.received().subscribes[0].token(), "sub-1");

    // There is no status in this message: for the right kind and playlist, hasPayload alone ends
    // the wait with success.
    publish(R"({"requestKind": "spotify.playlist", "playlistId": "abc", "hasPayload": true})");
    ASSERT_TRUE(finish());
    ASSERT_TRUE(outcome->playlist) << "no playlist";
    EXPECT_EQ(outcome->playlist->uri, QStringLiteral("spotify:playlist:abc"));
    // No clock moved: no poll, and the second GET bypassed the stored queued answer.
    EXPECT_EQ(count(kStatusPath), 0);
    EXPECT_EQ(count(kPlaylistPath), 2);
    // The wait's client goes with the wait.
    EXPECT_TRUE(pumpUntil([this]() { return realtimeServer.clientCount() == 0; }));
}

TEST_F(PlaylistImportTest, PublicationsForOtherJobsOrOfOtherKindsAreIgnored) {
    queueThenFetch();
    answer(kStatusPath, kStillQueued);
    start(QStringLiteral("abc"));
    ASSERT_TRUE(subscribed());
    // Each of these would end the wait with nothing if it were taken.
    publish(R"({"playlistId": "other", "status": "NotFound"})");
    publish(R"({"requestKind": "spotify.album", "playlistId": "abc", "status": "Failed"})");
    // The right job, but a status that is not an end, so the wait goes on.
    publish(R"({"playlistId": "abc", "status": "Queued"})");
    // Text that is not JSON, and JSON that is not an object, are passed over without failing the
    // wait.
    publish("not json");
    publish(R"(["abc"])");
    // Keys with a capital first letter are read like the others.
    publish(R"({"PlaylistId": "abc", "Status": "success"})");
    ASSERT_TRUE(finish());
    // The success was published last on the same channel. Had an earlier message ended the wait,
    // there would be no playlist here.
    EXPECT_TRUE(outcome->playlist);
}

TEST_F(PlaylistImportTest, AFailurePublishedForTheJobEndsTheWaitWithNothing) {
    queueThenFetch();
    start(QStringLiteral("abc"));
    ASSERT_TRUE(subscribed());
    publish(R"({"playlistId": "abc", "status": "accessDenied"})");
    ASSERT_TRUE(finish());
    EXPECT_FALSE(outcome->playlist);
    // The fetched answer was ready for a second GET, but a published failure ends the wait without
    // asking for it.
    EXPECT_EQ(count(kPlaylistPath), 1);
    EXPECT_TRUE(pumpUntil([this]() { return realtimeServer.clientCount() == 0; }));
}

TEST_F(PlaylistImportTest, AfterAReconnectTheChannelIsSubscribedAgainAndStillEndsTheWait) {
    queueThenFetch();
    // The second that passes below also makes the first poll due. The status has to stay queued,
    // or the poll could end the wait in place of the publication.
    answer(kStatusPath, kStillQueued);
    start(QStringLiteral("abc"));
    ASSERT_TRUE(subscribed());
    // A server restart: the client comes back within its first back-off
    // (500 ms plus up to 500 ms of jitter), and the channel with it.
    const std::size_t timers = scheduler.pendingCount();
    realtimeServer.disconnectAll(3001, QStringLiteral("shutdown"));
    // The client has seen it when its reconnect timer is armed.
    ASSERT_TRUE(pumpUntil([this, timers]() { return scheduler.pendingCount() > timers; }));
    // The longest back-off is 500 + 500 = 1,000 ms, so this step is enough whatever the jitter.
    advance(1'000);
    ASSERT_TRUE(pumpUntil([this]() { return realtimeServer.received().subscribes.size() == 2; }));
    EXPECT_EQ(realtimeServer.received().connects.size(), 2);
    publish(R"({"playlistId": "abc", "status": "Success"})");
    ASSERT_TRUE(finish());
    EXPECT_TRUE(outcome->playlist);
}

TEST_F(PlaylistImportTest, AFailingFirstRequestReachesTheCallerWithoutARealtimeClient) {
    server.route(kPlaylistPath, [](const test::ScriptedRequest &) {
        return test::ScriptedReply::json(404, R"({"message": "gone"})");
    });
    start(QStringLiteral("abc"));
    ASSERT_TRUE(finish());
    // The failure is kept as an error, and the counts below show that not even a connection token
    // was asked for.
    EXPECT_TRUE(outcome->error);
    EXPECT_EQ(count(QStringLiteral("/auth/ws/connect")), 0);
    EXPECT_EQ(realtimeServer.received().connections, 0);
}

TEST_F(PlaylistImportTest, WithoutAConnectionTokenTheWaitPollsEverySecond) {
    // With no connection token to use, the wait makes no realtime connection and has only the
    // polls.
    connectionToken.clear();
    queueThenFetch();
    answerSequence(kStatusPath, {kStillQueued, kStillQueued, kSucceeded});
    start(QStringLiteral("abc"));
    // The token's answer has to be taken in before the clock moves, because the second until the
    // first poll runs from there.
    ASSERT_TRUE(settled(QStringLiteral("/auth/ws/connect"), 1));
    // One millisecond short of the first poll. The first step in the loop reaches 1,999 ms and so
    // passes the mark at 1,000 once.
    advance(999);
    EXPECT_EQ(count(kStatusPath), 0);
    for (int poll = 1; poll <= 3; ++poll) {
        advance(1'000);
        ASSERT_TRUE(settled(kStatusPath, poll)) << poll;
    }
    ASSERT_TRUE(finish());
    EXPECT_TRUE(outcome->playlist);
    // The third status says Success, which leads to the second GET.
    EXPECT_EQ(count(kPlaylistPath), 2);
    EXPECT_EQ(realtimeServer.received().connections, 0);
}

TEST_F(PlaylistImportTest, AJobThatNeverFinishesGivesNothingAfterNinetySeconds) {
    connectionToken.clear();
    answer(kPlaylistPath, kQueued);
    answer(kStatusPath, kStillQueued);
    start(QStringLiteral("abc"));
    ASSERT_TRUE(settled(QStringLiteral("/auth/ws/connect"), 1));
    // The clock moves one second at a time, and each answer is taken in before the next step, so
    // that polls and clock keep together. After 89 polls the wait must still be open.
    for (int poll = 1; poll <= 89; ++poll) {
        advance(1'000);
        ASSERT_TRUE(settled(kStatusPath, poll)) << poll;
    }
    EXPECT_FALSE(outcome->done);
    // The ninetieth second brings one last poll and the end of the wait.
    advance(1'000);
    ASSERT_TRUE(finish());
    // Running out of time gives an empty result, not an error.
    EXPECT_FALSE(outcome->playlist);
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(count(kStatusPath), 90);
}

TEST_F(PlaylistImportTest, ARealtimeServerThatNeverAnswersIsGivenUpAfterFiveSeconds) {
    // The server takes the connection but leaves its commands unanswered, so only the time limit
    // can end the attempt.
    realtimeServer.setHoldReplies(true);
    queueThenFetch();
    answer(kStatusPath, kSucceeded);
    start(QStringLiteral("abc"));
    // One command received means the client is connected and waiting for its answer before any
    // time passes.
    ASSERT_TRUE(pumpUntil([this]() { return realtimeServer.received().commands == 1; }));
    // 4,999 + 1 = 5,000 ms: the client must still be connected just before the limit and gone once
    // it is reached.
    advance(4'999);
    EXPECT_TRUE(pumpUntil([this]() { return realtimeServer.clientCount() == 1; }));
    advance(1);
    // Given up: its client goes, and polling takes over a second later.
    EXPECT_TRUE(pumpUntil([this]() { return realtimeServer.clientCount() == 0; }));
    EXPECT_EQ(count(kStatusPath), 0);
    advance(1'000);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(outcome->playlist);
    EXPECT_EQ(count(kStatusPath), 1);
}

TEST_F(PlaylistImportTest, ARefusedSubscriptionLeavesTheWaitToPolling) {
    subscriptionToken.clear();
    queueThenFetch();
    answer(kStatusPath, kSucceeded);
    start(QStringLiteral("abc"));
    // Two requests go to this path, one for the connection's token and one for the subscription's.
    // The second yields no token here, so no subscribe command is sent and the client is closed.
    ASSERT_TRUE(pumpUntil([this]() { return count(QStringLiteral("/auth/ws/connect")) == 2; }));
    EXPECT_TRUE(pumpUntil([this]() { return realtimeServer.clientCount() == 0; }));
    advance(1'000);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(outcome->playlist);
    EXPECT_EQ(realtimeServer.received().subscribes.size(), 0);
}

// A wait under way ends as its service goes, cancelled, and its realtime
// client with it: left open, it reconnected with the gone service's jitter
// source once its server closed it.
TEST_F(PlaylistImportTest, AServiceThatGoesWhileItsWaitListensEndsTheWaitAndItsRealtimeClient) {
    answer(kPlaylistPath, kQueued);
    answer(kStatusPath, kStillQueued);
    start(QStringLiteral("abc"));
    ASSERT_TRUE(subscribed());
    // Takes the service down while its import is still waiting; the outcome belongs to the test
    // and remains readable.
    container.tearDown();
    ASSERT_TRUE(finish());
    EXPECT_FALSE(outcome->playlist);
    // A cancelled wait reports an exception, unlike one that runs out of time, so the caller can
    // tell the two apart.
    EXPECT_THROW(std::rethrow_exception(outcome->error), RequestCanceledException);
    EXPECT_TRUE(pumpUntil([this]() { return realtimeServer.clientCount() == 0; }));
    EXPECT_EQ(count(kStatusPath), 0);
}

// One answer to the status poll that ends the wait; throws tells whether the caller gets an error
// or just no playlist.
struct PlaylistImportEndCase {
    const char *name;
    int httpStatus;
    const char *body;
    bool throws;
};

// Adds the parameter to the import fixture, which TEST_P needs in order to run its body once for
// each case.
class PlaylistImportEndTest
    : public PlaylistImportTest
    , public ::testing::WithParamInterface<PlaylistImportEndCase> {};

TEST_P(PlaylistImportEndTest, AStatusThatEndsTheWaitClosesTheRealtimeClientFirst) {
    const PlaylistImportEndCase &param = GetParam();
    answer(kPlaylistPath, kQueued);
    // Capturing param copies the case into the handler, although param itself is a reference.
    server.route(kStatusPath, [param](const test::ScriptedRequest &) {
        const QByteArray body(param.body);
        // An empty answer comes as empty text, as the backend sends it.
        return body.isEmpty() ? test::ScriptedReply::text(param.httpStatus, body)
                              : test::ScriptedReply::json(param.httpStatus, body);
    });
    start(QStringLiteral("abc"));
    ASSERT_TRUE(subscribed());
    // Brings the first poll due, whose answer is the case under test.
    advance(1'000);
    ASSERT_TRUE(finish());
    EXPECT_FALSE(outcome->playlist);
    EXPECT_EQ(static_cast<bool>(outcome->error), param.throws);
    // None of these endings is a success, so the playlist is not asked for a second time.
    EXPECT_EQ(count(kPlaylistPath), 1);
    EXPECT_TRUE(pumpUntil([this]() { return realtimeServer.clientCount() == 0; }));
}

// Status words match in any case, and a failed taskStatus ends the wait even while status still
// says Queued. These and an empty answer give no playlist and no error, while a body that is not
// an object and a 403 reach the caller as errors.
INSTANTIATE_TEST_SUITE_P(
    Ends, PlaylistImportEndTest,
    ::testing::Values(
        PlaylistImportEndCase{"NotFoundInAnyCase", 200, R"({"status": "NOTfound"})", false},
        PlaylistImportEndCase{"RateLimited", 200, R"({"status": "rateLimited"})", false},
        PlaylistImportEndCase{"TaskFailedInCapitals", 200,
                              R"({"status": "Queued", "taskStatus": "FAILED"})", false},
        PlaylistImportEndCase{"EmptyAnswer", 200, "", false},
        PlaylistImportEndCase{"NotAnObject", 200, "[1, 2]", true},
        PlaylistImportEndCase{"ServerRefuses", 403, R"({"message": "no"})", true}),
    [](const ::testing::TestParamInfo<PlaylistImportEndCase> &info) {
        // The name becomes part of the test's name, so GoogleTest needs it to be unique and made
        // of letters, digits and underscores.
        return std::string(info.param.name);
    });

TEST_F(PlaylistImportTest, AnEmptyIdAsksNothing) {
    // Both inputs leave no id once the prefix is taken off, so they end before any request is
    // made.
    for (const char *input : {"", "spotify:playlist:"}) {
        outcome = std::make_shared<PlaylistImportOutcome>();
        start(QString::fromLatin1(input));
        ASSERT_TRUE(finish());
        EXPECT_FALSE(outcome->playlist) << input;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(PlaylistImportTest, TheStatusIsReadFromAnIdOrALink) {
    // The keys begin with capitals and the track count is text, yet they are read as the usual
    // fields and as the number 12.
    answer(kStatusPath, R"({"PlaylistId": "abc", "Status": "Queued", "TrackCount": "12"})");
    const std::optional<SpotifyPlaylistStatus> status = test::runTask(
        service()->getPlaylistStatusSpotifyRequest(QStringLiteral("spotify:playlist:abc")));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->playlistId, QStringLiteral("abc"));
    EXPECT_EQ(status->trackCount, 12);
    EXPECT_FALSE(status->isCompleted());
}

TEST_F(PlaylistImportTest, MetadataAsksEachPlaylistOnceAndAgainOnlyWhenForced) {
    server.route(QStringLiteral("/spotify/playlists/metadata"), [](const test::ScriptedRequest &) {
        return test::ScriptedReply::json(200, R"([{"uri": "spotify:playlist:abc", "name": "A"},
                     {"uri": "spotify:playlist:def", "name": "D"},
                     {"name": "no uri"}])");
    });
    // Four inputs hold two playlists: the first two both mean abc, and the empty one is dropped.
    const QStringList ids{QStringLiteral("abc"),
                          QStringLiteral("https://open.spotify.com/playlist/abc?si=1"),
                          QStringLiteral("def"), QString()};
    const std::map<QString, PlaylistSpotify> first =
        test::runTask(service()->getPlaylistsMetadataSpotifyRequest(false, ids));
    // The result is keyed by the bare id taken from the uri, so the third entry of the answer,
    // which has no uri, is left out.
    ASSERT_EQ(first.size(), 2U);
    EXPECT_EQ(first.at(QStringLiteral("def")).name, QStringLiteral("D"));
    const test::ScriptedRequest &sent = server.requests().back();
    EXPECT_EQ(sent.method, "POST");
    // The body names each playlist once, in the order of the input.
    EXPECT_EQ(utils::Json::parse(sent.body.toStdString()),
              utils::Json::parse(R"({"playlists": ["abc", "def"]})"));

    const std::map<QString, PlaylistSpotify> cached =
        test::runTask(service()->getPlaylistsMetadataSpotifyRequest(false, ids));
    // Both playlists come from memory now, so the request count stays at 1.
    EXPECT_EQ(cached.size(), 2U);
    EXPECT_EQ(server.requestCount(QStringLiteral("/spotify/playlists/metadata")), 1);

    (void)test::runTask(service()->getPlaylistsMetadataSpotifyRequest(true, ids));
    // Forcing asks the server again although both playlists are in memory.
    EXPECT_EQ(server.requestCount(QStringLiteral("/spotify/playlists/metadata")), 2);
}

TEST_F(PlaylistImportTest, TheRealtimeAddressIsPlainOnlyForThisMachine) {
    // The loopback address gets the unencrypted ws scheme, and the port is read from the running
    // server because it is not fixed here.
    EXPECT_EQ(service()->realtimeEndpoint().toString(),
              QStringLiteral("ws://127.0.0.1:%1/connection/websocket").arg(realtimeServer.port()));
}

} // namespace
} // namespace lirva::app::services::network
