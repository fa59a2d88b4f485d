/*
 * Checks how a failed API call turns into a SharedPlaybackHttpException. The code, the detail text
 * and an optional snapshot are read from a body that may be plain text, a JSON string or a JSON
 * object, and a connection failure is told apart from an answered request. The tests build an
 * ApiException by hand, pass it to fromApiException and compare the result, so they need no server
 * and no event loop.
 */
#include "api/client/api_exception.h"
#include "app/shared_playback/shared_playback_http_exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace lirva::app::shared_playback {
namespace {

// One response body and what must be read from it. `code` is none when the body holds nothing
// shaped like a code, and `snapshot` tells only whether one could be decoded.
struct ErrorBodyCase {
    const char *name;
    int status;
    const char *body;
    std::optional<QString> code;
    const char *detail;
    bool snapshot;
};

class ErrorBodyTest : public ::testing::TestWithParam<ErrorBodyCase> {};

TEST_P(ErrorBodyTest, ReadsCodeDetailAndSnapshotFromEachForm) {
    const auto &param = GetParam();
    const api::client::ApiException error(param.status, QString::fromUtf8(param.body));
    const SharedPlaybackHttpException converted =
        SharedPlaybackHttpException::fromApiException(error);
    EXPECT_EQ(converted.errorCode(), param.code);
    EXPECT_EQ(converted.detail, QString::fromUtf8(param.detail));
    EXPECT_EQ(converted.status(), param.status);
    // These errors are built from a status and a body with no inner exception, so none of them may
    // count as a network failure.
    EXPECT_FALSE(converted.network);
    EXPECT_EQ(static_cast<bool>(converted.snapshot()), param.snapshot);
}

// The code and the snapshot sit under "extensions" here. The title "Conflict" is no code, and
// "detail" supplies the text.
const char *const kProblemWithSnapshot =
    R"({"title": "Conflict", "detail": "x", "extensions": {"code": "stale_generation",
        "snapshot": {"generation": 4, "revision": 9}}})";

// A code is lowercase with underscores, so "Lease Lost" and "Not Found" give none, while a number
// such as 5 is taken as "5". The detail comes from "detail", else the title, else the body itself,
// and an empty body gets a fixed sentence. A snapshot that cannot be read, such as one whose
// revision is the text "1", is left out without losing the code.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ErrorBodyTest,
    ::testing::Values(
        ErrorBodyCase{"PlainCode", 409, "lease_lost", QStringLiteral("lease_lost"), "lease_lost",
                      false},
        ErrorBodyCase{"PlainCodeWithBlanks", 409, "  lease_lost \n", QStringLiteral("lease_lost"),
                      "lease_lost", false},
        ErrorBodyCase{"JsonString", 409, R"("lease_lost")", QStringLiteral("lease_lost"),
                      "lease_lost", false},
        ErrorBodyCase{"PlainCapitals", 500, "Lease Lost", std::nullopt, "Lease Lost", false},
        ErrorBodyCase{"TitleCode", 403, R"({"title": "not_host"})", QStringLiteral("not_host"),
                      "not_host", false},
        ErrorBodyCase{"ProblemWithExtensions", 409, kProblemWithSnapshot,
                      QStringLiteral("stale_generation"), "x", true},
        ErrorBodyCase{"TopLevelSnapshot", 409,
                      R"({"code": "connection_inactive", "snapshot": {"revision": 1}})",
                      QStringLiteral("connection_inactive"),
                      R"({"code": "connection_inactive", "snapshot": {"revision": 1}})", true},
        ErrorBodyCase{"NumericCode", 400, R"({"code": 5})", QStringLiteral("5"), R"({"code": 5})",
                      false},
        ErrorBodyCase{"TitleNotACode", 404, R"({"title": "Not Found"})", std::nullopt, "Not Found",
                      false},
        ErrorBodyCase{"Empty", 503, "", std::nullopt, "Share playback request failed", false},
        ErrorBodyCase{
            "UnreadableSnapshot", 409,
            R"({"extensions": {"code": "stale_generation", "snapshot": {"revision": "1"}}})",
            QStringLiteral("stale_generation"),
            R"({"extensions": {"code": "stale_generation", "snapshot": {"revision": "1"}}})",
            false},
        ErrorBodyCase{"SnapshotNotAnObject", 409, R"({"title": "session_closed", "snapshot": 3})",
                      QStringLiteral("session_closed"), "session_closed", false}),
    [](const auto &info) { return std::string(info.param.name); });

// Every code the engine acts on survives the plain-text form.
class ErrorCodeTest : public ::testing::TestWithParam<const char *> {};

TEST_P(ErrorCodeTest, IsReadFromPlainAndProblemBodies) {
    const QString code = QString::fromLatin1(GetParam());
    // The body is the bare code, with no JSON around it.
    EXPECT_EQ(SharedPlaybackHttpException::fromApiException(api::client::ApiException(409, code))
                  .errorCode(),
              code);
    // The code is joined into the JSON as it is, which works because the listed codes hold no
    // character that needs escaping.
    const QString problem = QStringLiteral(R"({"title": "Conflict", "extensions": {"code": ")") +
                            code + QStringLiteral(R"("}})");
    EXPECT_EQ(SharedPlaybackHttpException::fromApiException(api::client::ApiException(409, problem))
                  .errorCode(),
              code);
}

INSTANTIATE_TEST_SUITE_P(Codes, ErrorCodeTest,
                         ::testing::Values("lease_lost", "stale_generation", "connection_inactive",
                                           "connection_missing", "session_closed", "not_host",
                                           "session_active", "host_unavailable", "account_required",
                                           "state_store_unavailable"));

TEST(SharedPlaybackHttpExceptionTest, AFailureBeforeAnyStatusIsANetworkError) {
    // The inner exception and the connection message stand where a response body would be. The 400
    // comes from the constructor call, not from a server.
    const api::client::ApiException error(
        400, QStringLiteral("HTTP connection failed: GET /api/share/sessions/s/snapshot"),
        std::make_exception_ptr(std::runtime_error("refused")));
    const SharedPlaybackHttpException converted =
        SharedPlaybackHttpException::fromApiException(error);
    EXPECT_TRUE(converted.network);
    EXPECT_EQ(converted.status(), 400);
    // The message is an ordinary sentence and must not be mistaken for a plain-text code.
    EXPECT_FALSE(converted.errorCode().has_value());
    // A missing code is printed as null, and the message follows unchanged.
    EXPECT_EQ(converted.toString(),
              QStringLiteral("SharedPlaybackHttpException(400, null): HTTP connection failed: GET "
                             "/api/share/sessions/s/snapshot"));
}

} // namespace
} // namespace lirva::app::shared_playback
