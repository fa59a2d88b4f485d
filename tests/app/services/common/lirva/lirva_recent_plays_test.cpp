/*
 * Checks how LirvaRecentPlays turns played songs, albums and playlists into posts to the backend.
 * The fixture routes the three "recent/add" paths to a handler that notes each path and body, and
 * gives the recorder a song look-up that answers from a fixed id or fails on demand. A song play
 * goes from look-up to markKnown to post, while albums and playlists are posted by id. The tests
 * call the recorder in sequence and compare the noted look-ups, keys and posts.
 */
#include "app/services/common/lirva/lirva_recent_plays.h"
#include "tests/app/services/common/lirva/lirva_service_fixture.h"

#include <QtCore/QSet>

namespace lirva::app::services::common::lirva {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;

// The ISRC is in lower case here, while the tests expect "USRC1" in the posted body and among the
// known keys, so the upper-casing is covered as well.
const char *const kRecentPlaysSong =
    R"({"id":"111","type":"songs","attributes":{"isrc":"usrc1","name":"A","rating":1},
        "relationships":{"artists":{"data":[{"id":"art1","type":"artists"}]}}})";

// Recents through the real facade to the loopback backend; the song lookup
// answers from a table of ids.
class LirvaRecentPlaysTest : public LirvaServiceFixture {
protected:
    LirvaRecentPlaysTest() {
        for (const char *path :
             {"/api/songs/recent/add", "/api/albums/recent/add", "/api/playlists/recent/add"}) {
            server.route(QString::fromLatin1(path), [this](const ScriptedRequest &request) {
                // Path and body are joined by a space into one string, so a test can compare the
                // target and content of a post together, in order of arrival.
                posted << request.path + u' ' + QString::fromUtf8(request.body);
                return ScriptedReply::json(200, "{}");
            });
        }
        LirvaRecentPlays::Deps deps;
        // A plain pointer to the base fixture's service. The recorder is a member of the derived
        // class and is destroyed before the base destructor resets that service.
        deps.service = service.get();
        deps.songsById = [this](QString id) -> QCoro::Task<std::vector<apple::SongPtr>> {
            // Noted before a possible failure, so failed look-ups are in the list too.
            lookups << id;
            if (failLookups > 0) {
                // Uses up one planned failure per call: with failLookups at 1 the first look-up
                // throws and the second answers.
                --failLookups;
                throw std::runtime_error("catalogue unreachable");
            }
            if (id == QStringLiteral("111")) {
                co_return std::vector<apple::SongPtr>{song(kRecentPlaysSong)};
            }
            // An unknown id is an empty result, not an error, and the two are treated differently:
            // see the tests for repeated and failed plays.
            co_return std::vector<apple::SongPtr>{};
        };
        deps.markKnown = [this](const QString &key) { known.insert(key); };
        // Differs from the base fixture's "us", so a body shows where its storefront came from:
        // songs carry "de", albums and playlists "us".
        deps.storefront = []() { return std::optional<QString>(QStringLiteral("de")); };
        deps.logger = &logger;
        recents = std::make_unique<LirvaRecentPlays>(std::move(deps));
    }

    std::unique_ptr<LirvaRecentPlays> recents;
    QStringList posted;
    QStringList lookups;
    QSet<QString> known;
    int failLookups = 0;
};

TEST_F(LirvaRecentPlaysTest, ASongIsRecordedByTheSongFoundForItsId) {
    test::runTask(recents->songAsync(QStringLiteral("111")));
    EXPECT_EQ(lookups, QStringList{QStringLiteral("111")});
    EXPECT_EQ(known, QSet<QString>{QStringLiteral("USRC1")});
    ASSERT_EQ(posted.size(), 1);
    EXPECT_TRUE(posted.front().startsWith(QStringLiteral("/api/songs/recent/add ")));
    EXPECT_TRUE(posted.front().contains(QStringLiteral(R"("isrc":"USRC1")")));
    EXPECT_TRUE(posted.front().contains(QStringLiteral(R"("storeFront":"de")")));
}

// Only the directly preceding id suppresses a play. The sequence 111, 111, 404, 404, 111 gives the
// look-ups 111, 404, 111, and two posts, since 404 has no song to send.
TEST_F(LirvaRecentPlaysTest, TheSameSongTwiceInARowIsRecordedOnce) {
    test::runTask(recents->songAsync(QStringLiteral("111")));
    test::runTask(recents->songAsync(QStringLiteral("111")));
    EXPECT_EQ(posted.size(), 1);
    // An id without a song still counts as the last one recorded.
    test::runTask(recents->songAsync(QStringLiteral("404")));
    test::runTask(recents->songAsync(QStringLiteral("404")));
    test::runTask(recents->songAsync(QStringLiteral("111")));
    EXPECT_EQ(lookups,
              (QStringList{QStringLiteral("111"), QStringLiteral("404"), QStringLiteral("111")}));
    EXPECT_EQ(posted.size(), 2);
}

// A failed look-up must not count as the last recorded play; otherwise the second start of the
// same song would be dropped as a repeat and the play lost.
TEST_F(LirvaRecentPlaysTest, APlayWhoseLookupFailedIsRecordedWhenTheSongStartsAgain) {
    failLookups = 1;
    test::runTask(recents->songAsync(QStringLiteral("111")));
    EXPECT_TRUE(posted.isEmpty());
    test::runTask(recents->songAsync(QStringLiteral("111")));
    EXPECT_EQ(lookups, (QStringList{QStringLiteral("111"), QStringLiteral("111")}));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_TRUE(posted.front().contains(QStringLiteral(R"("isrc":"USRC1")")));
}

TEST_F(LirvaRecentPlaysTest, AlbumsAndPlaylistsAreRecordedByTheirIds) {
    test::runTask(recents->albumAsync(QStringLiteral("1440")));
    test::runTask(recents->playlistAsync(QStringLiteral("pl.1")));
    // An empty id is passed over without a request, so only the two posts above are expected.
    test::runTask(recents->albumAsync(QString()));
    EXPECT_EQ(posted,
              (QStringList{
                  QStringLiteral(R"(/api/albums/recent/add {"AlbumId":"1440","storeFront":"us"})"),
                  QStringLiteral(
                      R"(/api/playlists/recent/add {"PlaylistId":"pl.1","storeFront":"us"})")}));
}

} // namespace
} // namespace lirva::app::services::common::lirva
