/*
 * Runs one music-service read through the whole legacy road against a loopback HTTPS server and
 * checks the requests, the tokens and the log. The fixture registers a sign-in store and an auth
 * provider in the container, and its options point the road at the server, a virtual clock and a
 * fixed random source. The test starts the read, waits until the first failure is logged, moves
 * the clock past the pauses and only then awaits the result. Each environment repeats the same two
 * exchanges and differs in the number of request-log lines expected.
 */
#include "app/auth/common/auth_store_reader.h"
#include "app/base/di/service_container.h"
#include "app/services/common/di/legacy_http_road.h"
#include "app/services/http_client_base/legacy_request_log.h"
#include "app/services/network/https/apis/auth_provider_base.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "tests/utils/log_capture.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::app::services::common::di {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;

// The sign-in state: the user's own storefront and the one browsed.
class LegacyRoadTestStore final : public auth::AuthStoreReader {
public:
    [[nodiscard]] std::optional<QString> getUserToken() const override {
        return QStringLiteral("user-secret-token");
    }
    // The own storefront differs from the browsed one below, so the path of a request shows which
    // of the two was used.
    [[nodiscard]] QString storeFront() const override { return QStringLiteral("us"); }
    [[nodiscard]] QString selectedStoreFrontId() const override { return QStringLiteral("de"); }
};

// The music service's auth provider as the pipeline's registry finds it.
class LegacyRoadTestProvider final : public network::AuthProviderBase {
public:
    QCoro::Task<std::optional<network::HttpHeaders>> anonymousBearer() override {
        // Lets the test tell how often the bearer was fetched, as opposed to how often it was
        // sent.
        ++asked;
        co_return network::HttpHeaders{
            {QStringLiteral("Authorization"), QStringLiteral("Bearer dev-secret-token")}};
    }
    // Gives no headers, so the bearer the test finds on the requests can only have come from
    // anonymousBearer().
    QCoro::Task<std::optional<network::HttpHeaders>> authorizedBearer() override {
        co_return std::nullopt;
    }
    int asked = 0;
};

class LegacyRoadTestRandom final : public utils::RandomSource {
public:
    // A constant draw makes the back-off predictable: the test passes the same 0.5 to delayMs() to
    // learn how far to move the clock.
    [[nodiscard]] double nextUnit() override { return 0.5; }
};

struct LegacyRoadCase {
    const char *name;
    base::di::Environment environment;
    // Lines of the request log for the two exchanges below.
    int requestLogLines;
};

class LegacyHttpRoadTest : public ::testing::TestWithParam<LegacyRoadCase> {
protected:
    // The provider is registered under a name as well as a type, while the store is registered by
    // type alone. Both members are initialised before this body runs, so the shared provider can
    // be handed over and still be inspected by the test.
    LegacyHttpRoadTest() {
        container.registerSingleton<auth::AuthStoreReader>(std::make_shared<LegacyRoadTestStore>());
        container.registerSingleton<network::AuthProviderBase>(
            provider, QString::fromLatin1(network::AuthProviderBase::kAuthAppleProvider));
        // Every line the two loggers write reaches the capture.
        utils::LoggerDi::logger(QStringLiteral("HttpClientBase"))
            .setLogLevel(utils::LogLevel::debug);
        utils::LoggerDi::logger(QStringLiteral("HttpService")).setLogLevel(utils::LogLevel::debug);
    }

    // The scheduler and random source are passed as pointers to fixture members. The road is a
    // local of the test body, so it is gone before they are.
    [[nodiscard]] LegacyHttpRoad::Options options() {
        LegacyHttpRoad::Options road;
        road.environment = GetParam().environment;
        road.lirvaBaseUrl = server.url(QStringLiteral("/api/")).toString();
        road.musicApiBase = server.url(QStringLiteral("/v1/")).toString();
        road.sslConfiguration = test::TestCertificate::instance().clientConfiguration();
        road.scheduler = &scheduler;
        road.random = &random;
        return road;
    }

    // Declared first, so it exists before the other members are built and is destroyed after them.
    test::LogCapture capture;
    utils::VirtualScheduler scheduler;
    LegacyRoadTestRandom random;
    test::LoopbackHttpsServer server;
    base::di::ServiceContainer container;
    std::shared_ptr<LegacyRoadTestProvider> provider = std::make_shared<LegacyRoadTestProvider>();
    test::RecordingLogger contextLogger;
};

// The road as the app builds it: the app's developer token and the user's
// token on every music-service read, a 404 asked again in the user's own
// storefront, failures logged as "HttpService", and in development builds
// the traffic printed as "HttpClientBase" without a secret.
TEST_P(LegacyHttpRoadTest, ReadsCarryTheAppsTokensAndLogUnderTheirOwnNames) {
    server.route(QStringLiteral("/v1/catalog/de/songs/1"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(404, "{}"); });
    server.route(QStringLiteral("/v1/catalog/us/songs/1"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, R"({"id":"1"})"); });
    LegacyHttpRoad road(container, contextLogger, options());

    // The read is started but not awaited here, because its retry waits on the virtual clock,
    // which moves only when the test advances it.
    QCoro::Task<std::optional<utils::Json>> running =
        road.http().getAppleHttpAsync(QStringLiteral("catalog/de/songs/1"));
    // Matches on both the logger name and the start of the message, so the wait below also proves
    // that the failure is logged as "HttpService".
    const auto failureLogged = [this]() {
        for (const test::LogCapture::Entry &entry : capture.entries()) {
            if (entry.record.logger == QStringLiteral("HttpService") &&
                entry.record.message.startsWith(QStringLiteral("getAppleHttpAsync, uri: "))) {
                return true;
            }
        }
        return false;
    };
    // The clock may move only once the failure has been seen; time advanced earlier would not
    // count towards a pause that has not begun.
    ASSERT_TRUE(test::pumpUntil(failureLogged));
    // The pause after a failure, then the back-off of one attempt.
    scheduler.advance(2'000);
    scheduler.advance(http_client_base::RetryRunner::delayMs(1, 0.5));
    const std::optional<utils::Json> found = test::runTask(std::move(running));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ((*found)["id"], "1");

    // One request to "de" answered with 404 and one to "us" answered with 200; the repeat changes
    // the storefront in the path and keeps the song id.
    ASSERT_EQ(server.requests().size(), 2U);
    EXPECT_EQ(server.requests()[1].path, QStringLiteral("/v1/catalog/us/songs/1"));
    for (const ScriptedRequest &request : server.requests()) {
        EXPECT_EQ(request.header("authorization"), "Bearer dev-secret-token");
        EXPECT_EQ(request.header("music-user-token"), "user-secret-token");
    }
    // Two requests carried the bearer but the provider was asked once, so the repeat reuses the
    // headers already obtained.
    EXPECT_EQ(provider->asked, 1);

    int requestLog = 0;
    for (const test::LogCapture::Entry &entry : capture.entries()) {
        const utils::LogRecord &record = entry.record;
        // Request-log lines are recognised by their tag, and the logger name is then checked
        // separately.
        if (record.tag == QString::fromLatin1(http_client_base::LegacyRequestLog::kTag)) {
            ++requestLog;
            EXPECT_EQ(record.logger, QStringLiteral("HttpClientBase"));
        }
        // Runs over every captured line, not just the tagged ones, so a token leaked by another
        // logger fails the test too.
        for (const char *secret : {"dev-secret-token", "user-secret-token"}) {
            EXPECT_FALSE(record.message.contains(QLatin1String(secret)))
                << record.message.toStdString();
        }
    }
    EXPECT_EQ(requestLog, GetParam().requestLogLines);
}

// Development expects 4 lines for the two exchanges; the test and release environments expect no
// tagged line.
INSTANTIATE_TEST_SUITE_P(
    Environments, LegacyHttpRoadTest,
    ::testing::Values(LegacyRoadCase{"development", base::di::Environment::dev, 4},
                      LegacyRoadCase{"test", base::di::Environment::test, 0},
                      LegacyRoadCase{"release", base::di::Environment::release, 0}),
    [](const ::testing::TestParamInfo<LegacyRoadCase> &info) {
        return std::string(info.param.name);
    });

} // namespace
} // namespace lirva::app::services::common::di
