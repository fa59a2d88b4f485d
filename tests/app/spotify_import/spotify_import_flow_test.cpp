/*
 * Runs the import bloc from an added event to its final state, with scripted replies and virtual
 * time. A link is resolved to a playlist or an album; a playlist that is still queued is waited
 * for, through a realtime publication or by polling its status, and then asked for again. Refusals
 * end up in fields of the model and not as a state error. The later tests load a list of featured
 * links through batched metadata requests, where each row keeps its own error. Replies and
 * switches are set before the event, and the state is read after pumping.
 */
#include "tests/app/spotify_import/spotify_import_test_support.h"

#include <numeric>

namespace lirva::app::spotify_import {
namespace {

const QString kFlowId = QStringLiteral("4rOoJ6Egrf8K2IrywzwOMk");
const QString kFlowLink =
    QStringLiteral("https://open.spotify.com/playlist/4rOoJ6Egrf8K2IrywzwOMk");
const QString kFlowPlaylistPath = QStringLiteral("/spotify/playlists/4rOoJ6Egrf8K2IrywzwOMk");
const QString kFlowStatusPath = QStringLiteral("/spotify/playlists/4rOoJ6Egrf8K2IrywzwOMk/status");
const QByteArray kFlowFetched = R"({"uri": "spotify:playlist:4rOoJ6Egrf8K2IrywzwOMk",
    "name": "Road trip", "owner": {"displayName": "Ann"},
    "tracks": {"total": 2, "items": [{"track": {"id": "t1", "external_ids": {"isrc": "QZAAA0000001"}}}]}})";
// A name with neither uri nor tracks stands for a playlist the backend has not fetched yet, and it
// starts the wait.
const QByteArray kFlowQueued = R"({"name": "Road trip"})";
const QByteArray kFlowStillQueued =
    R"({"playlistId": "4rOoJ6Egrf8K2IrywzwOMk", "status": "Queued", "queued": true})";

class SpotifyImportFlowTest : public SpotifyImportFixture {};

TEST_F(SpotifyImportFlowTest, AFetchedPlaylistLinkShowsThePlaylist) {
    answer(kFlowPlaylistPath, kFlowFetched);
    // The spaces around the link and the si query must not end up in the id, which is checked
    // below.
    load(QStringLiteral("  ") + kFlowLink + QStringLiteral("?si=1 "));
    ASSERT_TRUE(settledLink());
    const SpotifyViewModel &model = *bloc->state().data();
    ASSERT_TRUE(model.playlist);
    EXPECT_EQ(model.playlist->name, QStringLiteral("Road trip"));
    EXPECT_EQ(model.id, kFlowId);
    EXPECT_FALSE(model.notFound);
    EXPECT_TRUE(model.isAuthorized);
    EXPECT_FALSE(model.loadingSinceMs);
}

TEST_F(SpotifyImportFlowTest, AQueuedImportShowsWaitingThenEndsWithTheRealtimePublication) {
    // sub-1 is the token the fixture's connect route gives for a body with a channel, so the two
    // have to stay the same.
    realtime.setChannelToken(QStringLiteral("spotify:playlist:") + kFlowId,
                             QStringLiteral("sub-1"));
    server.routeSequence(kFlowPlaylistPath, {test::ScriptedReply::json(200, kFlowQueued),
                                             test::ScriptedReply::json(200, kFlowFetched)});
    // The status stays Queued, so polling it cannot be what ends the wait.
    answer(kFlowStatusPath, kFlowStillQueued);
    // Moves the clock off its start, so that loadingSinceMs cannot be mistaken for a default zero.
    scheduler.advance(5'000);
    const qint64 started = scheduler.monotonicMs();
    load(kFlowLink);
    // Publishing has to wait for the subscription, or nobody would be listening to the channel.
    ASSERT_TRUE(pumpUntil([this]() { return realtime.received().subscribes.size() == 1; }));
    // Waiting: loading, with the moment the wait began for the elapsed time.
    EXPECT_TRUE(bloc->state().isLoading());
    ASSERT_TRUE(bloc->state().data());
    EXPECT_EQ(bloc->state().data()->loadingSinceMs, started);
    // While waiting, the id is still the text that was loaded; it becomes the bare playlist id at
    // the end.
    EXPECT_EQ(bloc->state().data()->id, kFlowLink);
    realtime.publish(
        QStringLiteral("spotify:playlist:") + kFlowId,
        R"({"requestKind": "spotify.playlist", "playlistId": "4rOoJ6Egrf8K2IrywzwOMk", "status": "Success", "hasPayload": true})");
    ASSERT_TRUE(settledLink());
    ASSERT_TRUE(bloc->state().data()->playlist);
    EXPECT_EQ(bloc->state().data()->id, kFlowId);
}

TEST_F(SpotifyImportFlowTest, WithoutRealtimeTheWaitPollsEverySecondAndFindsTheImport) {
    // The connect route reads this switch on each request, so it has to be cleared before the load
    // asks for a token.
    realtimeTokens = false;
    server.routeSequence(kFlowPlaylistPath, {test::ScriptedReply::json(200, kFlowQueued),
                                             test::ScriptedReply::json(200, kFlowFetched)});
    server.routeSequence(
        kFlowStatusPath,
        {test::ScriptedReply::json(200, kFlowStillQueued),
         test::ScriptedReply::json(
             200, R"({"playlistId": "4rOoJ6Egrf8K2IrywzwOMk", "status": "Success"})")});
    load(kFlowLink);
    // The token answer has to be taken in before time moves, because the polling starts after it.
    ASSERT_TRUE(settled(QStringLiteral("/auth/ws/connect"), 1));
    scheduler.advance(1'000);
    ASSERT_TRUE(settled(kFlowStatusPath, 1));
    EXPECT_TRUE(bloc->state().isLoading());
    scheduler.advance(1'000);
    ASSERT_TRUE(settledLink());
    EXPECT_TRUE(bloc->state().data()->playlist);
    EXPECT_EQ(server.requestCount(kFlowStatusPath), 2);
}

TEST_F(SpotifyImportFlowTest, AnImportThatNeverEndsIsNotFoundAfterNinetySeconds) {
    realtimeTokens = false;
    answer(kFlowPlaylistPath, kFlowQueued);
    answer(kFlowStatusPath, kFlowStillQueued);
    load(kFlowLink);
    ASSERT_TRUE(settled(QStringLiteral("/auth/ws/connect"), 1));
    // Polls 1 to 89 fall on seconds 1 to 89 and leave the state loading; the step after the loop
    // brings the wait to 90 x 1,000 ms = 90 s and ends it. Settling after each step lets the
    // answer arrive before the next second begins.
    for (int poll = 1; poll <= 89; ++poll) {
        scheduler.advance(1'000);
        ASSERT_TRUE(settled(kFlowStatusPath, poll)) << poll;
        ASSERT_TRUE(bloc->state().isLoading()) << poll;
    }
    scheduler.advance(1'000);
    ASSERT_TRUE(settledLink());
    EXPECT_FALSE(bloc->state().data()->playlist);
    EXPECT_TRUE(bloc->state().data()->notFound);
    EXPECT_EQ(bloc->state().data()->id, kFlowId);
}

struct SpotifyFailureCase {
    const char *name;
    int status;
    bool notFound;
    bool authError;
};

TEST_F(SpotifyImportFlowTest, RefusalsBecomeNotFoundOrAnAccessErrorOnTheModel) {
    const SpotifyFailureCase cases[] = {
        {"forbidden", 403, false, true},
        {"unauthorized", 401, false, true},
        {"missing", 404, true, false},
        {"badRequest", 400, true, false},
    };
    for (const SpotifyFailureCase &each : cases) {
        SCOPED_TRACE(each.name);
        // The last digit of the status gives each case its own id and route: 403 ends in 3, 401 in
        // 1, 404 in 4 and 400 in 0.
        const QString id = QStringLiteral("AbCdEfGhIjKlMnOpQrSt%1").arg(each.status % 10);
        answer(QStringLiteral("/spotify/playlists/") + id, R"({"errors": []})", each.status);
        const int before = bloc->state().version();
        load(QStringLiteral("sp.p-") + id);
        // One bloc serves all the cases and may still hold the result of the case before, so the
        // wait asks for at least two new versions, the last one not loading.
        ASSERT_TRUE(pumpUntil([this, before]() {
            return bloc->state().version() >= before + 2 && !bloc->state().isLoading();
        }));
        ASSERT_TRUE(bloc->state().data());
        const SpotifyViewModel &model = *bloc->state().data();
        EXPECT_FALSE(model.playlist);
        EXPECT_EQ(model.notFound, each.notFound);
        EXPECT_EQ(model.authError.has_value(), each.authError);
        EXPECT_EQ(model.isAuthorized, !each.authError);
        EXPECT_EQ(bloc->state().error(), nullptr);
    }
}

TEST_F(SpotifyImportFlowTest, AnAlbumLinkLoadsTheAlbumFromTheWebApiInEitherCase) {
    answer(QStringLiteral("/v1/albums/") + kFlowId,
           R"({"id": "4rOoJ6Egrf8K2IrywzwOMk", "name": "Low Sun", "release_date": "2024-05-10",
               "total_tracks": 3})");
    load(QStringLiteral("https://open.spotify.com/album/") + kFlowId);
    ASSERT_TRUE(settledLink());
    ASSERT_TRUE(bloc->state().data()->album);
    EXPECT_EQ(bloc->state().data()->album->releaseDate, QStringLiteral("2024-05-10"));
    EXPECT_EQ(bloc->state().data()->album->totalTracks, 3);
    EXPECT_FALSE(bloc->state().data()->playlist);
}

TEST_F(SpotifyImportFlowTest, ABlankLinkLoadsNothingAndClearsTheResult) {
    answer(kFlowPlaylistPath, kFlowFetched);
    load(kFlowLink);
    ASSERT_TRUE(settledLink());
    const std::size_t requests = server.requests().size();
    const int before = bloc->state().version();
    load(QStringLiteral("   "));
    // A blank link still moves the state on by two versions, so the wait can count them even
    // though no request is sent.
    ASSERT_TRUE(pumpUntil([this, before]() { return bloc->state().version() == before + 2; }));
    EXPECT_FALSE(bloc->state().data()->playlist);
    EXPECT_FALSE(bloc->state().data()->id);
    EXPECT_EQ(server.requests().size(), requests);
}

QStringList spotifyFlowLinks(int count) {
    QStringList links;
    // Row 3 becomes FeaturedPlaylist000003: padding to six digits keeps the ids at 22 characters,
    // as long as kFlowId.
    for (int i = 0; i < count; ++i) {
        links.push_back(QStringLiteral("https://open.spotify.com/playlist/FeaturedPlaylist%1")
                            .arg(i, 6, 10, QLatin1Char('0')));
    }
    return links;
}

TEST_F(SpotifyImportFlowTest, FeaturedRowsKeepTheirOwnErrorsAndOneRetryKeepsTheOthers) {
    int metadataCalls = 0;
    // The ids each metadata request carried (the service asks in batches).
    std::vector<std::size_t> asked;
    server.route(QStringLiteral("/spotify/playlists/metadata"),
                 [&metadataCalls, &asked](const test::ScriptedRequest &request) {
                     ++metadataCalls;
                     const utils::Json body = utils::Json::parse(request.body.toStdString());
                     asked.push_back(body["playlists"].size());
                     utils::Json answer = utils::Json::array();
                     for (const utils::Json &id : body["playlists"]) {
                         // Row 3 is never answered.
                         if (id.get<std::string>() != "FeaturedPlaylist000003") {
                             answer.push_back({{"uri", "spotify:playlist:" + id.get<std::string>()},
                                               {"name", "P " + id.get<std::string>()}});
                         }
                     }
                     return test::ScriptedReply::json(200, utils::JsonSync::encodeBytes(answer));
                 });
    const QStringList links = spotifyFlowLinks(50);
    // The false here loads the list afresh; the retry below passes true, and the rows it does not
    // ask for stay.
    bloc->add(std::make_shared<LoadSpotifyHardcodedPlaylistsEvent>(links, false));
    // The loading flag can also be down before the event is handled, so the rows have to be
    // present as well.
    ASSERT_TRUE(pumpUntil([this]() {
        return bloc->state().data() && !bloc->state().data()->hardcodedLoading &&
               !bloc->state().data()->hardcodedPlaylists.empty();
    }));
    const auto &rows = bloc->state().data()->hardcodedPlaylists;
    ASSERT_EQ(rows.size(), 50U);
    // The batches are summed, so the test does not depend on how many ids go into one request.
    EXPECT_EQ(std::accumulate(asked.begin(), asked.end(), std::size_t{0}), 50U);
    const int firstCalls = metadataCalls;
    EXPECT_TRUE(rows[0].playlist);
    EXPECT_EQ(rows[3].error, QStringLiteral("Playlist metadata unavailable"));
    EXPECT_FALSE(bloc->state().data()->hardcodedError);
    // The retry of row 3 alone: one link asked, every row stays in place.
    bloc->add(std::make_shared<LoadSpotifyHardcodedPlaylistsEvent>(QStringList{links[3]}, true));
    // The loading flag is down before the retry starts, so the extra request is what shows that it
    // ran.
    ASSERT_TRUE(pumpUntil([&metadataCalls, firstCalls, this]() {
        return metadataCalls == firstCalls + 1 && !bloc->state().data()->hardcodedLoading;
    }));
    EXPECT_EQ(asked.back(), 1U);
    // Read again from the present state, because rows was taken before the retry.
    const auto &after = bloc->state().data()->hardcodedPlaylists;
    ASSERT_EQ(after.size(), 50U);
    EXPECT_EQ(after[3].url, links[3]);
    EXPECT_EQ(after[49].url, links[49]);
    EXPECT_TRUE(after[0].playlist);
}

TEST_F(SpotifyImportFlowTest, EveryRowRefusedShowsTheAccessTextOnEachRowAndAsAWhole) {
    answer(QStringLiteral("/spotify/playlists/metadata"), R"({"errors": []})", 403);
    bloc->add(std::make_shared<LoadSpotifyHardcodedPlaylistsEvent>(spotifyFlowLinks(3), false));
    ASSERT_TRUE(pumpUntil([this]() {
        return bloc->state().data() && !bloc->state().data()->hardcodedPlaylists.empty() &&
               !bloc->state().data()->hardcodedLoading;
    }));
    for (const SpotifyHardcodedPlaylistItem &row : bloc->state().data()->hardcodedPlaylists) {
        // The 403 for the request marks all three rows, and with no row loaded the same text is
        // set for the whole list. In the test above, one failed row among 50 left hardcodedError
        // empty.
        EXPECT_EQ(row.error, QStringLiteral("Access denied for this playlist"));
    }
    EXPECT_EQ(bloc->state().data()->hardcodedError,
              QStringLiteral("Access denied for this playlist"));
    EXPECT_EQ(bloc->state().error(), nullptr);
}

} // namespace
} // namespace lirva::app::spotify_import
