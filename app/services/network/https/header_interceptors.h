#pragma once

#include "app/services/network/https/interceptor.h"

#include <functional>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::services::network {

class HttpClient;

// The app's version headers on requests to the product's own site and to
// the local network.
struct AppVersionHeaders {
    // The product web site's https address ("https://host"); requests whose
    // address begins with it, or with "http://192.168.", get the headers.
    QString productSiteAddress;
    // "7.1.3477+1142".
    QString appVersion;
    // "1142".
    QString buildVersion;
};

class AdditionalHeaderInterceptor final : public Interceptor {
public:
    AdditionalHeaderInterceptor(AppVersionHeaders headers, utils::Logger &logger);

    [[nodiscard]] QString name() const override {
        return QStringLiteral("AdditionalHeaderInterceptor");
    }
    QCoro::Task<std::optional<HttpResponse>>
    onRequest(std::shared_ptr<RequestOptions> request) override;

private:
    AppVersionHeaders m_headers;
    utils::Logger *m_logger;
};

// An asynchronous source of credential headers; nothing when it has none.
using HeadersSource = std::function<QCoro::Task<std::optional<HttpHeaders>>()>;

// Credentials from the service's auth provider, renewed once on 401 or 403.
class BearerInterceptor final : public Interceptor {
public:
    BearerInterceptor(HttpClient &client, HeadersSource anonymousBearer,
                      HeadersSource authorizedBearer, HeadersSource additionalHeaders,
                      utils::Logger &logger);

    [[nodiscard]] QString name() const override { return QStringLiteral("BearerInterceptor"); }
    QCoro::Task<std::optional<HttpResponse>>
    onRequest(std::shared_ptr<RequestOptions> request) override;
    QCoro::Task<ErrorStepOutcome> onError(TransportError error) override;

    // {"Authorization": "Bearer <token>"}.
    [[nodiscard]] static HttpHeaders getToken(const QString &token);
    // "Bearer <token>"; throws UnexpectedBearerFormatException for an empty token.
    [[nodiscard]] static QString bearerFormat(const QString &token);

private:
    HttpClient *m_client;
    HeadersSource m_anonymousBearer;
    HeadersSource m_authorizedBearer;
    HeadersSource m_additionalHeaders;
    utils::Logger *m_logger;
};

// Resends retryable failures with linear back-off on the client's scheduler.
class RetryInterceptor final : public Interceptor {
public:
    // `musicApiHost`: the music service API host, whose 429s are never retried.
    RetryInterceptor(HttpClient &client, QString musicApiHost, utils::Logger &logger);

    [[nodiscard]] QString name() const override { return QStringLiteral("RetryInterceptor"); }
    QCoro::Task<ErrorStepOutcome> onError(TransportError error) override;

    [[nodiscard]] bool shouldRetry(const TransportError &error, const RetryOptions &options) const;

private:
    HttpClient *m_client;
    QString m_musicApiHost;
    utils::Logger *m_logger;
};

} // namespace lirva::app::services::network
