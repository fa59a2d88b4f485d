/*
 * Filters each record by level and redacts it before the concrete sink writes it.
 */
#include "utils/logger_output.h"

#include "utils/log_redactor.h"

namespace lirva::utils {

LoggerOutput::LoggerOutput(LogLevel level, QString path) : level_(level), path_(std::move(path)) {}

LogLevel LoggerOutput::logLevel() const {
    const QMutexLocker lock(&mutex_);
    return level_;
}

void LoggerOutput::setLogLevel(LogLevel level) {
    const QMutexLocker lock(&mutex_);
    level_ = level;
}

void LoggerOutput::log(const LogRecord &record) {
    // logLevel() releases the mutex before write() runs, so a sink may read its own level there.
    if (!logLevelPasses(logLevel(), record.call)) {
        return;
    }
    LogRecord redacted = record;
    LogRedactor::redact(redacted);
    write(redacted);
}

} // namespace lirva::utils
