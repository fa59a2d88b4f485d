/*
 * Sends a push token through LirvaService::addPushAsync and a real AuthLirvaHttpsService to a
 * loopback backend. One case has the backend accept it, the other refuse it. The test compares the
 * flag set by the fixture's pushSent callback with the outcome, checks the body that arrived, and
 * searches the log for both the push token and the account token.
 */
#include "app/auth/common/auth_client_factory.h"
#include "app/auth/lirva/auth_lirva_https_service.h"
#include "tests/app/auth/auth_test_support.h"
#include "tests/app/services/common/lirva/lirva_service_fixture.h"

#include <nlohmann/json.hpp>

namespace lirva::app::services::common::lirva {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;

// Used for both bearer sources of the client, so either path sends the same account token, which
// the log check can then look for.
QCoro::Task<std::optional<network::HttpHeaders>> lirvaPushHeaders() {
    co_return network::HttpHeaders{
        {QStringLiteral("Authorization"), QStringLiteral("Bearer acct-secret-token")}};
}

struct LirvaPushCase {
    const char *name;
    int status;
    bool sent;
};

// The push token goes through the backend's authentication service; the
// flag is set only when it arrived, and the token is never logged.
class LirvaPushTest
    : public LirvaServiceFixture
    , public ::testing::WithParamInterface<LirvaPushCase> {};

TEST_P(LirvaPushTest, RegistersThePushTokenWithoutLoggingIt) {
    const int status = GetParam().status;
    server.route(QStringLiteral("/api/auth/add/push"),
                 [status](const ScriptedRequest &) { return ScriptedReply::json(status, "{}"); });
    const auth::AuthClientFactory factory(auth::test_support::authTestEnvironment(scheduler),
                                          logger);
    LirvaServiceDeps withAuth = deps();
    withAuth.auth = std::make_shared<auth::lirva::AuthLirvaHttpsService>(
        auth::test_support::authTestLirvaResolver(server),
        factory.build<network::AuthLirvaErrorInterceptor>(
            auth::BearerSources{lirvaPushHeaders, lirvaPushHeaders}),
        logger, []() -> QCoro::Task<void> { co_return; });
    LirvaService facade(std::move(withAuth));

    test::runTask(facade.addPushAsync(QStringLiteral("push-secret-token")));
    EXPECT_EQ(pushSent, GetParam().sent);
    // A lower bound, since a refused request may be sent again; the body check below reads the
    // first one.
    ASSERT_GE(server.requestCount(QStringLiteral("/api/auth/add/push")), 1);
    EXPECT_EQ(utils::Json::parse(server.requests().front().body.toStdString()).dump(),
              R"({"value":"push-secret-token"})");
    // The request body did contain this token, so its absence from the log is a real result and
    // not a sign that nothing was sent.
    EXPECT_FALSE(logger.all().contains(QStringLiteral("push-secret-token")));
    EXPECT_FALSE(logger.all().contains(QStringLiteral("acct-secret-token")));
    // A refusal is not thrown to the caller, so the log line naming the call is its visible trace.
    if (!GetParam().sent) {
        EXPECT_GE(logger.count(QStringLiteral("addPushAsync")), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, LirvaPushTest,
                         ::testing::Values(LirvaPushCase{"accepted", 200, true},
                                           LirvaPushCase{"refused", 400, false}),
                         [](const ::testing::TestParamInfo<LirvaPushCase> &info) {
                             return info.param.name;
                         });

} // namespace
} // namespace lirva::app::services::common::lirva
