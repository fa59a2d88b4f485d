#pragma once

#include "app/services/network/https/base_https_service.h"

#include <optional>
#include <stdexcept>

namespace lirva::utils {
class Clock;
}

namespace lirva::app::auth::apple {

// The backend's answer was not a usable developer token.
class DeveloperTokenFormatException : public std::runtime_error {
public:
    DeveloperTokenFormatException()
        : std::runtime_error("Invalid or expired Apple Music developer token") {}
};

// GET of the developer token itself; never answered from the cache and sent
// without any credential.
class GetTokenLirvaRequest final
    : public services::network::HttpsRequest<services::network::HttpResponse> {
public:
    explicit GetTokenLirvaRequest(services::network::Api api) : m_api(std::move(api)) {}

    [[nodiscard]] QString className() const override {
        return QStringLiteral("GetTokenLirvaRequest");
    }
    [[nodiscard]] QUrl uri() const override;
    [[nodiscard]] services::network::HttpsMethod method() const override {
        return services::network::HttpsMethod::get;
    }
    [[nodiscard]] bool authorized() const override { return false; }
    [[nodiscard]] bool anonymousTokenRequired() const override { return false; }
    [[nodiscard]] bool refresh() const override { return true; }
    [[nodiscard]] Transform transform() const override { return {}; }

private:
    services::network::Api m_api;
};

// The product backend's developer-token endpoint. The fallback token comes
// from the configuration; it is never logged.
class TokenLirvaHttpsService final : public services::network::BaseHttpsService {
public:
    static constexpr auto kTag = "_TokenLirvaHttpService";

    TokenLirvaHttpsService(std::shared_ptr<const services::network::ApiResolverService> resolver,
                           std::unique_ptr<services::network::HttpClient> client,
                           utils::Logger &logger, const utils::Clock &clock,
                           std::optional<QString> fallbackDeveloperToken);

    // A usable developer token: the backend's, else the fallback when it is
    // usable. Otherwise the backend's failure.
    [[nodiscard]] QCoro::Task<QString> getTokenLirva();

private:
    utils::Logger *m_logger;
    const utils::Clock *m_clock;
    std::optional<QString> m_fallbackDeveloperToken;
};

} // namespace lirva::app::auth::apple
