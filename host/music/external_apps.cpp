/*
 * Hands links, the music app and the subscription offer to other applications through one
 * UrlOpener, which is held by reference and must outlive this object. Link text that arrives with
 * a call is parsed strictly first, while the web player and offer addresses come from settings.
 * Answers are given before the call returns, except for the installed music app: that open runs as
 * a coroutine and answers on the main thread once it has finished.
 */
#include "host/music/external_apps.h"

#include "host/music/main_thread.h"
#include "host/platform/player_error.h"

#include <QtCore/QPointer>
#include <QtCore/QUrlQuery>

namespace lirva::host::music {

namespace {

// Absent, empty and malformed text all come out as nullopt, so callers have one thing to test.
// Strict mode refuses what tolerant parsing would repair, such as a stray percent sign.
std::optional<QUrl> parseUrl(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty()) {
        return std::nullopt;
    }
    return url;
}

} // namespace

ExternalApps::ExternalApps(platform::UrlOpener &opener, SubscriptionOfferSettings offer,
                           QObject *parent)
    : QObject(parent), m_opener(opener), m_offer(std::move(offer)) {}

QString ExternalApps::checkApp(const std::optional<QString> &appUrl) const {
    const auto url = parseUrl(appUrl);
    // Checking opens nothing, so it answers for every kind of link; the
    // allow-list guards only "openapp".
    const bool openable = url && m_opener.canOpenUrl(*url);
    return openable ? QStringLiteral("true") : QStringLiteral("false");
}

// A missing or malformed link answers null, just like one handed to the opener. The opener's own
// result is dropped, so null does not tell the caller that anything opened.
void ExternalApps::openApp(const std::optional<QString> &appUrl, const AnswerFn &answer) {
    const auto url = parseUrl(appUrl);
    if (!url) {
        answer(toolkit::Value(nullptr));
        return;
    }
    if (!platform::isOpenableExternalUrl(*url)) {
        answer(toolkit::MethodError{QStringLiteral("unsupported_url"),
                                    QStringLiteral("Only web and mail links can be opened."),
                                    nullptr});
        return;
    }
    static_cast<void>(m_opener.openUrl(*url));
    answer(toolkit::Value(nullptr));
}

// An address with another scheme, no host, or a user name in it counts as unset, so openMusicApp
// then goes on to look for the installed app.
std::optional<QUrl> ExternalApps::webPlayerUrl() const {
    if (m_offer.webPlayerUrl.isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(m_offer.webPlayerUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

void ExternalApps::openMusicApp(AnswerFn answer) {
    if (const auto player = webPlayerUrl()) {
        if (m_opener.openUrl(*player)) {
            answer(toolkit::Value(true));
        } else {
            answer(toolkit::MethodError{QStringLiteral("apple_music_open_failed"),
                                        QStringLiteral("The web player could not be opened."),
                                        nullptr});
        }
        return;
    }
    const auto location =
        m_opener.applicationLocation(QString::fromLatin1(kMusicAppBundleIdentifier));
    if (!location) {
        answer(toolkit::MethodError{QStringLiteral("apple_music_unavailable"),
                                    QStringLiteral("Music app not found"), nullptr});
        return;
    }
    // The coroutine starts at once and goes on by itself after the task object is gone; its frame
    // holds the location and the answer by value.
    [[maybe_unused]] auto task = openMusicAppAsync(*location, std::move(answer));
}

QCoro::Task<void> ExternalApps::openMusicAppAsync(QString location, AnswerFn answer) {
    // Taken before the first suspension, so that nothing after it reads a member through this.
    auto &opener = m_opener;
    // The outcome is kept here because co_await is not allowed inside a catch block, and success
    // and failure alike must hop to the main thread before answering.
    toolkit::MethodResult result = toolkit::Value(nullptr);
    try {
        const bool running = co_await opener.openApplicationAsync(location);
        result = toolkit::Value(running);
    } catch (const platform::PlayerError &error) {
        result = toolkit::MethodError{QStringLiteral("apple_music_open_failed"),
                                      error.description(), nullptr};
    } catch (const std::exception &error) {
        result = toolkit::MethodError{QStringLiteral("apple_music_open_failed"),
                                      QString::fromUtf8(error.what()), nullptr};
    }
    MainThreadHop hop;
    co_await hop;
    answer(result);
}

QUrl ExternalApps::subscriptionOfferUrl() const {
    if (m_offer.webHost.isEmpty()) {
        return {};
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(m_offer.webHost, QUrl::StrictMode);
    // With a host set, the path must begin with a slash or the URL is invalid.
    url.setPath(QStringLiteral("/deeplink"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("app"), QStringLiteral("music"));
    query.addQueryItem(QStringLiteral("p"), QStringLiteral("subscribe"));
    query.addQueryItem(QStringLiteral("at"), m_offer.affiliateToken);
    query.addQueryItem(QStringLiteral("ct"), QStringLiteral("macos_trial"));
    query.addQueryItem(QStringLiteral("itscg"), QStringLiteral("30200"));
    query.addQueryItem(QStringLiteral("itsct"), QStringLiteral("subscription_toolbox"));
    url.setQuery(query);
    return url.isValid() ? url : QUrl();
}

void ExternalApps::openSubscriptionOffer() {
    const QUrl url = subscriptionOfferUrl();
    if (url.isValid() && !url.isEmpty()) {
        static_cast<void>(m_opener.openUrl(url));
    }
}

} // namespace lirva::host::music
