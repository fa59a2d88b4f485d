/*
 * Turns the user's sign-in state and a cached developer token into the headers of music-service
 * requests. Each request method hands the shared state to a free coroutine, so a running request
 * keeps its token service and sign-in reader alive even if the provider goes away meanwhile. Both
 * header paths get the developer token from one function, which reuses or fetches it and logs a
 * failure before passing it on. That cached token is the only part of the state that changes
 * between calls.
 */
#include "app/auth/apple/auth_apple_provider.h"

#include "app/auth/apple/token_lirva_https_service.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/auth/common/jwt.h"
#include "app/services/network/https/https_exception.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/spawn.h"
#include "utils/stack_trace.h"

namespace lirva::app::auth::apple {

using services::network::BearerInterceptor;
using services::network::HttpHeaders;

struct AuthAppleProvider::State {
    // Not owned, like the clock: both must outlive every running request, not just the provider.
    utils::Logger *logger;
    std::shared_ptr<const AuthStoreReader> authStore;
    std::shared_ptr<TokenLirvaHttpsService> tokenService;
    const utils::Clock *clock;
    // In memory only; never logged.
    std::optional<QString> developerToken;
};

namespace {

QCoro::Task<QString> authAppleDeveloperToken(std::shared_ptr<AuthAppleProvider::State> state) {
    // Kept outside the try so that logging and rethrowing happen after the handler has ended; an
    // exception not derived from std::exception skips the log and goes straight to the caller.
    std::exception_ptr failure;
    try {
        // Checked on each call, in whole seconds: with an "exp" of 1700000000, a clock at
        // 1699999999999 ms gives 1699999999 and keeps the token, while 1700000000000 ms drops it
        // and leads to a fetch.
        if (state->developerToken &&
            !ApiOld::isUsableToken(*state->developerToken, state->clock->nowMs() / 1000)) {
            state->developerToken.reset();
        }
        if (!state->developerToken) {
            const QString fetched = co_await state->tokenService->getTokenLirva();
            state->developerToken = fetched;
        }
        // A copy: the coroutine library moves from what co_return names.
        const QString token = *state->developerToken;
        co_return token;
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (services::network::isExpectedFailure(failure)) {
        // The token request's own line in the request log says why.
        state->logger->i(QStringLiteral("developer token unavailable: ") +
                             services::network::failureReason(failure),
                         QString::fromLatin1(AuthAppleProvider::kTag));
    } else {
        state->logger->e(utils::describeException(failure), failure,
                         QString::fromLatin1(AuthAppleProvider::kTag),
                         utils::StackTrace::current());
    }
    std::rethrow_exception(failure);
}

QCoro::Task<std::optional<HttpHeaders>>
authAppleAuthorized(std::shared_ptr<AuthAppleProvider::State> state) {
    // Copied before the await, so a sign-out during the token fetch does not alter this request's
    // headers.
    const std::optional<QString> userToken = state->authStore->getUserToken();
    if (!userToken) {
        throw MissingUserTokenException();
    }
    HttpHeaders headers;
    headers.set(QStringLiteral("Music-User-Token"), *userToken);
    const QString developerToken = co_await authAppleDeveloperToken(state);
    headers.merge(BearerInterceptor::getToken(developerToken));
    co_return headers;
}

QCoro::Task<std::optional<HttpHeaders>>
authAppleAnonymous(std::shared_ptr<AuthAppleProvider::State> state) {
    const QString developerToken = co_await authAppleDeveloperToken(state);
    co_return BearerInterceptor::getToken(developerToken);
}

} // namespace

AuthAppleProvider::AuthAppleProvider(utils::Logger &logger,
                                     std::shared_ptr<const AuthStoreReader> authStore,
                                     std::shared_ptr<TokenLirvaHttpsService> tokenService,
                                     const utils::Clock &clock)
    : m_state(std::make_shared<State>(
          State{&logger, std::move(authStore), std::move(tokenService), &clock, std::nullopt})) {}

QCoro::Task<QString> AuthAppleProvider::getDeveloperTokenAsync() {
    return authAppleDeveloperToken(m_state);
}

QCoro::Task<std::optional<HttpHeaders>> AuthAppleProvider::anonymousBearer() {
    return authAppleAnonymous(m_state);
}

QCoro::Task<std::optional<HttpHeaders>> AuthAppleProvider::authorizedBearer() {
    return authAppleAuthorized(m_state);
}

// Headers already handed out keep the old token.
void AuthAppleProvider::clearDeveloperToken() {
    m_state->developerToken.reset();
}

} // namespace lirva::app::auth::apple
