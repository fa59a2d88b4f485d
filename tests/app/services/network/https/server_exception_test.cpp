/*
 * Decodes JSON error bodies with JsonSync, hands the result to ServerException::fromMap and
 * compares what comes out with fixed texts. An empty optional stands for a body that yields no
 * error. The parameterised suite covers the forms a body can take, and the plain tests cover the
 * localisation key, the 404 check and the default message. The tests share no state, so their
 * order does not matter.
 */
#include "app/services/network/https/https_exception.h"

#include <gtest/gtest.h>

namespace lirva::app::services::network {
namespace {

struct ServerBodyCase {
    const char *name;
    const char *body;
    bool parsed;
    // Text before the semicolon, then the status, each joined to its partner by " - " when there
    // is one: "Not Found - No song; 404 - 40400". A side with no value prints as null, so an error
    // with a bare status gives "null; 429".
    const char *text;
    // In these rows just the flat form's top-level message shows up here; the nested forms give
    // "Unknown error null".
    const char *message;
};

class ServerExceptionBodyTest : public ::testing::TestWithParam<ServerBodyCase> {};

// The two texts are compared after a successful parse and not otherwise, which is why the rows
// with parsed = false leave them empty.
TEST_P(ServerExceptionBodyTest, ReadsEachErrorBodyForm) {
    const ServerBodyCase &body = GetParam();
    const std::optional<ServerException> parsed =
        ServerException::fromMap(utils::JsonSync::decode(std::string_view(body.body)));
    ASSERT_EQ(parsed.has_value(), body.parsed);
    if (parsed) {
        EXPECT_EQ(parsed->toString(), QString::fromUtf8(body.text));
        EXPECT_EQ(parsed->message().defaultValue(), QString::fromUtf8(body.message));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ServerExceptionBodyTest,
    ::testing::Values(
        ServerBodyCase{
            "ErrorsList",
            R"({"errors":[{"id":"a1","title":"Not Found","detail":"No song","status":404,"code":"40400"}]})",
            true, "Not Found - No song; 404 - 40400", "Unknown error null"},
        ServerBodyCase{"EmptyErrorsList", R"({"errors":[]})", false, "", ""},
        ServerBodyCase{"ErrorObject", R"({"error":{"message":"Bad token","status":401}})", true,
                       "Bad token; 401", "Unknown error null"},
        ServerBodyCase{"EmptyErrorObject", R"({"error":{}})", false, "", ""},
        ServerBodyCase{"Flat", R"({"message":"Too many requests","status":429})", true, "null; 429",
                       "Unknown error Too many requests"},
        ServerBodyCase{"FirstErrorNotAnObject", R"({"errors":["x"]})", true, "null; null",
                       "Unknown error null"}),
    [](const auto &info) { return std::string(info.param.name); });

// The message is an object here, not a string, and the body must still parse and keep the key.
TEST(ServerExceptionTest, ALocalisedMessageKeepsTheServersKey) {
    const std::optional<ServerException> parsed =
        ServerException::fromMap(utils::JsonSync::decode(std::string_view(
            R"({"message":{"text":"x"},"messageLocalization":{"key":"server_key"}})")));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->message().l10NKey(), QStringLiteral("server_key"));
}

TEST(ServerExceptionTest, Is404OnlyForATransportErrorWithThatStatus) {
    EXPECT_FALSE(NoDataToTransformException().is404());
    EXPECT_FALSE(HttpsException(std::nullopt, std::nullopt, {},
                                std::make_exception_ptr(std::runtime_error("x")))
                     .is404());
    EXPECT_EQ(HttpsException(std::nullopt).message().defaultValue(),
              QStringLiteral("Unknown error"));
}

} // namespace
} // namespace lirva::app::services::network
