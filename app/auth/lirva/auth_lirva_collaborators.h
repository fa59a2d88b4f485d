#pragma once

#include "app/services/push/push_service.h"
#include "app/services/reporting/error_service.h"

#include <functional>
#include <memory>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::auth::lirva {

class AuthLirvaHttpsService;
class AuthLirvaProvider;

// What the error service calls when the backend says the account token is
// no longer accepted: a fresh device sign-in.
class LirvaAccountTokenRefresher final : public services::reporting::AccountTokenRefresher {
public:
    explicit LirvaAccountTokenRefresher(
        std::function<std::shared_ptr<AuthLirvaProvider>()> provider)
        : m_provider(std::move(provider)) {}
    QCoro::Task<void> refreshTokenAsync() override;

private:
    std::function<std::shared_ptr<AuthLirvaProvider>()> m_provider;
};

// Registers the device's push token with the backend ("add/push"); never
// fails, and never logs the token.
class LirvaPushTokenRegistrar final : public services::push::PushTokenRegistrar {
public:
    LirvaPushTokenRegistrar(std::shared_ptr<AuthLirvaHttpsService> service,
                            std::function<void()> onRegistered, utils::Logger &logger)
        : m_service(std::move(service))
        , m_onRegistered(std::move(onRegistered))
        , m_logger(&logger) {}
    QCoro::Task<void> addPushAsync(QString token) override;

private:
    std::shared_ptr<AuthLirvaHttpsService> m_service;
    std::function<void()> m_onRegistered;
    utils::Logger *m_logger;
};

} // namespace lirva::app::auth::lirva
