#pragma once

#include "app/auth/spotify/spotify_token_response_model.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace lirva::utils {
class Clock;
class Logger;
} // namespace lirva::utils

namespace lirva::app::auth::spotify {

class AuthSpotifyProvider;

// The streaming service's authorisation callback reaches the app as a link
// anyone can send. Its code is exchanged only when the link carries a state
// this process issued for a flow it started, once, and within 10 minutes;
// anything else is ignored and logged (without the code or the state).
class SpotifyCallbackExchange {
public:
    static constexpr auto kTag = "SpotifyCallbackExchange";
    static constexpr qint64 kStateLifetimeMs = 600'000;

    SpotifyCallbackExchange(std::shared_ptr<AuthSpotifyProvider> provider,
                            const utils::Clock &clock, utils::Logger &logger);

    // A fresh secure state for an authorisation address this process opens.
    [[nodiscard]] QString issueState();
    // Called after each exchange that stored a token.
    void onExchanged(std::function<void()> listener);

    // The stored token model, or none when the link was not ours or the
    // exchange gave no access token. Exchange failures reach the caller.
    [[nodiscard]] QCoro::Task<std::optional<SpotifyTokenResponseModel>>
    exchangeAsync(QString code, QString redirectUri, std::optional<QString> state);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace lirva::app::auth::spotify
