/*
 * Keeps the streaming service's tokens in memory and makes bearer headers from them. The anonymous
 * path prefers a user token, then a cached anonymous one, then fetches a new one; the authorised
 * path accepts only a user token and throws without it. User tokens arrive through the code
 * exchange and are refreshed on demand shortly before they expire. The work is done by free
 * coroutines that share one State with the provider. They hold it by shared pointer, so it
 * outlasts a provider destroyed during a request.
 */
#include "app/auth/spotify/auth_spotify_provider.h"

#include "app/auth/spotify/auth_spotify_lirva_https_service.h"
#include "utils/logger.h"
#include "utils/scheduler.h"
#include "utils/spawn.h"

#include <algorithm>

namespace lirva::app::auth::spotify {

using services::network::BearerInterceptor;
using services::network::HttpHeaders;

// Shared by the provider and its running coroutines. The service is owned here, but the scheduler
// and the logger are plain pointers and must outlive every holder of this state.
struct AuthSpotifyProvider::State {
    std::shared_ptr<AuthSpotifyLirvaHttpsService> httpsService;
    utils::Scheduler *scheduler;
    utils::Logger *logger;
    // Credentials, in memory only; never logged.
    std::optional<QString> anonymousToken;
    std::optional<SpotifyTokenResponseModel> userToken;
    // In milliseconds on the scheduler's clock, and set together with userToken.
    std::optional<qint64> userTokenExpiresAtMs;
};

namespace {

using SpotifyState = AuthSpotifyProvider::State;

QString spotifyTag() {
    return QString::fromLatin1(AuthSpotifyProvider::kTag);
}

QCoro::Task<QString> spotifyFetchAnonymous(std::shared_ptr<SpotifyState> state) {
    const std::optional<QString> answer = co_await state->httpsService->tokenByLirva();
    const std::optional<QString> token =
        answer ? AuthSpotifyProvider::normalizeAccessToken(*answer) : std::nullopt;
    // An answer of blanks or empty quotes normalises to nothing and counts as no token, so callers
    // get a non-empty one or an exception.
    if (!token || token->isEmpty()) {
        throw TokenAuthSpotifyException();
    }
    co_return *token;
}

// Replaces the stored user token. The fallback matters after a refresh: an answer without a
// refresh token keeps the one just used, or the next refresh would have nothing to send.
void spotifySaveUserToken(SpotifyState &state, const SpotifyTokenResponseModel &model,
                          const std::optional<QString> &fallbackRefreshToken) {
    SpotifyTokenResponseModel stored = model;
    if (!stored.refreshToken || stored.refreshToken->isEmpty()) {
        stored.refreshToken = fallbackRefreshToken;
    }
    if (stored.accessToken) {
        // If normalising leaves nothing, the received text is kept unchanged.
        if (auto normalized = AuthSpotifyProvider::normalizeAccessToken(*stored.accessToken)) {
            stored.accessToken = normalized;
        }
    }
    if (stored.refreshToken) {
        if (auto normalized = AuthSpotifyProvider::normalizeTokenPart(*stored.refreshToken)) {
            stored.refreshToken = normalized;
        }
    }
    // The lifetime is in seconds and is forced into the allowed range before use. A lifetime of
    // 3600, if within that range, sets the expiry 3,600,000 ms from now.
    const qint64 expiresIn =
        std::clamp(stored.expiresIn.value_or(AuthSpotifyProvider::kDefaultExpiresIn),
                   AuthSpotifyProvider::kMinExpiresIn, AuthSpotifyProvider::kMaxExpiresIn);
    state.userToken = stored;
    state.userTokenExpiresAtMs = state.scheduler->nowMs() + expiresIn * 1000;
    state.anonymousToken.reset();
}

bool spotifyUserTokenExpired(const SpotifyState &state) {
    if (!state.userTokenExpiresAtMs) {
        return false;
    }
    // The token counts as expired one margin early, so that it does not run out while a request is
    // on its way. At exactly expiry minus margin it is still used.
    return state.scheduler->nowMs() >
           *state.userTokenExpiresAtMs - AuthSpotifyProvider::kRefreshMarginMs;
}

// Gives the stored access token while it is fresh, otherwise tries one refresh. Failure is
// reported as no token and not as an exception, which lets the anonymous path fall back.
QCoro::Task<std::optional<QString>> spotifyUserAccessToken(std::shared_ptr<SpotifyState> state) {
    if (!state->userToken || !state->userToken->accessToken ||
        state->userToken->accessToken->isEmpty()) {
        co_return std::nullopt;
    }
    if (!spotifyUserTokenExpired(*state)) {
        const std::optional<QString> token = state->userToken->accessToken;
        co_return token;
    }
    const std::optional<QString> refreshToken = state->userToken->refreshToken;
    if (!refreshToken || refreshToken->isEmpty()) {
        // The stale model stays.
        co_return std::nullopt;
    }
    std::optional<SpotifyTokenResponseModel> answer;
    std::exception_ptr failure;
    try {
        answer = co_await state->httpsService->refresh(refreshToken, state->userToken->scope);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The stale model stays, so the next request tries again.
        state->logger->e(utils::describeException(failure), failure, spotifyTag());
        co_return std::nullopt;
    }
    // An answer without an access token is not saved, so the old model and its refresh token
    // remain for a later attempt.
    if (!answer || !answer->accessToken || answer->accessToken->isEmpty()) {
        co_return std::nullopt;
    }
    spotifySaveUserToken(*state, *answer, refreshToken);
    const std::optional<QString> token = state->userToken->accessToken;
    co_return token;
}

QCoro::Task<std::optional<HttpHeaders>> spotifyUserBearer(std::shared_ptr<SpotifyState> state) {
    const std::optional<QString> token = co_await spotifyUserAccessToken(state);
    if (!token || token->isEmpty()) {
        co_return std::nullopt;
    }
    co_return BearerInterceptor::getToken(*token);
}

QCoro::Task<std::optional<HttpHeaders>> spotifyAnonymous(std::shared_ptr<SpotifyState> state) {
    if (std::optional<HttpHeaders> user = co_await spotifyUserBearer(state)) {
        co_return user;
    }
    if (state->anonymousToken) {
        const QString cached = *state->anonymousToken;
        co_return BearerInterceptor::getToken(cached);
    }
    std::optional<QString> fetched;
    // A handler cannot contain co_await, so it only sets this flag and the second fetch runs after
    // the try block.
    bool tryAgain = false;
    try {
        fetched = co_await spotifyFetchAnonymous(state);
    } catch (const TokenAuthSpotifyException &error) {
        state->logger->e(QStringLiteral("no anonymous streaming-service token"), error,
                         spotifyTag());
        // The backend did answer but gave no usable token, so this case is passed on without a
        // second attempt.
        throw;
    } catch (const std::exception &error) {
        state->logger->e(QString::fromUtf8(error.what()), error, spotifyTag());
        tryAgain = true;
    }
    if (tryAgain) {
        if (state->anonymousToken) {
            // Another request cached one meanwhile.
            const QString cached = *state->anonymousToken;
            co_return BearerInterceptor::getToken(cached);
        }
        // This fetch is outside the try block: a second failure goes to the caller and nothing is
        // cached.
        fetched = co_await spotifyFetchAnonymous(state);
    }
    state->anonymousToken = fetched;
    // The timer holds the state weakly, so a pending reset does not keep the tokens in memory
    // after their owners are gone.
    const std::weak_ptr<SpotifyState> weak = state;
    state->scheduler->schedule(AuthSpotifyProvider::kAnonymousLifetimeMs, nullptr, [weak]() {
        if (const auto alive = weak.lock()) {
            alive->anonymousToken.reset();
        }
    });
    co_return BearerInterceptor::getToken(*fetched);
}

QCoro::Task<std::optional<HttpHeaders>> spotifyAuthorized(std::shared_ptr<SpotifyState> state) {
    std::optional<HttpHeaders> user = co_await spotifyUserBearer(state);
    if (!user) {
        throw TokenAuthSpotifyException();
    }
    co_return user;
}

QCoro::Task<std::optional<SpotifyTokenResponseModel>>
spotifyExchange(std::shared_ptr<SpotifyState> state, QString code, QString redirectUri,
                std::optional<QString> authState) {
    const std::optional<SpotifyTokenResponseModel> answer =
        co_await state->httpsService->exchangeCode(code, redirectUri, authState);
    // Without an access token the answer is returned as it came, and a user token stored earlier
    // stays in place.
    if (!answer || !answer->accessToken || answer->accessToken->isEmpty()) {
        co_return answer;
    }
    // There is no fallback here: a new sign-in must not inherit the refresh token of the previous
    // one.
    spotifySaveUserToken(*state, *answer, std::nullopt);
    const std::optional<SpotifyTokenResponseModel> stored = state->userToken;
    co_return stored;
}

} // namespace

AuthSpotifyProvider::AuthSpotifyProvider(std::shared_ptr<AuthSpotifyLirvaHttpsService> httpsService,
                                         utils::Scheduler &scheduler, utils::Logger &logger)
    : m_state(std::make_shared<State>(State{std::move(httpsService), &scheduler, &logger,
                                            std::nullopt, std::nullopt, std::nullopt})) {}

std::optional<QString> AuthSpotifyProvider::normalizeTokenPart(const QString &text) {
    QString value = text.trimmed();
    // The size test keeps a lone quote from being taken as both the opening and the closing one.
    // For example, "abc" in quotes becomes abc, while an empty pair of quotes gives no value.
    if (value.size() > 1 && value.startsWith(QLatin1Char('"')) &&
        value.endsWith(QLatin1Char('"'))) {
        value = value.mid(1, value.size() - 2).trimmed();
    }
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<QString> AuthSpotifyProvider::normalizeAccessToken(const QString &text) {
    std::optional<QString> value = normalizeTokenPart(text);
    // Quotes are removed first, so a quoted "Bearer abc" also loses its prefix; 7 is the length of
    // the prefix with its space. The match is case-sensitive.
    if (value && value->startsWith(QStringLiteral("Bearer "))) {
        value = value->mid(7).trimmed();
    }
    return value;
}

QCoro::Task<std::optional<HttpHeaders>> AuthSpotifyProvider::anonymousBearer() {
    return spotifyAnonymous(m_state);
}

QCoro::Task<std::optional<HttpHeaders>> AuthSpotifyProvider::authorizedBearer() {
    return spotifyAuthorized(m_state);
}

QCoro::Task<std::optional<SpotifyTokenResponseModel>>
AuthSpotifyProvider::exchangeUserCode(QString code, QString redirectUri,
                                      std::optional<QString> state) {
    return spotifyExchange(m_state, std::move(code), std::move(redirectUri), std::move(state));
}

// Tells only that an access token is stored, not that it is still valid: an expired one gives true
// as well.
bool AuthSpotifyProvider::hasUserAuthorization() const {
    return m_state->userToken && m_state->userToken->accessToken &&
           !m_state->userToken->accessToken->isEmpty();
}

} // namespace lirva::app::auth::spotify
