#pragma once

#include "app/services/network/https/interceptor.h"

namespace lirva::utils {
class Logger;
}

namespace lirva::app::services::network {

// Brackets every exchange for extra measurements; nothing asks for any today.
class ExtraDataCollectInterceptor final : public Interceptor {
public:
    explicit ExtraDataCollectInterceptor(utils::Logger &logger);

    [[nodiscard]] QString name() const override {
        return QStringLiteral("ExtraDataCollectInterceptor");
    }
    QCoro::Task<std::optional<HttpResponse>>
    onRequest(std::shared_ptr<RequestOptions> request) override;
    QCoro::Task<void> onResponse(std::shared_ptr<HttpResponse> response) override;
    QCoro::Task<ErrorStepOutcome> onError(TransportError error) override;

private:
    utils::Logger *m_logger;
};

// One debug line per request and per reply, one error line per failure.
// Credentials never reach it: the credential headers, secret query items and
// secret body fields are masked.
class RequestLogInterceptor final : public Interceptor {
public:
    explicit RequestLogInterceptor(utils::Logger &logger);

    [[nodiscard]] QString name() const override { return QStringLiteral("RequestLogInterceptor"); }
    QCoro::Task<std::optional<HttpResponse>>
    onRequest(std::shared_ptr<RequestOptions> request) override;
    QCoro::Task<void> onResponse(std::shared_ptr<HttpResponse> response) override;
    QCoro::Task<ErrorStepOutcome> onError(TransportError error) override;

    // The request line as logged.
    [[nodiscard]] static QString requestLine(const RequestOptions &request);

private:
    utils::Logger *m_logger;
};

} // namespace lirva::app::services::network
