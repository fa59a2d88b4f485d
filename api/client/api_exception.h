#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>

namespace lirva::api::client {

// The failure of a call through the generated REST client: the answer's
// status, 400 for a failure before any answer, 500 when the answer could not
// be read.
class ApiException : public std::exception {
public:
    ApiException(qint64 code, QString message, std::exception_ptr innerException = {},
                 QString stackTrace = {});

    [[nodiscard]] qint64 code() const { return m_code; }
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const std::exception_ptr &innerException() const { return m_inner; }
    [[nodiscard]] const QString &stackTrace() const { return m_stackTrace; }

    // "ApiException <code>: <message>", with " (Inner exception: <text>)",
    // two line feeds and the stack trace when there is an inner exception.
    [[nodiscard]] QString toString() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    qint64 m_code;
    QString m_message;
    std::exception_ptr m_inner;
    QString m_stackTrace;
    QByteArray m_what;
};

} // namespace lirva::api::client
