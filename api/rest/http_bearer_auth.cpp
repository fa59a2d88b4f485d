#include "api/rest/http_bearer_auth.h"

namespace lirva::api::rest {

QCoro::Task<HeaderMap> HttpBearerAuth::applyToParams(HeaderMap headers) const {
    // Copied first: the caller may drop this object while the token is awaited.
    const TokenSource source = m_accessToken;
    QString token;
    if (const auto *text = std::get_if<QString>(&source)) {
        token = *text;
    } else if (const auto *function = std::get_if<std::function<QString()>>(&source)) {
        token = (*function)();
    } else if (const auto *async = std::get_if<std::function<QCoro::Task<QString>()>>(&source)) {
        token = co_await (*async)();
    }
    if (!token.isEmpty()) {
        headers[QStringLiteral("Authorization")] = QStringLiteral("Bearer ") + token;
    }
    co_return headers;
}

} // namespace lirva::api::rest
