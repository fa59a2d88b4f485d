#pragma once

#include "utils/base_exception.h"

#include <QtCore/QString>

#include <exception>
#include <variant>

namespace lirva::utils {
class Logger;
}

namespace lirva::toolkit {
class PlatformException;
}

namespace lirva::app::services::errors {

// The failure of a native channel call, made displayable: its message is
// the channel's error code ("queue_prepare_failed"), the channel error is
// kept as the cause.
class CodePlatformException : public utils::BaseException {
public:
    CodePlatformException(QString code, std::exception_ptr platformError, QString stackTrace = {});

    [[nodiscard]] const QString &code() const { return m_code; }

private:
    QString m_code;
};

// Builds the displayable form of a native channel error.
[[nodiscard]] CodePlatformException CustomPlatformException(const toolkit::PlatformException &error,
                                                            std::exception_ptr thrown = {});

// A value handed along as an error that was never thrown: its text form.
struct ErrorValue {
    QString text;
};

// What a feature may hold as "the error": a thrown error, a text, or any
// other value by its text form.
using ErrorObject = std::variant<std::exception_ptr, QString, ErrorValue>;

// Turns anything caught into a member of the in-house exception family, so
// that a view only ever shows an in-house message. Never fails.
class ErrorPageExceptionParser {
public:
    // Logs to "flowError" unless told otherwise.
    explicit ErrorPageExceptionParser(utils::Logger *logger = nullptr);

    // The result always holds a utils::BaseException (or a subclass):
    // - an in-house exception unchanged;
    // - a text as a message with that default text;
    // - an error of the generated backend client by its message, with the
    //   client error as the cause;
    // - any other thrown error through parseError;
    // - any other value whose text, in any letter case, contains "error" as
    //   "Unknown error", and otherwise by its text.
    [[nodiscard]] std::exception_ptr parseObject(const ErrorObject &object) const;
    [[nodiscard]] std::exception_ptr parseObject(const std::exception_ptr &error) const;

    // An in-house exception unchanged; a native channel error (exactly that
    // type) as a CodePlatformException; anything else as "Unknown error".
    [[nodiscard]] std::exception_ptr parseError(const std::exception_ptr &error) const;

private:
    utils::Logger *m_logger;
};

} // namespace lirva::app::services::errors
