/*
 * Places log levels and logger calls on one numeric scale, so that filtering comes down to
 * comparing two ranks. The two enums have different members, so their own values cannot be
 * compared directly. Parsing a level name reuses the table that prints it, which keeps both
 * directions in step.
 */
#include "utils/log_level.h"

namespace lirva::utils {

namespace {

int levelRank(LogLevel level) {
    switch (level) {
    case LogLevel::none:
        return 0;
    case LogLevel::extended:
        return 1;
    case LogLevel::debug:
        return 2;
    case LogLevel::warning:
        return 3;
    case LogLevel::trace:
        return 4;
    case LogLevel::exception:
        return 5;
    case LogLevel::critical:
        return 6;
    }
    return 0;
}

// Debug and info share rank 2, so no threshold separates them. No call has rank 4, so trace (4)
// and exception (5) both admit just error and critical.
int callRank(LogCall call) {
    switch (call) {
    case LogCall::debug:
        return 2;
    case LogCall::info:
        return 2;
    case LogCall::warning:
        return 3;
    case LogCall::error:
        return 5;
    case LogCall::critical:
        return 6;
    }
    return 6;
}

} // namespace

QString logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::none:
        return QStringLiteral("none");
    case LogLevel::extended:
        return QStringLiteral("extended");
    case LogLevel::debug:
        return QStringLiteral("debug");
    case LogLevel::warning:
        return QStringLiteral("warning");
    case LogLevel::trace:
        return QStringLiteral("trace");
    case LogLevel::exception:
        return QStringLiteral("exception");
    case LogLevel::critical:
        return QStringLiteral("critical");
    }
    return {};
}

QString toString(LogLevel level) {
    return QStringLiteral("LogLevel.") + logLevelName(level);
}

std::optional<LogLevel> logLevelFromName(const QString &name) {
    // A new level must also be added to kAllLogLevels, or its name is never recognised.
    for (const LogLevel level : kAllLogLevels) {
        if (logLevelName(level) == name) {
            return level;
        }
    }
    return std::nullopt;
}

QString logCallName(LogCall call) {
    switch (call) {
    case LogCall::debug:
        return QStringLiteral("D");
    case LogCall::info:
        return QStringLiteral("I");
    case LogCall::warning:
        return QStringLiteral("W");
    case LogCall::error:
        return QStringLiteral("E");
    case LogCall::critical:
        return QStringLiteral("C");
    }
    return {};
}

bool logLevelPasses(LogLevel level, LogCall call) {
    // Tested first because none ranks 0, which would let every call through. For warning (3), info
    // (2) is stopped and error (5) passes.
    if (level == LogLevel::none) {
        return false;
    }
    return callRank(call) >= levelRank(level);
}

} // namespace lirva::utils
