/*
 * Creates HTTP clients for services that differ in their error interceptor and credentials. The
 * template part makes the interceptor chosen by the caller, and the rest is passed to a private
 * method that does not depend on that type, so its body can stay in the .cpp file.
 */
#pragma once

#include "app/auth/common/auth_provider_base.h"
#include "app/services/network/https/error_interceptors.h"
#include "app/services/network/https/http_client_builder.h"
#include "app/services/network/https/https_exception.h"

#include <memory>
#include <optional>

namespace lirva::app::auth {

// Builds the client of one auth-related service: its own response cache,
// its own error interceptor, and credentials only when `bearer` is given.
class AuthClientFactory {
public:
    AuthClientFactory(services::network::ClientEnvironment environment, utils::Logger &logger)
        : m_environment(std::move(environment)), m_logger(&logger) {}

    // ErrorInterceptor must derive from BaseErrorInterceptor and be constructible from a shared
    // exception parser; leaving out the bearer gives a client without credential sources.
    template <typename ErrorInterceptor>
    [[nodiscard]] std::unique_ptr<services::network::HttpClient>
    build(std::optional<BearerSources> bearer = std::nullopt) const {
        std::vector<std::unique_ptr<services::network::BaseErrorInterceptor>> errors;
        errors.push_back(std::make_unique<ErrorInterceptor>(
            std::make_shared<const services::network::HttpsExceptionParser>(m_logger)));
        return buildWith(std::move(errors), std::move(bearer));
    }

    [[nodiscard]] const services::network::ClientEnvironment &environment() const {
        return m_environment;
    }

private:
    [[nodiscard]] std::unique_ptr<services::network::HttpClient>
    buildWith(std::vector<std::unique_ptr<services::network::BaseErrorInterceptor>> errors,
              std::optional<BearerSources> bearer) const;

    services::network::ClientEnvironment m_environment;
    // Not owned; must outlive the factory.
    utils::Logger *m_logger;
};

} // namespace lirva::app::auth
