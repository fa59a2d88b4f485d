/*
 * Sends links through DeepLink and checks what each one causes: a page on the home delegate, a
 * call on the handlers, a log entry or a refusal. The main fixture fills a service container with
 * the navigation scope, a PageReadiness and a recording FakeHandlers, and DeepLink works on that
 * container. Time comes from a VirtualScheduler that the tests advance by hand, so the two-second
 * repeat window and the one-minute readiness limit are checked to the millisecond. Tests that need
 * pages not yet ready, or other registrations, build a container of their own.
 */
#include "app/base/config/app_config.h"
#include "app/base/deep_link/deep_link.h"
#include "app/base/deep_link/deep_link_di.h"
#include "app/base/deep_link/deep_link_handlers.h"
#include "app/base/deep_link/deep_link_opener.h"
#include "app/base/deep_link/incoming_links.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_readiness.h"

#include "tests/support/run_task.h"
#include "tests/utils/log_capture.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::app::base::deep_link {
namespace {

// Turns each call into one line of text, a kind followed by its arguments with spaces between
// them, so a test can compare the calls and their order with a plain QStringList.
class FakeHandlers final : public DeepLinkHandlers {
public:
    QCoro::Task<void> openShareLinkAsync(QString shortId) override {
        calls << QStringLiteral("share ") + shortId;
        // The co_return makes this body a coroutine; without one it would have to build and return
        // a task itself.
        co_return;
    }
    QCoro::Task<void> playSongByIsrcAsync(QString isrc, QString storefront) override {
        calls << QStringLiteral("song ") + isrc + QLatin1Char(' ') + storefront;
        co_return;
    }
    QCoro::Task<void> exchangeSpotifyCodeAsync(QString code, QString redirectUri,
                                               std::optional<QString> state) override {
        // A missing state is written as "-", so it cannot be mistaken for a state that is present
        // but empty.
        calls << QStringLiteral("spotify ") + code + QLatin1Char(' ') + redirectUri +
                     QLatin1Char(' ') + state.value_or(QStringLiteral("-"));
        co_return;
    }
    // Shares the list with the tasks above, which lets a case check the order between them: a song
    // link must give "song USRC17607839 us" first and "opened song USRC17607839 us" after it.
    void sharedOpen(const QString &kind, const QString &id, const QString &storefront) override {
        calls << QStringLiteral("opened ") + kind + QLatin1Char(' ') + id + QLatin1Char(' ') +
                     storefront;
    }
    QStringList calls;
};

class DeepLinkTest : public ::testing::Test {
protected:
    // The shipped configuration's web hosts.
    static single_instance::LinkPolicy webPolicy() {
        // These names decide which https links are taken. The cases below show how strictly:
        // capitals and an explicit port 443 are accepted, while a trailing dot, another port, any
        // user info or a longer name containing the host is refused.
        return single_instance::LinkPolicy(
            {QStringLiteral("lirva.app"), QStringLiteral("www.lirva.app")});
    }

    // The members are initialised before this body runs, so deepLink is built on a container that
    // is still empty. That works because it needs these services only once a link is processed; a
    // lookup in DeepLink's constructor would find none of them.
    DeepLinkTest() {
        navigation::NavigationDi().registerScreenBaseScope(container);
        container.registerSingleton(readiness);
        // Registered under the interface type. Without the explicit argument the type would be
        // deduced as FakeHandlers, and a lookup of DeepLinkHandlers would not match it.
        container.registerSingleton<DeepLinkHandlers>(handlers);
        // Both marks are needed for links to route at once; with either one missing, a route link
        // would wait on the virtual clock, which process() does not advance.
        readiness->markAppPageReady();
        readiness->markHomePageReady();
    }

    // Runs one link to its end and returns whether it was taken. True does not mean that something
    // opened: repeats and links with a bad id are taken as well.
    bool process(const char *link) {
        return test::runTask(deepLink.processLink(QUrl(QString::fromLatin1(link))));
    }
    QStringList pageNames() const {
        QStringList names;
        // The delegate has no page list at all until something is opened, so a missing list is
        // read as an empty one.
        for (const auto &page : home()->pages().value_or(std::vector<router::RoutePage>{})) {
            names << page.name;
        }
        return names;
    }
    std::shared_ptr<navigation::NavlvRouterDelegate> home() const {
        return navigation::NavigationDi::homeI(container);
    }

    // Declared first, so it captures before the logger below is made and is destroyed after
    // everything that may still log.
    test::LogCapture logs;
    utils::VirtualScheduler scheduler;
    di::ServiceContainer container;
    std::shared_ptr<navigation::PageReadiness> readiness =
        std::make_shared<navigation::PageReadiness>();
    std::shared_ptr<FakeHandlers> handlers = std::make_shared<FakeHandlers>();
    // Declared last because it is built from the container and the scheduler above, and so is
    // destroyed before them. The logger name is the key the tests pass to logs.entriesOf().
    DeepLink deepLink{container, scheduler,
                      utils::LoggerDi::logger(QStringLiteral("serviceDeepLink")), webPolicy()};
};

TEST_F(DeepLinkTest, SameRouteLinkWithinTwoSecondsOpensOnce) {
    EXPECT_TRUE(process("https://lirva.app/settings"));
    // One millisecond short of the window: the repeat is still taken but adds no page. One more
    // millisecond makes 2000, and the same link opens a second page.
    scheduler.advance(1999);
    EXPECT_TRUE(process("https://lirva.app/settings"));
    EXPECT_EQ(pageNames(), (QStringList{QStringLiteral("SettingsPage")}));
    // The record is looked up by the text of the routed link.
    EXPECT_FALSE(
        deepLink.deduplicator().routedAt(QStringLiteral("https://lirva.app/settings")).isEmpty());
    scheduler.advance(1);
    EXPECT_TRUE(process("https://lirva.app/settings"));
    EXPECT_EQ(pageNames(),
              (QStringList{QStringLiteral("SettingsPage"), QStringLiteral("SettingsPage")}));
    // Another link is not held back by the first.
    EXPECT_TRUE(process("lirvaapp://open/feed"));
    EXPECT_EQ(pageNames().back(), QStringLiteral("FeedPage"));
}

struct LinkCase {
    const char *name;
    const char *link;
    // The expected result of processLink. It is also true for links that are recognised but lead
    // to no action, such as a share link with a bad id; pages and calls tell those apart.
    bool taken;
    QStringList pages;
    QStringList calls;
};

// DeepLinkTest carries no parameter, so the parameter interface is added beside it. Each case gets
// a fresh fixture, so no case can fall into the repeat window of another or see its pages.
class Links
    : public DeepLinkTest
    , public ::testing::WithParamInterface<LinkCase> {};

TEST_P(Links, AreTurnedIntoTheirAction) {
    // The link has to be processed first, as the two checks below read what it left behind.
    EXPECT_EQ(process(GetParam().link), GetParam().taken);
    EXPECT_EQ(pageNames(), GetParam().pages);
    EXPECT_EQ(handlers->calls, GetParam().calls);
}

// Paths give the storefront before the id, while the recorded calls give the id first:
// "/playlist/us/pl.1" opens PlaylistDetailPage and records "opened playlist pl.1 us". A song link
// opens no page and records the playing and then the opening. In the false cases, both lists must
// stay empty, so a refused link leaves no trace in pages or calls.
INSTANTIATE_TEST_SUITE_P(
    Paths, Links,
    ::testing::Values(
        LinkCase{"bare_scheme", "lirvaapp://", true, {}, {}},
        LinkCase{"app_scheme_host_is_the_route", "lirvaapp://settings", true, {"SettingsPage"}, {}},
        LinkCase{"app_scheme_open_host", "lirvaapp://open", true, {}, {}},
        LinkCase{"app_scheme_host_share", "lirvaapp://share/AbC", true, {}, {"share AbC"}},
        LinkCase{"app_scheme_host_song",
                 "lirvaapp://song/us/USRC17607839",
                 true,
                 {},
                 {"song USRC17607839 us", "opened song USRC17607839 us"}},
        LinkCase{"short_share", "https://lirva.app/s/AbC", true, {}, {"share AbC"}},
        LinkCase{"long_share", "lirvaapp://open/share/AbC", true, {}, {"share AbC"}},
        // An id that is not of the short-id form never reaches the actions.
        LinkCase{"share_empty_id", "lirvaapp://share/", true, {}, {}},
        LinkCase{"share_dot_id", "https://lirva.app/share/.", true, {}, {}},
        LinkCase{"share_dot_dot_id", "lirvaapp://open/share/..", true, {}, {}},
        LinkCase{"share_encoded_dot_dot_id", "lirvaapp://share/%2E%2E", true, {}, {}},
        LinkCase{"share_encoded_slash_id", "https://lirva.app/s/a%2Fb", true, {}, {}},
        LinkCase{"share_space_id", "https://lirva.app/s/a%20b", true, {}, {}},
        LinkCase{"invite", "https://lirva.app/invite/tok", true, {"RelationshipInvitePage"}, {}},
        LinkCase{"author_likes",
                 "https://lirva.app/playlist/us/pl.1/author",
                 true,
                 {"PlaylistAuthor"},
                 {}},
        LinkCase{"author_dislikes",
                 "https://lirva.app/playlist/us/pl.1/author/dislikes",
                 true,
                 {"PlaylistAuthor"},
                 {}},
        LinkCase{"playlist",
                 "https://lirva.app/playlist/us/pl.1",
                 true,
                 {"PlaylistDetailPage"},
                 {"opened playlist pl.1 us"}},
        LinkCase{"album",
                 "https://lirva.app/album/gb/123",
                 true,
                 {"AlbumPage"},
                 {"opened album 123 gb"}},
        LinkCase{"artist",
                 "https://lirva.app/artist/de/9",
                 true,
                 {"ArtistPage"},
                 {"opened artist 9 de"}},
        LinkCase{"song",
                 "https://lirva.app/song/us/USRC17607839",
                 true,
                 {},
                 {"song USRC17607839 us", "opened song USRC17607839 us"}},
        LinkCase{
            "spotify_error", "lirvaapp://open/api/spotify/callback?error=denied", true, {}, {}},
        LinkCase{"spotify_code",
                 "lirvaapp://open/api/spotify/callback?code=c1&state=s1",
                 true,
                 {},
                 {"spotify c1 lirvaapp://open/api/spotify/callback s1"}},
        LinkCase{"api_other_goes_default", "https://lirva.app/api/other/x", false, {}, {}},
        LinkCase{"unknown_three_segments", "https://lirva.app/foo/bar/baz", false, {}, {}},
        LinkCase{
            "route_by_default", "https://lirva.app/recent?tabIndex=1", true, {"RecentPage"}, {}},
        LinkCase{"nothing_matches", "https://lirva.app/nothing", false, {}, {}},
        LinkCase{
            "web_host_in_capitals", "https://WWW.Lirva.App/settings", true, {"SettingsPage"}, {}},
        LinkCase{"web_host_default_port", "https://lirva.app:443/feed", true, {"FeedPage"}, {}},
        LinkCase{"other_host", "https://any.host/settings", false, {}, {}},
        LinkCase{"other_host_share", "https://any.host/s/AbC", false, {}, {}},
        LinkCase{"other_host_invite", "https://any.host/invite/tok", false, {}, {}},
        LinkCase{"host_as_prefix", "https://lirva.app.evil.com/settings", false, {}, {}},
        LinkCase{"host_as_suffix", "https://evillirva.app/settings", false, {}, {}},
        LinkCase{"host_in_path", "https://evil.com/lirva.app/settings", false, {}, {}},
        LinkCase{"host_trailing_dot", "https://lirva.app./settings", false, {}, {}},
        LinkCase{"user_info", "https://lirva.app@evil.com/settings", false, {}, {}},
        LinkCase{"user_info_on_own_host", "https://user:pw@lirva.app/settings", false, {}, {}},
        LinkCase{"empty_user_info", "https://@lirva.app/settings", false, {}, {}},
        LinkCase{"other_port", "https://lirva.app:8443/settings", false, {}, {}},
        LinkCase{"plain_http", "http://lirva.app/settings", false, {}, {}}),
    [](const ::testing::TestParamInfo<LinkCase> &info) { return std::string(info.param.name); });

// Every way of writing a route with the application's scheme reads as the
// same route: the host is the route's first part unless it is "open".
TEST(DeepLinkRouteForms, TheHostIsPartOfTheRouteUnlessItIsOpen) {
    const struct {
        const char *link;
        const char *route;
    } cases[] = {
        {"lirvaapp://settings", "lirvaapp://open/settings"},
        {"lirvaapp://open/settings", "lirvaapp://open/settings"},
        {"lirvaapp:///settings", "lirvaapp://open/settings"},
        {"lirvaapp:/settings", "lirvaapp://open/settings"},
        {"lirvaapp:settings", "lirvaapp://open/settings"},
        {"lirvaapp://recent?tabIndex=1", "lirvaapp://open/recent?tabIndex=1"},
        {"lirvaapp://playlist/us/pl.1", "lirvaapp://open/playlist/us/pl.1"},
        {"lirvaapp://Settings/", "lirvaapp://open/settings/"},
        {"lirvaapp://open", "lirvaapp://open"},
        {"lirvaapp://", "lirvaapp://"},
        {"https://lirva.app/settings", "https://lirva.app/settings"},
    };
    for (const auto &c : cases) {
        // The cases share one test and have no names, so the link is printed to show which one
        // failed.
        EXPECT_EQ(DeepLink::routeLinkOf(QUrl(QString::fromLatin1(c.link))).toString(),
                  QString::fromLatin1(c.route))
            << c.link;
    }
}

TEST_F(DeepLinkTest, TheFormsOfOneRouteCountAsOneLinkAgainstRepeats) {
    EXPECT_TRUE(process("lirvaapp://settings"));
    EXPECT_TRUE(process("lirvaapp://open/settings"));
    EXPECT_TRUE(process("lirvaapp:///settings"));
    EXPECT_EQ(pageNames(), QStringList{QStringLiteral("SettingsPage")});
}

TEST_F(DeepLinkTest, LinksWaitForTheAppAndHomePages) {
    // The fixture's pages are already marked ready, so this test needs its own PageReadiness,
    // container and DeepLink.
    auto waiting = std::make_shared<navigation::PageReadiness>();
    di::ServiceContainer other;
    navigation::NavigationDi().registerScreenBaseScope(other);
    other.registerSingleton(waiting);
    DeepLink link(other, scheduler, utils::LoggerDi::logger(QStringLiteral("serviceDeepLink")),
                  webPolicy());
    IncomingLinks incoming;
    // Delivered before anything subscribes. The link must be kept and handed over by initUniLinks,
    // as happens when a link starts the application; the next one arrives while subscribed.
    incoming.deliver(QUrl(QStringLiteral("https://lirva.app/settings")));
    link.initUniLinks(incoming);
    incoming.deliver(QUrl(QStringLiteral("https://lirva.app/feed")));
    // The sign-in callback never waits.
    EXPECT_TRUE(test::runTask(
        link.processLink(QUrl(QStringLiteral("lirvaapp://auth/apple/callback?code=1")))));
    auto homeDelegate = navigation::NavigationDi::homeI(other);
    waiting->markAppPageReady();
    // The application page alone is not enough; the links still wait for the home page.
    EXPECT_FALSE(homeDelegate->pages().has_value());
    waiting->markHomePageReady();
    // The scheduler is not run after the mark, so the waiting links must be routed within the
    // markHomePageReady call itself.
    ASSERT_TRUE(homeDelegate->pages().has_value());
    QStringList names;
    for (const auto &page : *homeDelegate->pages()) {
        names << page.name;
    }
    // The links are released in the order they arrived, so the one kept from before the
    // subscription comes first.
    EXPECT_EQ(names, (QStringList{QStringLiteral("SettingsPage"), QStringLiteral("FeedPage")}));
}

TEST_F(DeepLinkTest, LinkIsDroppedWhenThePagesAreNotReadyWithinAMinute) {
    auto waiting = std::make_shared<navigation::PageReadiness>();
    di::ServiceContainer other;
    navigation::NavigationDi().registerScreenBaseScope(other);
    other.registerSingleton(waiting);
    DeepLink link(other, scheduler, utils::LoggerDi::logger(QStringLiteral("serviceDeepLink")),
                  webPolicy());
    IncomingLinks incoming;
    link.initUniLinks(incoming);
    incoming.deliver(QUrl(QStringLiteral("lirvaapp://open/settings")));
    // Only one of the two pages becomes ready, which must not stop the limit from running out.
    waiting->markAppPageReady();
    // The clock has not moved since the delivery, so this stands at 59,999 ms, where nothing may
    // be logged yet; the next millisecond reaches the limit of 60,000.
    scheduler.advance(59'999);
    EXPECT_TRUE(logs.entriesOf(QStringLiteral("serviceDeepLink")).empty());
    scheduler.advance(1);
    const auto entries = logs.entriesOf(QStringLiteral("serviceDeepLink"));
    ASSERT_EQ(entries.size(), 1U);
    // The message contains the limit in milliseconds, so a change of the limit has to be made here
    // and in the two advances above.
    EXPECT_EQ(entries.front().record.message,
              QStringLiteral("Link lirvaapp://open/settings dropped: the app was not ready "
                             "within 60000 ms."));
    // Pages that come later do not bring the dropped link back.
    waiting->markHomePageReady();
    auto homeDelegate = navigation::NavigationDi::homeI(other);
    EXPECT_FALSE(homeDelegate->pages().has_value());
    // Only the late link is lost. Now that both pages are ready, the same DeepLink routes a new
    // link straight away.
    EXPECT_TRUE(test::runTask(link.processLink(QUrl(QStringLiteral("lirvaapp://open/feed")))));
    ASSERT_TRUE(homeDelegate->pages().has_value());
    EXPECT_EQ(homeDelegate->pages()->back().name, QStringLiteral("FeedPage"));
}

TEST_F(DeepLinkTest, UnhandledIncomingLinkIsLoggedAsAWarning) {
    IncomingLinks incoming;
    deepLink.initUniLinks(incoming);
    incoming.deliver(QUrl(QStringLiteral("https://lirva.app/nothing")));
    // A delivered link gives the test no task to wait for and no result to look at, so the log
    // entry is the only sign that it was processed; the test pumps until it appears.
    ASSERT_TRUE(test::pumpUntil(
        [this]() { return !logs.entriesOf(QStringLiteral("serviceDeepLink")).empty(); }));
    EXPECT_EQ(logs.entriesOf(QStringLiteral("serviceDeepLink")).front().record.message,
              QStringLiteral("Link https://lirva.app/nothing is not handled."));
}

TEST(DeepLinkDi, WebHostsComeFromTheConfiguration) {
    utils::VirtualScheduler scheduler;
    // The first pass has an AppConfig naming "share.example" and the second has none. That host is
    // taken in the first pass only, "lirva.app" in neither since no web host is built in, and the
    // application's own scheme in both.
    for (const bool configured : {true, false}) {
        di::ServiceContainer container;
        navigation::NavigationDi().registerScreenBaseScope(container);
        if (configured) {
            auto appConfig = std::make_shared<config::AppConfig>(config::AppConfig::empty());
            // The property is set before the registration below, so the policy can be built from
            // it.
            appConfig->lirvaApi.properties.insert(QStringLiteral("webHosts"),
                                                  QStringLiteral("share.example"));
            container.registerSingleton(appConfig);
        }
        IncomingLinks incoming;
        DeepLinkDi(incoming, scheduler).registerServiceBaseScope(container, di::Environment::test);
        const auto link = DeepLinkDi::deepLink(container);
        EXPECT_EQ(
            test::runTask(link->processLink(QUrl(QStringLiteral("https://share.example/feed")))),
            configured);
        EXPECT_FALSE(
            test::runTask(link->processLink(QUrl(QStringLiteral("https://lirva.app/settings")))));
        EXPECT_TRUE(test::runTask(link->processLink(QUrl(QStringLiteral("lirvaapp://open/feed")))));
    }
}

TEST(DeepLinkDi, TestEnvironmentDoesNotSubscribe) {
    utils::VirtualScheduler scheduler;
    for (const auto environment : {di::Environment::test, di::Environment::release}) {
        di::ServiceContainer container;
        // New in each pass, so isAttached() tells only what this pass did.
        IncomingLinks incoming;
        DeepLinkDi(incoming, scheduler).registerServiceBaseScope(container, environment);
        // The subscription is checked from both ends, here on the link service and below on the
        // source of the links.
        EXPECT_EQ(DeepLinkDi::deepLink(container)->isSubscribed(),
                  environment != di::Environment::test);
        EXPECT_EQ(incoming.isAttached(), environment != di::Environment::test);
        EXPECT_EQ(DeepLinkDi::share(container)
                      ->createDynamicLink(QStringLiteral("https://lirva.app/s/x"))
                      .path(),
                  QStringLiteral("/s/x"));
        // The opening bracket starts an IPv6 host that is never closed, so the text is no valid
        // URL and must be reported by an exception instead of giving an empty link.
        EXPECT_THROW(
            (void)DeepLinkDi::share(container)->createDynamicLink(QStringLiteral("http://[broken")),
            std::invalid_argument);
    }
}

TEST(DeepLinkDi, PushLinksTakeTheSameRoutingAsLinksFromOutside) {
    utils::VirtualScheduler scheduler;
    di::ServiceContainer container;
    navigation::NavigationDi().registerScreenBaseScope(container);
    IncomingLinks incoming;
    // In the test environment nothing subscribes to incoming, so the opener is the only way in
    // here.
    DeepLinkDi(incoming, scheduler).registerServiceBaseScope(container, di::Environment::test);
    const auto opener = container.get<base::deep_link::DeepLinkOpener>();
    EXPECT_TRUE(
        test::runTask(opener->processLinkAsync(QUrl(QStringLiteral("lirvaapp://open/feed")))));
    // Refused by the same policy: another scheme never routes.
    EXPECT_FALSE(
        test::runTask(opener->processLinkAsync(QUrl(QStringLiteral("file:///etc/passwd")))));
}

struct InviteLinkCase {
    const char *name;
    const char *link;
    // The invitation page opened, and the token it reads; none: no page.
    std::optional<QString> pageToken;
};

class InviteLinks
    : public DeepLinkTest
    , public ::testing::WithParamInterface<InviteLinkCase> {};

// An invitation link opens the invitation screen with its token; a token
// the backend never issues opens nothing and is not written to the log.
TEST_P(InviteLinks, OpenTheInvitationScreenWithAValidTokenOnly) {
    // A link with a refused token still counts as taken; the refusal shows only in the missing
    // page and in the log.
    EXPECT_TRUE(process(GetParam().link));
    const std::vector<router::RoutePage> pages =
        home()->pages().value_or(std::vector<router::RoutePage>{});
    if (!GetParam().pageToken) {
        EXPECT_TRUE(pages.empty());
        const auto entries = logs.entriesOf(QStringLiteral("serviceDeepLink"));
        // Exactly one entry, compared as a whole message, leaves no place where the refused token
        // could appear.
        ASSERT_EQ(entries.size(), 1U);
        EXPECT_EQ(entries.front().record.message,
                  QStringLiteral("Invitation link not opened: its token is not an invitation "
                                 "token."));
        // The checks below need a page and a token; going on would fail the size check and read an
        // empty optional.
        return;
    }
    ASSERT_EQ(pages.size(), 1U);
    EXPECT_EQ(pages.back().name, QStringLiteral("RelationshipInvitePage"));
    // The token is read back from the state of the page, since the page name is the same for every
    // token.
    EXPECT_EQ(navigation::RelationshipInviteNavigate::settings(pages.back().state),
              *GetParam().pageToken);
    // Unlike an album or a playlist, an invitation is not reported through sharedOpen.
    EXPECT_TRUE(handlers->calls.isEmpty());
}

// For "web_form" the token ends where the query starts, so "Ab-9?utm=x#top" must give "Ab-9". The
// accepted tokens show that letters, digits, "-" and "_" are allowed. The percent-encoded cases
// stand for a space, a slash, two dots and a Cyrillic letter, and each is refused just as the
// overlong token is.
INSTANTIATE_TEST_SUITE_P(
    Tokens, InviteLinks,
    ::testing::Values(
        InviteLinkCase{"app_scheme", "lirvaapp://invite/fake-invite-token-1",
                       QStringLiteral("fake-invite-token-1")},
        InviteLinkCase{"app_scheme_open_host", "lirvaapp://open/invite/Ab_9",
                       QStringLiteral("Ab_9")},
        InviteLinkCase{"web_form", "https://lirva.app/invite/Ab-9?utm=x#top",
                       QStringLiteral("Ab-9")},
        InviteLinkCase{"web_form_www", "https://www.lirva.app/invite/tok", QStringLiteral("tok")},
        // Three segments, or none after "invite": the screen, waiting for input.
        InviteLinkCase{"three_segments", "https://lirva.app/invite/tok/more", QString()},
        InviteLinkCase{"no_token", "lirvaapp://invite", QString()},
        InviteLinkCase{"blank_token", "https://lirva.app/invite/%20", std::nullopt},
        InviteLinkCase{"encoded_slash", "lirvaapp://invite/a%2Fb", std::nullopt},
        InviteLinkCase{"dot_dot", "lirvaapp://invite/%2E%2E", std::nullopt},
        InviteLinkCase{"cyrillic", "https://lirva.app/invite/%D0%B6", std::nullopt},
        InviteLinkCase{"too_long",
                       "lirvaapp://invite/"
                       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                       std::nullopt}),
    [](const ::testing::TestParamInfo<InviteLinkCase> &info) {
        // GoogleTest adds this to the test's name, so each case name must be unique and hold only
        // letters, digits and underscores.
        return std::string(info.param.name);
    });

} // namespace
} // namespace lirva::app::base::deep_link
