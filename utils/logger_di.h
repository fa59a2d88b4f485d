#pragma once

#include "utils/logger_initializer.h"
#include "utils/logger_service.h"

#include <functional>
#include <memory>
#include <vector>

namespace lirva::utils {

class AssetLoader;

// The registry of named loggers. Loggers are made on first use, live for the
// process, and are all reachable from the root "common". Fetch a logger once
// and keep the reference: references stay valid for the process' lifetime.
class LoggerDi {
public:
    using OutputFactory =
        std::function<std::unique_ptr<LoggerOutput>(LogLevel level, const QString &path)>;

    // The logger named `name` ("common" gives the root).
    [[nodiscard]] static Logger &logger(const QString &name);
    [[nodiscard]] static CommonLoggerService &common();
    // The named logger itself (nullptr for "common" or a name not made yet).
    [[nodiscard]] static LoggerService *find(const QString &name);

    // Each factory adds one output to every logger made after it is added.
    // With no factory at all, a logger writes to the debug console.
    static void addOutputFactory(OutputFactory factory);

    // Reads the level configuration asset and re-levels every logger; loggers
    // made later take their configured level. Throws when the asset is missing
    // or is not a JSON object (loggers then keep `warning`).
    static void initialize(const AssetLoader &assets);
    // Applies a loaded configuration (the registry keeps it).
    static void setDefaultLogLevel(std::shared_ptr<const LoggerInitializer> initializer);
    [[nodiscard]] static bool isConfigured();

    // Tests only: forgets the configuration, installs `factories` and rebuilds
    // the outputs of every existing logger at `warning`. Loggers are kept, so
    // references held elsewhere stay valid.
    static void resetForTests(std::vector<OutputFactory> factories);
};

} // namespace lirva::utils
