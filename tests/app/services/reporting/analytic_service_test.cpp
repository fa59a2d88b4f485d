/*
 * Checks how the analytics service routes errors, events and log lines to its two recording
 * backends. Errors go to the crash log and, if the filter finds them unexpected, also to the issue
 * tracker. Events go to the analytics backend with their parameters turned into text and with
 * sensitive link parts replaced. Three tables hold the fixture, filter and event expectations in
 * plain rows, and the single tests cover the inactive service, absent values and the wording of
 * crash-log lines.
 */
#include "app/services/reporting/analytic_service.h"
#include "app/services/reporting/reauthorization_exception.h"
#include "recording_backends.h"
#include "tests/support/run_task.h"
#include "utils/logger_di.h"
#include "utils/spawn.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>

#include <gtest/gtest.h>

namespace lirva::app::services::reporting {
namespace {

// An error type of the network layer, which registers it with the filter.
class FakeHttpsException : public std::runtime_error {
public:
    FakeHttpsException() : std::runtime_error("https failure") {}
};

// Holds the backends the service reports into. Each test declares the fixture before the service
// made from it, so the service is destroyed first.
struct Fixture {
    // Registers the fake network error as an excluded type, as its real counterpart would be.
    // Without this the "registered_network_error" row would reach the issue tracker.
    Fixture() { filter.excludeType<FakeHttpsException>(QStringLiteral("https")); }
    AnalyticService make(bool active) {
        return AnalyticService(active, analytics, crashes, filter,
                               utils::LoggerDi::logger(QStringLiteral("serviceAnalytics")));
    }
    test::RecordingAnalytics analytics;
    test::RecordingCrashes crashes;
    ErrorFilter filter;
};

struct FilterCase {
    const char *name;
    // A factory and not a ready exception, so each run creates its own error. It may return a null
    // pointer, which stands for a report without an error object.
    std::function<std::exception_ptr()> error;
    QString stackTrace;
    bool toIssueTracker;
};

void PrintTo(const FilterCase &c, std::ostream *os) {
    *os << c.name;
}

class ErrorFilterTest : public ::testing::TestWithParam<FilterCase> {};

// The crash log must hold one entry in every row, whether or not the error is filtered. Only the
// captured list, which stands for the issue tracker, follows the expectation of the row.
TEST_P(ErrorFilterTest, CrashLogTakesAllIssueTrackerOnlyTheUnexpected) {
    Fixture f;
    AnalyticService service = f.make(true);
    lirva::test::runTask(service.errorAsync(GetParam().error(), GetParam().stackTrace, true));
    EXPECT_EQ(f.crashes.recorded.size(), 1U);
    EXPECT_EQ(f.crashes.captured.size(), GetParam().toIssueTracker ? 1U : 0U);
}

// E is named by the caller and Args are deduced. The arguments are taken by value and captured by
// copy, so the returned factory does not refer to the caller's variables and can run later; string
// literals decay to pointers, which stay valid.
template <typename E, typename... Args>
std::function<std::exception_ptr()> errorOf(Args... args) {
    return [=]() { return std::make_exception_ptr(E(args...)); };
}

// An error is kept from the issue tracker by its type or by its stack trace. The three trace rows
// throw the same plain runtime_error("x"), so the trace text alone decides: one through the HTTP
// handler or the sign-in is filtered, one through AlbumBloc is not. A missing error object counts
// as unexpected and is sent.
INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorFilterTest,
    ::testing::Values(
        FilterCase{"state_error", errorOf<std::logic_error>("bad state"), "", true},
        FilterCase{"registered_network_error", errorOf<FakeHttpsException>(), "", false},
        FilterCase{"file_system_error",
                   []() {
                       return std::make_exception_ptr(std::filesystem::filesystem_error(
                           "open", std::make_error_code(std::errc::no_such_file_or_directory)));
                   },
                   "", false},
        FilterCase{
            "after_reauthorisation",
            errorOf<ReauthorizationException>(utils::L10NMessage(QStringLiteral("Login failed"))),
            "", false},
        FilterCase{"trace_through_http_handler", errorOf<std::runtime_error>("x"),
                   "#3 ErrorService.httpErrorHandlerAsync (error_service.cpp)", false},
        FilterCase{"trace_through_sign_in_cpp_form", errorOf<std::runtime_error>("x"),
                   "#1 lirva::api::AuthProvider::authenticateAsync()", false},
        FilterCase{"unrelated_trace", errorOf<std::runtime_error>("x"), "#1 AlbumBloc::onLoad",
                   true},
        FilterCase{"no_error_object", []() { return std::exception_ptr(); }, "", true}));

// A logic_error is normally captured, as the "state_error" row shows, so the false argument alone
// keeps it out here. The crash log still receives it.
TEST(AnalyticServiceTest, SendOnlyFalseKeepsErrorsOutOfTheIssueTracker) {
    Fixture f;
    AnalyticService service = f.make(true);
    lirva::test::runTask(
        service.errorAsync(std::make_exception_ptr(std::logic_error("x")), {}, false));
    EXPECT_EQ(f.crashes.recorded.size(), 1U);
    EXPECT_TRUE(f.crashes.captured.empty());
}

// The captured list is not checked until after debugMessage(). Its size of exactly 1 then also
// shows that the earlier errorAsync() sent nothing to the issue tracker.
TEST(AnalyticServiceTest, InactiveDoesNothingButDebugMessageStillReports) {
    Fixture f;
    AnalyticService service = f.make(false);
    lirva::test::runTask(service.logEventAsync(QStringLiteral("x")));
    lirva::test::runTask(service.errorAsync(std::make_exception_ptr(std::logic_error("x")), {}));
    lirva::test::runTask(service.httpErrorAsync(QStringLiteral("GET /x")));
    lirva::test::runTask(service.authErrorAsync(toolkit::Value::object()));
    service.play();
    EXPECT_TRUE(f.analytics.events.empty());
    EXPECT_TRUE(f.crashes.recorded.empty());
    EXPECT_TRUE(f.crashes.lines.empty());

    service.debugMessage(toolkit::Value{{"meta", {{"account", "x"}}}});
    ASSERT_EQ(f.crashes.captured.size(), 1U);
    // Keys and nesting are kept while the string value "x" is replaced by its type, so the account
    // value does not leave in the report.
    EXPECT_EQ(f.crashes.captured[0].message, QStringLiteral(R"({"meta":{"account":"<string>"}})"));
}

TEST(AnalyticServiceTest, ActiveEnvironments) {
    EXPECT_TRUE(AnalyticService::isActiveEnvironment(QStringLiteral("release")));
    EXPECT_TRUE(AnalyticService::isActiveEnvironment(QStringLiteral("stage")));
    EXPECT_FALSE(AnalyticService::isActiveEnvironment(QStringLiteral("dev")));
    EXPECT_FALSE(AnalyticService::isActiveEnvironment(QStringLiteral("test")));
}

struct EventCase {
    const char *name;
    // Takes the service by reference, so the row calls it on the instance the test has made.
    std::function<void(AnalyticService &)> call;
    QString event;
    toolkit::Value parameters;
};

void PrintTo(const EventCase &c, std::ostream *os) {
    *os << c.name;
}

class EventTest : public ::testing::TestWithParam<EventCase> {};

// The event is read directly after the call, so it has to reach the backend before the call
// returns. Checking for exactly one event first keeps the index valid and catches events sent
// twice.
TEST_P(EventTest, SendsTheEventWithTextParameters) {
    Fixture f;
    AnalyticService service = f.make(true);
    GetParam().call(service);
    ASSERT_EQ(f.analytics.events.size(), 1U);
    EXPECT_EQ(f.analytics.events[0].name, GetParam().event);
    EXPECT_EQ(f.analytics.events[0].parameters, GetParam().parameters);
}

using S = AnalyticService &;
// An event without parameters is expected to carry an empty object, which is a different value
// from null.
const toolkit::Value kEmpty = toolkit::Value::object();

// Values arrive as text: true becomes "true" and -1 becomes "-1". Absent values follow two rules
// that must not be merged: an absent id or store is dropped, whereas pushTap and showPush send the
// text "null" in its place.
INSTANTIATE_TEST_SUITE_P(
    Events, EventTest,
    ::testing::Values(
        EventCase{"play", [](S s) { s.play(); }, "audio_play", kEmpty},
        EventCase{"seek", [](S s) { s.seekToAsync(); }, "audio_seekTo", kEmpty},
        EventCase{
            "album", [](S s) { s.openAlbum(QStringLiteral("1")); }, "album_tap", {{"id", "1"}}},
        EventCase{"absent_id_dropped", [](S s) { s.openAlbum(QString()); }, "album_tap", kEmpty},
        EventCase{"dislike",
                  [](S s) { s.disLike(QStringLiteral("US1")); },
                  "rating_disLike",
                  {{"isrc", "US1"}}},
        EventCase{"theme", [](S s) { s.themeChange(true); }, "setting_theme", {{"isDark", "true"}}},
        EventCase{"control", [](S s) { s.control(false); }, "setting_control", {{"show", "false"}}},
        EventCase{
            "review", [](S s) { s.review(QStringLiteral("like")); }, "review", {{"type", "like"}}},
        EventCase{"shared_playlist",
                  [](S s) { s.sharedOpenPlaylist(QStringLiteral("p"), QStringLiteral("us")); },
                  "shared_playlist",
                  {{"appleId", "p"}, {"store", "us"}}},
        EventCase{"shared_rating_absent_store",
                  [](S s) { s.sharedOpenRating(-1, QString()); },
                  "shared_rating",
                  {{"rating", "-1"}}},
        EventCase{"push_tap_redacted",
                  [](S s) { s.pushTap(QStringLiteral("https://lirva.app/s/SECRET")); },
                  "pushTap",
                  {{"link", "https://lirva.app/s/[REDACTED]"}}},
        EventCase{
            "push_tap_absent", [](S s) { s.pushTap(QString()); }, "pushTap", {{"link", "null"}}},
        EventCase{"show_push_absent",
                  [](S s) { s.showPush(QString()); },
                  "showPush",
                  {{"title", "null"}}},
        EventCase{"raw_nulls_dropped",
                  [](S s) {
                      // logEventAsync() returns a task while the row needs a void call, so the
                      // task is spawned. The null entry is dropped and the number 1 is sent as
                      // "1".
                      lirva::utils::spawn(s.logEventAsync(QStringLiteral("skip_ru"),
                                                          {{"value", nullptr}, {"n", 1}}));
                  },
                  "skip_ru",
                  {{"n", "1"}}}));

// Each of the five calls gets an absent value and must still produce an event, giving 5, without
// an exception ending in the guard. The inner block destroys the service before the handler is
// removed, so errors during its destruction are counted too. The handler refers to the local
// `uncaught`, so it has to be reset before this function returns.
TEST(AnalyticServiceTest, AbsentValuesNeverReachTheUncaughtErrorGuard) {
    int uncaught = 0;
    utils::setUncaughtErrorHandler(
        [&uncaught](std::exception_ptr, const QString &) { ++uncaught; });
    {
        Fixture f;
        AnalyticService service = f.make(true);
        service.openArtist(QString());
        service.sharedOpenSong(QString(), QString());
        service.store(QString());
        service.navigateToSource(QString());
        service.debugMessage(toolkit::Value());
        EXPECT_EQ(f.analytics.events.size(), 5U);
    }
    utils::setUncaughtErrorHandler({});
    EXPECT_EQ(uncaught, 0);
}

// One HTTP line and three auth lines make 4. The auth lines come in a fixed order whatever the
// input holds: the absent "error.description" is written as null, and the number 7 is written as
// text.
TEST(AnalyticServiceTest, AuthAndHttpLinesGoToTheCrashLog) {
    Fixture f;
    AnalyticService service = f.make(true);
    lirva::test::runTask(service.httpErrorAsync(QStringLiteral("GET /v1/me")));
    lirva::test::runTask(service.authErrorAsync(
        toolkit::Value{{"error.localizedDescription", "denied"}, {"error.debugDescription", 7}}));
    ASSERT_EQ(f.crashes.lines.size(), 4U);
    EXPECT_EQ(f.crashes.lines[0], QStringLiteral("http: GET /v1/me"));
    EXPECT_EQ(f.crashes.lines[1], QStringLiteral("auth localizedDescription: denied"));
    EXPECT_EQ(f.crashes.lines[2], QStringLiteral("auth description: null"));
    EXPECT_EQ(f.crashes.lines[3], QStringLiteral("auth debugDescription: 7"));
}

} // namespace
} // namespace lirva::app::services::reporting
