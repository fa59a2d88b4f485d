/*
 * Checks how the error service turns failed HTTP calls into one of several results: quiet
 * completion, a mapped error, an unknown error, or a sign-in followed by an exception. Fakes stand
 * in for the sign-in dialog, the account token refresh and the error parser, and they count calls
 * or fail on request. One table covers the main handler by status, body and throw flag. The single
 * tests cover auth(), the separate handler for backend failures, the lifetime of a service during
 * a pending sign-in, and construction without texts.
 */
#include "app/l10n/custom_localization.h"
#include "app/services/reporting/error_service.h"
#include "app/services/reporting/reauthorization_exception.h"
#include "tests/support/run_task.h"
#include "tests/utils/log_capture.h"
#include "utils/logger_di.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"

#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

namespace lirva::app::services::reporting {
namespace {

// A type of its own, so that outcomeOf() can tell a parsed error from the raw runtime_error that
// went in.
class MappedHttpsException : public std::runtime_error {
public:
    MappedHttpsException() : std::runtime_error("mapped https failure") {}
};

// Attempts are counted before the gate or the throw, so failed and unfinished sign-ins count too.
// When a gate is set, its result is returned and `throws` and `succeeds` are ignored.
class FakeReauthorizer final : public MusicReauthorizer {
public:
    QCoro::Task<bool> authenticateAsync() override {
        ++calls;
        if (gate) {
            // The copy lives in the coroutine frame and shares its state with the original, so
            // completing `gate` from the test wakes this wait without the coroutine holding a
            // reference into the optional.
            const utils::SharedCompletion<bool> waitFor = *gate;
            co_return co_await waitFor.waitAsync();
        }
        if (throws) {
            throw std::runtime_error("dialog failed");
        }
        co_return succeeds;
    }
    void notifyAuthSuccess() override { ++successes; }
    std::optional<utils::SharedCompletion<bool>> gate;
    bool succeeds = true;
    bool throws = false;
    int calls = 0;
    int successes = 0;
};

class FakeRefresher final : public AccountTokenRefresher {
public:
    QCoro::Task<void> refreshTokenAsync() override {
        ++calls;
        if (throws) {
            throw std::runtime_error("sign-in failed");
        }
        co_return;
    }
    bool throws = false;
    int calls = 0;
};

// Classifies runtime errors as the network family; anything else is unknown.
class FakeParser final : public HttpsExceptionParser {
public:
    // An exception_ptr can't be inspected directly, so the error is rethrown and sorted by catch
    // clause. Rethrowing requires a non-null pointer. A null result tells the service that the
    // error has no known class.
    [[nodiscard]] std::exception_ptr parseError(const std::exception_ptr &error) const override {
        try {
            std::rethrow_exception(error);
        } catch (const std::runtime_error &) {
            return std::make_exception_ptr(MappedHttpsException());
        } catch (...) {
            return nullptr;
        }
    }
};

enum class Outcome {
    completes,
    mappedError,
    unknownError,
    retryAfterSignIn,
    signInFailed
};

// `isThrow` is passed to the handler. `classifiable` picks the error that goes with the response:
// a runtime_error the parser maps, or a logic_error it does not know. `authCalls` shows whether a
// sign-in was attempted, which the outcome alone does not tell in every case.
struct Case {
    const char *name;
    std::optional<HttpFailureResponse> response;
    bool isThrow;
    bool classifiable;
    Outcome expected;
    int authCalls;
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

// Without a body argument the response carries a null value, so a handler that reads the body has
// to cope with that.
HttpFailureResponse status(int code, toolkit::Value body = toolkit::Value()) {
    return HttpFailureResponse{code, std::move(body)};
}

// The code is text inside the first entry of an "errors" array. kOtherCode keeps the same shape
// and changes the code, so a differing result comes from the code and not from the structure.
const toolkit::Value kExpired = {
    {"errors", toolkit::Value::array({{{"code", "40015"}, {"title", "x"}}})}};
const toolkit::Value kOtherCode = {{"errors", toolkit::Value::array({{{"code", "40000"}}})}};

// `texts` is built from `catalogue`, so the catalogue must be declared first. The fixture must
// outlive the services made from it, since they work with its fakes and a pointer to its texts.
struct ErrorServiceFixture {
    ErrorServiceFixture() : catalogue(l10n::MessageCatalogue::TableSource{}), texts(catalogue) {}
    ErrorService make() {
        return ErrorService(reauth, refresher, parser, &texts,
                            utils::LoggerDi::logger(QStringLiteral("ErrorService")));
    }
    l10n::MessageCatalogue catalogue;
    l10n::CustomLocalization texts;
    FakeReauthorizer reauth;
    FakeRefresher refresher;
    FakeParser parser;
};

// Runs the handler to its end and translates whatever it throws into an Outcome. Successful and
// failed sign-ins raise the same exception type, so the message key separates them: "errorPlLoad"
// means try again, and another key counts as a failed sign-in. An exception of a type not listed
// here escapes and fails the test.
Outcome outcomeOf(ErrorService &service, const Case &c) {
    const std::exception_ptr error = c.classifiable
                                         ? std::make_exception_ptr(std::runtime_error("io"))
                                         : std::make_exception_ptr(std::logic_error("odd"));
    try {
        lirva::test::runTask(
            service.httpErrorHandlerAsync(c.response, error, QStringLiteral("trace"), c.isThrow));
        return Outcome::completes;
    } catch (const MappedHttpsException &) {
        return Outcome::mappedError;
    } catch (const ReauthorizationException &e) {
        return e.message().l10NKey() == QLatin1String("errorPlLoad") ? Outcome::retryAfterSignIn
                                                                     : Outcome::signInFailed;
    } catch (const services::network::UnknownHttpsException &e) {
        // The default message, the error itself and the handler's stack trace.
        EXPECT_EQ(e.stackTrace(), QStringLiteral("trace"));
        EXPECT_EQ(e.message().defaultValue(), QStringLiteral("Unknown error"));
        EXPECT_TRUE(e.underlinedError());
        return Outcome::unknownError;
    }
}

class HttpErrorHandlerTest : public ::testing::TestWithParam<Case> {};

TEST_P(HttpErrorHandlerTest, MapsResponses) {
    ErrorServiceFixture f;
    ErrorService service = f.make();
    EXPECT_EQ(outcomeOf(service, GetParam()), GetParam().expected);
    EXPECT_EQ(f.reauth.calls, GetParam().authCalls);
}

// The rows fix the order of the decisions. A 400 with code "40015" leads to a sign-in even when
// throwing is requested, while a 401 with that flag is mapped at once, with 0 sign-ins. A 400 with
// another code, a body that is not a map or an empty error list counts as an ordinary failure.
// Ordinary failures, including a missing response, complete quietly unless the flag is set, and
// then become a mapped or an unknown error.
INSTANTIATE_TEST_SUITE_P(
    Responses, HttpErrorHandlerTest,
    ::testing::Values(
        Case{"expired_code_400_reauthorises", status(400, kExpired), false, true,
             Outcome::retryAfterSignIn, 1},
        Case{"expired_code_400_even_when_throwing", status(400, kExpired), true, true,
             Outcome::retryAfterSignIn, 1},
        Case{"other_400_code_completes", status(400, kOtherCode), false, true, Outcome::completes,
             0},
        Case{"other_400_code_throws_mapped", status(400, kOtherCode), true, true,
             Outcome::mappedError, 0},
        Case{"400_body_not_a_map", status(400, toolkit::Value("40015")), false, true,
             Outcome::completes, 0},
        Case{"400_empty_errors", status(400, {{"errors", toolkit::Value::array()}}), true, true,
             Outcome::mappedError, 0},
        Case{"401_reauthorises", status(401), false, true, Outcome::retryAfterSignIn, 1},
        Case{"403_reauthorises", status(403), false, true, Outcome::retryAfterSignIn, 1},
        Case{"401_throwing_maps_at_once", status(401), true, true, Outcome::mappedError, 0},
        Case{"500_completes", status(500), false, true, Outcome::completes, 0},
        Case{"500_throwing_maps", status(500), true, true, Outcome::mappedError, 0},
        Case{"500_unclassifiable_is_unknown", status(500), true, false, Outcome::unknownError, 0},
        Case{"no_response_throwing", std::nullopt, true, true, Outcome::mappedError, 0},
        Case{"no_response_completes", std::nullopt, false, true, Outcome::completes, 0}));

// auth() has no normal return, hence the FAIL() after the call. A declined sign-in must also not
// be announced, so `successes` stays at 0.
TEST(ErrorServiceTest, FailedSignInGivesTheInvalidAuthText) {
    ErrorServiceFixture f;
    f.reauth.succeeds = false;
    ErrorService service = f.make();
    try {
        lirva::test::runTask(service.auth());
        FAIL() << "auth must always fail";
    } catch (const ReauthorizationException &e) {
        EXPECT_EQ(e.message().l10NKey(), QStringLiteral("invalidAuth"));
        EXPECT_EQ(e.message().defaultValue(), QStringLiteral("Login failed"));
    }
    EXPECT_EQ(f.reauth.successes, 0);
}

// Even a successful sign-in ends in an exception, because the request that led to it has not been
// repeated; the caller has to do that.
TEST(ErrorServiceTest, SuccessfulSignInIsAnnouncedThenAsksToRetry) {
    ErrorServiceFixture f;
    ErrorService service = f.make();
    EXPECT_THROW(lirva::test::runTask(service.auth()), ReauthorizationException);
    EXPECT_EQ(f.reauth.successes, 1);
}

// The dialog's own runtime_error must not come through. It is turned into the same "invalidAuth"
// result as a declined sign-in.
TEST(ErrorServiceTest, ASignInThatThrowsCountsAsFailed) {
    ErrorServiceFixture f;
    f.reauth.throws = true;
    ErrorService service = f.make();
    try {
        lirva::test::runTask(service.auth());
    } catch (const ReauthorizationException &e) {
        EXPECT_EQ(e.message().l10NKey(), QStringLiteral("invalidAuth"));
    }
}

// Of the four responses only 403 and 401 ask for a new token, which gives 2 calls; a 500 and a
// missing response leave the token alone.
TEST(ErrorServiceTest, BackendAuthFailuresFetchANewAccountToken) {
    ErrorServiceFixture f;
    ErrorService service = f.make();
    lirva::test::runTask(service.httpLirvaErrorHandlerAsync(status(403)));
    lirva::test::runTask(service.httpLirvaErrorHandlerAsync(status(401)));
    lirva::test::runTask(service.httpLirvaErrorHandlerAsync(status(500)));
    lirva::test::runTask(service.httpLirvaErrorHandlerAsync(std::nullopt));
    EXPECT_EQ(f.refresher.calls, 2);
}

// Unlike the main handler, this one reports a failed refresh in the log and returns normally. The
// entry must carry the text of the original exception, so the cause is not lost.
TEST(ErrorServiceTest, AFailedAccountTokenRefreshIsLoggedNotRaised) {
    const lirva::test::LogCapture logs;
    ErrorServiceFixture f;
    ErrorService service = f.make();
    f.refresher.throws = true;
    EXPECT_NO_THROW(lirva::test::runTask(service.httpLirvaErrorHandlerAsync(status(401))));
    EXPECT_EQ(f.refresher.calls, 1);

    const auto entries = logs.entriesOf(QStringLiteral("ErrorService"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].record.call, utils::LogCall::error);
    EXPECT_EQ(entries[0].record.message, QStringLiteral("account token refresh failed"));
    EXPECT_EQ(entries[0].record.errorText, QStringLiteral("sign-in failed"));
}

// Keeps a sign-in open with the gate, destroys the service that started it, and then lets the
// sign-in finish. The rest of the handler therefore may not use the service object itself, only
// what its coroutine keeps and the collaborators owned by the fixture.
TEST(ErrorServiceTest, ATemporaryServiceMayGoWhileTheSignInRuns) {
    ErrorServiceFixture f;
    f.reauth.gate.emplace();
    std::exception_ptr failure;
    bool done = false;
    // Everything is passed as a parameter and not captured, because parameters are stored in the
    // coroutine frame while captures belong to the lambda object. The two pointers refer to locals
    // declared outside the inner block, so they remain valid when the task resumes.
    auto watch = [](QCoro::Task<void> task, std::exception_ptr *out,
                    bool *finished) -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            *out = std::current_exception();
        }
        *finished = true;
    };
    {
        ErrorService temporary = f.make();
        // A 401 without the throw flag goes to the sign-in, where the gate suspends it; the error
        // pointer may be null because this path does not classify it.
        utils::spawn(watch(temporary.httpErrorHandlerAsync(status(401), nullptr, QString()),
                           &failure, &done));
    }
    EXPECT_FALSE(done);
    // Resumes the waiting chain within this call, which is why `done` can be checked on the next
    // line. The failure is set although the sign-in succeeded, since success also ends in the
    // exception that asks for a retry.
    f.reauth.gate->complete(true);
    ASSERT_TRUE(done);
    EXPECT_EQ(f.reauth.successes, 1);
    EXPECT_TRUE(failure != nullptr);
}

// The check happens in the constructor, so a service with null texts never comes into being and
// later calls need not test for it.
TEST(ErrorServiceTest, CannotBeMadeBeforeTheCatalogueIsLoaded) {
    ErrorServiceFixture f;
    EXPECT_THROW(ErrorService(f.reauth, f.refresher, f.parser, nullptr,
                              utils::LoggerDi::logger(QStringLiteral("ErrorService"))),
                 utils::LocalizationNotInitialized);
}

} // namespace
} // namespace lirva::app::services::reporting
