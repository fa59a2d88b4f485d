/*
 * Runs the share-link source and the artist-rating backend against a scripted HTTP server and
 * checks which answers become values and which become an empty optional. A test first scripts a
 * route on the fixture's server, then builds the adapter over a function that looks up the
 * service, runs the returned task to its end and compares the result and the request count. The
 * last test uses no server: its lookup finds no service at all.
 */
#include "app/apple/rating/artist_rating.h"
#include "app/core/backend_adapters/lirva_artist_rating_backend.h"
#include "app/core/backend_adapters/lirva_share_link_source.h"
#include "tests/app/services/common/lirva/lirva_service_fixture.h"

namespace lirva::app::services::common::lirva {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;

// The app bar's share source and the artist-rating backend are thin roads
// to the facade; what matters is that no answer never turns into a value.
class LirvaBackendAdaptersTest : public LirvaServiceFixture {
protected:
    // The aliasing constructor of shared_ptr is given an empty owner, so get() is the fixture's
    // service but nothing is counted or deleted when the copies go. The fixture stays the owner,
    // and an adapter built on this lookup must not be used after it.
    std::function<std::shared_ptr<LirvaService>()> facade() {
        LirvaService *raw = service.get();
        return
            [raw]() { return std::shared_ptr<LirvaService>(std::shared_ptr<LirvaService>(), raw); };
    }
};

struct LirvaShareSourceCase {
    const char *name;
    int status;
    const char *body;
    std::optional<QString> id;
};

class LirvaShareSourceAnswers
    : public LirvaBackendAdaptersTest
    , public ::testing::WithParamInterface<LirvaShareSourceCase> {};

TEST_P(LirvaShareSourceAnswers, GivesTheShareIdOrNothing) {
    const LirvaShareSourceCase &c = GetParam();
    server.route(QStringLiteral("/api/playlists/link/create/true"),
                 [c](const ScriptedRequest &) { return ScriptedReply::json(c.status, c.body); });
    core::backend_adapters::LirvaShareLinkSource source(facade());
    EXPECT_EQ(test::runTask(source.getShareAsync(true)), c.id);
    // One request shows that an empty result came from reading the server's answer, not from
    // skipping the call.
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/playlists/link/create/true")), 1);
}

// The bodies are JSON strings: the quoted "lv.a-9" parses to an id, while two bare quotes are a
// valid answer with status 200 that must still give nullopt.
INSTANTIATE_TEST_SUITE_P(
    Answers, LirvaShareSourceAnswers,
    ::testing::Values(LirvaShareSourceCase{"id", 200, R"("lv.a-9")", QStringLiteral("lv.a-9")},
                      LirvaShareSourceCase{"empty_id", 200, R"("")", std::nullopt}),
    [](const ::testing::TestParamInfo<LirvaShareSourceCase> &info) { return info.param.name; });

TEST_F(LirvaBackendAdaptersTest, TheArtistSyncIsNoneWhenTheBackendFails) {
    server.route(QStringLiteral("/api/artist/rating/sync/v2"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(503, "{}"); });
    core::backend_adapters::LirvaArtistRatingBackend backend(facade());
    EXPECT_FALSE(test::runTask(backend.syncArtistRatingsAsync({}, {})).has_value());
    // The failure was really met on the wire, and a 503 is not asked again.
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/artist/rating/sync/v2")), 1);
}

TEST_F(LirvaBackendAdaptersTest, TheArtistSyncCarriesTheBackendSnapshot) {
    server.route(QStringLiteral("/api/artist/rating/sync/v2"), [](const ScriptedRequest &) {
        return ScriptedReply::json(
            200, R"({"ratings":[{"id":"a1","rating":-1}],"acknowledgedOperationIds":["op7"]})");
    });
    core::backend_adapters::LirvaArtistRatingBackend backend(facade());
    const auto answer = test::runTask(backend.syncArtistRatingsAsync({}, {}));
    // Both assertions stop the test before an empty optional is dereferenced or front() is called
    // on an empty vector.
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(answer->ratings.size(), 1U);
    EXPECT_EQ(answer->ratings.front().id, QStringLiteral("a1"));
    EXPECT_TRUE(answer->acknowledgedOperationIds.contains(QStringLiteral("op7")));
}

// The lookup itself may come back null; both adapters must then finish their task with no value
// instead of calling through the pointer.
TEST(LirvaBackendAdaptersLookupTest, NoFacadeGivesNothing) {
    core::backend_adapters::LirvaShareLinkSource source(
        []() { return std::shared_ptr<LirvaService>(); });
    EXPECT_FALSE(test::runTask(source.getShareAsync(false)).has_value());
    core::backend_adapters::LirvaArtistRatingBackend backend(
        []() { return std::shared_ptr<LirvaService>(); });
    EXPECT_FALSE(test::runTask(backend.syncArtistRatingsAsync({}, {})).has_value());
}

} // namespace
} // namespace lirva::app::services::common::lirva
