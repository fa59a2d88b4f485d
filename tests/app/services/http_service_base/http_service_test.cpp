/*
 * Drives HttpService through a real client against a local HTTPS server and checks what it sends,
 * how often it asks again, what it logs and what its caller gets. Network traffic runs in real
 * time, while the pauses between attempts run on a virtual scheduler: a test first waits for the
 * log line of a failed attempt and then moves the clock. The context fake supplies tokens and
 * records the error reports. Backend reads and writes come first, then music-service reads, the
 * choice of the developer token and the text of thrown errors.
 */
#include "app/services/http_service_base/http_service.h"
#include "app/services/network/https/transport_error.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/run_task.h"
#include "utils/l10n_resolver.h"
#include "utils/logger.h"
#include "utils/virtual_scheduler.h"

#include <QtNetwork/QTcpServer>

#include <gtest/gtest.h>

namespace lirva::app::services::http_service_base {
namespace {

using http_client_base::HttpClientBase;
using http_client_base::RandomSource;
using http_client_base::RetryRunner;
using test::ScriptedReply;
using test::ScriptedRequest;

// Keeps the records in the order of their arrival. The tests also use it as a signal: the number
// of lines with a given start tells how many attempts have failed so far.
class HttpServiceTestLogger final : public utils::Logger {
public:
    [[nodiscard]] QString name() const override { return QStringLiteral("HttpService"); }
    void log(const utils::LogRecord &record) override { records.push_back(record); }
    void setLogLevel(utils::LogLevel) override {}
    // Only the start of the message is compared. The line of a single attempt starts with
    // "getHttpAsync, uri: " and the closing warning with "getHttpAsync [GET ", so a shorter start
    // would count both.
    [[nodiscard]] int count(const QString &start) const {
        return static_cast<int>(
            std::count_if(records.begin(), records.end(), [&start](const utils::LogRecord &record) {
                return record.message.startsWith(start);
            }));
    }
    std::vector<utils::LogRecord> records;
};

class HttpServiceTestRandom final : public RandomSource {
public:
    // The middle: a factor of exactly 1.
    [[nodiscard]] double nextUnit() override { return 0.5; }
};

// The rest of the app as the legacy service sees it; records what it is told.
class HttpServiceTestContext final : public HttpServiceContext {
public:
    QCoro::Task<QString> accountToken() override {
        // The service asks for the token again on each backend attempt, so this counter shows how
        // many attempts were made.
        ++tokenCalls;
        co_return QStringLiteral("acct-token");
    }
    [[nodiscard]] MusicCredentials musicCredentials() const override { return credentials; }
    QCoro::Task<std::optional<QString>> developerTokenAsync() override {
        ++developerTokenCalls;
        co_return appDeveloperToken;
    }
    QCoro::Task<void> httpErrorHandlerAsync(std::optional<network::HttpResponse> reply,
                                            std::exception_ptr, QString, bool isThrow) override {
        // Status 0 stands for a failure without a reply, such as a refused connection.
        handlerStatuses.push_back(reply ? reply->statusCode : 0);
        handlerThrowFlags.push_back(isThrow);
        co_return;
    }
    QCoro::Task<void>
    httpLirvaErrorHandlerAsync(std::optional<network::HttpResponse> reply) override {
        lirvaHandlerStatuses.push_back(reply ? reply->statusCode : 0);
        co_return;
    }
    QCoro::Task<void> httpErrorAsync(QString text) override {
        breadcrumbs.push_back(text);
        co_return;
    }
    QCoro::Task<void> logEventAsync(QString name, QVariantMap parameters) override {
        events.push_back(name + u' ' + parameters.value(QStringLiteral("env")).toString());
        co_return;
    }

    int tokenCalls = 0;
    int developerTokenCalls = 0;
    // The app's own developer token, asked for when no model carries one.
    std::optional<QString> appDeveloperToken = QStringLiteral("app-dev-token");
    // Two different storefronts, so a test can tell from the path which one was used: the 404 test
    // starts at us and must go on at de.
    MusicCredentials credentials{QStringLiteral("dev-token"), QStringLiteral("user-token"),
                                 QStringLiteral("de"), QStringLiteral("us")};
    std::vector<int> handlerStatuses;
    std::vector<bool> handlerThrowFlags;
    std::vector<int> lirvaHandlerStatuses;
    QStringList breadcrumbs;
    QStringList events;
};

class HttpServiceTest : public ::testing::Test {
protected:
    // The client is given false for its request log, so that log adds no lines that could disturb
    // the counts. Client and service are declared last because their initializers use the other
    // members, the server's address among them.
    HttpServiceTest()
        : client(scheduler, logger,
                 HttpClientBase::Settings{server.url(QStringLiteral("/v1/")).toString(),
                                          test::TestCertificate::instance().clientConfiguration(),
                                          false, nullptr})
        , service(client, context, runner, scheduler, logger,
                  HttpService::Config{server.url(QStringLiteral("/api/")).toString(),
                                      server.url(QStringLiteral("/v1/")).toString(),
                                      QStringLiteral("Environment.test")}) {}

    // Runs `task` while the test moves virtual time: after each failed attempt
    // (seen as the n-th line starting with `failureLine`) it lets the 2 s pause
    // and then the back-off of that attempt pass.
    template <typename T>
    T drive(QCoro::Task<T> task, const QString &failureLine, int failures) {
        // Two failures take 2,000 + 400 ms and then 2,000 + 800 ms of virtual time. The failure's
        // number doubles as attemptsMade for delayMs, and 0.5 has to be the value
        // HttpServiceTestRandom returns, or the clock would not move by the back-off the runner
        // really uses.
        for (int failure = 1; failure <= failures; ++failure) {
            // The reply arrives over a real socket, so the clock may move only after the failure
            // is logged. Moved earlier, the time would pass before the pause has begun, and the
            // task would be left waiting for it.
            EXPECT_TRUE(test::pumpUntil(
                [this, &failureLine, failure]() { return logger.count(failureLine) >= failure; }));
            scheduler.advance(2'000);
            scheduler.advance(RetryRunner::delayMs(failure, 0.5));
        }
        // The attempt after the last driven failure needs no more virtual time, so the task can
        // finish by itself.
        return test::runTask(std::move(task));
    }

    utils::VirtualScheduler scheduler;
    HttpServiceTestLogger logger;
    HttpServiceTestRandom random;
    RetryRunner runner{scheduler, random};
    test::LoopbackHttpsServer server;
    HttpServiceTestContext context;
    HttpClientBase client;
    HttpService service;
};

TEST_F(HttpServiceTest, ABackendReadCarriesTheAccountToken) {
    server.route(QStringLiteral("/api/recents"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, R"({"n":2})"); });
    const std::optional<ResponseBody> body =
        test::runTask(service.getHttpAsync(QStringLiteral("recents")));
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(std::get<utils::Json>(*body)["n"], 2);
    const ScriptedRequest &sent = server.requests().front();
    EXPECT_EQ(sent.header("authorization"), "Bearer acct-token");
    EXPECT_EQ(sent.header("accept"), "application/json");
}

TEST_F(HttpServiceTest, ABackendReadIsTriedThreeTimesTwoSecondsPlusBackOffApart) {
    server.route(QStringLiteral("/api/recents"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(401, "{}"); });
    QCoro::Task<std::optional<ResponseBody>> running =
        service.getHttpAsync(QStringLiteral("recents"));
    ASSERT_TRUE(test::pumpUntil([this]() { return logger.count(QStringLiteral("getHttpAsync")); }));
    EXPECT_EQ(context.tokenCalls, 1);
    // 2 s pause, then 200 ms x 2^1.
    scheduler.advance(2'399);
    EXPECT_EQ(context.tokenCalls, 1);
    scheduler.advance(1);
    EXPECT_EQ(context.tokenCalls, 2);
    ASSERT_TRUE(
        test::pumpUntil([this]() { return logger.count(QStringLiteral("getHttpAsync")) == 2; }));
    // The second wait is 2,000 + 200 x 2^2 = 2,800 ms; 1 ms short of it no new attempt may start.
    scheduler.advance(2'799);
    EXPECT_EQ(context.tokenCalls, 2);
    scheduler.advance(1);
    // After three failures the caller gets an empty result and no exception, as the throw flag is
    // not set.
    EXPECT_FALSE(test::runTask(std::move(running)).has_value());
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/recents")), 3);
    // One forced token renewal, after the last attempt.
    EXPECT_EQ(context.lirvaHandlerStatuses, std::vector<int>{401});
    EXPECT_EQ(context.breadcrumbs, QStringList{QStringLiteral("getHttpAsync: recents")});
}

// The third argument of getHttpAsync is the throw flag. It does not shorten the run: all three
// attempts are made before the exception leaves.
TEST_F(HttpServiceTest, WithTheThrowFlagAFailedReadThrowsTheNetworkError) {
    server.route(QStringLiteral("/api/recents"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(503, "{}"); });
    EXPECT_THROW((void)drive(service.getHttpAsync(QStringLiteral("recents"), false, true),
                             QStringLiteral("getHttpAsync, uri: "), 2),
                 LegacyHttpException);
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/recents")), 3);
}

// A 503 is a failure the service is prepared for, so the three attempts together give one record
// at warning level or above; the lines for the single attempts stay below that level.
TEST_F(HttpServiceTest, AnAnswerItExpectsIsOneWarningWithTheRequestAndNoStackTrace) {
    server.route(QStringLiteral("/api/recents"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(503, "{}"); });
    try {
        (void)drive(service.getHttpAsync(QStringLiteral("recents"), false, true),
                    QStringLiteral("getHttpAsync, uri: "), 2);
        ADD_FAILURE() << "no failure";
    } catch (const LegacyHttpException &error) {
        EXPECT_TRUE(error.stackTrace().isEmpty());
    }
    std::vector<const utils::LogRecord *> loud;
    for (const utils::LogRecord &record : logger.records) {
        EXPECT_TRUE(record.stackTrace.isEmpty()) << record.message.toStdString();
        EXPECT_FALSE(record.errorText.contains(QStringLiteral("#0 ")));
        // Relies on the values of LogCall rising with severity, so that error records would be
        // collected here too.
        if (record.call >= utils::LogCall::warning) {
            loud.push_back(&record);
        }
    }
    ASSERT_EQ(loud.size(), 1U);
    EXPECT_EQ(loud.front()->call, utils::LogCall::warning);
    EXPECT_EQ(loud.front()->message,
              QStringLiteral("getHttpAsync [GET ") +
                  server.url(QStringLiteral("/api/recents")).toString() +
                  QStringLiteral("] failed: The request failed with status 503"));
}

// The status is 200 but the body is not valid JSON. It is tried three times like a failed status,
// yet ends as an error record, and the "#0 " in stackTrace shows that a trace was kept with it.
TEST_F(HttpServiceTest, AReplyNobodyExpectedIsAnErrorWithItsStackTrace) {
    server.route(QStringLiteral("/api/recents"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, "{oops"); });
    (void)drive(service.getHttpAsync(QStringLiteral("recents")),
                QStringLiteral("getHttpAsync, uri: "), 2);
    const auto traced = std::find_if(
        logger.records.begin(), logger.records.end(), [](const utils::LogRecord &record) {
            return record.call == utils::LogCall::error &&
                   record.message.startsWith(QStringLiteral("error: getHttpAsync [GET ")) &&
                   record.stackTrace.contains(QStringLiteral("#0 "));
        });
    EXPECT_NE(traced, logger.records.end());
}

// A 503 is an answer, so the server may already have carried out the write, and sending it again
// could apply it twice. No virtual time is moved here: a retry would leave the task waiting in its
// pause.
TEST_F(HttpServiceTest, AWriteThatReachedTheServerIsNeverSentTwice) {
    server.route(QStringLiteral("/api/statistic"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(503, "{}"); });
    const auto body = test::runTask(service.postHttpAsync(
        QStringLiteral("statistic"), utils::Json{{"isrc", "X"}, {"refreshToken", "secret-rt"}}));
    EXPECT_FALSE(body.has_value());
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/statistic")), 1);
    EXPECT_EQ(context.tokenCalls, 1);
    EXPECT_EQ(context.handlerStatuses, std::vector<int>{503});
    // The body that was sent holds a refresh token, which the log messages about the failure must
    // not repeat.
    for (const auto &record : logger.records) {
        EXPECT_FALSE(record.message.contains(QStringLiteral("secret-rt")))
            << record.message.toStdString();
    }
}

TEST_F(HttpServiceTest, AWriteThatCouldNotHaveReachedTheServerIsTriedAgain) {
    // A port nobody listens on: the connection is refused, nothing was sent.
    QTcpServer closed;
    // Without a port argument the system picks a free one; closing the server then leaves a port
    // number on which connections are refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    // A second service on the same client, context and runner; only the configured addresses
    // differ, so the fixture's counters and drive() still apply.
    HttpService refused(client, context, runner, scheduler, logger,
                        HttpService::Config{QStringLiteral("https://127.0.0.1:%1/api/").arg(port),
                                            QString(), QStringLiteral("Environment.test")});
    EXPECT_FALSE(drive(refused.postHttpAsync(QStringLiteral("statistic"), utils::Json{{"a", 1}}),
                       QStringLiteral("uri: "), 2)
                     .has_value());
    // No request reaches the test's server, so the token calls are what counts the attempts: the
    // first one and two repeats. The error handler is told once, at the end, and without a reply.
    EXPECT_EQ(context.tokenCalls, 3);
    EXPECT_EQ(context.handlerStatuses, std::vector<int>{0});
}

struct HttpServiceAppleCase {
    const char *name;
    int status;
    bool skip404;
    int maxAttempts;
    int expectedRequests;
    // Error-service calls (0: none).
    int expectedHandled;
};

// Takes its parameter through WithParamInterface because HttpServiceTest already derives from
// ::testing::Test; TestWithParam would bring in a second Test base.
class HttpServiceAppleTest
    : public HttpServiceTest
    , public ::testing::WithParamInterface<HttpServiceAppleCase> {};

// Statuses 400, 403 and 429 end after one request, whereas a 500 is asked again up to maxAttempts.
// A 404 is repeated too, in the user's own storefront, unless skip404 is set; then it counts as an
// acceptable answer and no error is reported.
TEST_P(HttpServiceAppleTest, FailuresAreRetriedOnlyWhereAskingAgainCanHelp) {
    const HttpServiceAppleCase &c = GetParam();
    const int status = c.status;
    server.route(QStringLiteral("/v1/catalog/us/songs/1"), [status](const ScriptedRequest &) {
        return ScriptedReply::json(status, R"({"errors":[]})");
    });
    // The repeat after a 404 goes to the storefront de, so this path has to answer with the same
    // status as the first.
    server.route(QStringLiteral("/v1/catalog/de/songs/1"), [status](const ScriptedRequest &) {
        return ScriptedReply::json(status, R"({"errors":[]})");
    });
    // The first request is not a repeat: 3 expected requests mean 2 failures that are followed by
    // a wait. With 1 expected request drive() moves no time at all.
    const int retried = c.expectedRequests - 1;
    EXPECT_FALSE(drive(service.getAppleHttpAsync(QStringLiteral("catalog/us/songs/1"), false,
                                                 c.maxAttempts, std::nullopt, c.skip404),
                       QStringLiteral("getAppleHttpAsync, uri: "), retried)
                     .has_value());
    EXPECT_EQ(static_cast<int>(server.requests().size()), c.expectedRequests);
    EXPECT_EQ(static_cast<int>(context.handlerStatuses.size()), c.expectedHandled);
    EXPECT_EQ(static_cast<int>(context.events.size()), c.expectedHandled);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, HttpServiceAppleTest,
    ::testing::Values(HttpServiceAppleCase{"bad_request", 400, false, 3, 1, 1},
                      HttpServiceAppleCase{"forbidden", 403, false, 3, 1, 1},
                      HttpServiceAppleCase{"rate_limited", 429, false, 3, 1, 1},
                      HttpServiceAppleCase{"server_error", 500, false, 3, 3, 1},
                      HttpServiceAppleCase{"one_attempt", 500, false, 1, 1, 1},
                      HttpServiceAppleCase{"not_found_skipped", 404, true, 3, 1, 0},
                      HttpServiceAppleCase{"not_found", 404, false, 3, 3, 1}),
    [](const ::testing::TestParamInfo<HttpServiceAppleCase> &info) {
        return std::string(info.param.name);
    });

// The path given names us, and the repeat replaces it with the de from the credentials. Only one
// failure is driven, so the answer must come with the second request.
TEST_F(HttpServiceTest, A404IsAskedAgainInTheUsersOwnStorefront) {
    server.route(QStringLiteral("/v1/catalog/us/songs/1"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(404, "{}"); });
    server.route(QStringLiteral("/v1/catalog/de/songs/1"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, R"({"id":"1"})"); });
    const std::optional<utils::Json> found =
        drive(service.getAppleHttpAsync(QStringLiteral("catalog/us/songs/1")),
              QStringLiteral("getAppleHttpAsync, uri: "), 1);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ((*found)["id"], "1");
    ASSERT_EQ(server.requests().size(), 2U);
    EXPECT_EQ(server.requests()[1].path, QStringLiteral("/v1/catalog/de/songs/1"));
    EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer dev-token");
    EXPECT_EQ(server.requests()[0].header("music-user-token"), "user-token");
}

// The path is the four-letter text "null", not a null string. The call ends with an empty result,
// and the error handler is not told, so this does not count as a failure.
TEST_F(HttpServiceTest, TheNullPathSendsNothing) {
    EXPECT_FALSE(test::runTask(service.getAppleHttpAsync(QStringLiteral("null"))).has_value());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(context.handlerStatuses.empty());
}

// ---- The developer token of music-service reads ----------------------------------

struct HttpServiceTokenCase {
    const char *name;
    // The caller's model's developer token (none: no model).
    std::optional<QString> model;
    // What the sign-in state holds, and what the app's auth provider gives.
    QString stored;
    std::optional<QString> app;
    // The bearer sent; none: nothing may be sent.
    std::optional<QByteArray> bearer;
};

class HttpServiceTokenTest
    : public HttpServiceTest
    , public ::testing::WithParamInterface<HttpServiceTokenCase> {};

// Every read carries a developer token: the model's, the sign-in state's or
// the app's own; without any, nothing is sent and no bearer goes out empty.
TEST_P(HttpServiceTokenTest, AReadCarriesADeveloperTokenOrIsNotSent) {
    const HttpServiceTokenCase &c = GetParam();
    server.route(QStringLiteral("/v1/catalog/us/songs/1"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, R"({"id":"1"})"); });
    context.credentials.developerToken = c.stored;
    context.appDeveloperToken = c.app;
    std::optional<MusicCredentials> model;
    // An optional that holds an empty string still gives a model, just one without a developer
    // token. The row aModelWithoutOne uses this to show that the search then goes on to the next
    // source.
    if (c.model) {
        model = MusicCredentials{*c.model, QStringLiteral("model-user"), QStringLiteral("us"),
                                 QStringLiteral("us")};
    }
    // No virtual time is moved, so a missing token must end the call without a retry pause.
    const std::optional<utils::Json> found = test::runTask(
        service.getAppleHttpAsync(QStringLiteral("catalog/us/songs/1"), false, 3, model));
    if (!c.bearer) {
        EXPECT_FALSE(found.has_value());
        EXPECT_TRUE(server.requests().empty());
        EXPECT_EQ(logger.count(QStringLiteral("getAppleHttpAsync: no developer token")), 1);
        // Handed to the error service like any other failure.
        EXPECT_EQ(context.handlerStatuses, std::vector<int>{0});
        return;
    }
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(server.requests()[0].header("authorization"), *c.bearer);
}

// The rows give the order: the model's token wins over the stored one, and that one over the
// app's. An empty text or one made of blanks counts as no token, so the row "blank" sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Tokens, HttpServiceTokenTest,
    ::testing::Values(
        HttpServiceTokenCase{"theAppsOwn", std::nullopt, QString(), QStringLiteral("app-dev"),
                             QByteArray("Bearer app-dev")},
        HttpServiceTokenCase{"theSignInStates", std::nullopt, QStringLiteral("stored-dev"),
                             QStringLiteral("app-dev"), QByteArray("Bearer stored-dev")},
        HttpServiceTokenCase{"theModels", QStringLiteral("model-dev"), QStringLiteral("stored-dev"),
                             QStringLiteral("app-dev"), QByteArray("Bearer model-dev")},
        HttpServiceTokenCase{"aModelWithoutOne", QString(), QString(), QStringLiteral("app-dev"),
                             QByteArray("Bearer app-dev")},
        HttpServiceTokenCase{"none", std::nullopt, QString(), std::nullopt, std::nullopt},
        HttpServiceTokenCase{"blank", std::nullopt, QString(), QStringLiteral("  "), std::nullopt}),
    [](const ::testing::TestParamInfo<HttpServiceTokenCase> &info) {
        return std::string(info.param.name);
    });

// ---- What a caller sees of a failure ------------------------------------------------

class HttpServiceTestCatalogue final : public utils::L10NResolver {
public:
    // Only the key errorHttp has a text. Other keys come back as they are, so a message looked up
    // under a wrong key would show in the comparison.
    [[nodiscard]] QString message(const QString &key, const QVariantList &,
                                  const QString &) const override {
        return key == QStringLiteral("errorHttp") ? QStringLiteral("Network error.") : key;
    }
};

struct HttpServiceFailureCase {
    const char *name;
    bool catalogue;
    bool post;
    const char *text;
};

class HttpServiceFailureTextTest
    : public HttpServiceTest
    , public ::testing::WithParamInterface<HttpServiceFailureCase> {
protected:
    // The resolver belongs to the process and not to the fixture; left installed, it would change
    // the texts that later tests see.
    void TearDown() override { utils::L10NResolver::install(nullptr); }
};

// The network error's text, or before the catalogue is loaded the text of
// the catalogue's not-loaded failure; never a failure without words.
TEST_P(HttpServiceFailureTextTest, AThrownFailureAlwaysHasAText) {
    const HttpServiceFailureCase &c = GetParam();
    // Another test of this program may have loaded the app's catalogue,
    // which installs its resolver for the rest of the process.
    utils::L10NResolver::install(c.catalogue ? std::make_shared<const HttpServiceTestCatalogue>()
                                             : nullptr);
    server.route(QStringLiteral("/api/recents"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(503, "{}"); });
    try {
        if (c.post) {
            // A 503 may have reached the server: no second attempt.
            (void)test::runTask(
                service.postHttpAsync(QStringLiteral("recents"), utils::Json{{"a", 1}}, true));
        } else {
            (void)drive(service.getHttpAsync(QStringLiteral("recents"), false, true),
                        QStringLiteral("getHttpAsync, uri: "), 2);
        }
        // Reached when the call returns normally; without this line the test would then pass
        // without having checked a text.
        ADD_FAILURE() << "no failure";
    } catch (const LegacyHttpException &error) {
        EXPECT_EQ(error.message().value(), QString::fromUtf8(c.text));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HttpServiceFailureTextTest,
    ::testing::Values(HttpServiceFailureCase{"readLoaded", true, false, "Network error."},
                      HttpServiceFailureCase{"readNotLoaded", false, false, "Unknown error"},
                      HttpServiceFailureCase{"writeLoaded", true, true, "Network error."},
                      HttpServiceFailureCase{"writeNotLoaded", false, true, "Unknown error"}),
    [](const ::testing::TestParamInfo<HttpServiceFailureCase> &info) {
        return std::string(info.param.name);
    });

} // namespace
} // namespace lirva::app::services::http_service_base
