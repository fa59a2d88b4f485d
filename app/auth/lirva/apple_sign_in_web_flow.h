#pragma once

#include "app/auth/common/auth_fwd.h"
#include "utils/base_exception.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::base::deep_link {
class IncomingLinks;
}

namespace lirva::app::auth::lirva {

// What Sign in with Apple gave back; the user identifier stays empty on the
// web flow.
struct AppleIdCredential {
    std::optional<QString> givenName;
    std::optional<QString> familyName;
    QString authorizationCode;
    std::optional<QString> email;
    std::optional<QString> identityToken;
    std::optional<QString> state;
    QString userIdentifier;
};

enum class AppleSignInErrorKind {
    cancelled,
    failed,
    invalidResponse,
    notHandled
};

// A failed Sign in with Apple. The message is for the user; it never holds a
// code, token, nonce or state.
class AppleSignInException : public utils::BaseException {
public:
    AppleSignInException(AppleSignInErrorKind kind, const QString &message);
    [[nodiscard]] AppleSignInErrorKind kind() const { return m_kind; }
    [[nodiscard]] const QString &text() const { return m_text; }

private:
    AppleSignInErrorKind m_kind;
    QString m_text;
};

// Sign in with Apple in the user's browser: the authorisation page posts its
// answer to the product site, which sends the browser to
// "lirvaapp://auth/apple/callback"; the link reaches this process through
// the incoming links (a second launch forwards its link here).
class AppleSignInWebFlow {
public:
    static constexpr auto kAuthorizeHost = "appleid.apple.com";
    static constexpr qint64 kCallbackWaitMs = 300'000;

    AppleSignInWebFlow(base::deep_link::IncomingLinks &links, BrowserLauncher &launcher,
                       utils::Scheduler &scheduler, QString clientId);

    // Listens before the browser opens, so a callback that comes at once is
    // not lost; waits 300 s for it. Only the first callback counts.
    [[nodiscard]] QCoro::Task<AppleIdCredential> authenticate(QString nonce, QString redirectUri,
                                                              QString state);

    [[nodiscard]] static QUrl authorizationUri(const QString &clientId, const QString &nonce,
                                               const QString &redirectUri, const QString &state);
    // The state is checked before anything else the link says.
    [[nodiscard]] static AppleIdCredential credentialFromCallback(const QString &state,
                                                                  const QUrl &uri);
    [[nodiscard]] static bool isCallback(const QUrl &uri);

private:
    base::deep_link::IncomingLinks *m_links;
    BrowserLauncher *m_launcher;
    utils::Scheduler *m_scheduler;
    QString m_clientId;
};

} // namespace lirva::app::auth::lirva
