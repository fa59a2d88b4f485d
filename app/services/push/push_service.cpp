/*
 * Stores the token in the settings before registering it with the backend, so it is kept however
 * the registration goes.
 */
#include "app/services/push/push_service.h"

#include "app/services/settings/settings_service.h"

namespace lirva::app::services::push {

QCoro::Task<void> PushService::sendPush(QString token) {
    settings_.setPushToken(token);
    logger_.d(QStringLiteral("push token stored, registering with the backend"),
              QStringLiteral("PushService"));
    co_await registrar_.addPushAsync(token);
}

} // namespace lirva::app::services::push
