/*
 * Turns whatever a feature holds as an error into an in-house exception that a view can display.
 * `parseObject` sorts the input: texts and plain values are wrapped directly, client errors keep
 * their message, and other thrown errors go on to `parseError`. That one passes in-house errors
 * through, converts plain channel errors by their code and makes the rest unknown errors. Original
 * thrown errors are kept as the cause.
 */
#include "app/services/errors/error_page_exception_parser.h"

#include "api/client/api_exception.h"
#include "toolkit/method_call.h"
#include "utils/logger_di.h"
#include "utils/spawn.h"

#include <typeinfo>

namespace lirva::app::services::errors {

namespace {

std::exception_ptr textError(const QString &text) {
    return std::make_exception_ptr(utils::BaseException(utils::L10NMessage(text)));
}

std::exception_ptr unknownError(std::exception_ptr cause) {
    return std::make_exception_ptr(utils::UnknownException(std::move(cause)));
}

} // namespace

// The base is initialised before the member, so the message is made from `code` before `code` is
// moved away.
CodePlatformException::CodePlatformException(QString code, std::exception_ptr platformError,
                                             QString stackTrace)
    : utils::BaseException(utils::L10NMessage::defaultOnly(code), std::move(platformError),
                           std::move(stackTrace))
    , m_code(std::move(code)) {}

CodePlatformException CustomPlatformException(const toolkit::PlatformException &error,
                                              std::exception_ptr thrown) {
    if (!thrown) {
        // This copies by the static type, which reduces a subtype to a plain `PlatformException`.
        // Pass `thrown` to keep the original object as the cause.
        thrown = std::make_exception_ptr(error);
    }
    return CodePlatformException(error.code(), std::move(thrown));
}

ErrorPageExceptionParser::ErrorPageExceptionParser(utils::Logger *logger)
    : m_logger(logger != nullptr ? logger : &utils::LoggerDi::logger(QStringLiteral("flowError"))) {
}

std::exception_ptr ErrorPageExceptionParser::parseObject(const ErrorObject &object) const {
    if (const auto *thrown = std::get_if<std::exception_ptr>(&object)) {
        // Picks the `exception_ptr` overload, an exact match, so this does not call itself again.
        return parseObject(*thrown);
    }
    if (const auto *text = std::get_if<QString>(&object)) {
        return textError(*text);
    }
    const QString &form = std::get<ErrorValue>(object).text;
    // A value reading "SocketError" becomes an unknown error, while "timed out" is shown as it
    // stands. A `QString` never gets here: its text is kept even when it contains "error".
    if (form.contains(QStringLiteral("error"), Qt::CaseInsensitive)) {
        return std::make_exception_ptr(utils::UnknownException(form, {}));
    }
    return textError(form);
}

std::exception_ptr ErrorPageExceptionParser::parseObject(const std::exception_ptr &error) const {
    // Only a client error that is not the app's own yet is read here;
    // parseError takes none, the app's own errors and the rest.
    if (error) {
        // Handlers are tried in order, so an in-house error is caught first and falls through to
        // `parseError`. The null check above is needed because rethrowing a null pointer is
        // undefined behaviour.
        try {
            std::rethrow_exception(error);
        } catch (const utils::BaseException &) {
        } catch (const api::client::ApiException &client) {
            return std::make_exception_ptr(utils::BaseException(
                utils::L10NMessage(client.message()), error, client.stackTrace()));
        } catch (...) {
        }
    }
    return parseError(error);
}

std::exception_ptr ErrorPageExceptionParser::parseError(const std::exception_ptr &error) const {
    // No error at all still gives a displayable one, without a cause and without a log entry.
    if (!error) {
        return unknownError({});
    }
    try {
        std::rethrow_exception(error);
    } catch (const utils::BaseException &) {
        // The same pointer goes back, so the concrete subtype survives and parsing a result twice
        // changes nothing.
        return error;
    } catch (const toolkit::PlatformException &platform) {
        // A subtype says more than its code: it is not the plain channel
        // error this conversion is for.
        if (typeid(platform) == typeid(toolkit::PlatformException)) {
            return std::make_exception_ptr(CustomPlatformException(platform, error));
        }
        m_logger->w(QStringLiteral("Unrecognised channel error: ") +
                        utils::describeException(error),
                    QStringLiteral("flowError"));
        return unknownError(error);
    } catch (...) {
        m_logger->w(QStringLiteral("Unrecognised error: ") + utils::describeException(error),
                    QStringLiteral("flowError"));
        return unknownError(error);
    }
}

} // namespace lirva::app::services::errors
