/*
 * Registers two start-up steps as async singletons of the container: the loading of the log levels
 * and the process-wide worker pool. Both coroutines finish without waiting for anything.
 */
#include "app/core/core_delegates.h"

#include "app/base/di/service_container.h"
#include "utils/asset_loader.h"
#include "utils/computer_di.h"
#include "utils/logger_di.h"
#include "utils/logger_initializer.h"

namespace lirva::app::core {

namespace {

QCoro::Task<std::shared_ptr<utils::LoggerInitializer>> loadLogLevels() {
    auto initializer = std::make_shared<utils::LoggerInitializer>();
    initializer->initialize(utils::AssetLoader());
    // Has to follow `initialize`, so that the loggers are levelled from a configuration already
    // loaded.
    utils::LoggerDi::setDefaultLogLevel(initializer);
    co_return initializer;
}

// The empty deleter keeps the shared pointer from destroying the static instance when its last
// owner lets go.
QCoro::Task<std::shared_ptr<utils::ComputerDi>> workerPool() {
    // The pool lives for the process; the container only refers to it.
    co_return std::shared_ptr<utils::ComputerDi>(&utils::ComputerDi::instance(),
                                                 [](utils::ComputerDi *) {});
}

} // namespace

void LoggerDelegate::registerCritical(base::di::ServiceContainer &container) {
    container.registerSingletonAsync<utils::LoggerInitializer>([]() { return loadLogLevels(); });
}

void ComputerDelegate::registerCritical(base::di::ServiceContainer &container) {
    container.registerSingletonAsync<utils::ComputerDi>([]() { return workerPool(); });
}

} // namespace lirva::app::core
