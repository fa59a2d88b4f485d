/*
 * Fans each record out from the root to the named loggers and from a logger to the outputs it
 * owns. Levels travel the same way, and the filtering itself is left to the outputs.
 */
#include "utils/logger_service.h"

namespace lirva::utils {

LoggerService::LoggerService(QString name, std::vector<std::unique_ptr<LoggerOutput>> outputs)
    : name_(std::move(name)), level_(LogLevel::warning), outputs_(std::move(outputs)) {
    if (!outputs_.empty()) {
        level_ = outputs_.front()->logLevel();
    }
}

void LoggerService::log(const LogRecord &record) {
    // Held while all outputs write, so records do not interleave and replaceOutputs cannot destroy
    // an output in use. The mutex is not recursive: an output must not log to its own logger.
    const QMutexLocker lock(&mutex_);
    for (const auto &output : outputs_) {
        output->log(record);
    }
}

void LoggerService::setLogLevel(LogLevel level) {
    const QMutexLocker lock(&mutex_);
    level_ = level;
    for (const auto &output : outputs_) {
        output->setLogLevel(level);
    }
}

LogLevel LoggerService::logLevel() const {
    const QMutexLocker lock(&mutex_);
    return level_;
}

std::size_t LoggerService::outputCount() const {
    const QMutexLocker lock(&mutex_);
    return outputs_.size();
}

void LoggerService::replaceOutputs(std::vector<std::unique_ptr<LoggerOutput>> outputs,
                                   LogLevel level) {
    const QMutexLocker lock(&mutex_);
    outputs_ = std::move(outputs);
    level_ = level;
}

void CommonLoggerService::log(const LogRecord &record) {
    // children() returns a copy, so the root's mutex is free while the children write and a logger
    // can be added meanwhile.
    for (LoggerService *child : children()) {
        child->log(record);
    }
}

void CommonLoggerService::setLogLevel(LogLevel level) {
    for (LoggerService *child : children()) {
        child->setLogLevel(level);
    }
}

void CommonLoggerService::addChildLogger(LoggerService *logger) {
    const QMutexLocker lock(&mutex_);
    children_.push_back(logger);
}

std::vector<LoggerService *> CommonLoggerService::children() const {
    const QMutexLocker lock(&mutex_);
    return children_;
}

} // namespace lirva::utils
