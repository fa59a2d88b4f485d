/*
 * Builds the full text of an API failure once, at construction, so that what() only hands out a
 * stored pointer.
 */
#include "api/client/api_exception.h"

namespace lirva::api::client {

namespace {

// Rethrowing is how the object behind an exception_ptr is reached; the pointer must not be null,
// which toString() checks before calling.
QString apiExceptionInnerText(const std::exception_ptr &inner) {
    try {
        std::rethrow_exception(inner);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

} // namespace

ApiException::ApiException(qint64 code, QString message, std::exception_ptr innerException,
                           QString stackTrace)
    : m_code(code)
    , m_message(std::move(message))
    , m_inner(std::move(innerException))
    , m_stackTrace(std::move(stackTrace)) {
    m_what = toString().toUtf8();
}

QString ApiException::toString() const {
    // The message is joined after arg() has run, so a %1 inside the message stays as it is.
    QString text = QStringLiteral("ApiException %1: ").arg(m_code) + m_message;
    if (m_inner) {
        text += QStringLiteral(" (Inner exception: ") + apiExceptionInnerText(m_inner) +
                QStringLiteral(")\n\n") + m_stackTrace;
    }
    return text;
}

} // namespace lirva::api::client
