// Every kind of error a feature may catch, and what the error panel and the
// error snack bar then show for it.
#include "app/services/errors/error_page_exception_parser.h"

#include "api/client/api_exception.h"
#include "app/services/http_service_base/http_service.h"
#include "app/services/network/https/https_exception.h"
#include "app/services/network/https/transport_error.h"
#include "tests/utils/log_capture.h"
#include "toolkit/method_call.h"
#include "utils/shared_completion.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace lirva::app::services::errors {
namespace {

using network::HttpsException;
using network::ServerException;

// The relation a case expects between the error passed in and the exception that comes back. The
// switch in the table test turns each value into its own checks.
enum class Outcome {
    // The very same in-house exception comes back.
    unchanged,
    // A new in-house exception with the shown text as its message.
    wrapped,
    // "Unknown error", the original kept as the cause.
    unknown,
    // The channel's error code as the message.
    platformCode,
};

// One row of the table: how to create the error, which outcome it must have and which text it must
// show. The text is compared only when it is not empty, so rows with an empty one test the outcome
// alone.
struct ParserCase {
    const char *name;
    std::function<ErrorObject()> make;
    Outcome outcome;
    // What a view shows (the catalogue is not loaded: default texts).
    QString shown;
};

// Turns a function that returns an exception by value into one that returns it as an ErrorObject.
// E has to be the exact type under test, because a derived object returned as its base would lose
// its derived part before make_exception_ptr stores it.
template <typename E>
std::function<ErrorObject()> thrown(std::function<E()> make) {
    // The lambda holds its own copy of make, because the table calls it long after this function
    // has ended.
    return [make]() -> ErrorObject { return std::make_exception_ptr(make()); };
}

ServerException notFoundBody() {
    return *ServerException::fromMap(utils::Json::parse(
        R"({"errors":[{"id":"1","title":"Not Found","detail":"No such album","status":"404","code":"40400"}]})"));
}

// Used twice: raw, where it must end as the unknown error, and as the cause inside a
// RequestCanceledException, which must pass through unchanged. The parser therefore has to judge
// the outer type and not the cause.
network::TransportError timeoutTransport() {
    return network::TransportError(network::TransportErrorKind::connectionTimeout, {}, std::nullopt,
                                   QStringLiteral("connection timed out"));
}

// Exceptions of the in-house family pass through as they are, whereas foreign ones are converted.
// Errors that are no exceptions depend on their kind and text: a QString is shown as written, even
// "Error 42", while an ErrorValue with the text "SomeERROR" becomes the unknown error and one with
// "{a: 1}" is shown as written.
const std::vector<ParserCase> &parserCases() {
    static const std::vector<ParserCase> cases = {
        // The network layer's family: shown as they are.
        {"https_with_server_body",
         thrown<HttpsException>([] { return HttpsException(notFoundBody()); }), Outcome::unchanged,
         QString()},
        {"https_without_body", thrown<HttpsException>([] { return HttpsException(std::nullopt); }),
         Outcome::unchanged, QStringLiteral("Unknown error")},
        {"unexpected_response", thrown<network::UnexpectedResponseException>([] {
             return network::UnexpectedResponseException();
         }),
         Outcome::unchanged, QString()},
        {"no_data_to_transform", thrown<network::NoDataToTransformException>([] {
             return network::NoDataToTransformException();
         }),
         Outcome::unchanged, QString()},
        {"response_transform", thrown<network::ResponseTransformException>([] {
             return network::ResponseTransformException();
         }),
         Outcome::unchanged, QString()},
        {"request_canceled", thrown<network::RequestCanceledException>([] {
             return network::RequestCanceledException(std::make_exception_ptr(timeoutTransport()),
                                                      {});
         }),
         Outcome::unchanged, QString()},
        {"unexpected_bearer", thrown<network::UnexpectedBearerFormatException>([] {
             return network::UnexpectedBearerFormatException();
         }),
         Outcome::unchanged, QString()},
        {"unknown_https", thrown<network::UnknownHttpsException>([] {
             return network::UnknownHttpsException(std::make_exception_ptr(std::runtime_error("x")),
                                                   {});
         }),
         Outcome::unchanged, QString()},
        {"coalesced_timeout", thrown<network::CoalescedRequestTimeoutException>([] {
             return network::CoalescedRequestTimeoutException();
         }),
         Outcome::unchanged, QString()},
        {"server_body_alone", thrown<ServerException>(notFoundBody), Outcome::unchanged, QString()},
        {"legacy_http", thrown<http_service_base::LegacyHttpException>([] {
             return http_service_base::LegacyHttpException();
         }),
         Outcome::unchanged, QString()},
        // A transport error that escaped the pipeline's mapping.
        {"raw_transport_error", thrown<network::TransportError>(timeoutTransport), Outcome::unknown,
         QStringLiteral("Unknown error")},
        {"bounded_wait_timeout",
         thrown<utils::TimeoutError>([] { return utils::TimeoutError("channel_timeout"); }),
         Outcome::unknown, QStringLiteral("Unknown error")},
        // The generated backend client.
        {"api_client", thrown<api::client::ApiException>([] {
             return api::client::ApiException(404, QStringLiteral("Not Found"));
         }),
         Outcome::wrapped, QStringLiteral("Not Found")},
        // Native channels.
        {"platform_error", thrown<toolkit::PlatformException>([] {
             // With both a code and a readable message present, the code is what must be shown.
             return toolkit::PlatformException(QStringLiteral("queue_prepare_failed"),
                                               QStringLiteral("the queue could not be prepared"));
         }),
         Outcome::platformCode, QStringLiteral("queue_prepare_failed")},
        {"channel_timeout", thrown<toolkit::PlatformException>([] {
             return toolkit::PlatformException(QStringLiteral("channel_timeout"), std::nullopt);
         }),
         Outcome::platformCode, QStringLiteral("channel_timeout")},
        {"missing_plugin", thrown<toolkit::MissingPluginException>([] {
             // Neither the channel name nor the method may reach the user, so this one ends as the
             // unknown error, unlike a PlatformException.
             return toolkit::MissingPluginException(QStringLiteral("app.lirva/music"),
                                                    QStringLiteral("play"));
         }),
         Outcome::unknown, QStringLiteral("Unknown error")},
        // In-house exceptions of other modules.
        {"in_house_unknown",
         thrown<utils::UnknownException>([] { return utils::UnknownException(); }),
         Outcome::unchanged, QStringLiteral("Unknown error")},
        {"in_house_message", thrown<utils::BaseException>([] {
             return utils::BaseException(utils::L10NMessage::defaultOnly(QStringLiteral("Nope")));
         }),
         Outcome::unchanged, QStringLiteral("Nope")},
        // Anything else.
        {"runtime_error", thrown<std::runtime_error>([] { return std::runtime_error("boom"); }),
         Outcome::unknown, QStringLiteral("Unknown error")},
        {"thrown_int", []() -> ErrorObject { return std::make_exception_ptr(42); },
         Outcome::unknown, QStringLiteral("Unknown error")},
        {"nothing", []() -> ErrorObject { return std::exception_ptr(); }, Outcome::unknown,
         QStringLiteral("Unknown error")},
        {"text", []() -> ErrorObject { return QStringLiteral("timeout"); }, Outcome::wrapped,
         QStringLiteral("timeout")},
        {"text_saying_error", []() -> ErrorObject { return QStringLiteral("Error 42"); },
         Outcome::wrapped, QStringLiteral("Error 42")},
        {"value_saying_error",
         []() -> ErrorObject { return ErrorValue{QStringLiteral("SomeERROR")}; }, Outcome::unknown,
         QStringLiteral("Unknown error")},
        {"plain_value", []() -> ErrorObject { return ErrorValue{QStringLiteral("{a: 1}")}; },
         Outcome::wrapped, QStringLiteral("{a: 1}")},
    };
    return cases;
}

class ParserTable : public ::testing::TestWithParam<ParserCase> {};

// Parses one error and rethrows the result, because an exception_ptr can only be inspected by
// catching it. Catching a reference to BaseException proves that the result belongs to the
// in-house family and keeps its dynamic type for the casts in the switch.
TEST_P(ParserTable, GivesAnInHouseExceptionWithTheTextToShow) {
    test::LogCapture logs;
    const ParserCase &c = GetParam();
    // Created once and kept: two exception_ptr compare equal only when they refer to the same
    // exception object, so a second make() would break the identity checks.
    const ErrorObject object = c.make();
    const ErrorPageExceptionParser parser;
    const std::exception_ptr parsed = parser.parseObject(object);
    ASSERT_TRUE(parsed);
    // Null for text and plain values, which have no exception behind them. In the "nothing" case
    // it is not null but points to an empty exception_ptr.
    const auto *original = std::get_if<std::exception_ptr>(&object);
    try {
        std::rethrow_exception(parsed);
    } catch (const utils::BaseException &shown) {
        switch (c.outcome) {
        case Outcome::unchanged:
            ASSERT_NE(original, nullptr);
            EXPECT_EQ(parsed, *original);
            break;
        case Outcome::wrapped:
            // Text has no original to compare with; an exception must have come back as a
            // different object.
            EXPECT_TRUE(original == nullptr || parsed != *original);
            EXPECT_EQ(dynamic_cast<const utils::UnknownException *>(&shown), nullptr);
            break;
        case Outcome::unknown: {
            EXPECT_NE(dynamic_cast<const utils::UnknownException *>(&shown), nullptr);
            // Two conditions, because the pointer may be null (a plain value) or may point to an
            // empty exception_ptr ("nothing"); in neither case is there a cause to compare.
            if (original != nullptr && *original) {
                EXPECT_EQ(shown.underlinedError(), *original);
            }
            break;
        }
        case Outcome::platformCode: {
            const auto *platform = dynamic_cast<const CodePlatformException *>(&shown);
            ASSERT_NE(platform, nullptr);
            EXPECT_EQ(platform->code(), c.shown);
            EXPECT_EQ(shown.underlinedError(), *original);
            break;
        }
        }
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(shown.message().value(), c.shown);
        }
    } catch (...) {
        // Reached when the result lies outside the BaseException family, where a caller that
        // catches only that family would miss it.
        ADD_FAILURE() << "not an in-house exception";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ParserTable, ::testing::ValuesIn(parserCases()),
                         [](const ::testing::TestParamInfo<ParserCase> &info) {
                             // GoogleTest builds the test's name from this, so the names must be
                             // unique in the table and may hold only letters, digits and
                             // underscores.
                             return std::string(info.param.name);
                         });

TEST(ErrorPageExceptionParserTest, TheApiClientErrorKeepsItselfAsTheCause) {
    const ErrorPageExceptionParser parser;
    const auto client = std::make_exception_ptr(
        api::client::ApiException(500, QStringLiteral("Server error"), {}, QStringLiteral("#0")));
    try {
        std::rethrow_exception(parser.parseObject(client));
    } catch (const utils::BaseException &shown) {
        // The cause has to be the very exception passed in, and the stack trace text given to the
        // ApiException has to survive the wrapping.
        EXPECT_EQ(shown.underlinedError(), client);
        EXPECT_EQ(shown.stackTrace(), QStringLiteral("#0"));
        EXPECT_FALSE(shown.message().useDefault());
    }
}

// A subtype of the channel error is not the plain channel error the code
// conversion is for.
class NamedPlatformException final : public toolkit::PlatformException {
public:
    NamedPlatformException() : toolkit::PlatformException(QStringLiteral("sub"), std::nullopt) {}
};

// The code "sub" must not be shown: a conversion that accepted every class derived from
// PlatformException would give it as the text. The exact type decides, and the subtype ends as the
// unknown error.
TEST(ErrorPageExceptionParserTest, OnlyThePlainChannelErrorBecomesItsCode) {
    test::LogCapture logs;
    const ErrorPageExceptionParser parser;
    const std::exception_ptr parsed =
        parser.parseError(std::make_exception_ptr(NamedPlatformException()));
    EXPECT_EQ(utils::BaseException::userMessageOf(parsed).value(), QStringLiteral("Unknown error"));
    // Whoever reads the log learns what it was.
    EXPECT_FALSE(logs.entriesOf(QStringLiteral("flowError")).empty());
}

} // namespace
} // namespace lirva::app::services::errors
