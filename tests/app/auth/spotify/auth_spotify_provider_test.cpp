/*
 * Runs the Spotify token provider, and the guard in front of its code exchange, against a loopback
 * HTTPS server on a virtual clock. The provider serves an anonymous bearer, fetched and cached for
 * a while, and the user's, which comes from exchanging a code and is renewed with a refresh token.
 * Once a user token exists it is preferred, and a failed refresh sends anonymousBearer back to the
 * anonymous one. The guard passes a code on only with a state it issued itself. Routes are set
 * before the call that needs them, and the clock is moved by hand to cross a limit.
 */
#include "app/auth/spotify/auth_spotify_lirva_https_service.h"
#include "app/auth/spotify/auth_spotify_provider.h"
#include "app/auth/spotify/spotify_callback_exchange.h"
#include "app/services/network/https/error_interceptors.h"
#include "tests/app/auth/auth_test_support.h"
#include "utils/json_sync.h"

namespace lirva::app::auth::spotify {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;

const QString kSpotifyTokenPath = QStringLiteral("/api/spotify/token");
const QString kExchangePath = QStringLiteral("/api/spotify/exchange");
const QString kRefreshPath = QStringLiteral("/api/spotify/refresh");

class AuthSpotifyProviderTest : public ::testing::Test {
protected:
    AuthSpotifyProviderTest() {
        const AuthClientFactory factory(test_support::authTestEnvironment(scheduler), logger);
        service = std::make_shared<AuthSpotifyLirvaHttpsService>(
            test_support::authTestLirvaResolver(server),
            factory.build<services::network::AuthSpotifyErrorInterceptor>(), logger);
        provider = std::make_shared<AuthSpotifyProvider>(service, scheduler, logger);
    }

    [[nodiscard]] QString
    bearerOf(QCoro::Task<std::optional<services::network::HttpHeaders>> task) {
        const auto headers = test::runTask(std::move(task));
        return headers ? headers->value(QStringLiteral("Authorization")).value_or(QString())
                       : QString();
    }
    [[nodiscard]] std::vector<utils::Json> bodiesOf(const QString &path) const {
        std::vector<utils::Json> bodies;
        for (const auto &request : server.requests()) {
            if (request.path == path) {
                bodies.push_back(utils::JsonSync::decode(request.body));
            }
        }
        return bodies;
    }
    // The provider is called directly, with a state nobody issued: matching the state is the job
    // of SpotifyCallbackExchange, not of the provider.
    void exchange(const QByteArray &answer) {
        server.route(kExchangePath, [answer](const ScriptedRequest &) {
            return ScriptedReply::json(200, answer);
        });
        (void)test::runTask(provider->exchangeUserCode(
            QStringLiteral("code-1"), QStringLiteral("lirvaapp://x/spotify/callback"),
            QStringLiteral("state-1")));
    }

    // Members are destroyed in reverse order, so the service and the provider go before the
    // scheduler, logger and server they were built with.
    utils::VirtualScheduler scheduler;
    test_support::AuthRecordingLogger logger;
    test::LoopbackHttpsServer server;
    std::shared_ptr<AuthSpotifyLirvaHttpsService> service;
    std::shared_ptr<AuthSpotifyProvider> provider;
};

TEST_F(AuthSpotifyProviderTest, TheAnonymousTokenIsUnwrappedAndKeptFor300Seconds) {
    // The first body has outer spaces, quotes and a Bearer prefix, the second is bare; both must
    // end as one prefix and the token.
    server.routeSequence(kSpotifyTokenPath, {ScriptedReply::text(200, R"( "Bearer anon-1" )"),
                                             ScriptedReply::text(200, "anon-2")});
    EXPECT_EQ(bearerOf(provider->anonymousBearer()), QStringLiteral("Bearer anon-1"));
    scheduler.advance(299'000);
    EXPECT_EQ(bearerOf(provider->anonymousBearer()), QStringLiteral("Bearer anon-1"));
    EXPECT_EQ(server.requestCount(kSpotifyTokenPath), 1);
    // 299 s and 1 s make an age of exactly 300 s, which already counts as too old, so a second
    // request goes out.
    scheduler.advance(1000);
    EXPECT_EQ(bearerOf(provider->anonymousBearer()), QStringLiteral("Bearer anon-2"));
    EXPECT_EQ(server.requestCount(kSpotifyTokenPath), 2);
    EXPECT_FALSE(server.requests().front().hasHeader("authorization"));
    EXPECT_FALSE(logger.all().contains(QStringLiteral("anon-1")));
}

TEST_F(AuthSpotifyProviderTest, AnAnswerOfOnlyWhiteSpaceFailsWithTheTokenError) {
    server.route(kSpotifyTokenPath,
                 [](const ScriptedRequest &) { return ScriptedReply::text(200, "  \n"); });
    EXPECT_THROW((void)test::runTask(provider->anonymousBearer()), TokenAuthSpotifyException);
    // One request only: a blank token is taken as the final answer, unlike the status 500 in the
    // next test, which earns a second try.
    EXPECT_EQ(server.requestCount(kSpotifyTokenPath), 1);
}

TEST_F(AuthSpotifyProviderTest, AFailedAnonymousFetchIsTriedOnceMore) {
    server.routeSequence(kSpotifyTokenPath, {ScriptedReply::json(500, R"({"message":"down"})"),
                                             ScriptedReply::text(200, "anon")});
    EXPECT_EQ(bearerOf(provider->anonymousBearer()), QStringLiteral("Bearer anon"));
    EXPECT_EQ(server.requestCount(kSpotifyTokenPath), 2);
}

TEST_F(AuthSpotifyProviderTest, WithoutAUserTokenTheAuthorizedBearerFails) {
    EXPECT_FALSE(provider->hasUserAuthorization());
    EXPECT_THROW((void)test::runTask(provider->authorizedBearer()), TokenAuthSpotifyException);
}

struct ExpiryCase {
    // GoogleTest puts this into the test's own name, so it may hold only letters, digits and
    // underscores and must be unique among the cases.
    const char *name;
    QByteArray answer;
    // The lifetime expected after clamping, not the expires_in that was sent.
    qint64 lifetimeSeconds;
};

class AuthSpotifyExpiryTest
    : public AuthSpotifyProviderTest
    , public ::testing::WithParamInterface<ExpiryCase> {};

TEST_P(AuthSpotifyExpiryTest, TheUserTokenIsRefreshedFrom15SecondsBeforeItsClampedExpiry) {
    server.route(kRefreshPath, [](const ScriptedRequest &) {
        return ScriptedReply::json(200, R"({"access_token":"user-2","expires_in":3600})");
    });
    // For the answer with 30 s, clamped to 60, the first step is 40 s. Had 30 s been taken as it
    // is, the token would have run out by then and the refresh count would not be 0. At the other
    // end, the second step reaches 86,390 s of 86,400; an unclamped 100,000 s would still have
    // 13,610 s left, and no refresh would happen.
    exchange(GetParam().answer);
    // 20 s before expiry: used unchanged.
    scheduler.advance((GetParam().lifetimeSeconds - 20) * 1000);
    EXPECT_EQ(bearerOf(provider->authorizedBearer()), QStringLiteral("Bearer user-1"));
    EXPECT_EQ(server.requestCount(kRefreshPath), 0);
    // 10 s before expiry: refreshed first.
    scheduler.advance(10'000);
    EXPECT_EQ(bearerOf(provider->authorizedBearer()), QStringLiteral("Bearer user-2"));
    EXPECT_EQ(server.requestCount(kRefreshPath), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AuthSpotifyExpiryTest,
    ::testing::Values(
        ExpiryCase{"absent_is_an_hour", R"({"access_token":"user-1","refresh_token":"r-1"})", 3600},
        ExpiryCase{"short_is_a_minute",
                   R"({"access_token":"user-1","refresh_token":"r-1","expires_in":30})", 60},
        ExpiryCase{"long_is_a_day",
                   R"({"access_token":"user-1","refresh_token":"r-1","expires_in":100000})",
                   86'400},
        ExpiryCase{"text_seconds",
                   R"({"access_token":"user-1","refresh_token":"r-1","expires_in":"120"})", 120}),
    [](const ::testing::TestParamInfo<ExpiryCase> &info) { return std::string(info.param.name); });

TEST_F(AuthSpotifyProviderTest, ARefreshWithoutRefreshTokenKeepsTheOneThatWasSent) {
    server.route(kRefreshPath, [](const ScriptedRequest &) {
        return ScriptedReply::json(200, R"({"access_token":"\"Bearer user-2\"","expires_in":60})");
    });
    exchange(
        R"({"access_token":"user-1","refresh_token":" r-1 ","expires_in":60,"scope":"playlist-read"})");
    // 50 s into a 60 s lifetime leaves 10 s, inside the 15 s margin, so the next bearer call
    // refreshes. The new token again lives 60 s, and the same step brings on the second refresh.
    scheduler.advance(50'000);
    EXPECT_EQ(bearerOf(provider->authorizedBearer()), QStringLiteral("Bearer user-2"));
    scheduler.advance(50'000);
    (void)test::runTask(provider->authorizedBearer());
    const std::vector<utils::Json> bodies = bodiesOf(kRefreshPath);
    ASSERT_EQ(bodies.size(), 2U);
    EXPECT_EQ(bodies[0], (utils::Json{{"refresh_token", "r-1"}, {"scope", "playlist-read"}}));
    EXPECT_EQ(bodies[1]["refresh_token"], "r-1");
    // The first refresh answer named neither a refresh token nor a scope. The provider carries the
    // old refresh token over but not the scope, so the second body goes without it.
    EXPECT_FALSE(bodies[1].contains("scope"));
}

TEST_F(AuthSpotifyProviderTest, AfterTheExchangeTheUserTokenReplacesTheAnonymousOne) {
    server.route(kSpotifyTokenPath,
                 [](const ScriptedRequest &) { return ScriptedReply::text(200, "anon"); });
    // Fills the anonymous cache first. The test does not move the clock afterwards, so the user
    // token has to win over an entry still within its 300 s.
    EXPECT_EQ(bearerOf(provider->anonymousBearer()), QStringLiteral("Bearer anon"));
    exchange(R"({"access_token":"user-1","refresh_token":"r-1"})");
    EXPECT_TRUE(provider->hasUserAuthorization());
    EXPECT_EQ(bearerOf(provider->anonymousBearer()), QStringLiteral("Bearer user-1"));
    const std::vector<utils::Json> bodies = bodiesOf(kExchangePath);
    ASSERT_EQ(bodies.size(), 1U);
    EXPECT_EQ(bodies[0], (utils::Json{{"code", "code-1"},
                                      {"state", "state-1"},
                                      {"redirect_uri", "lirvaapp://x/spotify/callback"}}));
}

TEST_F(AuthSpotifyProviderTest, AFailedRefreshKeepsTheAuthorizationAndFallsBackToAnonymous) {
    server.route(kRefreshPath, [](const ScriptedRequest &) {
        return ScriptedReply::json(400, R"({"message":"revoked"})");
    });
    server.route(kSpotifyTokenPath,
                 [](const ScriptedRequest &) { return ScriptedReply::text(200, "anon"); });
    exchange(R"({"access_token":"user-1","refresh_token":"r-1","expires_in":60})");
    scheduler.advance(60'000);
    // authorizedBearer does not fall back: with the refresh refused it throws, although an
    // anonymous token is on offer. anonymousBearer makes its own refresh attempt and then settles
    // for the anonymous token.
    EXPECT_THROW((void)test::runTask(provider->authorizedBearer()), TokenAuthSpotifyException);
    EXPECT_EQ(bearerOf(provider->anonymousBearer()), QStringLiteral("Bearer anon"));
    EXPECT_TRUE(provider->hasUserAuthorization());
    // The next request tries the refresh again.
    EXPECT_EQ(server.requestCount(kRefreshPath), 2);
}

TEST_F(AuthSpotifyProviderTest, AnExchangeWithoutAccessTokenStoresNothing) {
    // The 200 answer lacks access_token, yet the exchange ends without an exception; it simply
    // leaves no authorization behind.
    exchange(R"({"token_type":"Bearer"})");
    EXPECT_FALSE(provider->hasUserAuthorization());
}

class SpotifyCallbackExchangeTest : public AuthSpotifyProviderTest {
protected:
    SpotifyCallbackExchangeTest() {
        server.route(kExchangePath, [](const ScriptedRequest &) {
            return ScriptedReply::json(200, R"({"access_token":"user-1"})");
        });
    }
    QCoro::Task<std::optional<SpotifyTokenResponseModel>> callback(std::optional<QString> state) {
        return callbacks.exchangeAsync(QStringLiteral("code-1"),
                                       QStringLiteral("lirvaapp://x/spotify/callback"),
                                       std::move(state));
    }

    // Needs a filled provider, which the base class constructor has set by the time this member is
    // initialised. As a member of the base class it would be handed a null pointer.
    SpotifyCallbackExchange callbacks{provider, scheduler, logger};
};

TEST_F(SpotifyCallbackExchangeTest, AnUnsolicitedCallbackIsIgnoredAndLoggedWithoutItsSecrets) {
    for (const std::optional<QString> &state :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("guessed-state"))}) {
        EXPECT_FALSE(test::runTask(callback(state)).has_value());
    }
    // The fixture has a working exchange route, so a count of 0 means the callback was turned away
    // before a request was made, not that the request failed.
    EXPECT_EQ(server.requestCount(kExchangePath), 0);
    EXPECT_EQ(logger.count(QStringLiteral("Spotify callback ignored")), 2);
    EXPECT_FALSE(logger.all().contains(QStringLiteral("code-1")));
    EXPECT_FALSE(logger.all().contains(QStringLiteral("guessed-state")));
    EXPECT_FALSE(provider->hasUserAuthorization());
}

TEST_F(SpotifyCallbackExchangeTest, AnIssuedStateIsExchangedOnceAndOnlyWithin600Seconds) {
    const QString state = callbacks.issueState();
    EXPECT_EQ(state.size(), 32);
    // The first use spends the state, so the same link finds nothing to match the second time,
    // although the test has not moved the clock.
    ASSERT_TRUE(test::runTask(callback(state)).has_value());
    EXPECT_TRUE(provider->hasUserAuthorization());
    // A replay of the same link does nothing.
    EXPECT_FALSE(test::runTask(callback(state)).has_value());
    EXPECT_EQ(server.requestCount(kExchangePath), 1);

    const QString late = callbacks.issueState();
    // An age of exactly 600 s is already too late. The count below stays at the 1 request of the
    // first exchange.
    scheduler.advance(600'000);
    EXPECT_FALSE(test::runTask(callback(late)).has_value());
    EXPECT_EQ(server.requestCount(kExchangePath), 1);
}

} // namespace
} // namespace lirva::app::auth::spotify
