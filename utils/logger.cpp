/*
 * Funnels the logging calls of each severity into one record builder, which hands the finished
 * record to log(). Errors are reduced to a type name and a text beforehand, so the record does not
 * depend on the exception object staying alive.
 */
#include "utils/logger.h"

#include "utils/type_name.h"

namespace lirva::utils {

LogError::LogError(const std::exception_ptr &error) {
    const ErrorDescription description = describeError(error);
    type_ = description.type;
    text_ = description.text;
}

// typeid on a reference to a polymorphic type yields the dynamic type, so a std::runtime_error
// passed as std::exception is still named as such.
LogError::LogError(const std::exception &error)
    : type_(shortTypeName(typeid(error))), text_(QString::fromUtf8(error.what())) {}

LogError::LogError(const QString &text) : text_(text) {}

void Logger::d(const QString &message, const QString &tag) {
    emitRecord(LogCall::debug, message, tag, {}, {});
}

void Logger::i(const QString &message, const QString &tag) {
    emitRecord(LogCall::info, message, tag, {}, {});
}

void Logger::w(const QString &message, const QString &tag) {
    emitRecord(LogCall::warning, message, tag, {}, {});
}

void Logger::e(const QString &message, const LogError &error, const QString &tag,
               const QString &stackTrace) {
    emitRecord(LogCall::error, message, tag, error, stackTrace);
}

void Logger::c(const QString &message, const LogError &error, const QString &tag,
               const QString &stackTrace) {
    emitRecord(LogCall::critical, message, tag, error, stackTrace);
}

void Logger::emitRecord(LogCall call, const QString &message, const QString &tag,
                        const LogError &error, const QString &stackTrace) {
    LogRecord record;
    record.call = call;
    record.logger = name();
    record.message = message;
    record.tag = tag;
    record.errorType = error.type();
    record.errorText = error.text();
    record.stackTrace = stackTrace;
    // Stamped while the record is built, so the time is that of the call even if log() takes long.
    record.time = QDateTime::currentDateTime();
    log(record);
}

} // namespace lirva::utils
