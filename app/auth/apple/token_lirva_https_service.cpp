/*
 * Fetches the developer token over HTTP, checks it, and turns to a configured token when that
 * fails. One try block covers the missing endpoint, the request and the token check, so each kind
 * of failure reaches the same fallback step. If the fallback is absent or not usable, the caller
 * gets the original exception.
 */
#include "app/auth/apple/token_lirva_https_service.h"

#include "app/auth/common/jwt.h"
#include "utils/clock.h"
#include "utils/spawn.h"

namespace lirva::app::auth::apple {

using base::config::EndPoint;
using services::network::HttpResponse;

namespace {

// Plain text is taken as it is; a JSON string is unwrapped, so a body of "a.b.c" with its quotes
// yields a.b.c; other content goes on in its text form and is left to the token check.
QString tokenLirvaBodyText(const HttpResponse &response) {
    if (const QString *text = response.text()) {
        return *text;
    }
    if (const utils::Json *json = response.json(); json != nullptr && json->is_string()) {
        return QString::fromStdString(json->get<std::string>());
    }
    return response.toString();
}

} // namespace

QUrl GetTokenLirvaRequest::uri() const {
    return m_api.getUrl(EndPoint::emptyParams());
}

TokenLirvaHttpsService::TokenLirvaHttpsService(
    std::shared_ptr<const services::network::ApiResolverService> resolver,
    std::unique_ptr<services::network::HttpClient> client, utils::Logger &logger,
    const utils::Clock &clock, std::optional<QString> fallbackDeveloperToken)
    : BaseHttpsService(std::move(resolver), std::move(client), QString::fromLatin1(kTag), logger)
    , m_logger(&logger)
    , m_clock(&clock)
    , m_fallbackDeveloperToken(std::move(fallbackDeveloperToken)) {}

QCoro::Task<QString> TokenLirvaHttpsService::getTokenLirva() {
    const QString tag = QString::fromLatin1(kTag);
    m_logger->i(QStringLiteral("getTokenLirva"), tag);
    std::exception_ptr failure;
    try {
        const std::optional<services::network::Api> api = getApi(services::network::ApiPath::token);
        if (!api) {
            throw std::logic_error("no developer-token endpoint");
        }
        auto request = std::make_shared<const GetTokenLirvaRequest>(*api);
        const HttpResponse response = co_await invokeSingleResponse<HttpResponse>(request);
        const QString token = tokenLirvaBodyText(response).trimmed();
        if (ApiOld::isUsableToken(token, m_clock->nowMs() / 1000)) {
            co_return token;
        }
        // Thrown inside the try, so an unusable answer is handled like a failed request.
        throw DeveloperTokenFormatException();
    } catch (...) {
        failure = std::current_exception();
    }
    // Read again because the request may have taken a while, and the fallback must be valid now.
    const qint64 nowSeconds = m_clock->nowMs() / 1000;
    if (m_fallbackDeveloperToken && ApiOld::isUsableToken(*m_fallbackDeveloperToken, nowSeconds)) {
        // Names the failure, never a token.
        m_logger->w(QStringLiteral("Using bundled Apple Music developer token: ") +
                        utils::describeException(failure),
                    tag);
        co_return *m_fallbackDeveloperToken;
    }
    std::rethrow_exception(failure);
}

} // namespace lirva::app::auth::apple
