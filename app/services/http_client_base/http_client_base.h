#pragma once

#include "app/services/network/https/http_client.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace lirva::utils {
class Logger;
class Scheduler;
} // namespace lirva::utils

namespace lirva::app::services::http_client_base {

using network::HttpHeaders;
using network::HttpResponse;

// The legacy road's two plain clients, without the request pipeline's chain:
// the standard one (connect and receive time-outs of 60 s) and the quick one
// (15 s each). JSON replies of 51,200 characters or more decode on the pool.
// Each is made on first use and kept. Failures are TransportErrors, which
// tell whether the request could have reached the server.
class HttpClientBase {
public:
    struct Settings {
        // The music service's version-1 base ("https://host/v1/").
        QString musicApiBase;
        // The TLS settings (tests trust their own certificate); the system's
        // when absent.
        std::optional<QSslConfiguration> sslConfiguration;
        // Attaches the request log to the standard client (development
        // builds): each request (credentials masked), reply body and error.
        bool requestLog = false;
        QNetworkAccessManager *network = nullptr;
    };

    HttpClientBase(utils::Scheduler &scheduler, utils::Logger &logger, Settings settings);
    ~HttpClientBase();
    HttpClientBase(const HttpClientBase &) = delete;
    HttpClientBase &operator=(const HttpClientBase &) = delete;

    // Nothing is sent for the music service's base followed by "null" (a
    // caller that wrote out an absent path): absent.
    [[nodiscard]] QCoro::Task<std::optional<HttpResponse>> get(QString address,
                                                               HttpHeaders headers);
    [[nodiscard]] QCoro::Task<HttpResponse> getQuick(QString address, HttpHeaders headers);
    [[nodiscard]] QCoro::Task<HttpResponse> post(QString address, utils::Json body,
                                                 HttpHeaders headers);

private:
    [[nodiscard]] network::HttpClient &standard();
    [[nodiscard]] network::HttpClient &quick();
    [[nodiscard]] QCoro::Task<HttpResponse> send(network::HttpClient *client, QString method,
                                                 QString address, network::RequestBody body,
                                                 HttpHeaders headers);

    utils::Scheduler *m_scheduler;
    utils::Logger *m_logger;
    Settings m_settings;
    std::unique_ptr<network::HttpClient> m_standard;
    std::unique_ptr<network::HttpClient> m_quick;
};

} // namespace lirva::app::services::http_client_base
