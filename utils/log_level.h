#pragma once

#include <QtCore/QString>

#include <array>
#include <optional>

namespace lirva::utils {

// Order matters: it is the order of the configuration file's level names and
// the order in which a level name is matched.
enum class LogLevel {
    none,
    extended,
    debug,
    warning,
    trace,
    exception,
    critical
};

inline constexpr std::array kAllLogLevels{
    LogLevel::none,  LogLevel::extended,  LogLevel::debug,   LogLevel::warning,
    LogLevel::trace, LogLevel::exception, LogLevel::critical};

// The five calls of a logger.
enum class LogCall {
    debug,
    info,
    warning,
    error,
    critical
};

[[nodiscard]] QString logLevelName(LogLevel level);
// "LogLevel." followed by the name.
[[nodiscard]] QString toString(LogLevel level);
// Exact, case-sensitive match of a level name.
[[nodiscard]] std::optional<LogLevel> logLevelFromName(const QString &name);
[[nodiscard]] QString logCallName(LogCall call);

// Whether an output at `level` lets `call` through. `none` silences an output;
// otherwise a level is a threshold: extended and debug pass everything,
// warning passes warnings and worse, trace, exception pass errors and worse,
// critical passes critical calls only.
[[nodiscard]] bool logLevelPasses(LogLevel level, LogCall call);

} // namespace lirva::utils
