#pragma once

#include "app/services/network/https/interceptor.h"

namespace lirva::utils {
class Logger;
}

namespace lirva::app::services::http_client_base {

// The development request log of the legacy road's standard client, at debug
// level: each request's method, address and headers, each reply's status and
// body, each error with its reply. Credentials never reach it: credential
// headers, secret query items and secret body fields are masked, and every
// text it writes goes through the log redactor first.
class LegacyRequestLog final : public network::Interceptor {
public:
    static constexpr auto kTag = "LegacyRequestLog";

    explicit LegacyRequestLog(utils::Logger &logger);

    [[nodiscard]] QString name() const override { return QString::fromLatin1(kTag); }
    QCoro::Task<std::optional<network::HttpResponse>>
    onRequest(std::shared_ptr<network::RequestOptions> request) override;
    QCoro::Task<void> onResponse(std::shared_ptr<network::HttpResponse> response) override;
    QCoro::Task<network::ErrorStepOutcome> onError(network::TransportError error) override;

private:
    utils::Logger *m_logger;
};

} // namespace lirva::app::services::http_client_base
