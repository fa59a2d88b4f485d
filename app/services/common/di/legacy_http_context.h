#pragma once

#include "app/services/http_service_base/http_service_context.h"

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::utils {
class Logger;
}

namespace lirva::app::services::common::di {

// What the legacy road reads of the running app, looked up in the service
// container at each use (the sign-in, reporting and catalogue services
// register in other modules): the account token of the backend's auth
// provider, the music-service sign-in state and developer token, the error
// service and analytics.
class LegacyHttpContext final : public http_service_base::HttpServiceContext {
public:
    LegacyHttpContext(base::di::ServiceContainer &container, utils::Logger &logger)
        : m_container(&container), m_logger(&logger) {}

    QCoro::Task<QString> accountToken() override;
    [[nodiscard]] http_service_base::MusicCredentials musicCredentials() const override;
    // The developer token of the music service's auth provider (the one the
    // request pipeline uses), once the sign-in state is registered.
    QCoro::Task<std::optional<QString>> developerTokenAsync() override;
    QCoro::Task<void> httpErrorHandlerAsync(std::optional<network::HttpResponse> reply,
                                            std::exception_ptr error, QString stackTrace,
                                            bool isThrow) override;
    QCoro::Task<void>
    httpLirvaErrorHandlerAsync(std::optional<network::HttpResponse> reply) override;
    QCoro::Task<void> httpErrorAsync(QString text) override;
    QCoro::Task<void> logEventAsync(QString name, QVariantMap parameters) override;

private:
    base::di::ServiceContainer *m_container;
    utils::Logger *m_logger;
};

} // namespace lirva::app::services::common::di
