/*
 * Assembles an HTTP client from the stored environment, the given error interceptors and, when
 * present, a pair of credential sources.
 */
#include "app/auth/common/auth_client_factory.h"

#include "app/services/network/https/error_interceptors.h"
#include "app/services/network/https/response_cache_store.h"

namespace lirva::app::auth {

std::unique_ptr<services::network::HttpClient> AuthClientFactory::buildWith(
    std::vector<std::unique_ptr<services::network::BaseErrorInterceptor>> errors,
    std::optional<BearerSources> bearer) const {
    services::network::CacheOptions cache;
    // A new store per call, so two clients built by the same factory do not share cached
    // responses.
    cache.store = std::make_shared<services::network::ResponseCacheStore>();
    const services::network::HttpClientBuilder builder(*m_logger);
    if (bearer) {
        return builder.build(m_environment, std::move(cache), std::move(errors),
                             std::move(bearer->anonymous), std::move(bearer->authorized));
    }
    return builder.build(m_environment, std::move(cache), std::move(errors));
}

} // namespace lirva::app::auth
