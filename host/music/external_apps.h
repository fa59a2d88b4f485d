#pragma once

#include "host/platform/url_opener.h"
#include "toolkit/method_call.h"
#include "toolkit/value.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

namespace lirva::host::music {

// Where the music service's subscription offer and web player live; all
// are settings.
struct SubscriptionOfferSettings {
    QString webHost;
    QString affiliateToken;
    // The music service's app on a desktop without one: its web player, an
    // https address opened in the browser.
    QString webPlayerUrl = {};
};

using AnswerFn = std::function<void(const toolkit::MethodResult &)>;

// The "/music" operations that hand something to another application:
// checking and opening links, opening the music app, the subscription offer.
class ExternalApps : public QObject {
    Q_OBJECT
public:
    static constexpr auto kMusicAppBundleIdentifier = "com.apple.Music";

    ExternalApps(platform::UrlOpener &opener, SubscriptionOfferSettings offer,
                 QObject *parent = nullptr);

    // "true" or "false" as text.
    [[nodiscard]] QString checkApp(const std::optional<QString> &appUrl) const;
    // Opens web and mail links only; another kind of link is refused with
    // the error answer "unsupported_url" instead of being handed on.
    void openApp(const std::optional<QString> &appUrl, const AnswerFn &answer);
    // Opens the web player when one is set (answers true, or the error
    // "apple_music_open_failed"); else the installed music app: answers an
    // error at once, or the outcome once the open completed.
    void openMusicApp(AnswerFn answer);
    // The web player's address when it is set and an https link.
    [[nodiscard]] std::optional<QUrl> webPlayerUrl() const;
    void openSubscriptionOffer();

    [[nodiscard]] QUrl subscriptionOfferUrl() const;

private:
    QCoro::Task<void> openMusicAppAsync(QString location, AnswerFn answer);

    platform::UrlOpener &m_opener;
    SubscriptionOfferSettings m_offer;
};

} // namespace lirva::host::music
