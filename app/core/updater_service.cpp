/*
 * A function-local static builds the service at the first instance() call; its constructor fetches
 * the named logger.
 */
#include "app/core/updater_service.h"

#include "utils/logger_di.h"

namespace lirva::app::core {

UpdaterService::UpdaterService()
    : m_logger(&utils::LoggerDi::logger(QStringLiteral("UpdaterService"))) {}

UpdaterService &UpdaterService::instance() {
    static UpdaterService service;
    return service;
}

} // namespace lirva::app::core
