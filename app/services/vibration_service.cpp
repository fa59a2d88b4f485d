/*
 * Copies the vibration level out of the settings once, at construction; a later change there does
 * not reach `level_`.
 */
#include "app/services/vibration_service.h"

#include "app/services/settings/settings_store.h"

#include <QtCore/QDebug>

namespace lirva::app::services {

VibrationService::VibrationService(const settings::SettingsStore &settings)
    : level_(settings.vibrationLevel()) {}

void WebService::play() const {
    qDebug().noquote() << QStringLiteral("play");
}

} // namespace lirva::app::services
