#pragma once

#include "utils/logger.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

namespace lirva::app::services::settings {
class SettingsService;
}

namespace lirva::app::services::push {

// The product backend's push registration (the backend facade implements it;
// it records its own success).
class PushTokenRegistrar {
public:
    virtual ~PushTokenRegistrar() = default;
    // Never fails: the backend facade logs its own errors.
    virtual QCoro::Task<void> addPushAsync(QString token) = 0;
};

// Keeps the device's push token and registers it with the backend. The token
// never reaches a log.
class PushService {
public:
    PushService(settings::SettingsService &settings, PushTokenRegistrar &registrar,
                utils::Logger &logger)
        : settings_(settings), registrar_(registrar), logger_(logger) {}

    QCoro::Task<void> sendPush(QString token);

private:
    settings::SettingsService &settings_;
    PushTokenRegistrar &registrar_;
    utils::Logger &logger_;
};

} // namespace lirva::app::services::push
