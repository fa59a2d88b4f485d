/*
 * Sends whole HTTPS requests from a service built by the fixture to loopback servers and checks
 * what happens on the way: caching, resends, timeouts, credentials, redirects, version headers and
 * logging. A test scripts its routes, builds the service, runs a request to its end and then
 * compares the reply with the request counts and the recorded log. Delays run on a virtual clock
 * while sockets need real event loop turns. A test that expects a wait therefore first pumps the
 * loop until the chain has got that far, and only then advances the clock.
 */
#include "tests/app/services/network/https/pipeline_test_support.h"

namespace lirva::app::services::network {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;

using InterceptorChainTest = PipelineFixture;

// The wrapper takes 8 characters, 6 before the padding and 2 after it, so a size of 51,200 leaves
// 51,192 for the value of "p". Sizes below 8 cannot be met.
QByteArray chainBodyOfSize(qsizetype characters) {
    // {"p":"xxx…"} with the padding chosen for the exact length.
    return QByteArray(R"({"p":")") + QByteArray(characters - 8, 'x') + QByteArray(R"("})");
}

TEST_F(InterceptorChainTest, ACachedGetIsServedFromTheStoreForAnHour) {
    server.route(QStringLiteral("/cached"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, R"({"a":1})"); });
    // Both reads must go through this one service, because makeService() gives every service a
    // new, empty store.
    auto service = makeService();
    (void)test::runTask(service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/cached"))));
    // Taken after the miss, so the hit below is measured against what one full trip has logged.
    const int logLines = logger.count(QStringLiteral("] request: method"));
    EXPECT_EQ(test::runTask(
                  service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/cached"))))["a"],
              1);
    // Two reads and one request: the second answer came from the store.
    EXPECT_EQ(server.requestCount(QStringLiteral("/cached")), 1);
    // A hit skips the later request steps but runs every response step.
    EXPECT_EQ(logger.count(QStringLiteral("] request: method")), logLines);
    // One status line comes from the miss and one from the hit, which is how the test sees that
    // the response steps ran for both.
    EXPECT_EQ(logger.count(QStringLiteral("] response status: 200")), 2);

    // This is one hour in milliseconds. The clock has not moved since the entry was stored, so the
    // entry is exactly an hour old here and already counts as expired.
    scheduler.advance(3'600'000);
    (void)test::runTask(service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/cached"))));
    EXPECT_EQ(server.requestCount(QStringLiteral("/cached")), 2);
}

TEST_F(InterceptorChainTest, RefreshAlwaysGoesOutAndStoresForLaterReads) {
    // The reply carries its own serial number, so a value of 1 or 2 tells which trip to the server
    // produced the body being read.
    int served = 0;
    server.route(QStringLiteral("/fresh"), [&served](const ScriptedRequest &) {
        ++served;
        return ScriptedReply::json(200, QByteArray(R"({"n":)") + QByteArray::number(served) + "}");
    });
    auto service = makeService();
    PipelineRequestDef def;
    def.uri = server.url(QStringLiteral("/fresh"));
    (void)test::runTask(service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/fresh"))));
    // The plain read above has filled the store with n = 1. Without the refresh flag this request
    // would be a hit and give 1 again.
    def.refresh = true;
    EXPECT_EQ(test::runTask(service->invokeSingleResponse<utils::Json>(
                  std::make_shared<const PipelineJsonRequest>(def)))["n"],
              2);
    // A plain read gives 2, not the 1 stored first, so the refreshed reply has replaced the older
    // entry. The served count below stays at 2 because this read was a hit.
    EXPECT_EQ(test::runTask(
                  service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/fresh"))))["n"],
              2);
    EXPECT_EQ(served, 2);
}

TEST_F(InterceptorChainTest, RepliesOverTheEntryLimitAreDeliveredButNotStored) {
    // 512,001 bytes of body alone: over the limit of one entry.
    server.route(QStringLiteral("/big"), [](const ScriptedRequest &) {
        return ScriptedReply::json(200, chainBodyOfSize(512'001));
    });
    auto service = makeService();
    // The second round would be a hit if the first reply had been stored, so two requests at the
    // server show that it was not.
    for (int round = 0; round < 2; ++round) {
        // The value holds 512,001 - 8 = 511,993 characters, so the caller gets the whole body
        // although the store turns it down.
        EXPECT_EQ(test::runTask(
                      service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/big"))))["p"]
                      .get<std::string>()
                      .size(),
                  511'993U);
    }
    EXPECT_EQ(server.requestCount(QStringLiteral("/big")), 2);
}

// The store keeps the bytes that came, as they came: nothing is encoded again
// on the UI loop, and a hit of 51,200 characters or more decodes on the pool.
TEST_F(InterceptorChainTest, AStoredReplyKeepsTheBytesThatCame) {
    // The uneven spaces and the line break would be lost if the JSON were parsed and written out
    // again, so the byte comparison below holds only for the original text. At a little over
    // 100,000 bytes the body is past the 51,200 decode threshold and well below the size that is
    // refused as an entry.
    const QByteArray body =
        QByteArray("{ \"n\" : 1,\n  \"p\" : \"") + QByteArray(100'000, 'y') + QByteArray("\" }");
    server.route(QStringLiteral("/kept"),
                 [body](const ScriptedRequest &) { return ScriptedReply::json(200, body); });
    auto service = makeService();
    // Round one decodes the reply from the network and round two the stored bytes; both must give
    // the same values.
    for (int round = 0; round < 2; ++round) {
        const utils::Json read =
            test::runTask(service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/kept"))));
        EXPECT_EQ(read["n"], 1);
        EXPECT_EQ(read["p"].get<std::string>().size(), 100'000U);
    }
    EXPECT_EQ(server.requestCount(QStringLiteral("/kept")), 1);
    // Reads the entry straight from the store, past the decoding, with the key made from the same
    // address the request used.
    const auto stored = service->cacheOptions()->store->get(
        ResponseCacheStore::keyFor(server.url(QStringLiteral("/kept"))));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->body, body);
    EXPECT_EQ(logger.count(QStringLiteral("Response too large to store")), 0);
}

TEST_F(InterceptorChainTest, TooLargeIsToldFromTheBytesThatCame) {
    server.route(QStringLiteral("/edge"), [](const ScriptedRequest &) {
        return ScriptedReply::json(200, chainBodyOfSize(600'000));
    });
    auto service = makeService();
    (void)test::runTask(service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/edge"))));
    // The reply is refused with a single log line, and the request itself still ends normally.
    EXPECT_EQ(logger.count(QStringLiteral("Response too large to store")), 1);
    // The number of entries and the byte total are checked separately, so a refused reply that was
    // still added to the total would show.
    EXPECT_EQ(service->cacheOptions()->store->count(), 0U);
    EXPECT_EQ(service->cacheOptions()->store->totalBytes(), 0);
}

TEST_F(InterceptorChainTest, PostRepliesAreNeverStored) {
    server.route(QStringLiteral("/write"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, "{}"); });
    auto service = makeService();
    PipelineRequestDef def;
    def.uri = server.url(QStringLiteral("/write"));
    def.method = HttpsMethod::post;
    // A single POST would prove nothing about reading from the store; a repeat of the same request
    // has to reach the server again.
    for (int round = 0; round < 2; ++round) {
        (void)test::runTask(service->invokeSingleResponse<utils::Json>(
            std::make_shared<const PipelineJsonRequest>(def)));
    }
    EXPECT_EQ(server.requestCount(QStringLiteral("/write")), 2);
    EXPECT_EQ(service->cacheOptions()->store->count(), 0U);
}

TEST_F(InterceptorChainTest, BodiesOnBothSidesOfTheDecodeThresholdDecode) {
    // The sizes are one below the threshold, exactly on it, and far above it. The largest is also
    // over the entry limit, so it covers a reply that is decoded but not stored.
    for (const qsizetype size : {qsizetype{51'199}, qsizetype{51'200}, qsizetype{5'000'000}}) {
        // A path per size keeps the three scripted replies apart on the shared server.
        const QString path = QStringLiteral("/size%1").arg(size);
        server.route(path, [size](const ScriptedRequest &) {
            return ScriptedReply::json(200, chainBodyOfSize(size));
        });
        auto service = makeService();
        const utils::Json body =
            test::runTask(service->invokeSingleResponse<utils::Json>(get(path)));
        EXPECT_EQ(body["p"].get<std::string>().size(), static_cast<std::size_t>(size - 8));
        // The decoded result looks the same on either side, so the choice is asked for directly:
        // 51,199 gives false, 51,200 and 5,000,000 give true.
        EXPECT_EQ(utils::TransformerJson::decodesOnWorker(chainBodyOfSize(size)), size >= 51'200);
    }
}

// One row of the retry table. The expected requests include the first send, so a budget of 2 that
// is fully used gives 3.
struct RetryCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char *name;
    // Picks the server that plays the product backend; false picks the one that plays the music
    // service. The host matters because status 429 is treated differently on each.
    bool productHost;
    int status;
    int retries;
    int expectedRequests;
};

class InterceptorChainRetryTest
    : public PipelineFixture
    , public ::testing::WithParamInterface<RetryCase> {};

// The route gives the same failing status every time, so the request goes on until its budget is
// used up or the status is judged final. The loop steps through the resends one by one, and a case
// that expects a single request skips it altogether.
TEST_P(InterceptorChainRetryTest, RetryableStatusesAreResentWithLinearBackOff) {
    const RetryCase &retry = GetParam();
    test::LoopbackHttpsServer &target = retry.productHost ? otherHost : server;
    target.route(QStringLiteral("/flaky"), [&retry](const ScriptedRequest &) {
        return ScriptedReply::json(retry.status, R"({"message":"busy"})");
    });
    auto service = makeService();
    PipelineRequestDef def;
    def.uri = target.url(QStringLiteral("/flaky"));
    def.retries = retry.retries;
    auto task = service->invokeSingleResponse<utils::Json>(
        std::make_shared<const PipelineJsonRequest>(def));
    // Each resend waits 5 s times the attempt number on the scheduler.
    for (int attempt = 1; attempt < retry.expectedRequests; ++attempt) {
        // The log line shows that the chain has seen the failure. Advancing the clock before that
        // would spend the time before the back-off has begun, and the resend would then never come
        // due.
        pumpUntil([this, attempt]() {
            return logger.count(QStringLiteral("Determining whether to retry")) >= attempt;
        });
        // The resend must not have left yet, since the clock still stands at the start of the
        // wait.
        EXPECT_EQ(target.requestCount(QStringLiteral("/flaky")), attempt);
        // The first wait is 5,000 ms and the second 10,000 ms, so the case with three requests
        // advances the clock by 15,000 ms in all.
        scheduler.advance(5000 * attempt);
    }
    // After the last attempt the caller gets the failure as an HttpsException that still carries
    // the status the server sent.
    const HttpsException failure = pipelineFailureOf<HttpsException>(std::move(task));
    ASSERT_NE(failure.underlinedClientError(), nullptr);
    EXPECT_EQ(failure.underlinedClientError()->statusCode(), retry.status);
    EXPECT_EQ(target.requestCount(QStringLiteral("/flaky")), retry.expectedRequests);
}

// The two 429 rows differ by host: the music service gets one request despite a budget of 2, while
// the backend gets a resend. The 404 row also has budget left, so its single request is due to the
// status and not to the budget.
INSTANTIATE_TEST_SUITE_P(
    Statuses, InterceptorChainRetryTest,
    ::testing::Values(RetryCase{"ServiceUnavailableWithoutBudget", false, 503, 0, 1},
                      RetryCase{"ServiceUnavailableTwice", false, 503, 2, 3},
                      RetryCase{"BadGateway", true, 502, 1, 2},
                      RetryCase{"GatewayTimeout", true, 504, 1, 2},
                      RetryCase{"RequestTimeout", true, 408, 1, 2},
                      RetryCase{"MusicServiceRateLimitNeverRetried", false, 429, 2, 1},
                      RetryCase{"BackendRateLimitRetried", true, 429, 1, 2},
                      RetryCase{"NotFoundNeverRetried", true, 404, 2, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(InterceptorChainTest, ASuccessfulResendAnswersTheRequest) {
    server.routeSequence(QStringLiteral("/seq"), {ScriptedReply::json(503, "{}"),
                                                  ScriptedReply::json(200, R"({"ok":true})")});
    auto service = makeService();
    // The budget allows two resends, but the first one succeeds, so the count below is 2 and not
    // 3.
    auto task = service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/seq"), 2));
    pumpUntil(
        [this]() { return logger.count(QStringLiteral("Determining whether to retry")) >= 1; });
    scheduler.advance(5000);
    EXPECT_EQ(test::runTask(std::move(task))["ok"], true);
    EXPECT_EQ(server.requestCount(QStringLiteral("/seq")), 2);
}

TEST_F(InterceptorChainTest, AHangEndsInAReceiveTimeoutAndIsRetriedWithinBudget) {
    server.routeSequence(QStringLiteral("/hang"),
                         {ScriptedReply::hang(), ScriptedReply::json(200, R"({"ok":1})")});
    auto service = makeService();
    auto task = service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/hang"), 1));
    // The receive timeout runs on the virtual clock, so the clock must stand still until the
    // request has reached the server.
    pumpUntil([this]() { return server.requestCount(QStringLiteral("/hang")) == 1; });
    // The timeout is 90,000 ms. One millisecond short of it nothing may have happened, and the
    // single millisecond added below sets it off.
    scheduler.advance(89'999);
    EXPECT_EQ(logger.count(QStringLiteral("Determining whether to retry")), 0);
    scheduler.advance(1);
    // The timeout reaches the retry step through real loop turns, so the loop is pumped again
    // before the back-off is advanced.
    pumpUntil(
        [this]() { return logger.count(QStringLiteral("Determining whether to retry")) >= 1; });
    scheduler.advance(5000);
    EXPECT_EQ(test::runTask(std::move(task))["ok"], 1);
}

TEST_F(InterceptorChainTest, CancellingIsNotATimeoutAndIsNeitherRetriedNorLogged) {
    server.route(QStringLiteral("/cancel"),
                 [](const ScriptedRequest &) { return ScriptedReply::hang(); });
    auto client = makeService();
    utils::CancellationSource source;
    // The request goes straight to the client and not through invokeSingleResponse, because the
    // test sets the cancel token and the retry budget on the options itself.
    RequestOptions options =
        client->client().newRequest(QStringLiteral("GET"), server.url(QStringLiteral("/cancel")));
    // With three resends allowed, the single request counted below can only come from the
    // cancelling, not from a spent budget.
    options.extra.set(QString::fromLatin1(RetryOptions::kKey), RetryOptions::withRetries(3));
    options.cancelToken = source.token();
    auto task = client->client().fetch(options);
    // Cancels a request that is truly under way: the server has it and will not answer.
    pumpUntil([this]() { return server.requestCount(QStringLiteral("/cancel")) == 1; });
    source.cancel();
    const TransportError error = pipelineFailureOf<TransportError>(std::move(task));
    // The transport error wraps the original exception, which is thrown again here so that its
    // type can be checked.
    ASSERT_TRUE(error.error());
    EXPECT_THROW(std::rethrow_exception(error.error()), RequestCanceledException);
    EXPECT_EQ(server.requestCount(QStringLiteral("/cancel")), 1);
    EXPECT_EQ(logger.count(QStringLiteral("/cancel] ")), 1); // only the request line
}

TEST_F(InterceptorChainTest, AConnectionResetBecomesAnHttpsException) {
    server.route(QStringLiteral("/reset"),
                 [](const ScriptedRequest &) { return ScriptedReply::reset(); });
    auto service = makeService();
    // A budget of 2 is given so that the missing "Retrying request" line means the chain declined
    // to resend, not that it had no attempts left.
    const HttpsException failure = pipelineFailureOf<HttpsException>(
        service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/reset"), 2)));
    ASSERT_NE(failure.underlinedClientError(), nullptr);
    EXPECT_EQ(failure.underlinedClientError()->kind(), TransportErrorKind::other);
    // The chain does not resend it (the access manager itself may reconnect
    // an idempotent request once or twice before giving up).
    EXPECT_EQ(logger.count(QStringLiteral("Retrying request")), 0);
}

TEST_F(InterceptorChainTest, A401IsRenewedOnceThenMapped) {
    server.route(QStringLiteral("/auth"), [](const ScriptedRequest &) {
        return ScriptedReply::json(401, R"({"error":{"message":"Bad token","status":401}})");
    });
    auto service = makeService(true);
    const HttpsException failure = pipelineFailureOf<HttpsException>(
        service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/auth"))));
    // The first send and the one after the renewal. The renewed request is answered with 401 as
    // well, and that second 401 is final.
    EXPECT_EQ(server.requestCount(QStringLiteral("/auth")), 2);
    // The token source is asked once for the first send and once for the renewal.
    EXPECT_EQ(credentials.anonymousCalls, 2);
    ASSERT_TRUE(failure.serverException().has_value());
    // The text joins the message and the status from the reply's error object, so the body was
    // parsed and not just the status line.
    EXPECT_EQ(failure.serverException()->toString(), QStringLiteral("Bad token; 401"));
    EXPECT_EQ(server.requests().front().header("authorization"),
              QByteArray("Bearer anon-secret-token"));
}

TEST_F(InterceptorChainTest, WithoutAnAnonymousCredentialTheAuthorisedOneIsSent) {
    server.route(QStringLiteral("/me"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, "{}"); });
    // With no anonymous token the source returns nullopt, and the authorised source is asked
    // instead, although the request itself is not marked as authorised.
    credentials.anonymousToken.reset();
    auto service = makeService(true);
    (void)test::runTask(service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/me"))));
    EXPECT_EQ(server.requests().front().header("authorization"),
              QByteArray("Bearer user-secret-token"));
    EXPECT_EQ(server.requests().front().header("music-user-token"),
              QByteArray("music-user-secret"));
}

TEST_F(InterceptorChainTest, ARequestThatNeedsNoCredentialCarriesNone) {
    server.route(QStringLiteral("/open"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, "{}"); });
    // Both credential sources are set up here, so a missing header comes from the request's own
    // flags.
    auto service = makeService(true);
    PipelineRequestDef def;
    def.uri = server.url(QStringLiteral("/open"));
    // The authorized flag is false by default, so with this one off as well the request asks for
    // neither credential.
    def.anonymous = false;
    (void)test::runTask(service->invokeSingleResponse<utils::Json>(
        std::make_shared<const PipelineJsonRequest>(def)));
    EXPECT_FALSE(server.requests().front().hasHeader("authorization"));
    // A sum of zero shows that the sources were not even called, which is stricter than finding no
    // header.
    EXPECT_EQ(credentials.anonymousCalls + credentials.authorizedCalls, 0);
}

TEST_F(InterceptorChainTest, CredentialsAreDroppedWhenARedirectLeavesTheHost) {
    // The first redirect stays on the same server and the second leaves for the other host, so one
    // request covers both the keeping and the dropping of the headers.
    server.route(QStringLiteral("/here"), [this](const ScriptedRequest &) {
        return ScriptedReply::redirect(302, server.url(QStringLiteral("/there")));
    });
    server.route(QStringLiteral("/there"), [this](const ScriptedRequest &) {
        return ScriptedReply::redirect(307, otherHost.url(QStringLiteral("/elsewhere")));
    });
    otherHost.route(QStringLiteral("/elsewhere"),
                    [](const ScriptedRequest &) { return ScriptedReply::json(200, R"({"a":1})"); });
    auto service = makeService(true);
    EXPECT_EQ(test::runTask(
                  service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/here"))))["a"],
              1);
    ASSERT_EQ(server.requests().size(), 2U);
    // The second request is the redirected one on the same host, and it still carries the token.
    EXPECT_TRUE(server.requests()[1].hasHeader("authorization"));
    ASSERT_EQ(otherHost.requests().size(), 1U);
    EXPECT_FALSE(otherHost.requests()[0].hasHeader("authorization"));
    EXPECT_FALSE(otherHost.requests()[0].hasHeader("music-user-token"));
}

TEST_F(InterceptorChainTest, AtMostFiveRedirectsAreFollowed) {
    // Routes hop0 to hop6 each redirect to the next, which makes seven redirects before the answer
    // at hop7, two more than are followed.
    for (int hop = 0; hop < 7; ++hop) {
        server.route(QStringLiteral("/hop%1").arg(hop), [this, hop](const ScriptedRequest &) {
            return ScriptedReply::redirect(302, server.url(QStringLiteral("/hop%1").arg(hop + 1)));
        });
    }
    server.route(QStringLiteral("/hop7"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, "{}"); });
    auto service = makeService();
    (void)pipelineFailureOf<HttpsException>(
        service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/hop0"))));
    // The first request plus five followed redirects reach hop0 to hop5. The redirect that hop5
    // answers with is the sixth, and it ends the request with a failure.
    EXPECT_EQ(server.requests().size(), 6U);
    // Scripting hop4 again makes it jump straight to the answer, which shortens the chain to
    // exactly five redirects.
    server.route(QStringLiteral("/hop4"), [this](const ScriptedRequest &) {
        return ScriptedReply::redirect(302, server.url(QStringLiteral("/hop7")));
    });
    // Five redirects (hop0 to hop4, then on to the answer) are fine.
    (void)test::runTask(service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/hop0"))));
}

TEST_F(InterceptorChainTest, TheProductHostGetsVersionHeadersAndTheMusicServiceDoesNot) {
    otherHost.route(QStringLiteral("/backend"),
                    [](const ScriptedRequest &) { return ScriptedReply::json(200, "{}"); });
    server.route(QStringLiteral("/music"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, "{}"); });
    auto service = makeService();
    PipelineRequestDef def;
    def.uri = otherHost.url(QStringLiteral("/backend"));
    (void)test::runTask(service->invokeSingleResponse<utils::Json>(
        std::make_shared<const PipelineJsonRequest>(def)));
    (void)test::runTask(service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/music"))));
    const ScriptedRequest &backend = otherHost.requests().front();
    EXPECT_EQ(backend.header("appversion"), QByteArray("7.1.3477+1142"));
    EXPECT_EQ(backend.header("buildversion"), QByteArray("1142"));
    // 36 is the length of a UUID written with hyphens and without braces. The value differs per
    // request, so only its length is checked.
    EXPECT_EQ(backend.header("x-request-id").size(), 36);
    EXPECT_FALSE(server.requests().front().hasHeader("appversion"));
}

TEST_F(InterceptorChainTest, TheRequestLogNeverCarriesCredentials) {
    // The failing status sends the request through error handling too, and the reply body holds a
    // secret of its own, so both directions are covered.
    server.route(QStringLiteral("/auth/signIn"), [](const ScriptedRequest &) {
        return ScriptedReply::json(500, R"({"refreshToken":"refresh-secret"})");
    });
    auto service = makeService(true);
    PipelineRequestDef def;
    // The query mixes a secret with a harmless value, so hiding the whole query would not pass the
    // checks below.
    def.uri = server.url(QStringLiteral("/auth/signIn?code=code-secret&lang=en"));
    def.method = HttpsMethod::post;
    def.data = utils::Json{{"systemId", "device-1"},
                           {"appleIdentityToken", "identity-secret"},
                           {"appleAuthorizationCode", "authcode-secret"},
                           {"appleNonce", "nonce-secret"},
                           {"pushToken", "push-secret"},
                           {"appleEmail", "someone@example.test"}};
    (void)pipelineFailureOf<HttpsException>(service->invokeSingleResponse<utils::Json>(
        std::make_shared<const PipelineJsonRequest>(def)));
    const QString log = logger.all();
    for (const char *secret :
         {"anon-secret-token", "identity-secret", "authcode-secret", "nonce-secret", "push-secret",
          "someone@example.test", "code-secret", "refresh-secret"}) {
        EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret;
    }
    // These harmless values must still be in the log. Without them an empty log would pass the
    // loop above.
    EXPECT_TRUE(log.contains(QStringLiteral("lang=en")));
    EXPECT_TRUE(log.contains(QStringLiteral("device-1")));
}

} // namespace
} // namespace lirva::app::services::network
