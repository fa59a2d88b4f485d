/*
 * Adapts the account provider and the auth service to two small interfaces, each method starting a
 * free coroutine that owns what it needs.
 */
#include "app/auth/lirva/auth_lirva_collaborators.h"

#include "app/auth/lirva/auth_lirva_https_service.h"
#include "app/auth/lirva/auth_lirva_provider.h"
#include "utils/logger.h"
#include "utils/spawn.h"

namespace lirva::app::auth::lirva {

namespace {

// The provider is held by the coroutine's frame, so it lives until the token call ends.
QCoro::Task<void> lirvaRefresh(std::shared_ptr<AuthLirvaProvider> provider) {
    (void)co_await provider->getToken(false, true);
}

// The frame shares the service, so a request outlives the registrar; the logger is a plain pointer
// and must last as long.
QCoro::Task<void> lirvaAddPush(std::shared_ptr<AuthLirvaHttpsService> service,
                               std::function<void()> onRegistered, utils::Logger *logger,
                               QString token) {
    std::exception_ptr failure;
    try {
        co_await service->addPush(token);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logger->e(QStringLiteral("push token not registered: ") + utils::describeException(failure),
                  failure, QStringLiteral("LirvaPushTokenRegistrar"));
        co_return;
    }
    logger->i(QStringLiteral("push token registered"), QStringLiteral("LirvaPushTokenRegistrar"));
    // Calling an empty std::function would throw, so the callback is optional.
    if (onRegistered) {
        onRegistered();
    }
}

} // namespace

// The provider is looked up at each call, not at construction.
QCoro::Task<void> LirvaAccountTokenRefresher::refreshTokenAsync() {
    return lirvaRefresh(m_provider());
}

QCoro::Task<void> LirvaPushTokenRegistrar::addPushAsync(QString token) {
    return lirvaAddPush(m_service, m_onRegistered, m_logger, std::move(token));
}

} // namespace lirva::app::auth::lirva
