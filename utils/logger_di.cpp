/*
 * Creates named loggers on first request and keeps them, with the output factories and the loaded
 * level configuration, in one process-wide registry. A logger's level and outputs are fixed from
 * the registry's state when it is made; a later configuration re-levels the existing ones through
 * the root's list of children. Changes to the registry happen under its mutex.
 */
#include "utils/logger_di.h"

#include "utils/asset_loader.h"
#include "utils/debug_console_output.h"

#include <QtCore/QMutex>

#include <map>

namespace lirva::utils {

namespace {

struct Registry {
    // Recursive because factories run with it held: one that calls back into the registry on the
    // same thread must not block on itself.
    QRecursiveMutex mutex;
    CommonLoggerService root;
    std::map<QString, std::unique_ptr<LoggerService>> loggers;
    std::vector<LoggerDi::OutputFactory> factories;
    std::shared_ptr<const LoggerInitializer> initializer;
};

Registry &registry() {
    static Registry instance;
    return instance;
}

std::vector<std::unique_ptr<LoggerOutput>> makeOutputs(const Registry &reg, LogLevel level,
                                                       const QString &name) {
    std::vector<std::unique_ptr<LoggerOutput>> outputs;
    for (const LoggerDi::OutputFactory &factory : reg.factories) {
        if (std::unique_ptr<LoggerOutput> output = factory(level, name)) {
            outputs.push_back(std::move(output));
        }
    }
    // The fallback depends on the factories, not on the result: if the only factory returns null
    // for this name, the logger has no outputs at all.
    if (reg.factories.empty()) {
        outputs.push_back(std::make_unique<DebugConsoleOutput>(level, name));
    }
    return outputs;
}

} // namespace

Logger &LoggerDi::logger(const QString &name) {
    Registry &reg = registry();
    // The root is never in the map, so it is answered before the lock is taken.
    if (name == QLatin1String(CommonLoggerService::kName)) {
        return reg.root;
    }
    const QMutexLocker lock(&reg.mutex);
    if (const auto it = reg.loggers.find(name); it != reg.loggers.end()) {
        return *it->second;
    }
    const LogLevel level = reg.initializer ? reg.initializer->logLevelFor(name) : LogLevel::warning;
    auto created = std::make_unique<LoggerService>(name, makeOutputs(reg, level, name));
    LoggerService *raw = created.get();
    reg.loggers.emplace(name, std::move(created));
    reg.root.addChildLogger(raw);
    return *raw;
}

CommonLoggerService &LoggerDi::common() {
    return registry().root;
}

LoggerService *LoggerDi::find(const QString &name) {
    Registry &reg = registry();
    const QMutexLocker lock(&reg.mutex);
    const auto it = reg.loggers.find(name);
    return it == reg.loggers.end() ? nullptr : it->second.get();
}

void LoggerDi::addOutputFactory(OutputFactory factory) {
    Registry &reg = registry();
    const QMutexLocker lock(&reg.mutex);
    reg.factories.push_back(std::move(factory));
}

void LoggerDi::initialize(const AssetLoader &assets) {
    auto initializer = std::make_shared<LoggerInitializer>();
    // Loaded before the registry is touched, so a throw here leaves the current configuration and
    // levels in place.
    initializer->initialize(assets);
    setDefaultLogLevel(std::move(initializer));
}

void LoggerDi::setDefaultLogLevel(std::shared_ptr<const LoggerInitializer> initializer) {
    Registry &reg = registry();
    const QMutexLocker lock(&reg.mutex);
    reg.initializer = std::move(initializer);
    for (LoggerService *child : reg.root.children()) {
        // A null initializer puts every logger back to `warning` and makes isConfigured() false.
        child->setLogLevel(reg.initializer ? reg.initializer->logLevelFor(child->name())
                                           : LogLevel::warning);
    }
}

bool LoggerDi::isConfigured() {
    Registry &reg = registry();
    const QMutexLocker lock(&reg.mutex);
    return reg.initializer != nullptr;
}

void LoggerDi::resetForTests(std::vector<OutputFactory> factories) {
    Registry &reg = registry();
    const QMutexLocker lock(&reg.mutex);
    reg.initializer.reset();
    // Must precede the loop, since makeOutputs reads the factories from the registry.
    reg.factories = std::move(factories);
    for (auto &[name, logger] : reg.loggers) {
        logger->replaceOutputs(makeOutputs(reg, LogLevel::warning, name), LogLevel::warning);
    }
}

} // namespace lirva::utils
