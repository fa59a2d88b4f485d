/*
 * Turns a stored account token into something callers can use: the raw text, its claims or a
 * bearer header, with a device sign-in when nothing is stored. The public methods forward to free
 * coroutines that take the shared state by value, so a suspended call keeps its dependencies alive
 * even if the provider is destroyed. In a sign-in, control runs from the store, through an
 * optional Apple browser flow, to the backend request and back to the store. The token is returned
 * after it has been stored.
 */
#include "app/auth/lirva/auth_lirva_provider.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/auth/common/jwt.h"
#include "app/auth/common/secure_random.h"
#include "app/auth/lirva/apple_sign_in_web_flow.h"
#include "app/auth/lirva/auth_lirva_https_service.h"
#include "app/auth/lirva/auth_lirva_store.h"
#include "utils/logger.h"

namespace lirva::app::auth::lirva {

using services::network::BearerInterceptor;
using services::network::HttpHeaders;

struct AuthLirvaProvider::State {
    AuthLirvaProviderDeps deps;
    utils::Logger *logger;
};

namespace {

using ProviderState = AuthLirvaProvider::State;

struct LirvaAppleResult {
    AppleIdCredential credential;
    QString nonce;
};

QCoro::Task<LirvaAppleResult> lirvaAppleCredential(std::shared_ptr<ProviderState> state) {
    // Two separate random values: the nonce travels on to the backend with the credential, while
    // the state ties the browser's answer to this attempt.
    const QString nonce = SecureRandom::nonce(32);
    const QString expectedState =
        QString::fromLatin1(AuthLirvaProvider::kStatePrefix) + SecureRandom::nonce(32);
    const std::unique_ptr<AppleSignInWebFlow> flow = state->deps.makeAppleFlow();
    AppleIdCredential credential =
        co_await flow->authenticate(nonce, state->deps.appleRedirectUri, expectedState);
    // Checked before the credential leaves this function, so an answer to another attempt ends
    // here and is not sent to the backend.
    if (credential.state != expectedState) {
        throw AppleSignInException(AppleSignInErrorKind::invalidResponse,
                                   QStringLiteral("Sign in with Apple returned an invalid state."));
    }
    co_return LirvaAppleResult{std::move(credential), nonce};
}

QCoro::Task<QString> lirvaGetToken(std::shared_ptr<ProviderState> state, bool appleSignIn,
                                   bool force) {
    const std::optional<QString> stored = co_await state->deps.store->token();
    // A stored token wins even with appleSignIn set: getToken(true, false) returns it without
    // opening a browser, so linking an Apple ID to a signed-in device needs force as well.
    if (stored && !force) {
        co_return *stored;
    }
    std::optional<LirvaAppleResult> apple;
    if (appleSignIn) {
        // The old token decides whether Apple is asked: with a non-empty "UserId" claim the
        // browser flow is skipped and the device alone is signed in again. A missing or unreadable
        // token counts as having no such claim.
        const std::optional<utils::Json> claims = AuthLirvaProvider::parseJwt(stored);
        if (!claims || !Jwt::hasNonEmptyClaim(*claims, "UserId")) {
            apple = co_await lirvaAppleCredential(state);
        }
    }
    if (apple && (!apple->credential.identityToken || apple->credential.identityToken->isEmpty())) {
        throw SignInStateError("Sign in with Apple did not return an identity token.");
    }
    // Calling an empty std::function would throw std::bad_function_call; this gives the same error
    // as an empty id instead.
    if (!state->deps.systemId) {
        throw SignInStateError("The device id is not set");
    }
    api::models::UserAuthDto dto;
    dto.systemId = state->deps.systemId();
    if (dto.systemId.isEmpty()) {
        throw SignInStateError("The device id is not set");
    }
    dto.storeFront = state->deps.authStore->storeFront();
    dto.build = AuthLirvaProvider::kBuild;
    if (apple) {
        const AppleIdCredential &credential = apple->credential;
        dto.appleIdentityToken = credential.identityToken;
        dto.appleAuthorizationCode = credential.authorizationCode;
        dto.appleNonce = apple->nonce;
        dto.appleEmail = credential.email;
        dto.appleGivenName = credential.givenName;
        dto.appleFamilyName = credential.familyName;
    }
    const QString token = co_await state->deps.httpsService->signInDeviceAuthLirvaRequest(dto);
    // Reached after a successful request, so a failed renewal leaves the earlier token in the
    // store.
    co_await state->deps.store->setToken(token);
    co_return token;
}

// May perform a network sign-in on first use, since no token is stored then; it does not start the
// Apple flow.
QCoro::Task<std::optional<HttpHeaders>> lirvaAnonymousBearer(std::shared_ptr<ProviderState> state) {
    const QString token = co_await lirvaGetToken(state, false, false);
    co_return BearerInterceptor::getToken(token);
}

// Reads what is stored and does not sign in, unlike the bearer above.
QCoro::Task<std::optional<utils::Json>> lirvaJwtMap(std::shared_ptr<ProviderState> state) {
    const std::optional<QString> stored = co_await state->deps.store->token();
    co_return AuthLirvaProvider::parseJwt(stored);
}

} // namespace

AuthLirvaProvider::AuthLirvaProvider(AuthLirvaProviderDeps deps, utils::Logger &logger)
    : m_state(std::make_shared<State>(State{std::move(deps), &logger})) {}

QCoro::Task<QString> AuthLirvaProvider::getToken(bool appleSignIn, bool force) {
    return lirvaGetToken(m_state, appleSignIn, force);
}

QCoro::Task<std::optional<utils::Json>> AuthLirvaProvider::jwtMap() {
    return lirvaJwtMap(m_state);
}

std::optional<utils::Json> AuthLirvaProvider::parseJwt(const std::optional<QString> &token) {
    return Jwt::parse(token);
}

QCoro::Task<void> AuthLirvaProvider::clearToken() {
    return m_state->deps.store->clearToken();
}

QCoro::Task<std::optional<HttpHeaders>> AuthLirvaProvider::anonymousBearer() {
    return lirvaAnonymousBearer(m_state);
}

QCoro::Task<std::optional<HttpHeaders>> AuthLirvaProvider::authorizedBearer() {
    // The co_return below makes this a coroutine, so the exception is kept in the task and thrown
    // where the task is awaited.
    throw UnimplementedOperationError();
    co_return std::nullopt;
}

} // namespace lirva::app::auth::lirva
