#pragma once

#include "utils/logger.h"

#include <QtCore/QMutex>

namespace lirva::utils {

// The base of every log sink. It serves one named logger (`path`), drops the
// calls that its level filters out and redacts credentials before `write`
// sees a record, so no sink can receive a secret.
class LoggerOutput : public Logger {
public:
    LoggerOutput(LogLevel level, QString path);

    [[nodiscard]] QString name() const override { return path_; }
    [[nodiscard]] QString path() const { return path_; }
    [[nodiscard]] LogLevel logLevel() const;

    void log(const LogRecord &record) final;
    void setLogLevel(LogLevel level) override;

protected:
    virtual void write(const LogRecord &record) = 0;

private:
    mutable QMutex mutex_;
    LogLevel level_;
    const QString path_;
};

} // namespace lirva::utils
