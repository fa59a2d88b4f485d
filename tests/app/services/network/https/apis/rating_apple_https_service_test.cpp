/*
 * Runs the Apple rating service against a scripted local HTTPS server and checks both the requests
 * it sends and what callers get back. Writes, deletes, batch reads, a failed write and the shared
 * rate limit are covered. The limiter runs on the fixture's virtual scheduler, so a test must
 * advance that clock itself to let more than two calls start. Single calls are driven to their end
 * with runTask, while overlapping ones are held as tasks and observed with pumpUntil.
 */
#include "tests/app/services/network/https/apis/apis_services_test_support.h"
#include "utils/json_sync.h"

namespace lirva::app::services::network {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;

class RatingAppleServiceTest : public ApisServicesFixture {
protected:
    // A member initialiser runs after the base fixture's constructor, so the lookup happens once
    // that base is set up.
    std::shared_ptr<RatingAppleHttpsService> ratings =
        service<RatingAppleHttpsService>("_ratingAppleHttpsService");
};

struct RatingValueCase {
    utils::RatingType rating;
    qint64 value;
};

TEST_F(RatingAppleServiceTest, ARatingIsWrittenWithItsValueAndBothTokens) {
    const RatingValueCase cases[] = {{utils::RatingType::like, 1},
                                     {utils::RatingType::dislike, -1},
                                     {utils::RatingType::loadingState, 100},
                                     {utils::RatingType::unrated, 0}};
    // The reply is the same for all four ratings, so its value proves nothing about them; what
    // varies, and is checked below, is the body that was sent.
    answer(QStringLiteral("/v1/me/ratings/songs/300"),
           R"({"data": [{"id": "300", "type": "ratings", "attributes": {"value": 1}}]})");
    for (const RatingValueCase &each : cases) {
        SCOPED_TRACE(each.value);
        // Gives back the permits used so far. Only two calls may start per second, so without this
        // the third write would wait on the virtual clock.
        scheduler.advance(1000);
        const std::optional<apple::RatingData> written =
            test::runTask(ratings->addPersonalSongRating(QStringLiteral("300"), each.rating));
        ASSERT_TRUE(written);
        EXPECT_EQ(written->id, QStringLiteral("300"));
        const ScriptedRequest &sent = server.requests().back();
        EXPECT_EQ(sent.method, "PUT");
        EXPECT_EQ(sent.target, "/v1/me/ratings/songs/300");
        const utils::Json body = utils::JsonSync::decode(sent.body);
        // Compared as parsed JSON, so spacing in the sent text does not matter. For a dislike the
        // expected text becomes {"attributes": {"value": -1}, "type": "ratings"}.
        EXPECT_EQ(body,
                  utils::Json::parse(R"({"attributes": {"value": )" + std::to_string(each.value) +
                                     R"(}, "type": "ratings"})"));
        EXPECT_EQ(sent.header("authorization"), "Bearer developer-token-1");
        EXPECT_EQ(sent.header("music-user-token"), "user-token-1");
    }
}

TEST_F(RatingAppleServiceTest, DeleteSendsADeleteOfTheSong) {
    // A 204 has no body, so the delete must finish without JSON to read.
    server.route(QStringLiteral("/v1/me/ratings/songs/301"),
                 [](const ScriptedRequest &) { return ScriptedReply::text(204, ""); });
    test::runTask(ratings->deletePersonalSongRating(QStringLiteral("301")));
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(server.requests().back().method, "DELETE");
    EXPECT_EQ(server.requests().back().header("music-user-token"), "user-token-1");
}

TEST_F(RatingAppleServiceTest, ReadsAreNeverCachedAndAReplyWithoutDataIsAnEmptyList) {
    // The same ids are asked twice with different replies. A cached second read would return two
    // ratings again and leave the request count at 1.
    server.routeSequence(QStringLiteral("/v1/me/ratings/songs"),
                         {ScriptedReply::json(200, R"({"data": [{"id": "1", "type": "ratings",
                              "attributes": {"value": -1}}, {"id": "2", "type": "ratings",
                              "attributes": {"value": 1}}]})"),
                          ScriptedReply::json(200, R"({"meta": {}})")});
    const std::vector<apple::RatingData> first =
        test::runTask(ratings->getMultipleSongRating(QStringLiteral("1,2")));
    ASSERT_EQ(first.size(), 2U);
    EXPECT_EQ(first[0].attributes->value, -1);
    // The comma between the ids travels percent-encoded, as %2C.
    EXPECT_EQ(server.requests().back().target, "/v1/me/ratings/songs?ids=1%2C2");
    const std::vector<apple::RatingData> second =
        test::runTask(ratings->getMultipleSongRating(QStringLiteral("1,2")));
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/me/ratings/songs")), 2);
}

// Five calls are made at once: a read, the write, then three more reads. With two starts per
// second they go out as 2, 2 and 1, leaving 3 and then 1 waiting. If reads and writes had separate
// limits, three would go out at the start.
TEST_F(RatingAppleServiceTest, ReadsAndWritesShareTwoStartsASecond) {
    answer(QStringLiteral("/v1/me/ratings/songs"), R"({"data": []})");
    answer(QStringLiteral("/v1/me/ratings/songs/7"), R"({"data": []})");
    std::vector<QCoro::Task<std::vector<apple::RatingData>>> reads;
    reads.push_back(ratings->getMultipleSongRating(QStringLiteral("1")));
    QCoro::Task<std::optional<apple::RatingData>> write =
        ratings->addPersonalSongRating(QStringLiteral("7"), utils::RatingType::like);
    for (const char *ids : {"2", "3", "4"}) {
        reads.push_back(ratings->getMultipleSongRating(QString::fromLatin1(ids)));
    }
    const auto sent = [this]() { return server.requests().size(); };
    // Pumps without the scheduler, so sockets are served while virtual time stands still and no
    // further permit comes back.
    ASSERT_TRUE(test::pumpUntil([&]() { return sent() == 2; }));
    EXPECT_EQ(ratings->rateLimiter().waiting(), 3);
    scheduler.advance(1000);
    ASSERT_TRUE(test::pumpUntil([&]() { return sent() == 4; }));
    EXPECT_EQ(ratings->rateLimiter().waiting(), 1);
    scheduler.advance(1000);
    ASSERT_TRUE(test::pumpUntil([&]() { return sent() == 5; }));
    // The first two start together; the write is one of them.
    EXPECT_TRUE(server.requests()[0].method == "PUT" || server.requests()[1].method == "PUT");
    // Permits are granted in call order, so the read made last is also the last to be sent.
    EXPECT_EQ(server.requests()[4].target, "/v1/me/ratings/songs?ids=4");
    for (auto &read : reads) {
        EXPECT_TRUE(test::runTask(std::move(read)).empty());
    }
    (void)test::runTask(std::move(write));
}

TEST_F(RatingAppleServiceTest, AFailedWriteReachesTheCaller) {
    server.route(QStringLiteral("/v1/me/ratings/songs/8"), [](const ScriptedRequest &) {
        return ScriptedReply::json(400, R"({"errors": [{"code": "40000"}]})");
    });
    // An HTTP error must surface as an exception; an empty optional would hide from the caller
    // that the rating was not saved.
    EXPECT_THROW((void)test::runTask(ratings->addPersonalSongRating(QStringLiteral("8"),
                                                                    utils::RatingType::dislike)),
                 HttpsException);
}

} // namespace
} // namespace lirva::app::services::network
