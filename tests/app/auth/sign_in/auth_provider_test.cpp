/*
 * Drives the Apple Music sign-in of an auth provider through scripted hosts and a scripted music
 * service, and checks the stored account, the error thrown, and how often and when the host was
 * asked. A test builds its own rig, picks a host or a peer, scripts the replies, then calls
 * makeProvider and drives the provider's coroutines to their end. Failures are caught as exception
 * pointers, so that one test can examine both the error and the state left behind. Time is read
 * from the rig's scheduler, which lets cycles of many polls be measured exactly. Tables cover the
 * outcomes that differ in data alone.
 */
#include "app/auth/sign_in/apple_connect_exception.h"
#include "tests/app/auth/sign_in/sign_in_rig.h"

#include <gtest/gtest.h>

namespace lirva::app::auth::sign_in {
namespace {

using rig::AuthorizationStatus;
using rig::SignInHostMode;
using rig::SignInRig;
using toolkit::Value;

// Works by throwing the stored error again and catching it by type. An error of another type
// escapes and fails the test, so the call also asserts the type. The pointer must not be null,
// which is why callers check it with ASSERT_TRUE first.
AppleMusicConnectionIssue authProviderIssueOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppleConnectException &failure) {
        return failure.issue();
    }
}

// Prefers the message a BaseException carries and falls back to what() for other standard
// exceptions, so errors such as "No element" can be compared in the same way. Needs a non-null
// pointer too.
QString authProviderMessageOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const utils::BaseException &failure) {
        return failure.message().value();
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    }
}

// Returns null when run() ends normally, so a null result means that nothing was thrown. The value
// the run produced is lost unless the lambda stores it through a captured reference.
std::exception_ptr authProviderFailure(const std::function<void()> &run) {
    try {
        run();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The authorisation table: each way the host's token flow can end, through
// the real host dispatcher.
struct AuthTableCase {
    // Becomes the suffix of the test's name, so it must be unique within the table and hold only
    // letters, digits and underscores.
    const char *name;
    SignInHostMode mode;
    // The storefront lookup refuses the first token (403).
    bool refuseFirstToken;
    // Matters only together with refuseFirstToken, since the second token is fetched after the
    // first was refused.
    bool refuseRenewedToken;
    bool signedIn;
    // Without a value the issue is not compared. That holds for the rows that sign in and for
    // refusedTwice, whose error is checked only for having been thrown.
    std::optional<AppleMusicConnectionIssue> issue;
    // A fragment looked for inside the error's message, not the whole text.
    const char *message;
    // The expected number of fetchUserToken calls, which includes the call that renews a refused
    // token: a refused and then refreshed sign-in has 2 fetches and 1 renewal.
    int fetches;
    int renewals;
};

class AuthProviderTableTest : public ::testing::TestWithParam<AuthTableCase> {};

TEST_P(AuthProviderTableTest, SignsInOrFailsWithTheIssueThatHelps) {
    const AuthTableCase &c = GetParam();
    SignInRig rig;
    rig.useHost(c.mode);
    // The reply depends on the token in the header, not on the number of the request, so retries
    // with the same token get the same answer. In refusedThenRefreshed, user-token-1 gets the 403,
    // the renewal yields user-token-2, and that one gets the storefront.
    rig.music.route(
        QStringLiteral("/v1/me/storefront"), [&c](const test::ScriptedRequest &request) {
            const QByteArray token = request.header("music-user-token");
            if ((token == "user-token-1" && c.refuseFirstToken) ||
                (token == "user-token-2" && c.refuseRenewedToken)) {
                return test::ScriptedReply::json(403, R"({"errors":[{"status":"403"}]})");
            }
            return test::ScriptedReply::json(
                200, R"({"data":[{"id":"us","type":"storefronts","attributes":{"name":"USA"}}]})");
        });
    rig.makeProvider();
    // Stays false when the sign-in throws, so the comparison below holds for failing rows as well.
    bool signedIn = false;
    const std::exception_ptr failure = authProviderFailure(
        [&rig, &signedIn]() { signedIn = rig.drive(rig.provider->authenticateAsync(), 10); });

    EXPECT_EQ(signedIn, c.signedIn);
    EXPECT_EQ(rig.host->count(QStringLiteral("fetchUserToken")), c.fetches);
    EXPECT_EQ(rig.host->authorization.record->renewals, c.renewals);
    if (c.signedIn) {
        ASSERT_FALSE(failure);
        const AuthModel &model = rig.store->current();
        // After a renewal the new token must have replaced the refused one in the store.
        EXPECT_EQ(model.userToken,
                  c.renewals > 0 ? QStringLiteral("user-token-2") : QStringLiteral("user-token-1"));
        ASSERT_TRUE(model.storeFront);
        EXPECT_EQ(model.storeFront->id, QStringLiteral("us"));
        ASSERT_TRUE(model.selectedStoreFront);
        EXPECT_EQ(model.selectedStoreFront->id, QStringLiteral("us"));
        EXPECT_TRUE(model.accountId.has_value());
        EXPECT_EQ(rig.signedIn, 1);
        // Leaves before the checks for failed sign-ins, which need an error to look into.
        return;
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(rig.signedIn, 0);
    EXPECT_FALSE(rig.store->current().isSignedIn());
    if (c.issue) {
        EXPECT_EQ(authProviderIssueOf(failure), *c.issue);
    }
    EXPECT_TRUE(authProviderMessageOf(failure).contains(QString::fromUtf8(c.message)))
        << authProviderMessageOf(failure).toStdString();
}

// Denied and restricted end in the first cycle, hence one fetch. A missing subscription gets a
// second cycle and a silent host a third, and the fetch counts of 2 and 3 tell these apart.
INSTANTIATE_TEST_SUITE_P(
    AuthProvider, AuthProviderTableTest,
    ::testing::Values(
        AuthTableCase{"granted", SignInHostMode::granted, false, false, true, std::nullopt, "", 1,
                      0},
        AuthTableCase{"denied", SignInHostMode::denied, false, false, false,
                      AppleMusicConnectionIssue::permissionDenied, "privacy settings", 1, 0},
        AuthTableCase{"restricted", SignInHostMode::restricted, false, false, false,
                      AppleMusicConnectionIssue::restricted, "currently restricted", 1, 0},
        // Forgiven once: the second cycle asks again and gets the same.
        AuthTableCase{"subscriptionMissing", SignInHostMode::noSubscription, false, false, false,
                      AppleMusicConnectionIssue::subscription, "you need an Apple Music", 2, 0},
        // Every cycle's flow times out after a minute; the third cycle's
        // report ends the sign-in.
        AuthTableCase{"neverAnswers", SignInHostMode::neverAnswers, false, false, false,
                      AppleMusicConnectionIssue::unknown, "2: The music service did not answer", 3,
                      0},
        AuthTableCase{"refusedThenRefreshed", SignInHostMode::granted, true, false, true,
                      std::nullopt, "", 2, 1},
        // A second 403 is not refreshed again.
        AuthTableCase{"refusedTwice", SignInHostMode::granted, true, true, false, std::nullopt, "",
                      2, 1}),
    [](const ::testing::TestParamInfo<AuthTableCase> &info) { return info.param.name; });

// The renewal prompt after a refused token, closed or refused: the refresh
// ends at the host's report, not after its 100 polls of a second.
struct AuthRenewalCase {
    const char *name;
    // What the host reports once the renewal prompt has been answered. The first authorisation is
    // still granted; otherwise no token would exist to be refused.
    AuthorizationStatus answer;
    AppleMusicConnectionIssue issue;
    const char *message;
};

class AuthProviderRenewalTest : public ::testing::TestWithParam<AuthRenewalCase> {};

TEST_P(AuthProviderRenewalTest, AnAnsweredRenewalPromptEndsTheRefreshAtOnce) {
    const AuthRenewalCase &c = GetParam();
    SignInRig rig;
    rig.useHost(SignInHostMode::granted);
    rig.host->authorization.renewalAnswer = c.answer;
    // Refuses whatever token is sent, so the sign-in can't succeed and must go through the
    // renewal.
    rig.music.route(QStringLiteral("/v1/me/storefront"), [](const test::ScriptedRequest &) {
        return test::ScriptedReply::json(403, R"({"errors":[{"status":"403"}]})");
    });
    rig.makeProvider();
    // Read on the rig's scheduler, so the elapsed time below counts the provider's own waits and
    // does not depend on the speed of the machine.
    const qint64 start = rig.scheduler.monotonicMs();
    const std::exception_ptr failure =
        authProviderFailure([&rig]() { (void)rig.drive(rig.provider->authenticateAsync(), 10); });
    const qint64 elapsed = rig.scheduler.monotonicMs() - start;

    ASSERT_TRUE(failure);
    EXPECT_EQ(authProviderIssueOf(failure), c.issue);
    EXPECT_TRUE(authProviderMessageOf(failure).contains(QString::fromUtf8(c.message)))
        << authProviderMessageOf(failure).toStdString();
    EXPECT_EQ(rig.host->authorization.record->renewals, 1);
    // One fetch for the token that was refused and one for the renewal. A third would mean that
    // the provider began another cycle after the answer.
    EXPECT_EQ(rig.host->count(QStringLiteral("fetchUserToken")), 2);
    // The warm-up (1111 ms), the storefront lookup with its retry pauses
    // and one poll of the refresh (1000 ms): under 5 s, where polling on
    // after the answer took over 100 s.
    EXPECT_LE(elapsed, 5'000);
    EXPECT_FALSE(rig.store->current().isSignedIn());
}

INSTANTIATE_TEST_SUITE_P(
    AuthProvider, AuthProviderRenewalTest,
    ::testing::Values(AuthRenewalCase{"cancelled", AuthorizationStatus::NotDetermined,
                                      AppleMusicConnectionIssue::unknown,
                                      "Unable to refresh Apple Music authorization"},
                      AuthRenewalCase{"denied", AuthorizationStatus::Denied,
                                      AppleMusicConnectionIssue::permissionDenied,
                                      "privacy settings"}),
    [](const ::testing::TestParamInfo<AuthRenewalCase> &info) { return info.param.name; });

// The three polling cycles against the scriptable host, on the virtual clock.
class AuthProviderCyclesTest : public ::testing::Test {
protected:
    // The script captures this and reads the members at each call, so a test can set fetchAnswer,
    // tokenAtPoll or reportAt after the fixture was built. The start time is taken last, which
    // makes the recorded times relative to the moment the test body begins.
    AuthProviderCyclesTest() {
        rig.usePeer();
        rig.serveStorefront();
        rig.peer->scripted = [this](const toolkit::MethodCall &call) -> std::optional<Value> {
            const qint64 now = rig.scheduler.monotonicMs() - start;
            if (call.method == QLatin1String("fetchUserToken")) {
                fetchTimes.push_back(now);
                // A null answer means the host has no token yet, and the provider goes on to poll
                // for one.
                return fetchAnswer ? Value(fetchAnswer->toStdString()) : Value(nullptr);
            }
            if (call.method == QLatin1String("tryGetUserToken")) {
                // Counted across all cycles without a reset, so tokenAtPoll is a position in the
                // whole sign-in and not within one cycle.
                ++polls;
                if (tokenAtPoll && polls >= *tokenAtPoll) {
                    return Value("polled-token");
                }
                return Value(nullptr);
            }
            if (call.method == QLatin1String("getLoginRes")) {
                // Counts each time the provider asks for a report, including the times it gets an
                // empty object back. With no token in sight there is one such question per poll.
                ++reports;
                if (reportAt && reportAt(reports)) {
                    return Value{{"error", reportError.toStdString()}, {"error.code", 5}};
                }
                return Value::object();
            }
            // No value means that the script has no answer for this method, which differs from
            // Value(nullptr), an answer that is null.
            return std::nullopt;
        };
        rig.makeProvider();
        start = rig.scheduler.monotonicMs();
    }

    SignInRig rig;
    qint64 start = 0;
    std::optional<QString> fetchAnswer;
    // From this poll on, counted from 1, the token is handed out. Without a value polling finds
    // nothing.
    std::optional<int> tokenAtPoll;
    // Gets the running number of the question, starting at 1, and decides whether it is answered
    // with an error. Left unset, no error is reported.
    std::function<bool(int)> reportAt;
    QString reportError = QStringLiteral("Something failed");
    // One entry per fetchUserToken call. Within a single sign-in of these tests its size is the
    // number of cycles begun.
    std::vector<qint64> fetchTimes;
    int polls = 0;
    int reports = 0;
};

TEST_F(AuthProviderCyclesTest, WithoutAnyAnswerPolls100Then400Then900TimesThenSignsOut) {
    const std::exception_ptr failure =
        authProviderFailure([this]() { (void)rig.drive(rig.provider->authenticateAsync(), 1); });
    ASSERT_TRUE(failure);
    // With no report from the host to quote, the error carries the general text of the catalogue.
    EXPECT_EQ(authProviderMessageOf(failure), rig.texts.authError());
    ASSERT_EQ(fetchTimes.size(), 3U);
    // 100 + 400 + 900 polls. The length of the third cycle is proved by this total alone, since no
    // fetch follows to mark its end.
    EXPECT_EQ(polls, 1400);
    EXPECT_EQ(rig.peer->count(QStringLiteral("getLoginRes")), 1400);
    // The first attempt of the process waits 1111 ms; each poll 100 ms.
    EXPECT_GE(fetchTimes[0], 1111);
    EXPECT_LE(fetchTimes[0], 1111 + 5);
    EXPECT_GE(fetchTimes[1] - fetchTimes[0], 10'000);
    // The upper bounds allow one millisecond of overrun per poll: 100 for the 100 polls of the
    // first cycle, 400 for the 400 of the second.
    EXPECT_LE(fetchTimes[1] - fetchTimes[0], 10'000 + 100);
    EXPECT_GE(fetchTimes[2] - fetchTimes[1], 40'000);
    EXPECT_LE(fetchTimes[2] - fetchTimes[1], 40'000 + 400);
    EXPECT_FALSE(rig.store->current().isSignedIn());
    EXPECT_EQ(rig.signedIn, 0);
}

TEST_F(AuthProviderCyclesTest, ATokenPolledInTheFirstCycleEndsThePolling) {
    // Half-way through the first cycle's 100 polls, so one fetch and exactly 50 polls show that
    // nothing ran on after the token came.
    tokenAtPoll = 50;
    EXPECT_TRUE(rig.drive(rig.provider->authenticateAsync(), 1));
    EXPECT_EQ(fetchTimes.size(), 1U);
    EXPECT_EQ(polls, 50);
    EXPECT_EQ(rig.store->current().userToken, QStringLiteral("polled-token"));
    EXPECT_EQ(rig.signedIn, 1);
}

TEST_F(AuthProviderCyclesTest, ATokenInTheFetchAnswerSkipsThePollingAndASecondSignInSkipsTheWait) {
    fetchAnswer = QStringLiteral("at-once");
    EXPECT_TRUE(rig.drive(rig.provider->authenticateAsync(), 1));
    EXPECT_EQ(polls, 0);
    // Taken relative to start like the entries of fetchTimes, so that the two can be subtracted
    // below.
    const qint64 second = rig.scheduler.monotonicMs() - start;
    EXPECT_TRUE(rig.drive(rig.provider->authenticateAsync(), 1));
    ASSERT_EQ(fetchTimes.size(), 2U);
    EXPECT_GE(fetchTimes[0], 1111);
    // No warm-up the second time.
    EXPECT_LE(fetchTimes[1] - second, 5);
}

TEST_F(AuthProviderCyclesTest, OneReportIsForgivenTheSecondEndsTheSignIn) {
    // The numbering runs on across cycles. Report 3 falls in the first cycle and is forgiven;
    // report 10 is then the seventh question of the second cycle and ends the sign-in.
    reportAt = [](int report) { return report == 3 || report == 10; };
    const std::exception_ptr failure =
        authProviderFailure([this]() { (void)rig.drive(rig.provider->authenticateAsync(), 1); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(authProviderIssueOf(failure), AppleMusicConnectionIssue::unknown);
    EXPECT_EQ(authProviderMessageOf(failure), QStringLiteral("5: Something failed"));
    // The report of poll 3 started the second cycle at once.
    ASSERT_EQ(fetchTimes.size(), 2U);
    EXPECT_LE(fetchTimes[1] - fetchTimes[0], 3 * 100 + 5);
    // The forgiven report is logged as well as the one that ends the sign-in.
    EXPECT_EQ(rig.events.count(QStringLiteral("error_auth auth_apple_error")), 2);
    EXPECT_EQ(rig.provider->lastAppleMusicErrorCode(), QStringLiteral("5"));
}

TEST_F(AuthProviderCyclesTest, InTheThirdCycleTheFirstReportEndsTheSignIn) {
    // Nothing is reported until the third cycle (after 500 polls).
    reportAt = [](int report) { return report > 500; };
    const std::exception_ptr failure =
        authProviderFailure([this]() { (void)rig.drive(rig.provider->authenticateAsync(), 10); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(fetchTimes.size(), 3U);
    EXPECT_EQ(reports, 501);
}

TEST_F(AuthProviderCyclesTest, ADeniedReportEndsTheFirstCycle) {
    // The script still sends code 5 with this text, so the denial is recognised by the error text
    // and not by the code. Unlike other reports it gets no second cycle.
    reportError = QStringLiteral("SKCloudServiceAuthorizationStatusDenied");
    reportAt = [](int report) { return report == 1; };
    const std::exception_ptr failure =
        authProviderFailure([this]() { (void)rig.drive(rig.provider->authenticateAsync(), 1); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(authProviderIssueOf(failure), AppleMusicConnectionIssue::permissionDenied);
    EXPECT_EQ(fetchTimes.size(), 1U);
}

// Uses its own script because the fixture above has already built its provider with the usual
// interval of 100 ms.
TEST(AuthProviderTestEnvironment, PollsEveryMillisecond) {
    SignInRig rig;
    rig.usePeer();
    rig.serveStorefront();
    int polls = 0;
    qint64 lastPoll = 0;
    rig.peer->scripted = [&polls, &lastPoll,
                          &rig](const toolkit::MethodCall &call) -> std::optional<Value> {
        if (call.method == QLatin1String("tryGetUserToken")) {
            lastPoll = rig.scheduler.monotonicMs();
            // The token comes at the last of the first cycle's 100 polls, so the test spans a
            // whole cycle without starting a second one.
            return ++polls == 100 ? Value("t") : Value(nullptr);
        }
        if (call.method == QLatin1String("getLoginRes")) {
            return Value::object();
        }
        return std::nullopt;
    };
    // The argument selects the one-millisecond interval. With the usual interval the last poll
    // would come at about 1111 + 10000 ms instead of 1211.
    rig.makeProvider(true);
    const qint64 start = rig.scheduler.monotonicMs();
    EXPECT_TRUE(rig.drive(rig.provider->authenticateAsync(), 1));
    // The warm-up, then 100 polls a millisecond apart.
    EXPECT_EQ(polls, 100);
    EXPECT_GE(lastPoll - start, 1111 + 100);
    EXPECT_LE(lastPoll - start, 1111 + 100 + 20);
}

TEST(AuthProviderSilent, SignsInWithoutAPromptAndSavesTheRecord) {
    SignInRig rig;
    rig.useHost(SignInHostMode::granted);
    rig.serveStorefront(QStringLiteral("de"));
    rig.makeProvider();
    EXPECT_TRUE(rig.drive(rig.provider->authenticateSilentlyAsync(), 10));
    EXPECT_EQ(rig.host->count(QStringLiteral("fetchUserTokenSilently")), 1);
    // The silent path has its own host method. A call to the ordinary one could put a prompt
    // before the user.
    EXPECT_EQ(rig.host->count(QStringLiteral("fetchUserToken")), 0);
    EXPECT_EQ(rig.accountRefreshes, 1);
    // Read back from disk and the secret store.
    const AuthModel loaded = rig.drive(rig.storage->loadAsync());
    EXPECT_EQ(loaded.userToken, QStringLiteral("user-token-1"));
    EXPECT_EQ(loaded.developerToken, QStringLiteral("dev-token"));
    ASSERT_TRUE(loaded.storeFront);
    EXPECT_EQ(loaded.storeFront->id, QStringLiteral("de"));
}

TEST(AuthProviderSilent, KeepsTheHostsCodeOfAnAccountWithoutSubscription) {
    SignInRig rig;
    rig.usePeer();
    rig.peer->scripted = [](const toolkit::MethodCall &call) -> std::optional<Value> {
        if (call.method == QLatin1String("getLoginRes")) {
            // Here the code is a string under "code", where the cycle tests send a number under
            // "error.code". Both must reach the error code getters as text.
            return Value{{"error", "SKErrorDomain"}, {"code", "7"}};
        }
        if (call.method == QLatin1String("tryGetUserToken") ||
            call.method == QLatin1String("fetchUserTokenSilently")) {
            return Value(nullptr);
        }
        return std::nullopt;
    };
    rig.makeProvider();
    // The silent check answers false where an interactive sign-in would throw.
    EXPECT_FALSE(rig.drive(rig.provider->authenticateSilentlyAsync(), 10));
    EXPECT_EQ(rig.provider->appleMusicErrorCode(), QStringLiteral("7"));
    EXPECT_EQ(rig.provider->lastAppleMusicErrorCode(), QStringLiteral("7"));
    // The polling stopped at the report; nothing was thrown or reported.
    EXPECT_EQ(rig.peer->count(QStringLiteral("getLoginRes")), 1);
    EXPECT_EQ(rig.authErrorReports, 0);
    EXPECT_FALSE(rig.store->current().hasUserToken());
}

TEST(AuthProviderSilent, WithoutADeveloperTokenStopsAtOnce) {
    SignInRig rig;
    rig.usePeer();
    // Has to happen before the provider is built and run. The call count of zero shows that the
    // check ends before the host is asked anything.
    rig.developerToken.reset();
    rig.makeProvider();
    EXPECT_FALSE(rig.drive(rig.provider->authenticateSilentlyAsync(), 10));
    EXPECT_EQ(rig.peer->calls().size(), 0U);
}

// At quit the container lets the store go while the start-up check still
// waits on the host; the host's late answer then ends the check, and
// nothing is written through the store that went.
TEST(AuthProviderSilent, AStoreThatGoesWhileTheHostIsAskedEndsTheCheckKeepingNothing) {
    SignInRig rig;
    rig.usePeer();
    rig.peer->answerNever(QStringLiteral("fetchUserTokenSilently"));
    rig.makeProvider();
    // Kept as a task and not driven at once, because the store has to disappear while the check is
    // suspended.
    QCoro::Task<bool> check = rig.provider->authenticateSilentlyAsync();
    // Waits until the host has been asked. Dropping the store earlier would test a check that had
    // not yet reached its wait.
    ASSERT_TRUE(rig.driveUntil(
        [&rig]() { return rig.peer->count(QStringLiteral("fetchUserTokenSilently")) == 1; }));
    // Must come before releasePending, so that the host's answer finds the store already gone.
    rig.store.reset();
    rig.peer->releasePending();
    EXPECT_FALSE(rig.drive(std::move(check), 10));
    const AuthModel kept = rig.drive(rig.storage->loadAsync());
    EXPECT_FALSE(kept.developerToken.has_value());
    // The check ends quietly with false and does not pass through its logged failure path.
    EXPECT_EQ(rig.logger.count(QStringLiteral("Silent Apple Music authorization check failed")), 0);
}

TEST(AuthProviderSilent, ARefusedTokenIsNotRefreshedAndLeavesTheUserSignedOut) {
    SignInRig rig;
    rig.useHost(SignInHostMode::granted);
    rig.music.route(QStringLiteral("/v1/me/storefront"), [](const test::ScriptedRequest &) {
        return test::ScriptedReply::json(403, "{}");
    });
    rig.makeProvider();
    EXPECT_FALSE(rig.drive(rig.provider->authenticateSilentlyAsync(), 10));
    // An interactive sign-in renews once after a 403, but here the refused token is simply given
    // up.
    EXPECT_EQ(rig.host->authorization.record->renewals, 0);
    EXPECT_FALSE(rig.store->current().hasUserToken());
    EXPECT_GE(rig.logger.count(QStringLiteral("Silent Apple Music authorization check failed")), 1);
}

TEST(AuthProviderStorefront, AnEmptyListFailsAtOnceWithoutAnotherTry) {
    SignInRig rig;
    rig.useHost(SignInHostMode::granted);
    rig.music.route(QStringLiteral("/v1/me/storefront"), [](const test::ScriptedRequest &) {
        // The request itself succeeds and only its list is empty, so there is nothing a retry
        // would cure. A failing request, by contrast, is repeated up to 9 times.
        return test::ScriptedReply::json(200, R"({"data":[]})");
    });
    rig.makeProvider();
    const std::exception_ptr failure =
        authProviderFailure([&rig]() { (void)rig.drive(rig.provider->authenticateAsync(), 10); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(authProviderMessageOf(failure), QStringLiteral("No element"));
    EXPECT_EQ(rig.music.requestCount(QStringLiteral("/v1/me/storefront")), 1);
}

TEST(AuthProviderStorefront, ThreeFailedTriesEndInTheLookupError) {
    SignInRig rig;
    rig.useHost(SignInHostMode::granted);
    rig.music.route(QStringLiteral("/v1/me/storefront"), [](const test::ScriptedRequest &) {
        return test::ScriptedReply::json(500, "{}");
    });
    rig.makeProvider();
    const std::exception_ptr failure =
        authProviderFailure([&rig]() { (void)rig.drive(rig.provider->authenticateAsync(), 20); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(authProviderMessageOf(failure), QStringLiteral("Error load store front"));
    // Three tries of the road's three attempts each.
    EXPECT_EQ(rig.music.requestCount(QStringLiteral("/v1/me/storefront")), 9);
    // One event per try of the lookup, not one per request: 3 events for 9 requests.
    EXPECT_EQ(rig.events.count(QStringLiteral("error_auth auth_storefront")), 3);
}

TEST(AuthProviderStorefrontList, TheLanguageIsOneEncodedQueryValue) {
    SignInRig rig;
    rig.usePeer();
    // Holds characters with a meaning in a URL. Left as they are, "&" would start a second
    // parameter and "#" would cut off the rest as a fragment.
    rig.language = QStringLiteral("a b&c=d#e");
    rig.music.route(QStringLiteral("/v1/storefronts"), [](const test::ScriptedRequest &) {
        return test::ScriptedReply::json(
            200, R"({"data":[{"id":"us","type":"storefronts"},{"id":"ru","type":"storefronts"}]})");
    });
    rig.makeProvider();
    const auto list = rig.drive(rig.provider->getStorefrontAllDataAsync(), 10);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->size(), 2U);
    // The first reply has data, so no second request for the unfiltered list follows.
    ASSERT_EQ(rig.music.requests().size(), 1U);
    EXPECT_EQ(rig.music.requests().front().target,
              QByteArray("/v1/storefronts?l=a%20b%26c%3Dd%23e"));
}

TEST(AuthProviderStorefrontList, FallsBackToTheUnfilteredList) {
    SignInRig rig;
    rig.usePeer();
    int asked = 0;
    rig.music.route(QStringLiteral("/v1/storefronts"), [&asked](const test::ScriptedRequest &) {
        ++asked;
        // A valid reply without "data" counts as no list and makes the provider ask again. The
        // route matches the path alone, so it serves both requests, and the counter tells them
        // apart.
        return asked == 1 ? test::ScriptedReply::json(200, R"({"meta":{}})")
                          : test::ScriptedReply::json(200, R"({"data":[{"id":"gb"}]})");
    });
    rig.makeProvider();
    const auto list = rig.drive(rig.provider->getStorefrontAllDataAsync(), 10);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 1U);
    EXPECT_EQ(list->front().id, QStringLiteral("gb"));
    // The second request carries no language parameter.
    EXPECT_EQ(rig.music.requests().back().target, QByteArray("/v1/storefronts"));
}

// The host's error reports and the errors they become.
struct AuthErrorCase {
    const char *name;
    // The host's report as it arrives: a text under "error" and, optionally, a code under
    // "error.code" that may be a number or a string.
    Value report;
    AppleMusicConnectionIssue issue;
    // The message, built from the English catalogue.
    std::function<QString(const l10n::CustomLocalization &)> message;
    bool signsOutAStoredAccount;
};

class AuthProviderErrorMappingTest : public ::testing::TestWithParam<AuthErrorCase> {};

TEST_P(AuthProviderErrorMappingTest, ThrowsTheIssueWithItsMessage) {
    const AuthErrorCase &c = GetParam();
    SignInRig rig;
    rig.usePeer();
    rig.makeProvider();
    // An account is stored first so that the test can see whether the error removes it. The token
    // and the storefront together make the store count as signed in.
    AuthModel stored;
    stored.userToken = QStringLiteral("stored");
    stored.storeFront = StorefrontData{QStringLiteral("us"), {}, {}, {}};
    rig.drive(rig.store->saveAsync(stored));
    // Hands the report straight to the mapping, so neither polling nor the forgiving of a first
    // report plays a part.
    const std::exception_ptr failure =
        authProviderFailure([&rig, &c]() { rig.drive(rig.provider->authErrorAsync(c.report)); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(authProviderIssueOf(failure), c.issue);
    EXPECT_EQ(authProviderMessageOf(failure), c.message(rig.texts));
    EXPECT_EQ(rig.store->current().isSignedIn(), !c.signsOutAStoredAccount);
    EXPECT_EQ(rig.authErrorReports, 1);
}

// Code 1 is sent as a number and code 7 as a string, so both forms have to be understood. A report
// without a code shows "null" in its place, and only code 7, the missing subscription, signs the
// stored account out.
INSTANTIATE_TEST_SUITE_P(
    AuthProvider, AuthProviderErrorMappingTest,
    ::testing::Values(
        AuthErrorCase{"denied", Value{{"error", "SKCloudServiceAuthorizationStatusDenied"}},
                      AppleMusicConnectionIssue::permissionDenied,
                      [](const l10n::CustomLocalization &t) {
                          return t.skCloudServiceAuthorizationStatusDenied();
                      },
                      false},
        AuthErrorCase{"restricted", Value{{"error", "SKCloudServiceAuthorizationStatusRestricted"}},
                      AppleMusicConnectionIssue::restricted,
                      [](const l10n::CustomLocalization &t) {
                          return t.skCloudServiceAuthorizationStatusRestricted();
                      },
                      false},
        AuthErrorCase{
            "storeCode1",
            Value{{"error", "The operation failed (SKErrorDomain error 1.)"}, {"error.code", 1}},
            AppleMusicConnectionIssue::unknown,
            [](const l10n::CustomLocalization &t) {
                return QStringLiteral("Error calling Apple Music Authorization.\r\n'") +
                       t.errorAuthCode1() + QStringLiteral("'\r\n") + t.errorAuthCode1_music();
            },
            false},
        AuthErrorCase{
            "storeCode7",
            Value{{"error", "The operation failed (SKErrorDomain error 7.)"}, {"error.code", "7"}},
            AppleMusicConnectionIssue::subscription,
            [](const l10n::CustomLocalization &t) {
                // The same frame as for code 1, with the catalogue's text for the code in quotes,
                // but with a different closing hint.
                return QStringLiteral("Error calling Apple Music Authorization.\r\n'") +
                       t.errorAuthCode7() + QStringLiteral("'\r\n") + t.errorAuthAgain();
            },
            true},
        AuthErrorCase{
            "other", Value{{"error", "Network lost"}, {"error.code", 42}},
            AppleMusicConnectionIssue::unknown,
            [](const l10n::CustomLocalization &) { return QStringLiteral("42: Network lost"); },
            false},
        AuthErrorCase{
            "withoutCode", Value{{"error", "Network lost"}}, AppleMusicConnectionIssue::unknown,
            [](const l10n::CustomLocalization &) { return QStringLiteral("null: Network lost"); },
            false}),
    [](const ::testing::TestParamInfo<AuthErrorCase> &info) { return info.param.name; });

TEST(AuthProviderTokens, NoTokenReachesALogLine) {
    SignInRig rig;
    rig.useHost(SignInHostMode::granted);
    rig.serveStorefront();
    rig.makeProvider();
    EXPECT_TRUE(rig.drive(rig.provider->authenticateAsync(), 10));
    // Both strings are the tokens this host really hands out, as the silent sign-in test shows by
    // loading them back, so finding neither in the log is meaningful.
    EXPECT_FALSE(rig.logger.all().contains(QStringLiteral("user-token-1")));
    EXPECT_FALSE(rig.logger.all().contains(QStringLiteral("dev-token")));
    // The text form tells only whether each token is present, so a model can be logged without
    // giving away its tokens.
    EXPECT_EQ(rig.store->current().toString(),
              QStringLiteral("AuthModel { userTokenPresent: true, developerTokenPresent: true }"));
}

} // namespace
} // namespace lirva::app::auth::sign_in
