#pragma once

#include "utils/logger_output.h"

#include <QtCore/QMutex>

#include <memory>
#include <vector>

namespace lirva::utils {

// A named logger: forwards each call, in order, to the outputs it owns.
class LoggerService : public Logger {
public:
    LoggerService(QString name, std::vector<std::unique_ptr<LoggerOutput>> outputs);

    [[nodiscard]] QString name() const override { return name_; }
    void log(const LogRecord &record) override;
    // Re-levels every output in order.
    void setLogLevel(LogLevel level) override;

    // The level the outputs were last set to.
    [[nodiscard]] LogLevel logLevel() const;
    [[nodiscard]] std::size_t outputCount() const;
    // Swaps the outputs (used when the set of sinks changes for every logger).
    void replaceOutputs(std::vector<std::unique_ptr<LoggerOutput>> outputs, LogLevel level);

private:
    mutable QMutex mutex_;
    const QString name_;
    LogLevel level_;
    std::vector<std::unique_ptr<LoggerOutput>> outputs_;
};

// The root logger "common": a call on it reaches every output of every named
// logger. It does not own the named loggers (the registry does).
class CommonLoggerService final : public Logger {
public:
    static constexpr const char *kName = "common";

    [[nodiscard]] QString name() const override { return QString::fromLatin1(kName); }
    void log(const LogRecord &record) override;
    void setLogLevel(LogLevel level) override;

    void addChildLogger(LoggerService *logger);
    [[nodiscard]] std::vector<LoggerService *> children() const;

private:
    mutable QMutex mutex_;
    std::vector<LoggerService *> children_;
};

} // namespace lirva::utils
