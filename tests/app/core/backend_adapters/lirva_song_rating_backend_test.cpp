/*
 * Checks that the song-rating backend reports rows as accepted for status 200 and as refused for
 * 503, 300 or a missing service. The parameterized test scripts the rating route with a status,
 * sends one row through the adapter and compares both the returned flag and the exact JSON body
 * the server received.
 */
#include "app/core/backend_adapters/lirva_song_rating_backend.h"
#include "tests/app/services/common/lirva/lirva_service_fixture.h"

namespace lirva::app::services::common::lirva {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;

struct LirvaRatingBackendCase {
    const char *name;
    int status;
    bool accepted;
};

class LirvaSongRatingBackendTest
    : public LirvaServiceFixture
    , public ::testing::WithParamInterface<LirvaRatingBackendCase> {};

// The rating queue keeps what the backend did not take: only an answer
// counts as accepted.
TEST_P(LirvaSongRatingBackendTest, AcceptsTheRowsOnlyWhenTheBackendAnswered) {
    const int status = GetParam().status;
    server.route(QStringLiteral("/api/songs/rating/add"),
                 [status](const ScriptedRequest &) { return ScriptedReply::json(status, "{}"); });
    LirvaService *facade = service.get();
    // The shared_ptr has an empty owner, so it points at the fixture's service without ever
    // deleting it; the fixture must outlive the backend.
    core::backend_adapters::LirvaSongRatingBackend backend([facade]() {
        return std::shared_ptr<LirvaService>(std::shared_ptr<LirvaService>(), facade);
    });
    apple::RatingResponseDto rows;
    rows.data = {{QStringLiteral("USRC1"), QStringLiteral("us"), -1}};
    EXPECT_EQ(test::runTask(backend.addRatingSongs(rows)), GetParam().accepted);
    // An assertion and not an expectation, because front() below needs at least one recorded
    // request.
    ASSERT_EQ(server.requestCount(QStringLiteral("/api/songs/rating/add")), 1);
    // The body is compared as text, so key names, key order and the lack of spaces all count.
    EXPECT_EQ(server.requests().front().body,
              R"({"data":[{"isrc":"USRC1","storeFront":"us","rating":-1}]})");
}

// 300 lies just past the 2xx range and pins its upper edge: a redirect status is not an
// acceptance.
INSTANTIATE_TEST_SUITE_P(Answers, LirvaSongRatingBackendTest,
                         ::testing::Values(LirvaRatingBackendCase{"ok", 200, true},
                                           LirvaRatingBackendCase{"server_error", 503, false},
                                           LirvaRatingBackendCase{"redirect_status", 300, false}),
                         [](const ::testing::TestParamInfo<LirvaRatingBackendCase> &info) {
                             return info.param.name;
                         });

TEST(LirvaSongRatingBackendLookupTest, NoFacadeMeansNotAccepted) {
    core::backend_adapters::LirvaSongRatingBackend backend(
        []() { return std::shared_ptr<LirvaService>(); });
    EXPECT_FALSE(test::runTask(backend.addRatingSongs({})));
}

} // namespace
} // namespace lirva::app::services::common::lirva
