/*
 * Assembles an HttpClient and fills its interceptor chain. HttpClient::fetch walks that chain
 * front to back for request, response and error steps alike, so the order of the calls in build
 * decides which step sees a request or an error first. A request step that answers early skips the
 * later request steps and the network.
 */
#include "app/services/network/https/http_client_builder.h"

#include "app/services/network/https/error_interceptors.h"
#include "app/services/network/https/https_exception.h"
#include "app/services/network/https/log_interceptors.h"
#include "app/services/network/https/logged_cache_interceptor.h"

#include <stdexcept>

namespace lirva::app::services::network {

std::unique_ptr<HttpClient>
HttpClientBuilder::build(const ClientEnvironment &environment, CacheOptions requestCacheOptions,
                         std::vector<std::unique_ptr<BaseErrorInterceptor>> errorInterceptors,
                         HeadersSource anonymousBearer, HeadersSource authorizedBearer,
                         HeadersSource additionalHeaders) const {
    if (environment.scheduler == nullptr) {
        throw std::invalid_argument("HttpClientBuilder needs a scheduler");
    }
    auto client = std::make_unique<HttpClient>(*environment.scheduler, environment.settings,
                                               environment.network);
    auto parser = std::make_shared<const HttpsExceptionParser>(m_logger);
    client->addInterceptor(std::make_unique<LoggedCacheInterceptor>(
        std::move(requestCacheOptions), *environment.scheduler, *m_logger));
    client->addInterceptor(std::make_unique<ExtraDataCollectInterceptor>(*m_logger));
    client->addInterceptor(std::make_unique<RequestLogInterceptor>(*m_logger));
    client->addInterceptor(
        std::make_unique<AdditionalHeaderInterceptor>(environment.versionHeaders, *m_logger));
    // Without an anonymous source the other two sources are dropped unused, even when they are
    // set.
    if (anonymousBearer) {
        client->addInterceptor(std::make_unique<BearerInterceptor>(
            *client, std::move(anonymousBearer), std::move(authorizedBearer),
            std::move(additionalHeaders), *m_logger));
    }
    client->addInterceptor(
        std::make_unique<RetryInterceptor>(*client, environment.musicApiHost, *m_logger));
    // Entries must not be null: fetch calls each one unchecked.
    for (auto &interceptor : errorInterceptors) {
        client->addInterceptor(std::move(interceptor));
    }
    // Added last, so it meets an error only when no earlier error step turned it into a response.
    client->addInterceptor(std::make_unique<CommonErrorInterceptor>(parser));
    return client;
}

} // namespace lirva::app::services::network
