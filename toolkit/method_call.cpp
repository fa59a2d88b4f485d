/*
 * Builds the exceptions that carry a failed method call, composing their what() text from the
 * error or from the method and channel names.
 */
#include "toolkit/method_call.h"

namespace lirva::toolkit {

namespace {

// Code "busy" with message "try later" gives "PlatformException(busy, try later)"; the details are
// left out.
std::string describe(const MethodError &error) {
    std::string text = "PlatformException(" + toStdString(error.code);
    if (error.message) {
        text += ", " + toStdString(*error.message);
    }
    return text + ")";
}

} // namespace

// The base is initialised before m_error, so the text is made before the error is moved away.
PlatformException::PlatformException(MethodError error)
    : std::runtime_error(describe(error)), m_error(std::move(error)) {}

PlatformException::PlatformException(const QString &code, const std::optional<QString> &message,
                                     Value details)
    : PlatformException(MethodError{code, message, std::move(details)}) {}

MissingPluginException::MissingPluginException(const QString &channel, const QString &method)
    : std::runtime_error(
          toStdString(QStringLiteral("No implementation found for method %1 on channel %2")
                          .arg(method, channel))) {}

} // namespace lirva::toolkit
