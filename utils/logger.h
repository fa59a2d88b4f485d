#pragma once

#include "utils/log_level.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <exception>

namespace lirva::utils {

// The error handed to an error or critical call: kept as text so that what an
// output receives can be redacted like the message.
class LogError {
public:
    LogError() = default;
    // NOLINTNEXTLINE(google-explicit-constructor): errors are passed as caught.
    LogError(const std::exception_ptr &error);
    // NOLINTNEXTLINE(google-explicit-constructor)
    LogError(const std::exception &error);
    // NOLINTNEXTLINE(google-explicit-constructor)
    LogError(const QString &text);

    [[nodiscard]] bool isEmpty() const { return type_.isEmpty() && text_.isEmpty(); }
    [[nodiscard]] const QString &type() const { return type_; }
    [[nodiscard]] const QString &text() const { return text_; }

private:
    QString type_;
    QString text_;
};

// One call of a logger as its outputs see it.
struct LogRecord {
    LogCall call = LogCall::debug;
    QString logger;
    QString message;
    QString tag;
    QString errorType;
    QString errorText;
    QString stackTrace;
    QDateTime time;
};

// Every logger and every output: a name and the five calls. `tag` is the
// caller's class name. Secrets are never put into a message; outputs redact
// the known credential shapes anyway.
class Logger {
public:
    virtual ~Logger() = default;

    [[nodiscard]] virtual QString name() const = 0;
    virtual void log(const LogRecord &record) = 0;
    virtual void setLogLevel(LogLevel level) = 0;

    void d(const QString &message, const QString &tag = {});
    void i(const QString &message, const QString &tag = {});
    void w(const QString &message, const QString &tag = {});
    void e(const QString &message, const LogError &error = {}, const QString &tag = {},
           const QString &stackTrace = {});
    void c(const QString &message, const LogError &error = {}, const QString &tag = {},
           const QString &stackTrace = {});

protected:
    Logger() = default;
    Logger(const Logger &) = default;
    Logger &operator=(const Logger &) = default;

private:
    void emitRecord(LogCall call, const QString &message, const QString &tag, const LogError &error,
                    const QString &stackTrace);
};

} // namespace lirva::utils
