/*
 * Tests the account provider together with its real HTTPS service, store and browser flow; the
 * fakes are the browser, the storage, the clock and the backend. A token request takes the stored
 * token, or signs the device in at the loopback server and stores the answer, with the browser
 * flow run first when it is asked for and no user is linked. The service in turn takes its bearer
 * from the provider and asks it for a new token when the backend refuses one. Tests therefore set
 * up stored tokens and server answers, call the provider or the service, and check the results,
 * the request counts and the bodies.
 */
#include "app/auth/common/browser_launcher.h"
#include "app/auth/common/jwt.h"
#include "app/auth/lirva/apple_sign_in_web_flow.h"
#include "app/auth/lirva/auth_lirva_collaborators.h"
#include "app/auth/lirva/auth_lirva_https_service.h"
#include "app/auth/lirva/auth_lirva_provider.h"
#include "app/auth/lirva/auth_lirva_repository.h"
#include "app/auth/lirva/auth_lirva_store.h"
#include "app/base/deep_link/incoming_links.h"
#include "app/services/network/https/error_interceptors.h"
#include "tests/app/auth/auth_test_support.h"
#include "utils/json_sync.h"

#include <QtCore/QUrlQuery>

namespace lirva::app::auth::lirva {
namespace {

using test::ScriptedReply;
using test::ScriptedRequest;
using test_support::jwtWithPayload;

// "api" is the prefix and "auth" the path that the test resolver is built with, so these must
// change together with it.
const QString kSignInPath = QStringLiteral("/api/auth/signIn");
const QString kConnectPath = QStringLiteral("/api/auth/ws/connect");
const QString kPushPath = QStringLiteral("/api/auth/add/push");

// The browser returns at once to the app with the state it was sent.
class ProviderFakeBrowser final : public BrowserLauncher {
public:
    QCoro::Task<bool> launchAsync(QUrl uri) override {
        const QUrlQuery query(uri);
        // Kept before the link is delivered, so tests can compare what the page was sent with what
        // the backend receives later.
        nonces.push_back(query.queryItemValue(QStringLiteral("nonce"), QUrl::FullyDecoded));
        const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        states.push_back(state);
        // The state is decoded when read from the page, so it has to be encoded again to survive
        // the way back unchanged.
        links->deliver(QUrl(QStringLiteral("lirvaapp://auth/apple/callback?state=") +
                            QString::fromLatin1(QUrl::toPercentEncoding(state)) + returnQuery));
        co_return true;
    }

    base::deep_link::IncomingLinks *links = nullptr;
    // Appended directly after the state value, so it must begin with "&" and already be
    // percent-encoded.
    QString returnQuery = QStringLiteral("&code=apple-code&id_token=apple-id-token");
    std::vector<QString> nonces;
    std::vector<QString> states;
};

class AuthLirvaProviderTest : public ::testing::Test {
protected:
    AuthLirvaProviderTest() {
        (void)links.attach();
        browser.links = &links;
        const AuthClientFactory factory(test_support::authTestEnvironment(scheduler), logger);
        // The service needs the provider for its bearer, and the provider needs the service for
        // signing in. The lambdas therefore take the address of the member, which is filled in at
        // the end of this constructor; a copy of the weak pointer made here would stay empty. It
        // is weak because the provider is given the service, and a shared pointer in the lambdas
        // would close an ownership cycle.
        std::weak_ptr<AuthLirvaProvider> *weak = &weakProvider;
        service = std::make_shared<AuthLirvaHttpsService>(
            test_support::authTestLirvaResolver(server),
            factory.build<services::network::AuthLirvaErrorInterceptor>(lazyBearerSourcesOf(
                [weak]() -> std::shared_ptr<AuthProviderBase> { return weak->lock(); })),
            logger, [weak]() -> QCoro::Task<void> {
                // The shared pointer keeps the provider alive while the sign-in is awaited. The
                // arguments are "with Apple" and "force": a renewal stays anonymous but must not
                // return the stored token, which is the one just refused.
                const std::shared_ptr<AuthLirvaProvider> provider = weak->lock();
                (void)co_await provider->getToken(false, true);
            });
        store = std::make_shared<AuthLirvaStore>(
            std::make_shared<AuthLirvaRepository>(nullptr, storage, logger));
        AuthLirvaProviderDeps deps;
        deps.httpsService = service;
        deps.store = store;
        deps.authStore = authStore;
        deps.systemId = []() { return QStringLiteral("device-1"); };
        // Builds a new flow for each call, on the fixture's own link channel, browser and clock.
        deps.makeAppleFlow = [this]() {
            return std::make_unique<AppleSignInWebFlow>(links, browser, scheduler,
                                                        QStringLiteral("app.lirva.web"));
        };
        deps.appleRedirectUri = QStringLiteral("https://lirva.app/api/auth/apple/callback");
        provider = std::make_shared<AuthLirvaProvider>(std::move(deps), logger);
        // From here on the service's lambdas find the provider; before this line their lock()
        // gives null.
        weakProvider = provider;
    }

    void answerSignIn(const QString &token) {
        server.route(kSignInPath, [token](const ScriptedRequest &) {
            return ScriptedReply::text(200, token.toUtf8());
        });
    }
    // Goes through the store and past the provider, so setting up a token causes no request.
    void storeToken(const QString &token) { test::runTask(store->setToken(token)); }
    // Counts sign-in requests only, in order of arrival, so 0 is the first sign-in whatever else
    // was sent before it. If there are too few, at() throws and the test fails.
    [[nodiscard]] utils::Json signInBody(std::size_t index = 0) const {
        std::vector<const ScriptedRequest *> found;
        for (const auto &request : server.requests()) {
            if (request.path == kSignInPath) {
                found.push_back(&request);
            }
        }
        return utils::JsonSync::decode(found.at(index)->body);
    }

    utils::VirtualScheduler scheduler;
    test_support::AuthRecordingLogger logger;
    test::LoopbackHttpsServer server;
    base::deep_link::IncomingLinks links;
    ProviderFakeBrowser browser;
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<test_support::AuthFakeStore> authStore =
        std::make_shared<test_support::AuthFakeStore>();
    std::shared_ptr<AuthLirvaHttpsService> service;
    std::shared_ptr<AuthLirvaStore> store;
    std::shared_ptr<AuthLirvaProvider> provider;
    std::weak_ptr<AuthLirvaProvider> weakProvider;
};

TEST_F(AuthLirvaProviderTest, AStoredTokenIsHandedOutWithoutARequestUnlessForced) {
    answerSignIn(QStringLiteral("fresh-token"));
    storeToken(QStringLiteral("stored-token"));
    EXPECT_EQ(test::runTask(provider->getToken()), QStringLiteral("stored-token"));
    // Sign in with Apple without force keeps the stored token too.
    EXPECT_EQ(test::runTask(provider->getToken(true, false)), QStringLiteral("stored-token"));
    EXPECT_EQ(server.requestCount(kSignInPath), 0);
    EXPECT_TRUE(browser.states.empty());

    EXPECT_EQ(test::runTask(provider->getToken(false, true)), QStringLiteral("fresh-token"));
    EXPECT_EQ(server.requestCount(kSignInPath), 1);
    EXPECT_EQ(test::runTask(store->token()), QStringLiteral("fresh-token"));
    // Reads the storage behind the store, so a token that was merely kept in memory would fail
    // here.
    EXPECT_EQ(test::runTask(storage->readAsync(QStringLiteral("token"))),
              QStringLiteral("fresh-token"));
}

TEST_F(AuthLirvaProviderTest, AnAnonymousSignInSendsExactlyDeviceStorefrontAndBuildWithoutBearer) {
    answerSignIn(QStringLiteral("  new-token\n"));
    authStore->storefront = QStringLiteral("de");
    // The backend's answer is trimmed: "  new-token\n" becomes "new-token".
    EXPECT_EQ(test::runTask(provider->getToken()), QStringLiteral("new-token"));
    ASSERT_EQ(server.requestCount(kSignInPath), 1);
    // Compares the whole object, so an extra member fails the test too. The build is sent as the
    // number 1142, though the environment holds it as text.
    EXPECT_EQ(signInBody(),
              (utils::Json{{"systemId", "device-1"}, {"storeFront", "de"}, {"build", 1142}}));
    // Signing in is how a bearer is obtained, so this request must go out without one.
    EXPECT_FALSE(server.requests().front().hasHeader("authorization"));
}

TEST_F(AuthLirvaProviderTest, AnEmptySignInAnswerFailsAndStoresNothing) {
    // The answer has status 200 but is empty after trimming, so it counts as a failure and must
    // not end up as a stored token.
    answerSignIn(QStringLiteral(" \n"));
    EXPECT_THROW((void)test::runTask(provider->getToken()),
                 services::network::UnexpectedResponseException);
    EXPECT_FALSE(test::runTask(store->token()).has_value());
}

TEST_F(AuthLirvaProviderTest, SignInIsTriedThreeMoreTimesOnGatewayFailures) {
    server.routeSequence(
        kSignInPath, {ScriptedReply::text(502, "down"), ScriptedReply::text(503, "down"),
                      ScriptedReply::text(504, "down"), ScriptedReply::text(200, "after-retries")});
    auto task = provider->getToken();
    // One first attempt and three retries make the count 4. The helper passes its loop three
    // times, for the 502, the 503 and the 504, moving the clock by 30,000 ms each time, and then
    // waits for the fourth request.
    test_support::authAdvanceUntilRequests(scheduler, server, logger, kSignInPath, 4);
    EXPECT_EQ(test::runTask(std::move(task)), QStringLiteral("after-retries"));
    EXPECT_EQ(server.requestCount(kSignInPath), 4);
}

TEST_F(AuthLirvaProviderTest, AFailedSignInKeepsTheStoredToken) {
    storeToken(QStringLiteral("stored-token"));
    // Nothing moves the virtual clock in this test, so the 400 has to fail at once rather than
    // wait in a back-off.
    server.route(kSignInPath, [](const ScriptedRequest &) {
        return ScriptedReply::json(400, R"({"message":"bad device"})");
    });
    EXPECT_THROW((void)test::runTask(provider->getToken(false, true)),
                 services::network::HttpsException);
    // The old token is still there, so it is replaced after a good answer and not cleared before
    // the attempt.
    EXPECT_EQ(test::runTask(store->token()), QStringLiteral("stored-token"));
}

struct AppleLinkCase {
    const char *name;
    // The payload as plain JSON text; the test wraps it into a token of three parts.
    QByteArray storedPayload;
    bool runsAppleFlow;
};

// Takes over the provider fixture and adds the parameter, so the rows run with the same backend,
// browser and storage.
class AuthLirvaAppleLinkTest
    : public AuthLirvaProviderTest
    , public ::testing::WithParamInterface<AppleLinkCase> {};

TEST_P(AuthLirvaAppleLinkTest, SignInWithAppleRunsOnlyWithoutALinkedUser) {
    answerSignIn(QStringLiteral("linked-token"));
    storeToken(jwtWithPayload(GetParam().storedPayload));
    // The call is forced in each row, so a sign-in request is sent either way. The stored claim
    // decides just whether the browser flow runs before it.
    EXPECT_EQ(test::runTask(provider->getToken(true, true)), QStringLiteral("linked-token"));
    EXPECT_EQ(browser.states.size(), GetParam().runsAppleFlow ? 1U : 0U);
    const utils::Json body = signInBody();
    EXPECT_EQ(body.contains("appleIdentityToken"), GetParam().runsAppleFlow);
}

// An empty UserId counts as no linked user, like a missing one. The number 42 counts as linked,
// because a claim is judged by its text form.
INSTANTIATE_TEST_SUITE_P(Claims, AuthLirvaAppleLinkTest,
                         ::testing::Values(AppleLinkCase{"empty_user", R"({"UserId":""})", true},
                                           AppleLinkCase{"no_user", R"({"exp":1})", true},
                                           AppleLinkCase{"numeric_user", R"({"UserId":42})", false},
                                           AppleLinkCase{"text_user", R"({"UserId":"u-7"})",
                                                         false}),
                         [](const ::testing::TestParamInfo<AppleLinkCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(AuthLirvaProviderTest, TheAppleCredentialAndTheRawNonceGoToTheBackend) {
    answerSignIn(QStringLiteral("linked-token"));
    const QString user = QString::fromLatin1(QUrl::toPercentEncoding(
        R"({"email":"a@b.example","name":{"firstName":"Ann","lastName":"Lee"}})"));
    // Added to the default query, so the code and the identity token are still part of the
    // callback.
    browser.returnQuery += QStringLiteral("&user=") + user;
    EXPECT_EQ(test::runTask(provider->getToken(true, true)), QStringLiteral("linked-token"));
    ASSERT_EQ(browser.states.size(), 1U);
    EXPECT_TRUE(browser.states.front().startsWith(QStringLiteral("lirva_dmg.")));
    // The prefix "lirva_dmg." has 10 characters and is followed by 32 more.
    EXPECT_EQ(browser.states.front().size(), 10 + 32);
    EXPECT_EQ(browser.nonces.front().size(), 32);
    const utils::Json body = signInBody();
    EXPECT_EQ(body["appleIdentityToken"], "apple-id-token");
    EXPECT_EQ(body["appleAuthorizationCode"], "apple-code");
    // The backend gets the same nonce that the browser page was given, unhashed.
    EXPECT_EQ(body["appleNonce"], browser.nonces.front().toStdString());
    EXPECT_EQ(body["appleEmail"], "a@b.example");
    EXPECT_EQ(body["appleGivenName"], "Ann");
    EXPECT_EQ(body["appleFamilyName"], "Lee");
    // The address travels under its "apple" key alone, and since a web callback gives no user
    // identifier, that member is left out instead of being sent empty.
    EXPECT_FALSE(body.contains("email"));
    EXPECT_FALSE(body.contains("appleUserIdentifier"));
    // Codes, nonces and states never reach a log.
    const QString logged = logger.all();
    EXPECT_FALSE(logged.contains(browser.nonces.front()));
    EXPECT_FALSE(logged.contains(browser.states.front()));
    EXPECT_FALSE(logged.contains(QStringLiteral("apple-code")));
}

TEST_F(AuthLirvaProviderTest, ACallbackWithoutIdentityTokenSendsNoSignIn) {
    answerSignIn(QStringLiteral("linked-token"));
    // The callback itself is valid, because the flow accepts one with just a code. It is the
    // provider that insists on the identity token, and it does so before it contacts the backend.
    browser.returnQuery = QStringLiteral("&code=apple-code");
    try {
        (void)test::runTask(provider->getToken(true, true));
        FAIL() << "no failure";
    } catch (const SignInStateError &error) {
        EXPECT_STREQ(error.what(), "Sign in with Apple did not return an identity token.");
    }
    EXPECT_EQ(server.requestCount(kSignInPath), 0);
}

TEST_F(AuthLirvaProviderTest, AStoredTokenOfTwoPartsFailsBeforeAnyRequest) {
    answerSignIn(QStringLiteral("linked-token"));
    // To learn whether a user is linked, the provider has to parse the stored token. One that
    // cannot be parsed ends the call with the parser's error, even when forced, and neither the
    // browser nor the server is reached.
    storeToken(QStringLiteral("a.b"));
    try {
        (void)test::runTask(provider->getToken(true, true));
        FAIL() << "no failure";
    } catch (const JwtFormatError &error) {
        EXPECT_STREQ(error.what(), "invalid token");
    }
    EXPECT_EQ(server.requestCount(kSignInPath), 0);
    EXPECT_TRUE(browser.states.empty());
}

TEST_F(AuthLirvaProviderTest, ClaimsAreReadFromTheStoredToken) {
    // Without a stored token there are no claims, which is an empty result and not an error.
    EXPECT_FALSE(test::runTask(provider->jwtMap()).has_value());
    storeToken(jwtWithPayload(R"({"UserId":"u-7"})"));
    EXPECT_EQ((*test::runTask(provider->jwtMap()))["UserId"], "u-7");
    // Throws even though a token is stored at this point, so callers must take the token from
    // getToken.
    EXPECT_THROW((void)test::runTask(provider->authorizedBearer()), UnimplementedOperationError);
    test::runTask(provider->clearToken());
    EXPECT_FALSE(test::runTask(store->token()).has_value());
}

TEST_F(AuthLirvaProviderTest, ConnectWsCarriesTheAccountTokenAndLeavesAnAbsentChannelOut) {
    answerSignIn(QStringLiteral("account-token"));
    server.routeSequence(kConnectPath, {ScriptedReply::json(200, R"({"token":"connection"})"),
                                        ScriptedReply::json(200, R"({"token":"subscription"})"),
                                        ScriptedReply::json(200, R"({})")});
    EXPECT_EQ(test::runTask(service->connectWs({})), QStringLiteral("connection"));
    api::models::WSConnectRequest channel;
    channel.channel = QStringLiteral("session:1");
    EXPECT_EQ(test::runTask(service->connectWs(channel)), QStringLiteral("subscription"));
    // An answer without a token gives an empty result instead of an exception.
    EXPECT_FALSE(test::runTask(service->connectWs({})).has_value());
    // The first bearer signed the device in.
    EXPECT_EQ(server.requestCount(kSignInPath), 1);
    std::vector<QByteArray> bodies;
    for (const auto &request : server.requests()) {
        if (request.path == kConnectPath) {
            EXPECT_EQ(request.header("authorization"), QByteArray("Bearer account-token"));
            bodies.push_back(request.body);
        }
    }
    // Stops the test on another count, since the lines below index the list.
    ASSERT_EQ(bodies.size(), 3U);
    EXPECT_EQ(bodies[0], QByteArray("{}"));
    EXPECT_EQ(bodies[1], QByteArray(R"({"channel":"session:1"})"));
}

TEST_F(AuthLirvaProviderTest, ARefusedAccountTokenIsReplacedByOneFreshSignIn) {
    storeToken(QStringLiteral("stale-token"));
    answerSignIn(QStringLiteral("fresh-token"));
    // Accepts just the new token. The first connect carries "stale-token" and gets a 401, the
    // renewal signs in and stores "fresh-token", and the repeated connect then gets its 200.
    server.route(kConnectPath, [](const ScriptedRequest &request) {
        return request.header("authorization") == "Bearer fresh-token"
                   ? ScriptedReply::json(200, R"({"token":"connection"})")
                   : ScriptedReply::json(401, R"({"message":"expired"})");
    });
    EXPECT_EQ(test::runTask(service->connectWs({})), QStringLiteral("connection"));
    // One sign-in is enough, because the repeated request picks up the renewed token.
    EXPECT_EQ(server.requestCount(kSignInPath), 1);
    EXPECT_EQ(test::runTask(store->token()), QStringLiteral("fresh-token"));
}

TEST_F(AuthLirvaProviderTest, ABackendThatKeepsRefusingGetsOnlyOneRenewal) {
    storeToken(QStringLiteral("stale-token"));
    answerSignIn(QStringLiteral("fresh-token"));
    // Refuses the renewed token as well. The second 401 has to reach the caller as an exception;
    // if it led to another renewal, the two requests could go round without end.
    server.route(kConnectPath, [](const ScriptedRequest &) {
        return ScriptedReply::json(401, R"({"message":"expired"})");
    });
    EXPECT_THROW((void)test::runTask(service->connectWs({})), services::network::HttpsException);
    EXPECT_EQ(server.requestCount(kSignInPath), 1);
}

TEST_F(AuthLirvaProviderTest, ThePushRegistrarSendsTheTokenAndNeverFails) {
    answerSignIn(QStringLiteral("account-token"));
    // The first registration succeeds and the second is refused with a 400.
    server.routeSequence(kPushPath, {ScriptedReply::json(200, "{}"),
                                     ScriptedReply::json(400, R"({"message":"no"})")});
    int registered = 0;
    LirvaPushTokenRegistrar registrar(
        service, [&registered]() { ++registered; }, logger);
    test::runTask(registrar.addPushAsync(QStringLiteral("push-secret")));
    // Must complete normally: an exception from the refused request would leave runTask and fail
    // the test.
    test::runTask(registrar.addPushAsync(QStringLiteral("push-secret")));
    // The callback runs for the accepted registration and not for the refused one.
    EXPECT_EQ(registered, 1);
    ASSERT_EQ(server.requestCount(kPushPath), 2);
    for (const auto &request : server.requests()) {
        if (request.path == kPushPath) {
            EXPECT_EQ(request.body, QByteArray(R"({"value":"push-secret"})"));
        }
    }
    // Nothing this registrar logs holds the token. (The pipeline's request
    // log masks bodies by key, and "value" is not one of its secret keys.)
    for (const auto &record : logger.records) {
        if (record.tag != QStringLiteral("RequestLogInterceptor")) {
            EXPECT_FALSE(
                (record.message + record.errorText).contains(QStringLiteral("push-secret")));
        }
    }
}

TEST_F(AuthLirvaProviderTest, TheRefresherSignsTheDeviceInAgain) {
    // With a token in the store, an unforced request would return it unchanged, so the fresh one
    // below proves that the refresher forces the sign-in.
    storeToken(QStringLiteral("stale-token"));
    answerSignIn(QStringLiteral("fresh-token"));
    LirvaAccountTokenRefresher refresher([this]() { return provider; });
    test::runTask(refresher.refreshTokenAsync());
    EXPECT_EQ(test::runTask(store->token()), QStringLiteral("fresh-token"));
}

TEST_F(AuthLirvaProviderTest, TheVersionCheckReadsItsFlagsAndRequiresAnAnswer) {
    // The flags come in loose forms: the number 1 and the text "TRUE" must both be read as true.
    // The second answer has status 200 but no body, which is an error here and not a version
    // without flags.
    server.routeSequence(
        QStringLiteral("/api/auth/version"),
        {ScriptedReply::json(200, R"({"message":"Update","show":1,"replace":"TRUE"})"),
         ScriptedReply::text(200, "")});
    const VersionResponse version = test::runTask(service->check(QStringLiteral("en")));
    EXPECT_EQ(version.message, QStringLiteral("Update"));
    EXPECT_EQ(version.show, true);
    EXPECT_EQ(version.replace, true);
    // The version is sent in full, with the build after the "+".
    EXPECT_EQ(utils::JsonSync::decode(server.requests().front().body),
              (utils::Json{{"version", "7.1.3477+1142"}, {"languageCode", "en"}}));
    EXPECT_THROW((void)test::runTask(service->check(QStringLiteral("en"))),
                 services::network::UnexpectedResponseException);
}

// Without a language the code is null, never the empty text; the request
// pipeline leaves a body's null members out, so no language reaches the
// backend.
TEST_F(AuthLirvaProviderTest, TheVersionCheckWithoutALanguageSendsNoLanguage) {
    server.route(QStringLiteral("/api/auth/version"), [](const test::ScriptedRequest &) {
        return ScriptedReply::json(200, R"({"show":false})");
    });
    (void)test::runTask(service->check(std::nullopt));
    // The whole object is compared, so a languageCode member would fail the test even if its value
    // were null.
    EXPECT_EQ(utils::JsonSync::decode(server.requests().front().body),
              (utils::Json{{"version", "7.1.3477+1142"}}));
}

} // namespace
} // namespace lirva::app::auth::lirva
