// The REST client core: headers, query text, path segments, answer reading,
// error mapping, and the checks on ids that come from outside.
#include "api/client/api_exception.h"
#include "api/models/relationship_invite_preview_dto.h"
#include "api/rest/operation.h"
#include "tests/api/rest/rest_api_fixture.h"
#include "tests/support/run_task.h"
#include "utils/replies_in_flight.h"

#include <QtNetwork/QTcpServer>

#include <stdexcept>

namespace lirva::api::rest {
namespace {

using client::ApiException;

// Runs the action and returns the ApiException by value, so the caller can check code, message and
// inner exception after the catch has ended. Without a throw it records a failure and returns code
// 0 with empty text, which makes the caller's own expectations fail too. An exception of another
// type passes straight through to the test.
ApiException apiClientTestFailure(const std::function<void()> &action) {
    try {
        action();
    } catch (const ApiException &error) {
        return error;
    }
    // FAIL() would not compile here, because it returns without a value and this function has a
    // result.
    ADD_FAILURE() << "expected ApiException";
    return ApiException(0, {});
}

using ApiClientTest = RestApiFixture;

TEST_F(ApiClientTest, ReadsASingleModelWithItsFields) {
    m_server.route(QStringLiteral("/api/share/links/s1"), [](const test::ScriptedRequest &) {
        return test::ScriptedReply::json(200, R"({"link":{"shortId":"s1","name":"Kitchen"}})");
    });
    const auto detail = test::runTask(apis().share.apiShareLinksShortIdGet(QStringLiteral("s1")));
    ASSERT_TRUE(detail.has_value());
    // Comparing the dumped text checks more than the two values: fields the answer left out must
    // not come back as nulls or defaults.
    EXPECT_EQ(detail->toJson().dump(), R"({"link":{"shortId":"s1","name":"Kitchen"}})");
}

TEST_F(ApiClientTest, EmptyAnswersAndNoContentGiveNone) {
    // The three calls below meet these answers in this order, so adding or moving a call shifts
    // what each expectation sees.
    m_server.routeSequence(QStringLiteral("/api/share/links/history"),
                           {test::ScriptedReply::json(200, "[]"),
                            test::ScriptedReply::json(204, ""),
                            test::ScriptedReply::json(200, "")});
    // An empty array is still an answer, so the optional holds a list without elements. A 204, or
    // a 200 without a body, gives no value at all, and callers can tell the two apart.
    const auto empty = test::runTask(apis().share.apiShareLinksHistoryGet());
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(test::runTask(apis().share.apiShareLinksHistoryGet()).has_value());
    EXPECT_FALSE(test::runTask(apis().share.apiShareLinksHistoryGet()).has_value());
}

TEST_F(ApiClientTest, ErrorStatusesCarryTheAnswerText) {
    // The dash in the text is outside ASCII, so the comparison below also fails if the error body
    // is decoded with the wrong charset.
    m_server.routeSequence(QStringLiteral("/api/share/sessions/x1/host/lease"),
                           {test::ScriptedReply::json(409, R"({"error":"lease held – by you"})"),
                            test::ScriptedReply::text(404, "")});
    const ApiException conflict = apiClientTestFailure([this] {
        const models::RenewHostLeaseRequest body;
        test::runTask(
            apis().share.apiShareSessionsSessionIdHostLeasePut(QStringLiteral("x1"), body));
    });
    // For an answered request the code is the HTTP status and the message is the body as sent,
    // with the JSON left unparsed. There is no inner exception, since nothing failed on the way.
    EXPECT_EQ(conflict.code(), 409);
    EXPECT_EQ(conflict.message(), QStringLiteral(R"({"error":"lease held – by you"})"));
    EXPECT_FALSE(conflict.innerException());

    const ApiException missing = apiClientTestFailure([this] {
        const models::RenewHostLeaseRequest body;
        test::runTask(
            apis().share.apiShareSessionsSessionIdHostLeasePut(QStringLiteral("x1"), body));
    });
    EXPECT_EQ(missing.code(), 404);
    // An empty body leaves the message empty, so the text stops after the colon and space.
    EXPECT_EQ(missing.toString(), QStringLiteral("ApiException 404: "));
}

TEST_F(ApiClientTest, ARefusedConnectionIsASocketFailure) {
    // Listening and then closing yields a port that nobody listens on, so connecting to it is
    // refused. The number has to be read before close(), after which the server no longer reports
    // it.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    ApiClientOptions options;
    options.sslConfiguration = test::TestCertificate::instance().clientConfiguration();
    const auto client =
        ApiClient::create(std::nullopt, QStringLiteral("https://127.0.0.1:%1").arg(port), options);
    const ShareLinkApi api(client);
    const ApiException error =
        apiClientTestFailure([&api] { test::runTask(api.apiShareClockGet()); });
    // A transport failure carries code 400 although no server answered. The inner exception holds
    // the cause and sets it apart from an answered error such as the 409 above. The message names
    // method and path, but not host or port.
    EXPECT_EQ(error.code(), 400);
    EXPECT_EQ(error.message(), QStringLiteral("Socket operation failed: GET /api/share/clock"));
    EXPECT_TRUE(error.innerException());
    EXPECT_TRUE(error.toString().contains(QStringLiteral(" (Inner exception: ")));
    EXPECT_TRUE(error.toString().contains(QStringLiteral(")\n\n")));
}

// Asks the clock and records that the exchange ended, whichever way.
QCoro::Task<void> apiClientAskClock(std::shared_ptr<ApiClient> client,
                                    std::shared_ptr<bool> ended) {
    // Both pointers are taken by value, so the coroutine keeps the client and the flag alive while
    // it is suspended. Only ApiException is swallowed: anything else would leave the flag unset
    // and the waiting test would run out of time.
    const ShareLinkApi api(client);
    try {
        (void)co_await api.apiShareClockGet();
    } catch (const ApiException &) {
    }
    *ended = true;
}

// Test rigs hold their virtual clock while an exchange is on its way: it
// counts from its sending until its answer (here, the server going) ends it.
TEST_F(ApiClientTest, AnExchangeCountsAsAReplyInFlightUntilItEnds) {
    // The test uses a server of its own, held by pointer, because it has to destroy it in the
    // middle of the exchange.
    auto silent = std::make_unique<test::LoopbackHttpsServer>();
    silent->route(QStringLiteral("/api/share/clock"),
                  [](const test::ScriptedRequest &) { return test::ScriptedReply::hang(); });
    ApiClientOptions options;
    options.sslConfiguration = test::TestCertificate::instance().clientConfiguration();
    const auto client = ApiClient::create(std::nullopt, silent->baseUrl().toString(), options);
    // The counter is not tied to this client, so the test compares with the value before the call
    // instead of with zero.
    const int before = utils::repliesInFlight();
    auto ended = std::make_shared<bool>(false);
    // A QCoro task starts running when it is called, so the request goes out without anyone
    // awaiting it. The task is kept in a local while the event loop is pumped.
    QCoro::Task<void> exchange = apiClientAskClock(client, ended);
    // Waiting until the server has seen the request makes sure the count is read while the
    // exchange is really open.
    ASSERT_TRUE(test::pumpUntil(
        [&silent]() { return silent->requestCount(QStringLiteral("/api/share/clock")) == 1; }));
    EXPECT_EQ(utils::repliesInFlight(), before + 1);

    // The route never replies, so losing the server is what ends the exchange. The flag is awaited
    // first, because the count may drop only once the failure has been delivered.
    silent.reset();
    ASSERT_TRUE(test::pumpUntil([ended]() { return *ended; }));
    EXPECT_EQ(utils::repliesInFlight(), before);
}

TEST_F(ApiClientTest, AnUnknownMethodIsRefusedBeforeSending) {
    // Method names are matched by case: "get" is not taken for GET. The empty request list below
    // shows that the refusal comes before anything is sent.
    const ApiException error = apiClientTestFailure([this] {
        test::runTask(m_client->invokeAPI(QStringLiteral("/api/share/clock"), QStringLiteral("get"),
                                          {}, std::nullopt, {}, {}, std::nullopt));
    });
    EXPECT_EQ(error.code(), 400);
    EXPECT_EQ(error.message(), QStringLiteral("Invalid HTTP operation: get /api/share/clock"));
    EXPECT_TRUE(m_server.requests().empty());
}

TEST_F(ApiClientTest, TheBearerHeaderFollowsTheTokenSource) {
    m_server.route(QStringLiteral("/api/share/clock"), [](const test::ScriptedRequest &) {
        return test::ScriptedReply::json(200, "{}");
    });
    // An empty token means no authorization header at all, not a "Bearer " header with nothing
    // after it.
    const auto anonymous = clientWithToken(QString());
    (void)test::runTask(ShareLinkApi(anonymous).apiShareClockGet());
    // The std::function type is spelled out to pick the asynchronous kind of token source. Its
    // result has to be awaited before the request is built, or the second request would lack the
    // header.
    const auto async = clientWithToken(std::function<QCoro::Task<QString>()>(
        []() -> QCoro::Task<QString> { co_return QStringLiteral("t"); }));
    (void)test::runTask(ShareLinkApi(async).apiShareClockGet());

    ASSERT_EQ(m_server.requests().size(), 2U);
    EXPECT_FALSE(m_server.requests()[0].hasHeader("authorization"));
    EXPECT_EQ(m_server.requests()[1].header("authorization"), QByteArray("Bearer t"));
}

TEST_F(ApiClientTest, AFailingTokenSourceSendsNothing) {
    // This source is the synchronous kind. Its exception reaches the caller as a
    // std::runtime_error, and the request is dropped instead of going out without a token.
    const auto failing = clientWithToken(
        std::function<QString()>([]() -> QString { throw std::runtime_error("no account"); }));
    EXPECT_THROW(test::runTask(ShareLinkApi(failing).apiShareClockGet()), std::runtime_error);
    EXPECT_TRUE(m_server.requests().empty());
}

TEST(ApiClientQueryTest, QueryTextIsEncodedInListOrder) {
    // Without parameters there is no lone question mark, so the result can be appended to a path
    // as it is.
    EXPECT_EQ(queryString({}), QString());
    EXPECT_EQ(queryString(partQueryParams(QStringLiteral("limit"), 30)),
              QStringLiteral("?limit=30"));
    // In a query a space becomes a plus, while the minus sign stays as it is.
    EXPECT_EQ(queryString({QueryParam{QStringLiteral("q"), QStringLiteral("a b")},
                           QueryParam{QStringLiteral("n"), QStringLiteral("-1")}}),
              QStringLiteral("?q=a+b&n=-1"));
    // An ampersand or equals sign inside a value is escaped, otherwise "a&b=c" would be read as
    // x=a followed by a second parameter b=c.
    EXPECT_EQ(QueryParam(QStringLiteral("x"), QStringLiteral("a&b=c")).toString(),
              QStringLiteral("x=a%26b%3Dc"));
}

TEST_F(ApiClientTest, PathArgumentsStayInsideOneSegment) {
    // Routes are registered under the decoded path, while the targets checked below are the
    // encoded text as it was sent.
    m_server.route(
        QStringLiteral("/api/share/devices/a/b?c/connect"),
        [](const test::ScriptedRequest &) { return test::ScriptedReply::json(200, "{}"); });
    m_server.route(
        QStringLiteral("/api/relationships/r 1/devices/d#1/connect"),
        [](const test::ScriptedRequest &) { return test::ScriptedReply::json(200, "{}"); });
    (void)test::runTask(apis().share.apiShareDevicesDeviceIdConnectPost(
        QStringLiteral("a/b?c"), models::ShareLocalPlaybackMode::RemoteOnly));
    (void)test::runTask(
        apis().relationships.apiRelationshipsRelationshipIdDevicesDeviceIdConnectPost(
            QStringLiteral("r 1"), QStringLiteral("d#1"),
            models::ShareLocalPlaybackMode::PlayOnThisDevice));
    ASSERT_EQ(m_server.requests().size(), 2U);
    // Unescaped, "a/b?c" would add a path segment and start the query at "c". As %2F and %3F both
    // characters stay inside the id.
    EXPECT_EQ(m_server.requests()[0].target,
              QByteArray("/api/share/devices/a%2Fb%3Fc/connect?localPlaybackMode=RemoteOnly"));
    // In a path a space becomes %20, not the plus used in queries, and "#" becomes %23 because it
    // would otherwise start a fragment.
    EXPECT_EQ(m_server.requests()[1].target,
              QByteArray("/api/relationships/r%201/devices/d%231/connect"
                         "?localPlaybackMode=PlayOnThisDevice"));
}

// One flag serves both the short id check and the invite token check, so a value that only one of
// them accepts does not fit this table.
struct OutsideIdCase {
    const char *name;
    QString value;
    bool accepted;
};

// The parameter interface is mixed in because the fixture already is a gtest Test; TestWithParam
// would bring in a second Test base.
class ApiClientOutsideIdTest
    : public RestApiFixture
    , public ::testing::WithParamInterface<OutsideIdCase> {};

// Short ids and invite tokens come from links people send: one not of its
// form never reaches the backend, and the token is not even asked for.
TEST_P(ApiClientOutsideIdTest, ShortIdsAndInviteTokensAreCheckedBeforeSigningIn) {
    const OutsideIdCase &c = GetParam();
    EXPECT_EQ(isShortIdForm(c.value), c.accepted);
    EXPECT_EQ(isInviteTokenForm(c.value), c.accepted);
    // Accepted values stop here, since no route is set up for them in this test.
    if (c.accepted) {
        return;
    }
    const ApiException joined = apiClientTestFailure([this, &c] {
        const models::JoinShareSessionRequest body;
        test::runTask(apis().share.apiShareLinksShortIdJoinPost(c.value, body));
    });
    EXPECT_EQ(joined.code(), 400);
    EXPECT_EQ(joined.message(), QStringLiteral("Invalid share link id"));
    const ApiException previewed = apiClientTestFailure([this, &c] {
        test::runTask(apis().invites.apiRelationshipInvitesPublicTokenGet(c.value));
    });
    EXPECT_EQ(previewed.code(), 400);
    EXPECT_EQ(previewed.message(), QStringLiteral("Invalid invite token"));
    const ApiException publicView = apiClientTestFailure(
        [this, &c] { test::runTask(apis().publicShare.apiSharePublicShortIdGet(c.value)); });
    EXPECT_EQ(publicView.code(), 400);
    // The refused value must not be repeated in the error text. Every string contains the empty
    // string, so the empty case searches for a control character instead.
    EXPECT_FALSE(
        previewed.toString().contains(c.value.isEmpty() ? QStringLiteral("\x01") : c.value));
    EXPECT_TRUE(m_server.requests().empty());
    // This covers all three calls above: the form is checked before the token source is asked.
    EXPECT_EQ(*m_tokenAsked, 0);
}

// The accepted cases use letters, digits, underscore and minus, up to 128 characters; 129 is one
// too many. "a%2Fb" is refused for its percent sign, so a slash that is already escaped does not
// get through either, and "ä1" shows that letters outside ASCII do not count.
INSTANTIATE_TEST_SUITE_P(
    Forms, ApiClientOutsideIdTest,
    ::testing::Values(OutsideIdCase{"Plain", QStringLiteral("aB3_x-9"), true},
                      OutsideIdCase{"Longest", QString(128, QLatin1Char('a')), true},
                      OutsideIdCase{"Empty", QString(), false},
                      OutsideIdCase{"TooLong", QString(129, QLatin1Char('a')), false},
                      OutsideIdCase{"Slash", QStringLiteral("s1/revoke"), false},
                      OutsideIdCase{"Question", QStringLiteral("t1?x=1"), false},
                      OutsideIdCase{"DotDot", QStringLiteral(".."), false},
                      OutsideIdCase{"Percent", QStringLiteral("a%2Fb"), false},
                      OutsideIdCase{"NonAscii", QStringLiteral("ä1"), false}),
    [](const ::testing::TestParamInfo<OutsideIdCase> &info) {
        // The case name becomes part of the test name, so it must be unique and free of spaces and
        // punctuation.
        return std::string(info.param.name);
    });

TEST_F(ApiClientTest, AValidInviteTokenIsSentAsOneSegment) {
    m_server.route(QStringLiteral("/api/relationship-invites/public/tok-1_A"),
                   [](const test::ScriptedRequest &) {
                       return test::ScriptedReply::json(200, R"({"inviterName":"Ann"})");
                   });
    const auto preview = test::runTask(
        apis().invites.apiRelationshipInvitesPublicTokenGet(QStringLiteral("tok-1_A")));
    EXPECT_TRUE(preview.has_value());
    // The characters an invite token may hold need no escaping, so the target equals the plain
    // path.
    EXPECT_EQ(onlyRequest().target, QByteArray("/api/relationship-invites/public/tok-1_A"));
}

} // namespace
} // namespace lirva::api::rest

namespace lirva::api::rest {
namespace {

// An invite token in a path is a credential: failure texts, which reach logs
// and crash reports, show it masked.
TEST(ApiClientTokenMaskTest, TransportFailuresDoNotNameTheInviteToken) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    // Default options are enough here, because the connection is refused before a TLS handshake
    // could look at certificates.
    const auto client =
        ApiClient::create(std::nullopt, QStringLiteral("https://127.0.0.1:%1").arg(port));
    const RelationshipInvitesApi api(client);
    const ApiException error = apiClientTestFailure([&api] {
        // The token has the accepted form on purpose. A malformed one would be refused earlier,
        // and the transport failure would never be reached.
        test::runTask(api.apiRelationshipInvitesPublicTokenGet(QStringLiteral("Secr3t-tok")));
    });
    EXPECT_EQ(error.code(), 400);
    // Only the token segment is masked; the rest of the path stays readable for finding the
    // failing call.
    EXPECT_EQ(error.message(),
              QStringLiteral("Socket operation failed: GET /api/relationship-invites/public/***"));
    EXPECT_TRUE(error.innerException());
    // toString() also includes the inner exception, so this checks that the wrapped cause does not
    // carry the token either.
    EXPECT_FALSE(error.toString().contains(QStringLiteral("Secr3t-tok")));
}

} // namespace
} // namespace lirva::api::rest
