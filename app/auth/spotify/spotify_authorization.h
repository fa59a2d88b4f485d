#pragma once

#include "app/auth/common/auth_fwd.h"
#include "app/base/config/api_base.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <memory>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::auth::spotify {

class AuthSpotifyProvider;
class SpotifyCallbackExchange;

// Connects the user's account of the second streaming service: the
// service's authorisation page opens in the user's browser with a fresh
// state of this process, and the page sends the browser back to
// `kRedirectUri` with a code; the deep link of that callback finishes the
// flow through `SpotifyCallbackExchange`, which accepts only that state.
class SpotifyAuthorization final : public QObject {
    Q_OBJECT

public:
    static constexpr auto kTag = "SpotifyAuthorization";
    // The accounts API's configured property naming the app's client id.
    static constexpr auto kClientIdProperty = "clientId";
    // The link the page comes back to; the deep link rebuilds the same text
    // as the redirect address of the exchange.
    static constexpr auto kRedirectUri = "lirvaapp://open/api/spotify/callback";
    static constexpr auto kScope =
        "playlist-read-private playlist-read-collaborative user-library-read";

    SpotifyAuthorization(std::shared_ptr<SpotifyCallbackExchange> exchange,
                         std::shared_ptr<AuthSpotifyProvider> provider, BrowserLauncher &launcher,
                         base::config::ApiBase accounts, utils::Logger &logger);

    // False when the configuration names no client id or the browser did
    // not open (both logged); the account is connected when the callback
    // comes, not when this returns.
    [[nodiscard]] QCoro::Task<bool> startAsync();
    [[nodiscard]] bool isAvailable() const;
    // The user's token is held (for the life of the process).
    [[nodiscard]] bool isConnected() const;

    // The page's address: the accounts host's "/authorize" with the client
    // id, a code response type, the redirect address, the scope and `state`.
    [[nodiscard]] static QUrl authorizationUri(const base::config::ApiBase &accounts,
                                               const QString &state);

signals:
    // The callback connected the account.
    void connectedChanged();

private:
    std::shared_ptr<SpotifyCallbackExchange> m_exchange;
    std::shared_ptr<AuthSpotifyProvider> m_provider;
    BrowserLauncher *m_launcher;
    base::config::ApiBase m_accounts;
    utils::Logger *m_logger;
};

} // namespace lirva::app::auth::spotify
