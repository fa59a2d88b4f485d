// A failure the app expects and handles (no network, a refused connection, a
// time-out, an error answer) is one log line with the request and the reason,
// never a stack trace; a stack trace is for what nobody expected.
#include "tests/app/services/network/https/pipeline_test_support.h"

#include <QtNetwork/QTcpServer>

#include <stdexcept>

namespace lirva::app::services::network {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;

// A frame as the stack trace writes it ("#0 /path/libApp.so(+0x1f) [0x7f...]").
bool expectedFailureHasFrame(const QString &text) {
    // The trailing space keeps "#1 " from matching "#10 " and the like. Either of the first two
    // frames is enough to count as a trace.
    return text.contains(QStringLiteral("#0 ")) || text.contains(QStringLiteral("#1 "));
}

// ---- the pipeline's log, over a loopback server ----

struct LoggedFailureCase {
    const char *name;
    // Needed in each row by position, but not served when the connection is refused.
    ScriptedReply reply;
    // No server on the port: the connection is refused.
    bool refused = false;
    // The reply never comes: the exchange times out on the virtual clock.
    bool hangs = false;
    // Settles two things at once: what isExpectedFailure must answer, and which shape the log must
    // have.
    bool expected = true;
    // What the one line says after the request.
    const char *reason = "";
};

class ExpectedFailureLogTest
    : public PipelineFixture
    , public ::testing::WithParamInterface<LoggedFailureCase> {};

// Sends one request that must fail, then checks the verdict on the failure and the log it left. An
// expected failure must leave exactly one record at warning or above and no stack anywhere; an
// unexpected one must leave a stack in at least one record at error or above.
TEST_P(ExpectedFailureLogTest, AnExpectedFailureIsOneLineAndOnlyTheUnexpectedCarriesAStack) {
    const LoggedFailureCase &c = GetParam();
    QUrl address = server.url(QStringLiteral("/songs/7"));
    if (c.refused) {
        // Listening lets the system choose a free port, and closing gives it up again, so the
        // address points to a port where nobody answers. The port has to be read before the close,
        // since a closed server reports 0.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        address.setPort(closed.serverPort());
        closed.close();
    } else {
        // The handler gets its own copy of the reply and so does not lean on the parameter
        // reference.
        const ScriptedReply reply = c.reply;
        server.route(QStringLiteral("/songs/7"),
                     [reply](const ScriptedRequest &) { return reply; });
    }
    PipelineRequestDef def;
    def.uri = address;
    auto service = makeService();
    auto task = service->invokeSingleResponse<utils::Json>(
        std::make_shared<const PipelineJsonRequest>(def));
    if (c.hangs) {
        // The request must have reached the server before the clock moves. The 90 seconds pass on
        // the virtual clock, so the test does not really wait for them.
        pumpUntil([this]() { return server.requestCount(QStringLiteral("/songs/7")) == 1; });
        scheduler.advance(90'000);
    }
    // Keeps the exception alive after the catch block, so that it can be judged below. It stays
    // null if the task returns normally, and the assertion then ends the test.
    std::exception_ptr failure;
    try {
        (void)test::runTask(std::move(task));
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure) << "the request did not fail";
    EXPECT_EQ(isExpectedFailure(failure), c.expected);

    // Holds pointers into the logger's own records, so nothing more should be logged until the
    // checks below are done.
    std::vector<const utils::LogRecord *> loud;
    for (const utils::LogRecord &record : logger.records) {
        // Relies on the order of the LogCall values: warning and whatever ranks above it count as
        // loud.
        if (record.call >= utils::LogCall::warning) {
            loud.push_back(&record);
        }
    }
    if (c.expected) {
        ASSERT_EQ(loud.size(), 1U) << logger.all().toStdString();
        const utils::LogRecord &line = *loud.front();
        EXPECT_EQ(line.tag, QStringLiteral("RequestLogInterceptor"));
        // The port differs from run to run, so the check stops at the colon and picks the line up
        // again at the path and its closing bracket.
        EXPECT_TRUE(line.message.startsWith(QStringLiteral("[GET https://127.0.0.1:")))
            << line.message.toStdString();
        EXPECT_TRUE(line.message.contains(QStringLiteral("/songs/7] ")));
        // The reason need only be contained, because the line may go on after it: the 404 row
        // names just the start of the body that follows the status.
        EXPECT_TRUE(line.message.contains(QString::fromLatin1(c.reason)))
            << line.message.toStdString();
        EXPECT_FALSE(line.message.contains(u'\n'));
        // Goes through all the records and not just the loud one, since a trace hidden in a
        // quieter record would break the rule too.
        for (const utils::LogRecord &record : logger.records) {
            EXPECT_TRUE(record.stackTrace.isEmpty()) << record.message.toStdString();
            EXPECT_FALSE(expectedFailureHasFrame(record.message + record.errorText))
                << record.message.toStdString();
        }
    } else {
        // Here the number of loud records is left open; one of them with a frame in its stack
        // trace is enough.
        bool traced = false;
        for (const utils::LogRecord *record : loud) {
            traced = traced || (record->call >= utils::LogCall::error &&
                                expectedFailureHasFrame(record->stackTrace));
        }
        EXPECT_TRUE(traced) << logger.all().toStdString();
    }
}

// The three flags are refused, hangs and expected, in that order. The last row is the only
// unexpected one: the server answered 200, but with a body that cannot be read. Its reason is
// empty because the branch for unexpected failures does not look at it.
INSTANTIATE_TEST_SUITE_P(
    Failures, ExpectedFailureLogTest,
    ::testing::Values(
        LoggedFailureCase{"not_found", ScriptedReply::json(404, R"({"errors":[{"status":"404"}]})"),
                          false, false, true, "The request failed with status 404: {\"errors\""},
        LoggedFailureCase{"server_error", ScriptedReply::json(500, "{}"), false, false, true,
                          "The request failed with status 500"},
        LoggedFailureCase{"refused", ScriptedReply::json(200, "{}"), true, false, true,
                          "Connection refused"},
        LoggedFailureCase{"timed_out", ScriptedReply::hang(), false, true, true,
                          "The request timed out"},
        LoggedFailureCase{"unreadable_reply", ScriptedReply::json(200, "{oops"), false, false,
                          false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- which failures are expected, and their reasons ----

RequestOptions expectedFailureRequest() {
    RequestOptions request;
    request.uri = QUrl(QStringLiteral("https://lirva.app/api/auth/version"));
    return request;
}

// Returns an optional, though it is always filled, so that the call below can stand beside
// std::nullopt in one conditional expression.
std::optional<HttpResponse> expectedFailureReply(int status) {
    HttpResponse reply;
    reply.statusCode = status;
    reply.body = QStringLiteral("{}");
    return reply;
}

// Builds a transport failure by hand. A status gives it a reply with that code, and no status
// means that no answer came, a difference the verdict turns on when the kind is "other".
TransportError expectedFailureTransport(TransportErrorKind kind, std::optional<int> status,
                                        const QString &message, std::exception_ptr cause = {}) {
    return TransportError(kind, expectedFailureRequest(),
                          status ? expectedFailureReply(*status) : std::nullopt, message,
                          std::move(cause));
}

struct ExpectedFailureCase {
    const char *name;
    // A function and not a ready exception, so the failure is built when its test runs and not
    // while the table is being set up.
    std::function<std::exception_ptr()> failure;
    bool expected;
    // An empty reason means that the text is not checked for this row, not that it must be empty.
    const char *reason;
};

class ExpectedFailureKindTest : public ::testing::TestWithParam<ExpectedFailureCase> {};

TEST_P(ExpectedFailureKindTest, TellsTheExpectedFromTheUnexpectedAndSaysWhy) {
    const ExpectedFailureCase &c = GetParam();
    const std::exception_ptr failure = c.failure();
    EXPECT_EQ(isExpectedFailure(failure), c.expected);
    if (*c.reason != '\0') {
        EXPECT_EQ(failureReason(failure), QString::fromUtf8(c.reason));
    }
}

// Passes the transport failure through the parser, so the tests get it in the form the parser
// gives it. It also serves as the inner cause in the rows about failed steps and wrapping layers.
std::exception_ptr expectedFailureHostNotFound() {
    return std::make_exception_ptr(
        HttpsExceptionParser().parseTransportError(expectedFailureTransport(
            TransportErrorKind::other, std::nullopt, QStringLiteral("Host lirva.app not found"))));
}

// The rows show that the kind alone does not decide. "other" is expected for a host that was not
// found and unexpected when a 200 reply could not be read. When there is a cause, the verdict
// follows the cause. The last row hands over a null pointer, which must count as not expected
// instead of crashing.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ExpectedFailureKindTest,
    ::testing::Values(
        ExpectedFailureCase{"host_not_found", expectedFailureHostNotFound, true,
                            "Host lirva.app not found"},
        ExpectedFailureCase{"not_found_answer",
                            []() {
                                return std::make_exception_ptr(expectedFailureTransport(
                                    TransportErrorKind::badResponse, 404,
                                    QStringLiteral("The request failed with status 404")));
                            },
                            true, "The request failed with status 404"},
        ExpectedFailureCase{"receive_timeout",
                            []() {
                                return std::make_exception_ptr(expectedFailureTransport(
                                    TransportErrorKind::receiveTimeout, std::nullopt,
                                    QStringLiteral("The request timed out (receiveTimeout)")));
                            },
                            true, "The request timed out (receiveTimeout)"},
        ExpectedFailureCase{"cancelled",
                            []() {
                                return std::make_exception_ptr(expectedFailureTransport(
                                    TransportErrorKind::cancelled, std::nullopt,
                                    QStringLiteral("The request was cancelled")));
                            },
                            true, ""},
        ExpectedFailureCase{"unreadable_success",
                            []() {
                                // The answer did arrive and its status is a success, so the
                                // network is not to blame and the failure counts as a fault.
                                return std::make_exception_ptr(expectedFailureTransport(
                                    TransportErrorKind::other, 200,
                                    QStringLiteral("The reply is not valid JSON")));
                            },
                            false, "The reply is not valid JSON"},
        // A credential step that failed for want of a network: as expected
        // as its cause, whose reason it gives.
        ExpectedFailureCase{"step_failed_for_the_network",
                            []() {
                                // The wrapper's own message is unfit for a log line. The reason
                                // must come from the cause, so the result is "Host lirva.app not
                                // found".
                                return std::make_exception_ptr(expectedFailureTransport(
                                    TransportErrorKind::other, std::nullopt,
                                    QStringLiteral("L10NMessage(...) TransportError ..."),
                                    expectedFailureHostNotFound()));
                            },
                            true, "Host lirva.app not found"},
        ExpectedFailureCase{"step_failed_by_a_fault",
                            []() {
                                // Same kind and same lack of a reply as in the row above; only the
                                // cause differs. A logic_error inside turns the verdict to
                                // unexpected.
                                return std::make_exception_ptr(expectedFailureTransport(
                                    TransportErrorKind::other, std::nullopt,
                                    QStringLiteral("no token"),
                                    std::make_exception_ptr(std::logic_error("no token"))));
                            },
                            false, ""},
        ExpectedFailureCase{"wrapped_by_a_layer_above",
                            []() {
                                // The wrapper is not a transport failure here, yet the cause
                                // inside is still found, and both the verdict and the reason are
                                // taken from it.
                                return std::make_exception_ptr(utils::UnknownException(
                                    expectedFailureHostNotFound(), QString()));
                            },
                            true, "Host lirva.app not found"},
        ExpectedFailureCase{
            "waiter_gave_up",
            []() { return std::make_exception_ptr(CoalescedRequestTimeoutException()); }, true,
            "Gave up waiting for the same request in flight"},
        ExpectedFailureCase{"reply_of_the_wrong_shape",
                            []() { return std::make_exception_ptr(UnexpectedResponseException()); },
                            false, ""},
        ExpectedFailureCase{
            "fault_of_the_app",
            []() { return std::make_exception_ptr(std::runtime_error("index out of range")); },
            false, "index out of range"},
        ExpectedFailureCase{"nothing", []() { return std::exception_ptr(); }, false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Logs one failure of each sort through the same call and compares the records. The expected one
// is a single info message made of the caller's text, a colon and the reason. The fault is an
// error whose message is the caller's text alone.
TEST(ExpectedFailureLogging, CaughtCodeLogsAnExpectedFailureAsADetailAndAFaultAsAnError) {
    test::RecordingLogger logger;
    logCaughtFailure(logger, QStringLiteral("developer token unavailable"),
                     expectedFailureHostNotFound(), QStringLiteral("Auth"));
    logCaughtFailure(logger, QStringLiteral("storefront list failed"),
                     std::make_exception_ptr(std::logic_error("bad index")),
                     QStringLiteral("Auth"));
    // Ends the test if a record is missing, before the lines below index into the list.
    ASSERT_EQ(logger.records.size(), 2U);
    EXPECT_EQ(logger.records[0].call, utils::LogCall::info);
    EXPECT_EQ(logger.records[0].message,
              QStringLiteral("developer token unavailable: Host lirva.app not found"));
    // The reason already stands in the message, so the error field stays empty.
    EXPECT_TRUE(logger.records[0].errorText.isEmpty());
    EXPECT_EQ(logger.records[1].call, utils::LogCall::error);
    EXPECT_EQ(logger.records[1].message, QStringLiteral("storefront list failed"));
    // For a fault the detail goes into the error field and not into the message, which the check
    // above compares whole.
    EXPECT_TRUE(logger.records[1].errorText.contains(QStringLiteral("bad index")));
}

} // namespace
} // namespace lirva::app::services::network
