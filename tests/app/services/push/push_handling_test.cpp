/*
 * Drives push messages from a simulated transport through the messaging service and message
 * handler, and checks what comes out as banners, followed links, analytics events, registered
 * tokens and log lines. A foreground message leads to a banner that waits for page readiness,
 * while an opened or launch message is handled as a tap at once. A shared-playback wake takes a
 * separate path to a session host and shows neither banner nor event. Most tests build a fresh
 * Fixture, and init() has to run before the transport delivers messages to it. The wake tests at
 * the end use SharedPlaybackWake directly, without the transport.
 */
#include "app/base/navigation/page_readiness.h"
#include "app/services/push/push_message_handler.h"
#include "app/services/push/push_messaging_service.h"
#include "app/services/push/push_transport.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/reporting/error_filter.h"
#include "push_fakes.h"
#include "tests/app/services/settings/settings_test_bed.h"
#include "tests/support/run_task.h"
#include "tests/utils/log_capture.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::services::push {
namespace {

// The channel name matters: the failing-client test reads captured entries by this same
// "servicePush" name.
utils::Logger &pushLogger() {
    return utils::LoggerDi::logger(QStringLiteral("servicePush"));
}

// Members are built in declaration order, whatever the order of the initializer list, so each
// object must be declared after those it is given. For example, `settings` reads
// settingsDir.path() in its default initializer, and `messaging` comes last because it takes the
// transport, push service and handler. Destruction runs in reverse, so `messaging` goes first,
// while its collaborators still exist.
struct Fixture {
    explicit Fixture(bool configIsTest = false)
        : analytics(true, events, crashes, filter,
                    utils::LoggerDi::logger(QStringLiteral("serviceAnalytics")))
        , safeOpener(opener)
        , presenter(readiness, banners, pushLogger())
        , wake(pushLogger())
        , handler(analytics, presenter, deepLinks, safeOpener, wake, pushLogger())
        , pushService(settings.service, registrar, pushLogger())
        , messaging(transport, pushService, handler, pushLogger(), configIsTest) {}

    // The title is optional so that a test can leave it out; the body is the same for every
    // message made here.
    static PushMessage message(toolkit::Value data,
                               std::optional<QString> title = QStringLiteral("Hello")) {
        PushMessage m;
        m.data = std::move(data);
        m.title = std::move(title);
        m.body = QStringLiteral("Body");
        return m;
    }
    void pagesReady() {
        readiness.markAppPageReady();
        readiness.markHomePageReady();
    }

    test::RecordingEvents events;
    test::NullCrashes crashes;
    reporting::ErrorFilter filter;
    reporting::AnalyticService analytics;
    test::RecordingOpener opener;
    SafeUrlOpener safeOpener;
    test::RecordingDeepLinks deepLinks;
    test::RecordingBanners banners;
    base::navigation::PageReadiness readiness;
    PushPresenter presenter;
    SharedPlaybackWake wake;
    PushMessageHandler handler;
    QTemporaryDir settingsDir;
    settings::test::SettingsTestBed settings{settingsDir.path()};
    test::RecordingRegistrar registrar;
    PushService pushService;
    SimulatedPushTransport transport;
    PushMessagingService messaging;
};

// Follows one message from arrival to tap. The showPush event is logged on arrival, while the
// banner is still held back, so the event does not prove that the user saw anything. The banner
// appears once the app page and then the home page are marked ready.
TEST(PushHandlingTest, AForegroundMessageBecomesABannerOnceBothPagesExist) {
    Fixture f;
    lirva::test::runTask(f.messaging.init());
    f.transport.deliverForeground(Fixture::message({{"link", "lirvaapp://settings"}}));
    EXPECT_EQ(f.events.names, QStringList{QStringLiteral("showPush")});
    EXPECT_EQ(f.events.parameterList[0], (toolkit::Value{{"title", "Hello"}}));
    EXPECT_TRUE(f.banners.shown.empty());

    f.readiness.markAppPageReady();
    EXPECT_TRUE(f.banners.shown.empty()) << "an ordinary message waits for the home page";
    f.readiness.markHomePageReady();
    ASSERT_EQ(f.banners.shown.size(), 1U);
    // 60'000 ms, so the banner is asked to stay for one minute.
    EXPECT_EQ(f.banners.lastDurationMs, 60'000);
    EXPECT_EQ(f.banners.shown[0].title, QStringLiteral("Hello"));

    // Tapping the banner follows the link inside the app.
    f.banners.shown[0].onTap();
    // The app's own scheme goes to the deep-link fake; the tap also adds a pushTap event after the
    // earlier showPush.
    ASSERT_EQ(f.deepLinks.links.size(), 1U);
    EXPECT_EQ(f.deepLinks.links[0], QUrl(QStringLiteral("lirvaapp://settings")));
    EXPECT_EQ(f.events.names.back(), QStringLiteral("pushTap"));
}

// The home page is left unmarked on purpose: a landing message needs the app page alone. The flag
// arrives here as the text "true", while the tap table below passes a boolean, so both forms have
// to be understood. Its tap goes to the outside opener and not to the deep links.
TEST(PushHandlingTest, ALandingBannerDoesNotWaitForTheHomePage) {
    Fixture f;
    lirva::test::runTask(f.messaging.init());
    f.readiness.markAppPageReady();
    f.transport.deliverForeground(
        Fixture::message({{"link", "https://lirva.app/promo"}, {"landing", "true"}}));
    ASSERT_EQ(f.banners.shown.size(), 1U);
    EXPECT_TRUE(f.banners.shown[0].landing);
    f.banners.shown[0].onTap();
    EXPECT_TRUE(f.deepLinks.links.empty());
    ASSERT_EQ(f.opener.opened.size(), 1U);
    EXPECT_EQ(f.opener.opened[0], QUrl(QStringLiteral("https://lirva.app/promo")));
}

// Both pages are ready, so a banner could appear if the message were treated as an ordinary one.
// The host owns no session, which is why "s1" is still pending at the end.
TEST(PushHandlingTest, AWakeShowsNoBannerAndSendsNoEvent) {
    Fixture f;
    test::FakeSessionHost host;
    f.wake.setHost(&host);
    lirva::test::runTask(f.messaging.init());
    f.pagesReady();
    f.transport.deliverForeground(
        Fixture::message({{"action", "sharedPlaybackWakeHost"}, {"sessionId", "s1"}}));
    EXPECT_TRUE(f.banners.shown.empty());
    EXPECT_TRUE(f.events.names.isEmpty());
    EXPECT_EQ(f.wake.pending(), QStringLiteral("s1"));
}

// One opened message with its expected effects. `deepLinks` lists URLs followed inside the app and
// `opened` those handed to the outside opener; an empty list means that route must stay unused.
struct TapCase {
    const char *name;
    toolkit::Value data;
    std::vector<QUrl> deepLinks;
    std::vector<QUrl> opened;
    toolkit::Value tapEvent; // null: no event
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// a raw byte dump, so it has to stay in the namespace of TapCase.
void PrintTo(const TapCase &c, std::ostream *os) {
    *os << c.name;
}

class PushTapTest : public ::testing::TestWithParam<TapCase> {};

// Page readiness is not marked, since a tap on a delivered message must be followed without
// waiting for pages. The size of the event list is asserted before its first element is read.
TEST_P(PushTapTest, OpenedMessageFollowsItsLink) {
    Fixture f;
    lirva::test::runTask(f.messaging.init());
    f.transport.deliverOpened(Fixture::message(GetParam().data));
    EXPECT_EQ(f.deepLinks.links, GetParam().deepLinks);
    EXPECT_EQ(f.opener.opened, GetParam().opened);
    if (GetParam().tapEvent.is_null()) {
        EXPECT_TRUE(f.events.names.isEmpty());
    } else {
        ASSERT_EQ(f.events.names, QStringList{QStringLiteral("pushTap")});
        EXPECT_EQ(f.events.parameterList[0], GetParam().tapEvent);
    }
}

QUrl url(const char *text) {
    return QUrl(QString::fromLatin1(text));
}

// The event and the opening are decided separately: the file: landing link is opened nowhere, yet
// its tap is still logged. A message without a link logs the text "null", while a wake logs
// nothing at all. The share link is followed in full, but its last path part is replaced in the
// event, so the two expected URLs differ on purpose.
INSTANTIATE_TEST_SUITE_P(
    Taps, PushTapTest,
    ::testing::Values(
        TapCase{"product_web_link",
                {{"link", "https://lirva.app/playlist/us/pl.1"}},
                {url("https://lirva.app/playlist/us/pl.1")},
                {},
                {{"link", "https://lirva.app/playlist/us/pl.1"}}},
        TapCase{"share_link_redacted_in_event",
                {{"link", "https://lirva.app/s/SECRET"}},
                {url("https://lirva.app/s/SECRET")},
                {},
                {{"link", "https://lirva.app/s/[REDACTED]"}}},
        TapCase{"landing_opens_outside",
                {{"link", "https://lirva.app/promo"}, {"landing", true}},
                {},
                {url("https://lirva.app/promo")},
                {{"link", "https://lirva.app/promo"}}},
        TapCase{"landing_file_not_opened",
                {{"link", "file:///etc/passwd"}, {"landing", true}},
                {},
                {},
                {{"link", "file:///etc/passwd"}}},
        TapCase{"no_link_only_event", toolkit::Value::object(), {}, {}, {{"link", "null"}}},
        TapCase{"wake_nothing",
                {{"action", "sharedPlaybackWakeHost"}, {"sessionId", ""}},
                {},
                {},
                toolkit::Value()}));

// The message has to be set before init(), because init() is what picks it up. It goes straight to
// the deep links, with no page marked ready, and the badge reads 0 afterwards.
TEST(PushHandlingTest, TheLaunchMessageIsHandledAsATapAndTheBadgeCleared) {
    Fixture f;
    f.transport.setInitialMessage(Fixture::message({{"link", "lirvaapp://settings"}}));
    lirva::test::runTask(f.messaging.init());
    EXPECT_TRUE(f.messaging.isReady());
    ASSERT_EQ(f.deepLinks.links.size(), 1U);
    EXPECT_EQ(f.transport.badge(), 0);
}

// Covers the first registration, a refresh, and a second permission request. The stored value is
// read after settle(), so the check does not depend on when the settings are written.
TEST(PushHandlingTest, TokenIsStoredRegisteredAndReRegisteredOnRefresh) {
    Fixture f;
    f.transport.setToken(QStringLiteral("tok-1"));
    lirva::test::runTask(f.messaging.requestPermission());
    EXPECT_EQ(f.transport.permissionRequests(), 1);
    EXPECT_EQ(f.registrar.tokens, QStringList{QStringLiteral("tok-1")});
    f.settings.settle();
    EXPECT_EQ(f.settings.raw(QStringLiteral("pushToken")), QStringLiteral("tok-1"));

    f.transport.refreshToken(QStringLiteral("tok-2"));
    EXPECT_EQ(f.registrar.tokens, (QStringList{QStringLiteral("tok-1"), QStringLiteral("tok-2")}));
    lirva::test::runTask(f.messaging.requestPermission());
    f.transport.refreshToken(QStringLiteral("tok-3"));
    // Counts only "tok-3", because the second requestPermission() may register an older token
    // again. If that second call had added another refresh listener, this count would be 2.
    EXPECT_EQ(f.registrar.tokens.count(QStringLiteral("tok-3")), 1) << "one refresh listener only";
}

// With the test flag set, requestPermission() must stop before it asks the transport, even though
// a token is available.
TEST(PushHandlingTest, TestConfigurationAsksNothingAndSendsNoToken) {
    Fixture f(true);
    f.transport.setToken(QStringLiteral("tok-1"));
    lirva::test::runTask(f.messaging.requestPermission());
    EXPECT_EQ(f.transport.permissionRequests(), 0);
    EXPECT_TRUE(f.registrar.tokens.isEmpty());
}

TEST(PushHandlingTest, NoTokenMeansNoRegistration) {
    Fixture f;
    lirva::test::runTask(f.messaging.requestPermission());
    EXPECT_TRUE(f.registrar.tokens.isEmpty());
}

// Both entry points have to swallow the transport's exception and turn it into a log entry. The
// capture is created before the fixture so that it covers everything the fixture logs.
TEST(PushHandlingTest, ABrokenClientIsLoggedNotRaised) {
    const lirva::test::LogCapture logs;
    Fixture f;
    f.transport.setFailing(true);
    EXPECT_NO_THROW(lirva::test::runTask(f.messaging.init()));
    EXPECT_NO_THROW(lirva::test::runTask(f.messaging.requestPermission()));
    EXPECT_TRUE(f.registrar.tokens.isEmpty());

    // One error line per failed step, carrying the client's own message.
    QStringList errors;
    // Only entries logged as errors are kept, so other levels may change freely. The list
    // comparison then fixes the number, order and wording: init() first, then the registration.
    for (const auto &entry : logs.entriesOf(QStringLiteral("servicePush"))) {
        if (entry.record.call == utils::LogCall::error) {
            errors << entry.record.tag + QStringLiteral(": ") + entry.record.message +
                          QStringLiteral(": ") + entry.record.errorText;
        }
    }
    EXPECT_EQ(errors, (QStringList{
                          QStringLiteral("PushMessagingService: initial message failed: "
                                         "simulated messaging client failure"),
                          QStringLiteral("PushMessagingService: push registration failed: "
                                         "simulated messaging client failure"),
                      }));
}

// The delay starts when the app page becomes ready, not when the request is scheduled. The first
// 5'000 ms therefore count for nothing; after the page is marked, 999 ms are still too few and one
// more completes the 1'000 ms.
TEST(PushHandlingTest, PermissionIsAskedOneSecondAfterTheAppPageExists) {
    Fixture f;
    utils::VirtualScheduler scheduler;
    f.transport.setToken(QStringLiteral("tok"));
    f.messaging.schedulePermissionRequest(f.readiness, scheduler);
    scheduler.advance(5'000);
    EXPECT_EQ(f.transport.permissionRequests(), 0);
    f.readiness.markAppPageReady();
    scheduler.advance(999);
    EXPECT_EQ(f.transport.permissionRequests(), 0);
    scheduler.advance(1);
    EXPECT_EQ(f.transport.permissionRequests(), 1);
    EXPECT_EQ(f.registrar.tokens, QStringList{QStringLiteral("tok")});
}

// ---- shared-playback wake ----

struct WakeCase {
    const char *name;
    toolkit::Value data;
    // The session the host holds during the dispatch; nullopt means it holds none.
    std::optional<QString> owned;
    // Chooses the path for an owned session: false resumes it, true awaits a recovery instead.
    bool waitForRecovery;
    // The expected return value. It tells whether the message was a wake at all, not whether
    // anything was done about it.
    bool isWake;
    int resumes;
    int recoveries;
    // The session id still waiting after the dispatch, or nullopt when it was acted on or never
    // stored.
    std::optional<QString> pendingAfter;
};

void PrintTo(const WakeCase &c, std::ostream *os) {
    *os << c.name;
}

class WakeTest : public ::testing::TestWithParam<WakeCase> {};

// The host is given its session and registered before the dispatch, because ownership is compared
// during that call.
TEST_P(WakeTest, Dispatch) {
    SharedPlaybackWake wake(pushLogger());
    test::FakeSessionHost host;
    host.owned = GetParam().owned;
    wake.setHost(&host);
    EXPECT_EQ(lirva::test::runTask(wake.dispatchAsync(GetParam().data, GetParam().waitForRecovery)),
              GetParam().isWake);
    EXPECT_EQ(host.resumes, GetParam().resumes);
    EXPECT_EQ(static_cast<int>(host.recoveries.size()), GetParam().recoveries);
    EXPECT_EQ(wake.pending(), GetParam().pendingAfter);
}

const toolkit::Value kWakeS1 = {{"action", "sharedPlaybackWakeHost"}, {"sessionId", "s1"}};

// A wake is recognised by its action, so an empty session id still returns true but leaves nothing
// pending. A matching owner consumes the wake: "s1" against "s1" gives one resume, or one recovery
// when waiting is requested. With another session or none, "s1" stays pending and the host is not
// called.
INSTANTIATE_TEST_SUITE_P(
    Wakes, WakeTest,
    ::testing::Values(WakeCase{"not_a_wake",
                               {{"action", "other"}, {"sessionId", "s1"}},
                               QStringLiteral("s1"),
                               false,
                               false,
                               0,
                               0,
                               std::nullopt},
                      WakeCase{"empty_session_changes_nothing",
                               {{"action", "sharedPlaybackWakeHost"}, {"sessionId", ""}},
                               QStringLiteral("s1"),
                               false,
                               true,
                               0,
                               0,
                               std::nullopt},
                      WakeCase{"owned_session_resumes", kWakeS1, QStringLiteral("s1"), false, true,
                               1, 0, std::nullopt},
                      WakeCase{"other_session_stays_pending", kWakeS1, QStringLiteral("s2"), false,
                               true, 0, 0, QStringLiteral("s1")},
                      WakeCase{"not_owner_stays_pending", kWakeS1, std::nullopt, false, true, 0, 0,
                               QStringLiteral("s1")},
                      WakeCase{"background_recovers", kWakeS1, QStringLiteral("s1"), true, true, 0,
                               1, std::nullopt},
                      WakeCase{"background_other_session_pending", kWakeS1, QStringLiteral("s9"),
                               true, true, 0, 0, QStringLiteral("s1")}));

// Walks a wake through the states in which it cannot be served yet: no host registered, then a
// host without a session. Each failed consumePending() must keep the id, or the later match on
// "s1" would find nothing. Success clears it, so a second call returns false and the resume count
// stays at 1.
TEST(WakeTest, APendingWakeIsActedOnWhenTheSessionTurnsUp) {
    SharedPlaybackWake wake(pushLogger());
    EXPECT_TRUE(lirva::test::runTask(wake.dispatchAsync(kWakeS1)));
    EXPECT_FALSE(wake.consumePending()) << "no session side registered yet";
    test::FakeSessionHost host;
    wake.setHost(&host);
    EXPECT_FALSE(wake.consumePending());
    host.owned = QStringLiteral("s1");
    EXPECT_TRUE(wake.consumePending());
    EXPECT_EQ(host.resumes, 1);
    EXPECT_FALSE(wake.consumePending()) << "acted on once";
}

} // namespace
} // namespace lirva::app::services::push
