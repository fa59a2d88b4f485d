#pragma once

#include "utils/l10n_message.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>

namespace lirva::utils {

// The root of the failures a user may see: each carries a deferred localised
// message; the cause and the stack trace are for diagnostics only.
class BaseException : public std::exception {
public:
    explicit BaseException(L10NMessage message, std::exception_ptr underlinedError = {},
                           QString stackTrace = {});
    BaseException(L10NMessage message, const QString &underlinedError, QString stackTrace = {});

    [[nodiscard]] const L10NMessage &message() const { return message_; }
    [[nodiscard]] const std::exception_ptr &underlinedError() const { return underlinedError_; }
    // The cause's text, "null" when there is none.
    [[nodiscard]] QString underlinedErrorText() const;
    [[nodiscard]] const QString &stackTrace() const { return stackTrace_; }

    // The message's text form, the cause and the stack trace ("null" for an
    // absent part), separated by blanks.
    [[nodiscard]] QString toString() const;
    [[nodiscard]] const char *what() const noexcept override;

    // What a view shows for any caught error: the message of a family member,
    // the generic unknown-error message otherwise.
    [[nodiscard]] static L10NMessage userMessageOf(const std::exception_ptr &error);

private:
    L10NMessage message_;
    std::exception_ptr underlinedError_;
    QString stackTrace_;
    QByteArray what_;
};

// A required value was null or of the wrong kind.
class RequiredException : public BaseException {
public:
    static constexpr const char *kKey = "required_error";
    // `description` says which cast failed; the stack is taken at the raise.
    explicit RequiredException(const QString &description, QString stackTrace);
    explicit RequiredException(const QString &description);
};

// An unexpected error wrapped for display.
class UnknownException : public BaseException {
public:
    explicit UnknownException(std::exception_ptr underlinedError = {}, QString stackTrace = {});
    UnknownException(const QString &underlinedError, QString stackTrace);

    [[nodiscard]] static L10NMessage defaultMessage();
};

// A catalogue text was needed before the catalogue was loaded.
class LocalizationNotInitialized : public UnknownException {
public:
    LocalizationNotInitialized() = default;
};

// A colour text was not six or eight hexadecimal digits.
class WrongColorHexFormatException : public UnknownException {
public:
    WrongColorHexFormatException() = default;
};

// The service configurator was asked for before it registered itself.
class MainDIConfiguratorNotRegisteredException : public UnknownException {
public:
    MainDIConfiguratorNotRegisteredException();
};

// A message key has no text in the catalogue (only logged, never raised).
class LocalizelyKeyNotFoundException : public BaseException {
public:
    explicit LocalizelyKeyNotFoundException(const QString &key,
                                            std::exception_ptr underlinedError = {},
                                            QString stackTrace = {});
};

// The recommendations service asks the user to onboard first; not a failure
// to show, so it carries no message.
class OnboardingRequiredException : public std::exception {
public:
    [[nodiscard]] const char *what() const noexcept override {
        return "OnboardingRequiredException";
    }
};

} // namespace lirva::utils
