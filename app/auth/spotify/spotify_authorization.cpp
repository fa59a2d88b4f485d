/*
 * Starts the browser sign-in for the user's account and relays its result. startAsync takes a
 * one-time state from the exchange, builds the page address around it and hands that to the
 * launcher. The outcome does not come back through that call: the exchange runs the listener
 * registered in the constructor, which emits connectedChanged. isConnected asks the provider anew
 * each time, so no second copy of the connection state can go stale here.
 */
#include "app/auth/spotify/spotify_authorization.h"

#include "app/auth/common/browser_launcher.h"
#include "app/auth/spotify/auth_spotify_provider.h"
#include "app/auth/spotify/spotify_callback_exchange.h"
#include "utils/logger.h"

#include <QtCore/QPointer>
#include <QtCore/QUrlQuery>

namespace lirva::app::auth::spotify {

namespace {

QString spotifyClientId(const base::config::ApiBase &accounts) {
    return accounts.properties.value(QString::fromLatin1(SpotifyAuthorization::kClientIdProperty))
        .trimmed();
}

} // namespace

SpotifyAuthorization::SpotifyAuthorization(std::shared_ptr<SpotifyCallbackExchange> exchange,
                                           std::shared_ptr<AuthSpotifyProvider> provider,
                                           BrowserLauncher &launcher,
                                           base::config::ApiBase accounts, utils::Logger &logger)
    : m_exchange(std::move(exchange))
    , m_provider(std::move(provider))
    , m_launcher(&launcher)
    , m_accounts(std::move(accounts))
    , m_logger(&logger) {
    // The exchange's shared state keeps this listener and can outlive the object. A QPointer reads
    // null after destruction, so a late callback emits nothing instead of using a dead pointer.
    QPointer<SpotifyAuthorization> self(this);
    m_exchange->onExchanged([self]() {
        if (self) {
            emit self->connectedChanged();
        }
    });
}

// The id is trimmed first, so one made only of white space counts as not configured.
bool SpotifyAuthorization::isAvailable() const {
    return !m_accounts.domain.isEmpty() && !spotifyClientId(m_accounts).isEmpty();
}

bool SpotifyAuthorization::isConnected() const {
    return m_provider && m_provider->hasUserAuthorization();
}

QUrl SpotifyAuthorization::authorizationUri(const base::config::ApiBase &accounts,
                                            const QString &state) {
    // baseUrl() picks http for a local host and https for any other, so this page follows the
    // configured domain.
    QUrl uri(accounts.baseUrl());
    uri.setPath(QStringLiteral("/authorize"));
    QUrlQuery query;
    const auto add = [&query](const QString &key, const QString &value) {
        // Encoded here so that '+', '&' and '=' in a value stay data.
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("client_id"), spotifyClientId(accounts));
    add(QStringLiteral("response_type"), QStringLiteral("code"));
    add(QStringLiteral("redirect_uri"), QString::fromLatin1(kRedirectUri));
    add(QStringLiteral("scope"), QString::fromLatin1(kScope));
    add(QStringLiteral("state"), state);
    uri.setQuery(query);
    return uri;
}

QCoro::Task<bool> SpotifyAuthorization::startAsync() {
    const QString tag = QString::fromLatin1(kTag);
    if (!isAvailable()) {
        m_logger->w(QStringLiteral("Spotify authorization is not configured (no client id)"), tag);
        co_return false;
    }
    // The state is issued before the page opens: a callback that comes at
    // once finds it.
    const QUrl page = authorizationUri(m_accounts, m_exchange->issueState());
    // Copied before the suspension so that the code after co_await reads no member: this object
    // may be gone by the time the launcher answers.
    utils::Logger *logger = m_logger;
    const bool opened = co_await m_launcher->launchAsync(page);
    if (!opened) {
        logger->w(QStringLiteral("Spotify authorization page could not be opened"), tag);
    }
    co_return opened;
}

} // namespace lirva::app::auth::spotify
