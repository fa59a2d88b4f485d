#include "app/services/vibration_service.h"

#include "app/services/key_value_store.h"

#include <QtCore/QDebug>

namespace lirva::app::services {

VibrationService::VibrationService(const KeyValueStore &settings)
    : level_(static_cast<int>(settings.intValue(QString::fromLatin1(kLevelKey), kDefaultLevel))) {}

void WebService::play() const {
    qDebug().noquote() << QStringLiteral("play");
}

} // namespace lirva::app::services
