/*
 * Checks what the legacy HTTP client writes to its log during one exchange with a local HTTPS
 * server. The request carries credentials in two headers and in the query, and the reply carries
 * one in its body; the test looks for each of them in the collected log text. A table sets the log
 * switch and the reply's status together with the number of lines expected.
 */
#include "app/services/http_client_base/http_client_base.h"
#include "app/services/http_client_base/legacy_request_log.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::app::services::http_client_base {
namespace {

using lirva::test::ScriptedReply;
using lirva::test::ScriptedRequest;

// Secrets that travel with the requests and replies below; none may be
// written by the log.
const QStringList kLegacyLogSecrets{
    QStringLiteral("dev-secret-token"), QStringLiteral("user-secret-token"),
    QStringLiteral("refresh-secret"), QStringLiteral("query-secret")};

struct LegacyRequestLogCase {
    const char *name;
    bool requestLog;
    int status;
    // Lines the log writes for the exchange.
    int lines;
};

// GetParam() can be used in the constructor because GoogleTest sets the parameter before it builds
// the fixture. The client is declared last since its initializer already needs the scheduler, the
// logger and the server's address: members are built in the order of their declaration.
class LegacyRequestLogTest : public ::testing::TestWithParam<LegacyRequestLogCase> {
protected:
    LegacyRequestLogTest()
        : client(scheduler, logger,
                 HttpClientBase::Settings{
                     server.url(QStringLiteral("/v1/")).toString(),
                     lirva::test::TestCertificate::instance().clientConfiguration(),
                     GetParam().requestLog, nullptr}) {}

    utils::VirtualScheduler scheduler;
    lirva::test::RecordingLogger logger{QStringLiteral("HttpClientBase")};
    lirva::test::LoopbackHttpsServer server;
    HttpClientBase client;
};

// In development builds each request, its reply's body and each error are
// printed, with every credential masked; otherwise nothing is.
TEST_P(LegacyRequestLogTest, PrintsTheTrafficWithoutItsSecrets) {
    const LegacyRequestLogCase &c = GetParam();
    const int status = c.status;
    server.route(QStringLiteral("/v1/catalog/us/songs/1"), [status](const ScriptedRequest &) {
        return ScriptedReply::json(
            status,
            R"({"data":[{"id":"1","name":"Rain on Glass"}],"refreshToken":"refresh-secret"})");
    });
    const HttpHeaders headers{
        {QStringLiteral("Authorization"), QStringLiteral("Bearer dev-secret-token")},
        {QStringLiteral("Music-User-Token"), QStringLiteral("user-secret-token")}};
    const QString address = server.url(QStringLiteral("/v1/catalog/us/songs/1")).toString() +
                            QStringLiteral("?l=en&token=query-secret");
    try {
        (void)lirva::test::runTask(client.get(address, headers));
    } catch (const std::exception &) {
        // A failed status is the caller's business; only the log counts here.
    }
    // One request also for status 500: the client must not repeat a failed call by itself, which
    // would add lines.
    ASSERT_EQ(server.requests().size(), 1U);
    // What was sent kept its credentials.
    EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer dev-secret-token");

    int lines = 0;
    for (const utils::LogRecord &record : logger.records) {
        // Only records under this tag count towards the number of lines, whereas the search for
        // secrets further down covers the logger's whole text.
        if (record.tag == QString::fromLatin1(LegacyRequestLog::kTag)) {
            ++lines;
            EXPECT_EQ(record.call, utils::LogCall::debug) << record.message.toStdString();
        }
    }
    EXPECT_EQ(lines, c.lines);
    const QString all = logger.all();
    for (const QString &secret : kLegacyLogSecrets) {
        EXPECT_FALSE(all.contains(secret)) << secret.toStdString();
    }
    // The counts that follow expect at least one match each, so they cannot hold for a silent log.
    if (c.lines == 0) {
        return;
    }
    EXPECT_EQ(logger.count(QStringLiteral("request: method GET")), 1);
    // As many matches as lines, so the line for the reply or the error must name the address too.
    // The query keeps l=en while its token value is gone.
    EXPECT_EQ(logger.count(QStringLiteral("/v1/catalog/us/songs/1?l=en")), c.lines);
    EXPECT_EQ(logger.count(QStringLiteral("Authorization: [REDACTED]")), 1);
    EXPECT_EQ(logger.count(QStringLiteral("Music-User-Token: [REDACTED]")), 1);
    // The reply's body, its own secrets masked.
    EXPECT_EQ(logger.count(QStringLiteral("Rain on Glass")), 1);
}

INSTANTIATE_TEST_SUITE_P(Exchanges, LegacyRequestLogTest,
                         ::testing::Values(LegacyRequestLogCase{"answered", true, 200, 2},
                                           LegacyRequestLogCase{"failed", true, 500, 2},
                                           LegacyRequestLogCase{"notInDevelopment", false, 200, 0}),
                         [](const ::testing::TestParamInfo<LegacyRequestLogCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace lirva::app::services::http_client_base
