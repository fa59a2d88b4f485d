#pragma once

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <variant>

namespace lirva::api::rest {

using HeaderMap = std::map<QString, QString>;

// The bearer authentication of the REST client. The token is asked anew for
// every request; nothing is cached here.
class HttpBearerAuth {
public:
    using TokenSource = std::variant<std::monostate, QString, std::function<QString()>,
                                     std::function<QCoro::Task<QString>()>>;

    HttpBearerAuth() = default;
    explicit HttpBearerAuth(TokenSource accessToken) : m_accessToken(std::move(accessToken)) {}

    void setAccessToken(TokenSource accessToken) { m_accessToken = std::move(accessToken); }
    [[nodiscard]] const TokenSource &accessToken() const { return m_accessToken; }

    // The headers with "Authorization" = "Bearer <token>" added when the
    // source gives a token that is not empty. A failing source fails this.
    [[nodiscard]] QCoro::Task<HeaderMap> applyToParams(HeaderMap headers) const;

private:
    TokenSource m_accessToken;
};

} // namespace lirva::api::rest
