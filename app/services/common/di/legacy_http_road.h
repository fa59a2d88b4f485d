#pragma once

#include "app/base/di/environment.h"
#include "app/services/common/di/legacy_http_context.h"
#include "app/services/http_client_base/http_client_base.h"
#include "app/services/http_client_base/retry_runner.h"
#include "app/services/http_service_base/http_service.h"

#include <optional>

namespace lirva::app::services::common::di {

// The legacy road as the app builds it: its context over the service
// container, the two plain clients (they log as "HttpClientBase"; in
// development builds the standard one carries the request log), the retry
// runner and `HttpService` (it logs as "HttpService").
class LegacyHttpRoad {
public:
    struct Options {
        base::di::Environment environment = base::di::Environment::release;
        // The product backend's base ("https://host/api/").
        QString lirvaBaseUrl;
        // The music service's version-1 base ("https://host/v1/").
        QString musicApiBase;
        // Tests trust their own certificate and move their own clock; the
        // system's trust, the app's clock and a system random source
        // otherwise.
        std::optional<QSslConfiguration> sslConfiguration;
        utils::Scheduler *scheduler = nullptr;
        utils::RandomSource *random = nullptr;
    };

    LegacyHttpRoad(base::di::ServiceContainer &container, utils::Logger &contextLogger,
                   Options options);
    LegacyHttpRoad(const LegacyHttpRoad &) = delete;
    LegacyHttpRoad &operator=(const LegacyHttpRoad &) = delete;

    [[nodiscard]] http_service_base::HttpService &http() { return m_http; }

private:
    LegacyHttpContext m_context;
    utils::SystemRandomSource m_systemRandom;
    http_client_base::HttpClientBase m_client;
    http_client_base::RetryRunner m_runner;
    http_service_base::HttpService m_http;
};

} // namespace lirva::app::services::common::di
