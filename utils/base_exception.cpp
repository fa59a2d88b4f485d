/*
 * Builds the errors shown to users from a message, an optional cause and a stack trace. The
 * constructors lead to one that renders all three parts into a stored buffer, which what() then
 * returns. Views go the other way, through userMessageOf(), which turns a caught error back into a
 * displayable message.
 */
#include "utils/base_exception.h"

#include "utils/stack_trace.h"
#include "utils/type_name.h"

#include <stdexcept>

namespace lirva::utils {

namespace {

QString orNull(const QString &text) {
    return text.isEmpty() ? QStringLiteral("null") : text;
}

} // namespace

// what_ is built from toString(), which reads the other three members, so it must stay declared
// after them. Rendering here lets what() be noexcept and return a pointer that lives as long as
// the exception.
BaseException::BaseException(L10NMessage message, std::exception_ptr underlinedError,
                             QString stackTrace)
    : message_(std::move(message))
    , underlinedError_(std::move(underlinedError))
    , stackTrace_(std::move(stackTrace))
    , what_(toString().toUtf8()) {}

BaseException::BaseException(L10NMessage message, const QString &underlinedError,
                             QString stackTrace)
    : BaseException(std::move(message),
                    std::make_exception_ptr(std::runtime_error(underlinedError.toStdString())),
                    std::move(stackTrace)) {}

QString BaseException::underlinedErrorText() const {
    if (!underlinedError_) {
        return QStringLiteral("null");
    }
    return describeError(underlinedError_).text;
}

// With neither cause nor trace the text is the message followed by " null null".
QString BaseException::toString() const {
    return message_.toString() + QLatin1Char(' ') + underlinedErrorText() + QLatin1Char(' ') +
           orNull(stackTrace_);
}

const char *BaseException::what() const noexcept {
    return what_.constData();
}

L10NMessage BaseException::userMessageOf(const std::exception_ptr &error) {
    // Rethrowing a null exception_ptr is undefined behaviour, so it is answered first.
    if (!error) {
        return UnknownException::defaultMessage();
    }
    try {
        // Rethrowing is how the type behind the pointer is found; catching by reference also
        // matches subclasses.
        std::rethrow_exception(error);
    } catch (const BaseException &e) {
        return e.message();
    } catch (...) {
        return UnknownException::defaultMessage();
    }
}

// The empty cause is spelt out because a bare {} would fit the text overload as well.
RequiredException::RequiredException(const QString &description, QString stackTrace)
    : BaseException(L10NMessage(description, QString::fromLatin1(kKey)), std::exception_ptr(),
                    std::move(stackTrace)) {}

RequiredException::RequiredException(const QString &description)
    : RequiredException(description, StackTrace::current(2)) {}

UnknownException::UnknownException(std::exception_ptr underlinedError, QString stackTrace)
    : BaseException(defaultMessage(), std::move(underlinedError), std::move(stackTrace)) {}

UnknownException::UnknownException(const QString &underlinedError, QString stackTrace)
    : BaseException(defaultMessage(), underlinedError, std::move(stackTrace)) {}

L10NMessage UnknownException::defaultMessage() {
    return L10NMessage::defaultOnly(QStringLiteral("Unknown error"));
}

// The hint is passed as the cause, so message() remains the generic unknown-error one.
MainDIConfiguratorNotRegisteredException::MainDIConfiguratorNotRegisteredException()
    : UnknownException(
          QStringLiteral("DIConfigurator is not registered. Use MainDIConfigurator.initCritical"),
          {}) {}

LocalizelyKeyNotFoundException::LocalizelyKeyNotFoundException(const QString &key,
                                                               std::exception_ptr underlinedError,
                                                               QString stackTrace)
    : BaseException(L10NMessage::defaultOnly(QStringLiteral("localizely_key_not_found_exception(") +
                                             key + QLatin1Char(')')),
                    std::move(underlinedError), std::move(stackTrace)) {}

} // namespace lirva::utils
