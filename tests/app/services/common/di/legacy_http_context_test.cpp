/*
 * Checks which backend replies make LegacyHttpContext ask for a new account token, and what the
 * context offers before sign-in. The parameterised test puts a counting refresher into a service
 * container, hands the context a reply with the case's status, or no reply at all, and compares
 * the number of renewals. The start test leaves the container empty, so the context has no sign-in
 * service to resolve.
 */
#include "app/base/di/service_container.h"
#include "app/services/common/di/legacy_http_context.h"
#include "app/services/reporting/error_service.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace lirva::app::services::common::di {
namespace {

class LegacyHttpContextTestRefresher final : public reporting::AccountTokenRefresher {
public:
    QCoro::Task<void> refreshTokenAsync() override {
        // Counted before the throw, so a refused renewal still shows up as an attempt.
        ++refreshes;
        if (fail) {
            throw std::runtime_error("sign-in refused");
        }
        // Having co_return makes this a coroutine: the exception above is kept in the task and
        // surfaces where the task is awaited, not at the call.
        co_return;
    }
    int refreshes = 0;
    bool fail = false;
};

struct LegacyHttpContextCase {
    const char *name;
    std::optional<int> status;
    int refreshes;
};

class LegacyHttpContextTest : public ::testing::TestWithParam<LegacyHttpContextCase> {};

// A refused account token is renewed; nothing else asks for a new one, and a
// failed renewal is no failure of the request's caller.
TEST_P(LegacyHttpContextTest, RenewsTheAccountTokenOnlyWhenTheBackendRefusedIt) {
    base::di::ServiceContainer container;
    auto refresher = std::make_shared<LegacyHttpContextTestRefresher>();
    // With renewal failing in every case, the 401 and 403 rows show both that it was tried once
    // and that its exception stayed inside the handler.
    refresher->fail = true;
    container.registerSingleton<reporting::AccountTokenRefresher>(refresher);
    test::RecordingLogger logger;
    LegacyHttpContext context(container, logger);
    // Stays empty for the "no_answer" case, which stands for a request that got no response.
    std::optional<network::HttpResponse> reply;
    if (GetParam().status) {
        reply.emplace();
        reply->statusCode = *GetParam().status;
    }
    EXPECT_NO_THROW(test::runTask(context.httpLirvaErrorHandlerAsync(reply)));
    EXPECT_EQ(refresher->refreshes, GetParam().refreshes);
}

INSTANTIATE_TEST_SUITE_P(Statuses, LegacyHttpContextTest,
                         ::testing::Values(LegacyHttpContextCase{"unauthorized", 401, 1},
                                           LegacyHttpContextCase{"forbidden", 403, 1},
                                           LegacyHttpContextCase{"server_error", 500, 0},
                                           LegacyHttpContextCase{"no_answer", std::nullopt, 0}),
                         [](const ::testing::TestParamInfo<LegacyHttpContextCase> &info) {
                             return info.param.name;
                         });

TEST(LegacyHttpContextStartTest, BeforeSignInTheAccountTokenIsAClearError) {
    base::di::ServiceContainer container;
    test::RecordingLogger logger;
    LegacyHttpContext context(container, logger);
    EXPECT_THROW((void)test::runTask(context.accountToken()), std::runtime_error);
    EXPECT_TRUE(context.musicCredentials().userToken.isEmpty());
}

} // namespace
} // namespace lirva::app::services::common::di
