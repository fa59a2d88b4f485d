/*
 * Checks when the backend's version answer opens the update screen, in which form, and how often
 * the backend is asked. VersionHarness supplies the dependencies as closures that record into its
 * members, and its virtual clock holds the answer back until a test advances it by 300 ms. Checks
 * are started with spawn and not awaited, so a test can look at the state, ask again or destroy
 * the check while the answer is pending.
 */
#include "app/services/update/app_version_check.h"

#include "app/auth/lirva/auth_lirva_https_service.h"
#include "tests/support/recording_logger.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace lirva::app::services::update {
namespace {

using auth::lirva::VersionResponse;

struct VersionCase {
    const char *name;
    const char *answer;
    // "" for nothing opened, else "open" or "replace".
    const char *opened;
};

// The backend answers after 300 ms of the virtual clock.
struct VersionHarness {
    // Time moves just when a test calls advance(), so the backend's wait ends at an exact,
    // repeatable point.
    utils::VirtualScheduler scheduler;
    ::lirva::test::RecordingLogger logger;
    QStringList opened;
    int asks = 0;
    std::optional<QString> askedLanguage;
    std::optional<QString> languageCode;
    std::string answer;
    bool fail = false;

    // The check is returned as a prvalue and built straight in the caller's variable, with no
    // move.
    AppVersionCheck make() { return AppVersionCheck(deps()); }

    // The closures capture `this` and the logger is passed by address, so the harness must stay
    // where it is and outlive the closures. The language is read when the check asks for it, so a
    // test may set it after building the check.
    AppVersionCheckDeps deps() {
        AppVersionCheckDeps deps;
        deps.languageCode = [this]() { return languageCode; };
        deps.check = [this](std::optional<QString> language) -> QCoro::Task<VersionResponse> {
            // The closure goes with the check, which may go during the wait:
            // past it only the frame's own copy is read.
            VersionHarness *const harness = this;
            // Counted before the wait, so a test can tell that the request is under way without
            // moving the clock.
            ++harness->asks;
            harness->askedLanguage = language;
            co_await harness->scheduler.sleepAsync(300);
            if (harness->fail) {
                // Thrown after the wait, so a failure takes the same 300 ms as an answer and
                // reaches the check through the awaited task.
                throw std::runtime_error("backend unreachable");
            }
            co_return VersionResponse::fromMap(utils::Json::parse(harness->answer));
        };
        // Joins the kind of screen and the message in one string, with "-" for no message:
        // "open:New version" or "open:-".
        deps.open = [this](const std::optional<QString> &message) {
            opened << QStringLiteral("open:") + message.value_or(QStringLiteral("-"));
        };
        deps.openReplace = [this](const std::optional<QString> &message) {
            opened << QStringLiteral("replace:") + message.value_or(QStringLiteral("-"));
        };
        deps.logger = &logger;
        return deps;
    }
};

// The check goes (the app's scope closes) while it waits for the backend: the
// answer that comes later opens nothing and logs nothing, touching nothing of
// the gone check.
TEST(AppVersionCheckLifetime, AnAnswerAfterTheCheckWentActsOnNothing) {
    // Runs once with an answer that would open the replace screen and once with an exception, as
    // both paths resume after the check has gone.
    for (const bool fail : {false, true}) {
        VersionHarness harness;
        harness.answer = R"({"show":true,"replace":true,"message":"New version"})";
        harness.fail = fail;
        auto check = std::make_unique<AppVersionCheck>(harness.deps());
        utils::spawn(check->checkVersionAsync());
        // Makes sure the request is really waiting. Without this the test would also pass if the
        // check had never asked.
        ASSERT_EQ(harness.asks, 1);
        // Destroys the check together with the closures it holds; the harness stays alive for the
        // suspended backend coroutine.
        check.reset();
        harness.scheduler.advance(300);
        EXPECT_TRUE(harness.opened.isEmpty()) << fail;
        EXPECT_EQ(harness.logger.count(QStringLiteral("checkVersionAsync")), 0) << fail;
    }
}

class AppVersionCheckTable : public ::testing::TestWithParam<VersionCase> {};

// Stops at 299 ms to show that nothing opens early, then adds the last millisecond to let the
// answer in. The row's word becomes the recorded string: "replace" is expected as "replace:New
// version", and an empty word means no screen.
TEST_P(AppVersionCheckTable, OpensTheUpdateScreenOnlyWhenShownWithAReplaceFlag) {
    const VersionCase &c = GetParam();
    VersionHarness harness;
    harness.answer = c.answer;
    AppVersionCheck check = harness.make();
    utils::spawn(check.checkVersionAsync());
    harness.scheduler.advance(299);
    EXPECT_TRUE(harness.opened.isEmpty());
    harness.scheduler.advance(1);
    const QString expected = QString::fromLatin1(c.opened);
    if (expected.isEmpty()) {
        EXPECT_TRUE(harness.opened.isEmpty()) << harness.opened.join(u',').toStdString();
    } else {
        EXPECT_EQ(harness.opened, QStringList{expected + QStringLiteral(":New version")});
    }
}

// Two conditions must hold: `show` reads as true and `replace` is present and not null. For
// `show`, true, 1 and "TrUe" count, while 0, 2, "yes" and a missing key do not. The value of
// `replace` then picks the screen, false for "open" and true for "replace"; its absence is not the
// same as false.
INSTANTIATE_TEST_SUITE_P(
    Answers, AppVersionCheckTable,
    ::testing::Values(
        VersionCase{"ShowWithoutReplace", R"({"message": "New version", "show": true})", ""},
        VersionCase{"ShowPush", R"({"message": "New version", "show": true, "replace": false})",
                    "open"},
        VersionCase{"ShowReplace", R"({"message": "New version", "show": true, "replace": true})",
                    "replace"},
        VersionCase{"Hidden", R"({"message": "New version", "show": false, "replace": true})", ""},
        VersionCase{"NoShow", R"({"message": "New version", "replace": true})", ""},
        VersionCase{"ShowOne", R"({"message": "New version", "show": 1, "replace": false})",
                    "open"},
        VersionCase{"ShowTextAnyCase",
                    R"({"message": "New version", "show": "TrUe", "replace": "true"})", "replace"},
        VersionCase{"ShowZero", R"({"message": "New version", "show": 0, "replace": true})", ""},
        VersionCase{"ShowTwo", R"({"message": "New version", "show": 2, "replace": true})", ""},
        VersionCase{"ShowYes", R"({"message": "New version", "show": "yes", "replace": true})", ""},
        VersionCase{"ReplaceNull", R"({"message": "New version", "show": true, "replace": null})",
                    ""}),
    [](const ::testing::TestParamInfo<VersionCase> &info) { return std::string(info.param.name); });

// Asks three times: twice before the answer and once after it. The backend is reached once, so the
// guard must take effect when the check starts and not when the answer arrives. With no "message"
// in the answer, the screen gets an absent message and not an empty text.
TEST(AppVersionCheckTest, AsksOncePerProcessWithTheLanguageCodeAndNoMessageStaysAbsent) {
    VersionHarness harness;
    harness.languageCode = QStringLiteral("he");
    harness.answer = R"({"show": true, "replace": false})";
    AppVersionCheck check = harness.make();
    utils::spawn(check.checkVersionAsync());
    // A rebuilt root asks again while the first answer is still on its way.
    utils::spawn(check.checkVersionAsync());
    harness.scheduler.advance(300);
    utils::spawn(check.checkVersionAsync());
    harness.scheduler.advance(300);
    EXPECT_EQ(harness.asks, 1);
    EXPECT_EQ(harness.askedLanguage, QStringLiteral("he"));
    EXPECT_EQ(harness.opened, QStringList{QStringLiteral("open:-")});
}

// The harness leaves languageCode empty, and the check must pass that on as it is, without putting
// a default language in its place.
TEST(AppVersionCheckTest, WithoutALocaleTheLanguageIsAbsent) {
    VersionHarness harness;
    harness.answer = R"({"show": false})";
    AppVersionCheck check = harness.make();
    utils::spawn(check.checkVersionAsync());
    harness.scheduler.advance(300);
    EXPECT_EQ(harness.asks, 1);
    EXPECT_EQ(harness.askedLanguage, std::nullopt);
}

// The exception ends as one error record and opens no screen. A failure uses up the single attempt
// just as an answer does.
TEST(AppVersionCheckTest, AFailedCheckIsLoggedUnderAppAndNeverRetried) {
    VersionHarness harness;
    harness.fail = true;
    AppVersionCheck check = harness.make();
    utils::spawn(check.checkVersionAsync());
    harness.scheduler.advance(300);
    EXPECT_TRUE(harness.opened.isEmpty());
    ASSERT_EQ(harness.logger.records.size(), 1u);
    EXPECT_EQ(harness.logger.records[0].call, utils::LogCall::error);
    EXPECT_EQ(harness.logger.records[0].tag, QStringLiteral("App"));
    EXPECT_TRUE(harness.logger.records[0].errorText.contains(QStringLiteral("unreachable")));
    // The backend would now give an answer that opens the replace screen, so a retry would show up
    // both in `asks` and in `opened`.
    harness.fail = false;
    harness.answer = R"({"show": true, "replace": true})";
    utils::spawn(check.checkVersionAsync());
    harness.scheduler.advance(300);
    EXPECT_EQ(harness.asks, 1);
    EXPECT_TRUE(harness.opened.isEmpty());
}

} // namespace
} // namespace lirva::app::services::update
