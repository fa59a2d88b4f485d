/*
 * Drives the start of the Spotify sign-in against a fake browser and a loopback HTTPS server. The
 * fixture gives one provider to both the callback exchange and the authorization, so a token won
 * by the exchange shows up as isConnected() on the authorization. The first test follows the whole
 * path: startAsync() hands a page to the browser, the state is read back out of its address, and
 * the exchange redeems it. The second covers two ways a start comes to nothing.
 */
#include "app/auth/common/browser_launcher.h"
#include "app/auth/spotify/auth_spotify_lirva_https_service.h"
#include "app/auth/spotify/auth_spotify_provider.h"
#include "app/auth/spotify/spotify_authorization.h"
#include "app/auth/spotify/spotify_callback_exchange.h"
#include "app/services/network/https/error_interceptors.h"
#include "tests/app/auth/auth_test_support.h"

#include <QtCore/QUrlQuery>

namespace lirva::app::auth::spotify {
namespace {

// A browser that only records what it was asked to open.
class RecordingBrowser final : public BrowserLauncher {
public:
    QCoro::Task<bool> launchAsync(QUrl uri) override {
        // Recorded even when opens is false, so a test can tell a failed launch from one that was
        // not tried.
        opened << uri;
        co_return opens;
    }
    QList<QUrl> opened;
    bool opens = true;
};

base::config::ApiBase authorizationAccounts(const QString &clientId) {
    base::config::ApiBase accounts;
    accounts.domain = QStringLiteral("accounts.example");
    // An empty id leaves the property out instead of storing empty text, which is how a test gets
    // an unconfigured app.
    if (!clientId.isEmpty()) {
        accounts.properties.insert(QStringLiteral("clientId"), clientId);
    }
    return accounts;
}

class SpotifyAuthorizationTest : public ::testing::Test {
protected:
    SpotifyAuthorizationTest() {
        const AuthClientFactory factory(test_support::authTestEnvironment(scheduler), logger);
        auto service = std::make_shared<AuthSpotifyLirvaHttpsService>(
            test_support::authTestLirvaResolver(server),
            factory.build<services::network::AuthSpotifyErrorInterceptor>(), logger);
        provider = std::make_shared<AuthSpotifyProvider>(service, scheduler, logger);
        exchange = std::make_shared<SpotifyCallbackExchange>(provider, scheduler, logger);
    }
    // Every authorization made here shares the fixture's exchange, provider and browser, so pages
    // opened through several of them add up in browser.opened.
    [[nodiscard]] SpotifyAuthorization make(const QString &clientId) {
        return SpotifyAuthorization(exchange, provider, browser, authorizationAccounts(clientId),
                                    logger);
    }

    // Members are destroyed in reverse order, so the exchange and provider go before the
    // scheduler, logger and server they were built with.
    utils::VirtualScheduler scheduler;
    test_support::AuthRecordingLogger logger;
    test::LoopbackHttpsServer server;
    std::shared_ptr<AuthSpotifyProvider> provider;
    std::shared_ptr<SpotifyCallbackExchange> exchange;
    RecordingBrowser browser;
};

TEST_F(SpotifyAuthorizationTest, ThePageCarriesTheClientTheAppLinkAndAFreshStateOfTheExchange) {
    SpotifyAuthorization authorization = make(QStringLiteral("client-1"));
    ASSERT_TRUE(test::runTask(authorization.startAsync()));
    // An ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(browser.opened.size(), 1);
    const QUrl page = browser.opened.front();
    EXPECT_EQ(page.scheme(), QStringLiteral("https"));
    EXPECT_EQ(page.host(), QStringLiteral("accounts.example"));
    EXPECT_EQ(page.path(), QStringLiteral("/authorize"));
    const QUrlQuery query(page);
    const std::vector<std::pair<const char *, const char *>> expected{
        {"client_id", "client-1"},
        {"response_type", "code"},
        {"redirect_uri", "lirvaapp://open/api/spotify/callback"},
        {"scope", "playlist-read-private playlist-read-collaborative user-library-read"}};
    for (const auto &[key, value] : expected) {
        EXPECT_EQ(query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded),
                  QString::fromLatin1(value))
            << key;
    }
    // The state is one this process's exchange accepts, once.
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // The state ties the callback to this start, so its text must not appear in the log either.
    EXPECT_EQ(state.size(), 32);
    EXPECT_FALSE(logger.all().contains(state));
    // Added only after startAsync() has succeeded, so opening the page did not depend on a reply
    // from this route.
    server.route(QStringLiteral("/api/spotify/exchange"), [](const test::ScriptedRequest &) {
        return test::ScriptedReply::json(200, R"({"access_token": "user-1"})");
    });
    EXPECT_TRUE(test::runTask(exchange->exchangeAsync(
                                  QStringLiteral("code-1"),
                                  QStringLiteral("lirvaapp://open/api/spotify/callback"), state))
                    .has_value());
    // The exchange was not told of this authorization; the token reaches it through the shared
    // provider.
    EXPECT_TRUE(authorization.isConnected());
}

TEST_F(SpotifyAuthorizationTest, WithoutAClientIdOrABrowserNothingStarts) {
    SpotifyAuthorization unconfigured = make(QString());
    EXPECT_FALSE(unconfigured.isAvailable());
    EXPECT_FALSE(test::runTask(unconfigured.startAsync()));
    EXPECT_TRUE(browser.opened.isEmpty());

    browser.opens = false;
    SpotifyAuthorization configured = make(QStringLiteral("client-1"));
    EXPECT_FALSE(test::runTask(configured.startAsync()));
    // This one page belongs to the configured attempt, since the unconfigured one was refused
    // before the browser was asked.
    EXPECT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(logger.count(QStringLiteral("could not be opened")), 1);
    EXPECT_FALSE(configured.isConnected());
}

} // namespace
} // namespace lirva::app::auth::spotify
