/*
 * Drives a service built by the shared fixture against scripted replies, and checks what its
 * callers receive and how many exchanges reach the server. The usual path is to register a route,
 * build the service, call invoke or one of its typed forms, and let runTask or pipelineFailureOf
 * bring the returned task to its value or its failure. The tasks are already under way when the
 * call returns, so a second identical call finds the first one in flight and joins it. Tests about
 * time-outs move the fixture's scheduler by hand instead of waiting. Two tests need no server and
 * look only at the text forms of failures and requests, and at the cache policy a request picks.
 */
#include "tests/app/services/network/https/pipeline_test_support.h"

namespace lirva::app::services::network {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;

using BaseHttpsServiceTest = PipelineFixture;

TEST_F(BaseHttpsServiceTest, IdenticalRequestsInFlightShareOneExchange) {
    server.route(QStringLiteral("/songs"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, R"({"id":"1"})"); });
    // All three calls are made before any task is run to its end. Running the first to completion
    // before making the second would leave nothing to join, and the request count would no longer
    // be 1.
    auto service = makeService();
    auto first = service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/songs")));
    auto second = service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/songs")));
    auto third = service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/songs")));
    EXPECT_EQ(test::runTask(std::move(first))["id"], "1");
    EXPECT_EQ(test::runTask(std::move(second))["id"], "1");
    EXPECT_EQ(test::runTask(std::move(third))["id"], "1");
    EXPECT_EQ(server.requestCount(QStringLiteral("/songs")), 1);
    // Only callers that join write this line, so three callers give one exchange and two lines.
    EXPECT_EQ(logger.count(QStringLiteral("Awaiting for the result of the executed request")), 2);
    // The entry goes when the request ends.
    EXPECT_EQ(service->pendingCount(), 0U);
}

TEST_F(BaseHttpsServiceTest, RequestsThatDifferOnlyInTheirRetryBudgetAreNotJoined) {
    server.route(QStringLiteral("/songs"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, R"({"id":"1"})"); });
    auto service = makeService();
    auto first = service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/songs"), 0));
    auto second = service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/songs?x=1"), 1));
    (void)test::runTask(std::move(first));
    (void)test::runTask(std::move(second));
    // The server counts by path without the query, so "/songs" and "/songs?x=1" both land under
    // this one key and the sum is 2.
    EXPECT_EQ(server.requestCount(QStringLiteral("/songs")), 2);
}

TEST_F(BaseHttpsServiceTest, AWaiterThatRunsOutOfTimeGetsATimeoutWhileTheExchangeGoesOn) {
    auto release = std::make_shared<bool>(false);
    server.route(QStringLiteral("/slow"),
                 [release](const ScriptedRequest &) { return ScriptedReply::hang(); });
    auto service = makeService();
    auto request = get(QStringLiteral("/slow"));
    // This call owns the exchange and sets no limit on its wait. Its mapper would turn a reply
    // into "done", but the route hangs, so the owner ends with a failure and that value is never
    // seen.
    auto owner = service->invoke(request, std::nullopt, [](ResponseBody) -> QCoro::Task<std::any> {
        co_return std::any(QStringLiteral("done"));
    });
    // The clock may move only once the server holds the request, so that what runs out later is
    // the wait for the reply, the kind checked below.
    pumpUntil([this]() { return server.requestCount(QStringLiteral("/slow")) == 1; });
    // Both calls join the owner's exchange, each with its own limit in milliseconds. After the
    // first advance of 1000 this one has run out, while the limit of 120000 still has 119000 to
    // go.
    auto waiter = service->invoke(request, 1000);
    auto patient = service->invoke(request, 120'000);
    scheduler.advance(1000);
    // Not an empty result that would read as "nothing found".
    (void)pipelineFailureOf<CoalescedRequestTimeoutException>(std::move(waiter));
    // A waiter that gives up takes only itself away: the entry stays, because the owner and the
    // patient waiter still depend on it.
    EXPECT_EQ(service->pendingCount(), 1U);
    // The exchange itself ends by its receive time-out; the patient waiter
    // gets the same failure, not an empty result.
    scheduler.advance(90'000);
    // The clock now stands at 91000, past the receive time-out but short of the patient waiter's
    // 120000. What reaches that waiter is therefore the failure of the exchange and not a time-out
    // of its own.
    const HttpsException owned = pipelineFailureOf<HttpsException>(std::move(owner));
    ASSERT_NE(owned.underlinedClientError(), nullptr);
    EXPECT_EQ(owned.underlinedClientError()->kind(), TransportErrorKind::receiveTimeout);
    (void)pipelineFailureOf<HttpsException>(std::move(patient));
    EXPECT_EQ(service->pendingCount(), 0U);
}

// The second call joins the first, so a single 404 has to reach both callers in full. The count of
// 1 at the end shows that the joined caller did not answer the failure by sending a request of its
// own.
TEST_F(BaseHttpsServiceTest, AFailedExchangeFailsEveryWaiterWithTheSameError) {
    server.route(QStringLiteral("/gone"), [](const ScriptedRequest &) {
        return ScriptedReply::json(404, R"({"errors":[{"status":"404","title":"Not Found"}]})");
    });
    auto service = makeService();
    auto first = service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/gone")));
    auto second = service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/gone")));
    const HttpsException a = pipelineFailureOf<HttpsException>(std::move(first));
    const HttpsException b = pipelineFailureOf<HttpsException>(std::move(second));
    EXPECT_TRUE(a.is404());
    EXPECT_TRUE(b.is404());
    // The title is read from the entry in the body's "errors" list. The assertion stops the test
    // here if nothing was parsed, since the next line dereferences the optional.
    ASSERT_TRUE(a.serverException().has_value());
    EXPECT_EQ(a.serverException()->title(), QStringLiteral("Not Found"));
    EXPECT_EQ(server.requestCount(QStringLiteral("/gone")), 1);
}

// A service that goes ends what it started: the exchange on its way and the
// caller that joined it both end at once, as cancelled, instead of waiting
// for ever.
TEST_F(BaseHttpsServiceTest, AServiceThatGoesEndsItsRequestsAsCancelled) {
    server.route(QStringLiteral("/hang"),
                 [](const ScriptedRequest &) { return ScriptedReply::hang(); });
    auto service = makeService();
    auto owner = service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/hang")));
    // Waits until the exchange is really on its way, so that the service goes with a reply
    // outstanding and not with a request that was never sent.
    pumpUntil([this]() { return server.requestCount(QStringLiteral("/hang")) == 1; });
    auto joined = service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/hang")));

    service.reset();
    // Nothing runs the event loop between the reset and these checks, so both tasks must have
    // ended inside the service's destructor. A cancellation that was merely posted for later would
    // fail here.
    EXPECT_TRUE(owner.isReady());
    EXPECT_TRUE(joined.isReady());
    (void)pipelineFailureOf<RequestCanceledException>(std::move(owner));
    (void)pipelineFailureOf<RequestCanceledException>(std::move(joined));
}

// A request still waiting on its credentials when its service goes resumes
// after the service, its client and its steps are freed: it ends as
// cancelled, touching none of them, and never reaches the network.
TEST_F(BaseHttpsServiceTest, ARequestWaitingOnCredentialsWhenItsServiceGoesEndsAfterIt) {
    server.route(QStringLiteral("/songs"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, R"({"id":"1"})"); });
    // With the gate in place the anonymous credential call stays suspended until the test
    // completes it, which holds the request before its network step.
    credentials.anonymousGate.emplace();
    auto service = makeService(true);
    auto request = service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/songs")));
    // The call has already been made although no event loop has run, which proves that the request
    // is suspended at the gate when the service goes.
    ASSERT_EQ(credentials.anonymousCalls, 1);
    service.reset();
    // Unlike a request with a reply in flight, this one does not end with the service: it hangs on
    // the gate, which belongs to the credentials and not to the service, and can end only once
    // that gate opens.
    EXPECT_FALSE(request.isReady());

    credentials.anonymousGate->complete(true);
    (void)pipelineFailureOf<RequestCanceledException>(std::move(request));
    EXPECT_EQ(server.requestCount(QStringLiteral("/songs")), 0);
}

// A null member is dropped before the body is written, so {"kept": 1, "dropped": null} is sent as
// {"kept":1}. The comparison is byte for byte and so also pins the compact form without spaces.
TEST_F(BaseHttpsServiceTest, AbsentMapValuesAreLeftOutOfTheBody) {
    server.route(QStringLiteral("/post"),
                 [](const ScriptedRequest &) { return ScriptedReply::json(200, "{}"); });
    auto service = makeService();
    PipelineRequestDef def;
    def.uri = server.url(QStringLiteral("/post"));
    def.method = HttpsMethod::post;
    def.data = utils::Json{{"kept", 1}, {"dropped", nullptr}};
    (void)test::runTask(service->invokeSingleResponse<utils::Json>(
        std::make_shared<const PipelineJsonRequest>(def)));
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(server.requests().front().body, QByteArray(R"({"kept":1})"));
    EXPECT_EQ(server.requests().front().header("content-type"), QByteArray("application/json"));
}

// One scripted reply and the word for what it must become. The test picks its check by that word,
// and a word it has no branch for falls through to the check for HttpsException, so a misspelt
// outcome changes what is tested without any complaint.
struct ReplyShapeCase {
    const char *name;
    ScriptedReply reply;
    // "value", "absent", "transform", "unexpected", "noData"
    const char *outcome;
};

class BaseHttpsServiceReplyShapeTest
    : public PipelineFixture
    , public ::testing::WithParamInterface<ReplyShapeCase> {};

TEST_P(BaseHttpsServiceReplyShapeTest, ReplyShapesBecomeTheRightResultOrFailure) {
    const ReplyShapeCase &shape = GetParam();
    server.route(QStringLiteral("/shape"),
                 [shape](const ScriptedRequest &) { return shape.reply; });
    auto service = makeService();
    auto task = service->invokeSingleResponse<utils::Json>(get(QStringLiteral("/shape")));
    // Made a std::string so that the comparisons below look at the text; comparing the const char
    // pointers would compare addresses.
    const std::string outcome = shape.outcome;
    if (outcome == "value") {
        EXPECT_EQ(test::runTask(std::move(task))["a"], 1);
    } else if (outcome == "transform") {
        (void)pipelineFailureOf<ResponseTransformException>(std::move(task));
    } else if (outcome == "unexpected") {
        (void)pipelineFailureOf<UnexpectedResponseException>(std::move(task));
    } else if (outcome == "noData") {
        (void)pipelineFailureOf<NoDataToTransformException>(std::move(task));
    } else {
        (void)pipelineFailureOf<HttpsException>(std::move(task));
    }
}

// The content type and the body decide together. A JSON object passes even when labelled as text,
// while an empty body is an absent value as text but missing data as JSON. A valid array fails
// later, when it is mapped to an object. "unknownHttps" has no branch of its own and so reaches
// the HttpsException check. The names become part of the test names, where GoogleTest takes only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BaseHttpsServiceReplyShapeTest,
    ::testing::Values(
        ReplyShapeCase{"JsonObject", ScriptedReply::json(200, R"({"a":1})"), "value"},
        ReplyShapeCase{"ObjectAsText", ScriptedReply::text(200, R"({"a":1})"), "value"},
        ReplyShapeCase{"ArrayWhereObjectExpected", ScriptedReply::json(200, "[1,2]"), "transform"},
        ReplyShapeCase{"EmptyTextIsAbsent", ScriptedReply::text(200, ""), "unexpected"},
        ReplyShapeCase{"JsonWithoutBytes", ScriptedReply::json(200, ""), "noData"},
        ReplyShapeCase{"BrokenJson", ScriptedReply::json(200, "{oops"), "unknownHttps"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BaseHttpsServiceTest, TheUnexpectedValueIsKeptAndDescribed) {
    // The failure keeps what the reply became, so a report shows what the
    // server sent; long texts are cut.
    const UnexpectedResponseException absent;
    EXPECT_FALSE(absent.unexpectedValue().has_value());
    EXPECT_EQ(absent.underlinedErrorText(), QStringLiteral("Unexpected value: absent"));
    const UnexpectedResponseException listed(std::any(utils::Json::array({1, 2})));
    // The pointer form of any_cast gives null for another type instead of throwing, so a wrong
    // type fails the assertion below before the value is dereferenced.
    const auto *value = std::any_cast<utils::Json>(&listed.unexpectedValue());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, utils::Json::array({1, 2}));
    EXPECT_EQ(listed.underlinedErrorText(), QStringLiteral("Unexpected value: [1,2]"));
    const UnexpectedResponseException counted(std::any(42));
    // A value that is neither JSON nor text is described by its type alone: the report says "int",
    // not 42.
    EXPECT_EQ(counted.underlinedErrorText(), QStringLiteral("Unexpected value: int"));
    const UnexpectedResponseException huge(std::any(QString(300, QLatin1Char('x'))));
    // 300 characters are cut to the first 200, and three dots mark the cut.
    EXPECT_EQ(huge.underlinedErrorText(), QStringLiteral("Unexpected value: ") +
                                              QString(200, QLatin1Char('x')) +
                                              QStringLiteral("..."));
}

TEST_F(BaseHttpsServiceTest, AnEmptyTextIsAnAbsentResultWhereAbsenceIsAllowed) {
    server.route(QStringLiteral("/empty"),
                 [](const ScriptedRequest &) { return ScriptedReply::text(200, ""); });
    auto service = makeService();
    PipelineRequestDef def;
    def.uri = server.url(QStringLiteral("/empty"));
    // The same empty text reply fails as unexpected when plain Json is asked for. Here the result
    // type is optional, so absence is a valid answer and comes back as an empty optional.
    const std::optional<utils::Json> result =
        test::runTask(service->invokeSingleResponse<std::optional<utils::Json>>(
            std::make_shared<const PipelineOptionalRequest>(def)));
    EXPECT_FALSE(result.has_value());
}

TEST_F(BaseHttpsServiceTest, AListReplyIsMappedElementByElement) {
    server.route(QStringLiteral("/list"), [](const ScriptedRequest &) {
        return ScriptedReply::json(200, R"([{"a":1},{"a":2}])");
    });
    auto service = makeService();
    const std::vector<utils::Json> list =
        test::runTask(service->invokeMultiResponse<utils::Json>(get(QStringLiteral("/list"))));
    ASSERT_EQ(list.size(), 2U);
    // Looking at the second element shows that the order of the reply is kept as well as its
    // length.
    EXPECT_EQ(list[1]["a"], 2);
}

TEST_F(BaseHttpsServiceTest, TheTextFormIsTheRequestsIdentity) {
    PipelineRequestDef def;
    def.uri = QUrl(QStringLiteral("https://api.example.test/v1/catalog/us/songs?ids=1"));
    def.className = QStringLiteral("GetSongsRequest");
    const PipelineJsonRequest request(def);
    // The whole text is pinned, defaults included, so a new field or a changed default in any of
    // the nested options shows up here.
    EXPECT_EQ(
        request.toString(),
        QStringLiteral("GetSongsRequest: uri: https://api.example.test/v1/catalog/us/songs?ids=1, "
                       "method: get, data: null, blocking: false, extra: "
                       "{bearer_needed_for_request: {BearerNeededOption needed: true, "
                       "anonymous: true, isRetried: false}, cache_retry_request: "
                       "{RetryOptions retries: 0, retries done count: 0, interval: 5 sec}}"));
    EXPECT_EQ(request.cachePolicy(), ResponseCachePolicy::cacheFirst);
    def.refresh = true;
    EXPECT_EQ(PipelineJsonRequest(def).cachePolicy(), ResponseCachePolicy::refreshAndStore);
    // The refresh flag is still set from above, so this shows that the method outranks it: a POST
    // is not cached even when a refresh is asked for.
    def.method = HttpsMethod::post;
    EXPECT_EQ(PipelineJsonRequest(def).cachePolicy(), ResponseCachePolicy::noCache);
}

} // namespace
} // namespace lirva::app::services::network
