#pragma once

#include "utils/json_sync.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace lirva::app::services::network {

// What the request log writes instead of a credential. Sign-in bodies carry
// identity tokens, authorisation codes and nonces, refresh requests carry
// refresh tokens, push registration a push token; none of them may reach a
// log line, whether they travel in a header, a body or a query string.
class CredentialMask {
public:
    static constexpr const char *kMask = "[REDACTED]";

    // Field, query and header names whose values are secrets or personal
    // identifiers ("refreshToken", "appleAuthorizationCode", "appleNonce",
    // "pushToken", "email", "client_secret").
    [[nodiscard]] static bool isSecretKey(const QString &key);
    // The value with the values of every secret key masked, at any depth.
    [[nodiscard]] static utils::Json maskJson(const utils::Json &value);
    // The address with the values of secret query items masked.
    [[nodiscard]] static QString maskUrl(const QUrl &url);
    // A text body: JSON is masked field by field; any other text is kept
    // only when it holds no "key=value" pair with a secret key.
    [[nodiscard]] static QString maskText(const QString &text);
};

} // namespace lirva::app::services::network
