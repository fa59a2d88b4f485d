#pragma once

#include "app/services/network/https/header_interceptors.h"
#include "app/services/network/https/http_client.h"

#include <memory>
#include <vector>

namespace lirva::utils {
class Logger;
class Scheduler;
} // namespace lirva::utils

namespace lirva::app::services::network {

class BaseErrorInterceptor;

// Where the clients of this process run: what is the same for every service.
struct ClientEnvironment {
    utils::Scheduler *scheduler = nullptr;
    ClientSettings settings;
    AppVersionHeaders versionHeaders;
    // The music service API host (its 429s are never retried).
    QString musicApiHost;
    // Null: the shared one of the UI thread.
    QNetworkAccessManager *network = nullptr;
};

// Makes a service's client with the fixed chain: cache, extra data, request
// log, extra headers, credentials (only with an anonymous source), retries,
// the service's error interceptors, and the common error interceptor last.
class HttpClientBuilder {
public:
    explicit HttpClientBuilder(utils::Logger &logger) : m_logger(&logger) {}

    [[nodiscard]] std::unique_ptr<HttpClient>
    build(const ClientEnvironment &environment, CacheOptions requestCacheOptions,
          std::vector<std::unique_ptr<BaseErrorInterceptor>> errorInterceptors,
          HeadersSource anonymousBearer = {}, HeadersSource authorizedBearer = {},
          HeadersSource additionalHeaders = {}) const;

private:
    utils::Logger *m_logger;
};

} // namespace lirva::app::services::network
