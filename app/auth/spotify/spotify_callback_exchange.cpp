/*
 * Lets a callback's code through to the provider only against a one-time state. issueState records
 * a random value with its deadline, and exchangeAsync must find and remove that value before the
 * provider is asked. Listeners run once a token has come back. The data sits in one shared State
 * that a running exchange also holds, so an exchange under way survives the object that started
 * it.
 */
#include "app/auth/spotify/spotify_callback_exchange.h"

#include "app/auth/common/secure_random.h"
#include "app/auth/spotify/auth_spotify_provider.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace lirva::app::auth::spotify {

// The clock and the logger are borrowed, so they must outlive the exchange object and any exchange
// still running.
struct SpotifyCallbackExchange::State {
    std::shared_ptr<AuthSpotifyProvider> provider;
    const utils::Clock *clock;
    utils::Logger *logger;
    // Issued state -> when it stops being accepted (monotonic ms).
    std::map<QString, qint64> issued;
    std::vector<std::function<void()>> exchanged;
};

namespace {

// Takes the state out when it is ours and still fresh.
bool spotifyConsumeState(SpotifyCallbackExchange::State &state,
                         const std::optional<QString> &value) {
    const qint64 now = state.clock->monotonicMs();
    // Expired entries go first, so the lookup below can hit only a fresh one and abandoned
    // sign-ins are cleared along the way. The deadline itself is too late: a state issued at 1000
    // gets 601000 and is refused at exactly 601000.
    for (auto it = state.issued.begin(); it != state.issued.end();) {
        it = it->second <= now ? state.issued.erase(it) : std::next(it);
    }
    if (!value || value->isEmpty()) {
        return false;
    }
    const auto found = state.issued.find(*value);
    if (found == state.issued.end()) {
        return false;
    }
    // Used up before the exchange begins, so a second callback with the same state is refused even
    // while the first is still waiting or after it failed.
    state.issued.erase(found);
    return true;
}

// The arguments are taken by value because the coroutine needs them after it suspends, when the
// caller's own may be gone.
QCoro::Task<std::optional<SpotifyTokenResponseModel>>
spotifyExchangeIfOurs(std::shared_ptr<SpotifyCallbackExchange::State> state, QString code,
                      QString redirectUri, std::optional<QString> authState) {
    const QString tag = QString::fromLatin1(SpotifyCallbackExchange::kTag);
    if (!spotifyConsumeState(*state, authState)) {
        state->logger->w(QStringLiteral("Spotify callback ignored: no sign-in of this app is "
                                        "waiting for it"),
                         tag);
        co_return std::nullopt;
    }
    // An exception from the provider leaves from here, so no listener runs. The state is spent by
    // then, and another try needs a new one.
    const std::optional<SpotifyTokenResponseModel> stored =
        co_await state->provider->exchangeUserCode(code, redirectUri, authState);
    if (!stored || !stored->accessToken || stored->accessToken->isEmpty()) {
        state->logger->w(QStringLiteral("Spotify code exchange gave no access token"), tag);
        co_return std::nullopt;
    }
    // Listeners run in order of registration, before the caller gets the result. They must not
    // register another listener, since growing the vector would invalidate this loop.
    for (const std::function<void()> &listener : state->exchanged) {
        listener();
    }
    co_return stored;
}

} // namespace

SpotifyCallbackExchange::SpotifyCallbackExchange(std::shared_ptr<AuthSpotifyProvider> provider,
                                                 const utils::Clock &clock, utils::Logger &logger)
    : m_state(std::make_shared<State>(State{std::move(provider), &clock, &logger, {}, {}})) {}

QString SpotifyCallbackExchange::issueState() {
    const QString value = SecureRandom::nonce(32);
    m_state->issued[value] = m_state->clock->monotonicMs() + kStateLifetimeMs;
    return value;
}

void SpotifyCallbackExchange::onExchanged(std::function<void()> listener) {
    m_state->exchanged.push_back(std::move(listener));
}

QCoro::Task<std::optional<SpotifyTokenResponseModel>>
SpotifyCallbackExchange::exchangeAsync(QString code, QString redirectUri,
                                       std::optional<QString> state) {
    return spotifyExchangeIfOurs(m_state, std::move(code), std::move(redirectUri),
                                 std::move(state));
}

} // namespace lirva::app::auth::spotify
