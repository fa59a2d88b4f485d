/*
 * Checks how the Apple auth provider obtains, caches and hands out developer and user tokens. The
 * fixture joins a provider, its token service and a fake store to a loopback HTTPS server, and
 * runs them on a virtual clock, so that expiry can be stepped through exactly. A token request
 * goes from the provider to the service and on to the server, and a configured fallback may take
 * over when the answer is unusable. The recording loggers let tests search what was logged for
 * tokens. The last tests put a reauthorizer on top, which drops the cached token and asks the user
 * to sign in again.
 */
#include "app/auth/apple/auth_apple_provider.h"
#include "app/auth/apple/music_reauthorizer.h"
#include "app/auth/apple/token_lirva_https_service.h"
#include "app/services/network/https/error_interceptors.h"
#include "tests/app/auth/auth_test_support.h"

namespace lirva::app::auth::apple {
namespace {

using services::network::BearerInterceptor;
using services::network::HttpsException;
using test::ScriptedReply;
using test::ScriptedRequest;
using test_support::jwtExpiringAt;

// Seconds, the unit of a token's exp. The scheduler takes milliseconds.
constexpr qint64 kAppleNowSeconds = 1'700'000'000;
// The developer-token endpoint has no path of its own: "token/" under "api".
const QString kTokenPath = QStringLiteral("/api/token/");

// A test sets up the server's replies first, then calls build(), then uses the provider, which is
// null until that call. Members are destroyed in reverse order, so the provider and the service go
// before the server, store, loggers and scheduler they were built with.
class AuthAppleProviderTest : public ::testing::Test {
protected:
    // Without an argument there is no fallback, and an unusable answer from the backend then
    // surfaces as an exception. Two loggers are kept apart: httpLogger for the service and its
    // client, authLogger for the provider.
    void build(std::optional<QString> fallback = std::nullopt) {
        const AuthClientFactory factory(test_support::authTestEnvironment(scheduler), httpLogger);
        tokenService = std::make_shared<TokenLirvaHttpsService>(
            test_support::authTestLirvaResolver(server),
            factory.build<services::network::TokenLirvaErrorInterceptor>(), httpLogger, scheduler,
            std::move(fallback));
        provider = std::make_shared<AuthAppleProvider>(authLogger, store, tokenService, scheduler);
    }

    // Gives the same reply to each request. Tests that need the answers to change use
    // routeSequence() instead.
    void answerToken(const QString &token) {
        server.route(kTokenPath, [token](const ScriptedRequest &) {
            return ScriptedReply::text(200, token.toUtf8());
        });
    }

    utils::VirtualScheduler scheduler{kAppleNowSeconds * 1000};
    test_support::AuthRecordingLogger httpLogger;
    test_support::AuthRecordingLogger authLogger;
    std::shared_ptr<test_support::AuthFakeStore> store =
        std::make_shared<test_support::AuthFakeStore>();
    test::LoopbackHttpsServer server;
    std::shared_ptr<TokenLirvaHttpsService> tokenService;
    std::shared_ptr<AuthAppleProvider> provider;
};

TEST_F(AuthAppleProviderTest, TheDeveloperTokenIsFetchedOnceWithoutCredentialsAndTrimmed) {
    const QString token = jwtExpiringAt(kAppleNowSeconds + 3600);
    // The line break stands for a reply that ends in a newline; the token expected below has none.
    answerToken(token + QStringLiteral("\n"));
    build();
    EXPECT_EQ(test::runTask(provider->getDeveloperTokenAsync()), token);
    EXPECT_EQ(test::runTask(provider->getDeveloperTokenAsync()), token);
    // Two calls but one request: the second is answered from the cache.
    ASSERT_EQ(server.requestCount(kTokenPath), 1);
    const ScriptedRequest &request = server.requests().front();
    EXPECT_EQ(request.method, QByteArray("GET"));
    // The token endpoint is called without an authorization header, since this call is what
    // obtains the token in the first place.
    EXPECT_FALSE(request.hasHeader("authorization"));
    EXPECT_FALSE(httpLogger.all().contains(token));
    EXPECT_FALSE(authLogger.all().contains(token));
}

TEST_F(AuthAppleProviderTest, ACachedTokenIsKeptUntilItsExpAndFetchedAgainFromThen) {
    // The two replies differ in exp, so the token returned shows which of the fetches it came
    // from.
    server.routeSequence(
        kTokenPath, {ScriptedReply::text(200, jwtExpiringAt(kAppleNowSeconds + 60).toUtf8()),
                     ScriptedReply::text(200, jwtExpiringAt(kAppleNowSeconds + 7200).toUtf8())});
    // The first call fills the cache with the token that runs out 60 s after the start.
    build();
    (void)test::runTask(provider->getDeveloperTokenAsync());
    // 59 s later "exp" is one second ahead: still used.
    scheduler.advance(59'000);
    EXPECT_EQ(test::runTask(provider->getDeveloperTokenAsync()),
              jwtExpiringAt(kAppleNowSeconds + 60));
    EXPECT_EQ(server.requestCount(kTokenPath), 1);
    // At "exp" itself it is dropped before the request goes out.
    scheduler.advance(1000);
    EXPECT_EQ(test::runTask(provider->getDeveloperTokenAsync()),
              jwtExpiringAt(kAppleNowSeconds + 7200));
    EXPECT_EQ(server.requestCount(kTokenPath), 2);
}

// The backend answers with status 200, yet its token ended 10 s ago, so the exp decides and not
// the status. The reason for the switch is logged once, without the text of either token.
TEST_F(AuthAppleProviderTest, AnExpiredAnswerFallsBackToTheConfiguredTokenWithoutLoggingEither) {
    const QString expired = jwtExpiringAt(kAppleNowSeconds - 10);
    const QString fallback = jwtExpiringAt(kAppleNowSeconds + 86'400);
    answerToken(expired);
    build(fallback);
    EXPECT_EQ(test::runTask(provider->getDeveloperTokenAsync()), fallback);
    EXPECT_EQ(httpLogger.count(QStringLiteral(
                  "Using bundled Apple Music developer token: Invalid or expired Apple Music "
                  "developer token")),
              1);
    EXPECT_FALSE(httpLogger.all().contains(fallback));
    EXPECT_FALSE(httpLogger.all().contains(expired));
}

// With both sources unusable, the caller gets the backend's own error, not a complaint about the
// fallback, so the title "Down" from the reply can still be read.
TEST_F(AuthAppleProviderTest, AnUnreachableBackendWithAnExpiredFallbackFailsWithTheNetworkError) {
    server.route(kTokenPath, [](const ScriptedRequest &) {
        return ScriptedReply::json(500, R"({"errors":[{"status":"500","title":"Down"}]})");
    });
    // Ended one second before the clock's start, so it does not qualify as a replacement.
    build(jwtExpiringAt(kAppleNowSeconds - 1));
    try {
        (void)test::runTask(provider->getDeveloperTokenAsync());
        FAIL() << "no failure";
    } catch (const HttpsException &error) {
        ASSERT_TRUE(error.serverException().has_value());
        EXPECT_EQ(error.serverException()->title(), QStringLiteral("Down"));
    }
    // The provider logs what failed, at error level.
    EXPECT_EQ(authLogger.records.size(), 1U);
}

// The user token is looked at first: with none in the store the authorized call throws before a
// developer token is fetched, hence the count of 0. The anonymous bearer needs no user token and
// goes on to fetch.
TEST_F(AuthAppleProviderTest, SignedOutTheAuthorizedBearerFailsBeforeAnyFetchWhileAnonymousWorks) {
    const QString token = jwtExpiringAt(kAppleNowSeconds + 3600);
    answerToken(token);
    build();
    EXPECT_THROW((void)test::runTask(provider->authorizedBearer()), MissingUserTokenException);
    EXPECT_EQ(server.requestCount(kTokenPath), 0);
    const auto anonymous = test::runTask(provider->anonymousBearer());
    ASSERT_TRUE(anonymous.has_value());
    EXPECT_EQ(anonymous->value(QStringLiteral("Authorization")), QStringLiteral("Bearer ") + token);
}

// The count of two matters as much as the values, as it rules out any further header being sent
// along.
TEST_F(AuthAppleProviderTest, TheAuthorizedBearerHoldsExactlyTheUserAndDeveloperTokens) {
    const QString token = jwtExpiringAt(kAppleNowSeconds + 3600);
    answerToken(token);
    store->userToken = QStringLiteral("music-user-secret");
    build();
    const auto headers = test::runTask(provider->authorizedBearer());
    ASSERT_TRUE(headers.has_value());
    ASSERT_EQ(headers->entries().size(), 2U);
    EXPECT_EQ(headers->value(QStringLiteral("Music-User-Token")),
              QStringLiteral("music-user-secret"));
    EXPECT_EQ(headers->value(QStringLiteral("Authorization")), QStringLiteral("Bearer ") + token);
}

TEST_F(AuthAppleProviderTest, AnEmptyAnswerWithoutFallbackFailsAsUnusable) {
    // Nothing is left of this reply after trimming, so it holds no token although the status is
    // 200.
    answerToken(QStringLiteral("  \n"));
    build();
    EXPECT_THROW((void)test::runTask(provider->getDeveloperTokenAsync()),
                 DeveloperTokenFormatException);
}

// A catalogue song and a library song read from the loopback music API with
// the provider's credentials, as the music services send them.
class AuthAppleMusicRequest final : public services::network::HttpsRequest<utils::Json> {
public:
    AuthAppleMusicRequest(QUrl uri, bool authorized)
        : m_uri(std::move(uri)), m_authorized(authorized) {}
    [[nodiscard]] QString className() const override {
        return QStringLiteral("AuthAppleMusicRequest");
    }
    [[nodiscard]] QUrl uri() const override { return m_uri; }
    [[nodiscard]] services::network::HttpsMethod method() const override {
        return services::network::HttpsMethod::get;
    }
    // Chooses the credentials for the request: with true the client adds the user token, with
    // false it sends the developer token alone.
    [[nodiscard]] bool authorized() const override { return m_authorized; }
    // No second attempt, so a failure shows at once and the request counts stay exact.
    [[nodiscard]] int retries() const override { return 0; }
    // Hands the parsed reply back unchanged, so the tests see what the server sent.
    [[nodiscard]] Transform transform() const override {
        return [](const utils::Json &map) { return map; };
    }

private:
    QUrl m_uri;
    bool m_authorized;
};

// Sends one anonymous and one authorized request through the same client and checks which
// credentials arrive at the server.
TEST_F(AuthAppleProviderTest, CatalogueAndLibraryRequestsCarryTheProvidersTokensEndToEnd) {
    const QString token = jwtExpiringAt(kAppleNowSeconds + 3600);
    answerToken(token);
    store->userToken = QStringLiteral("music-user-secret");
    build();
    test::LoopbackHttpsServer musicApi;
    // Echoes the two credential headers in the reply body, so the test reads what the server
    // received and not what the client meant to send.
    const auto answerWithHeaders = [](const ScriptedRequest &request) {
        const utils::Json seen{
            {"authorization", request.header("authorization").toStdString()},
            {"musicUserToken", request.header("music-user-token").toStdString()}};
        return ScriptedReply::json(
            200,
            QByteArray::fromStdString(utils::Json{{"data", utils::Json::array({seen})}}.dump()));
    };
    musicApi.route(QStringLiteral("/v1/catalog/us/songs/1"), answerWithHeaders);
    musicApi.route(QStringLiteral("/v1/me/library/songs"), answerWithHeaders);
    const AuthClientFactory factory(test_support::authTestEnvironment(scheduler), httpLogger);
    // The credentials are added by the client built here, which takes them from the provider
    // through bearerSourcesOf(). The request only says whether it is authorized.
    services::network::BaseHttpsService catalogue(
        nullptr,
        factory.build<services::network::CatalogAppleErrorInterceptor>(bearerSourcesOf(provider)),
        QStringLiteral("CatalogAppleHttpsService"), httpLogger);

    const utils::Json song = test::runTask(
        catalogue.invokeSingleResponse<utils::Json>(std::make_shared<const AuthAppleMusicRequest>(
            musicApi.url(QStringLiteral("/v1/catalog/us/songs/1")), false)));
    EXPECT_EQ(song["data"][0]["authorization"], ("Bearer " + token).toStdString());
    EXPECT_EQ(song["data"][0]["musicUserToken"], "");

    const utils::Json library = test::runTask(
        catalogue.invokeSingleResponse<utils::Json>(std::make_shared<const AuthAppleMusicRequest>(
            musicApi.url(QStringLiteral("/v1/me/library/songs")), true)));
    EXPECT_EQ(library["data"][0]["authorization"], ("Bearer " + token).toStdString());
    EXPECT_EQ(library["data"][0]["musicUserToken"], "music-user-secret");
    // One developer-token fetch served both.
    EXPECT_EQ(server.requestCount(kTokenPath), 1);
    // Both tokens went out in headers, but neither may show up in the client's log.
    EXPECT_FALSE(httpLogger.all().contains(token));
    EXPECT_FALSE(httpLogger.all().contains(QStringLiteral("music-user-secret")));
}

} // namespace
} // namespace lirva::app::auth::apple

namespace lirva::app::auth::apple {
namespace {

// Stands in for the sign-in feature: it counts the calls and replies with answer, without showing
// anything to a user.
class ReauthorizerFakeSignIn final : public MusicSignIn {
public:
    // co_return completes the task with the preset answer, with nothing awaited on the way.
    QCoro::Task<bool> authenticateAsync() override {
        ++asked;
        co_return answer;
    }
    void notifyAuthSuccess() override { ++notified; }

    bool answer = true;
    int asked = 0;
    int notified = 0;
};

TEST_F(AuthAppleProviderTest, ReauthorisingDropsTheDeveloperTokenAndAsksTheUserAgain) {
    // The first token is valid for an hour and the clock does not move in this test, so the second
    // reply is fetched only if the cached token was dropped.
    server.routeSequence(
        kTokenPath, {ScriptedReply::text(200, jwtExpiringAt(kAppleNowSeconds + 3600).toUtf8()),
                     ScriptedReply::text(200, jwtExpiringAt(kAppleNowSeconds + 7200).toUtf8())});
    build();
    (void)test::runTask(provider->getDeveloperTokenAsync());
    // At this point the cache holds the first token, which reauthorising has to remove.
    auto signIn = std::make_shared<ReauthorizerFakeSignIn>();
    // The provider and the sign-in are passed as functions that return them, so the reauthorizer
    // can be built apart from either.
    AppleMusicReauthorizer reauthorizer([this]() { return provider; },
                                        [signIn]() { return signIn; }, authLogger);
    EXPECT_TRUE(test::runTask(reauthorizer.authenticateAsync()));
    reauthorizer.notifyAuthSuccess();
    EXPECT_EQ(signIn->asked, 1);
    EXPECT_EQ(signIn->notified, 1);
    // The next request after reauthorising brings the second token, and the server has now been
    // asked twice.
    EXPECT_EQ(test::runTask(provider->getDeveloperTokenAsync()),
              jwtExpiringAt(kAppleNowSeconds + 7200));
    EXPECT_EQ(server.requestCount(kTokenPath), 2);
}

// With no sign-in to ask, reauthorising answers false and does not throw.
TEST_F(AuthAppleProviderTest, WithoutASignInFeatureReauthorisingFailsQuietly) {
    build();
    // The sign-in function returns a null pointer, which the reauthorizer has to expect.
    AppleMusicReauthorizer reauthorizer(
        [this]() { return provider; }, []() { return std::shared_ptr<MusicSignIn>(); }, authLogger);
    EXPECT_FALSE(test::runTask(reauthorizer.authenticateAsync()));
    // Must be harmless without a sign-in too. The log entry is counted after both calls, so the
    // two together produce it once.
    reauthorizer.notifyAuthSuccess();
    EXPECT_EQ(authLogger.count(QStringLiteral("re-authorisation skipped")), 1);
}

} // namespace
} // namespace lirva::app::auth::apple
