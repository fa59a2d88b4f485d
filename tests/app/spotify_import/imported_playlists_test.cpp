/*
 * Loads the metadata of imported playlists for a list of recent ids and checks what is sent and
 * what comes back. Ids with the sp.p- prefix are stripped of it and sent in one request, album ids
 * are dropped beforehand, and the results are keyed by the prefixed id. A failed request is thrown
 * to the caller.
 */
#include "tests/app/spotify_import/spotify_import_test_support.h"

namespace lirva::app::spotify_import {
namespace {

const QString kRecentPlaylist = QStringLiteral("37i9dQZF1DXcBWIGoYBM5M");
const QString kGonePlaylist = QStringLiteral("0000000000000000000000");
const QString kMetadataPath = QStringLiteral("/spotify/playlists/metadata");

class ImportedPlaylistsTest : public SpotifyImportFixture {
protected:
    QHash<QString, apple::Playlist> imported(QStringList ids) {
        return test::runTaskAdvancing(importedPlaylistsAsync(*provider, std::move(ids)), scheduler);
    }
};

// The recents list keeps imported playlists: one metadata request for all of
// them, each turned into the app's playlist under its full recent id.
TEST_F(ImportedPlaylistsTest, RecentImportedPlaylistsComeWithTheirMetadata) {
    answer(kMetadataPath, R"([{"uri": "spotify:playlist:37i9dQZF1DXcBWIGoYBM5M",
                               "name": "Today's Top Hits"}])");
    const QHash<QString, apple::Playlist> found = imported(
        {QStringLiteral("sp.p-") + kRecentPlaylist, QStringLiteral("sp.p-") + kGonePlaylist,
         QStringLiteral("sp.a-") + kRecentPlaylist});
    EXPECT_EQ(server.requestCount(kMetadataPath), 1);
    // Parsed JSON is compared, so spacing does not matter, but the order of the ids in the array
    // does.
    const utils::Json sent = utils::Json::parse(server.requests().back().body.toStdString());
    EXPECT_EQ(sent, utils::Json::parse(R"({"playlists": ["37i9dQZF1DXcBWIGoYBM5M",
                                                          "0000000000000000000000"]})"));
    // The playlist the service does not know and the album are left out.
    ASSERT_EQ(found.size(), 1);
    // value() returns a copy, and binding it to a const reference keeps that copy alive to the end
    // of the test.
    const apple::Playlist &playlist = found.value(QStringLiteral("sp.p-") + kRecentPlaylist);
    EXPECT_EQ(playlist.id, QStringLiteral("sp.p-") + kRecentPlaylist);
    EXPECT_EQ(playlist.type, QStringLiteral("spotifyPlaylist"));
    ASSERT_TRUE(playlist.attributes);
    EXPECT_EQ(playlist.attributes->name, QStringLiteral("Today's Top Hits"));
}

TEST_F(ImportedPlaylistsTest, NoImportedIdsAskNothingAndAFailureIsThrown) {
    // Nothing is scripted yet: an empty list and a list with just an album id have to end before a
    // request.
    EXPECT_TRUE(imported({}).isEmpty());
    EXPECT_TRUE(imported({QStringLiteral("sp.a-") + kRecentPlaylist}).isEmpty());
    EXPECT_EQ(server.requestCount(kMetadataPath), 0);
    answer(kMetadataPath, R"({"error": "down"})", 500);
    EXPECT_ANY_THROW(imported({QStringLiteral("sp.p-") + kRecentPlaylist}));
}

} // namespace
} // namespace lirva::app::spotify_import
