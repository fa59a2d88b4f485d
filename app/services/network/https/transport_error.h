#pragma once

#include "app/services/network/https/http_response.h"
#include "app/services/network/https/request_options.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>
#include <memory>
#include <optional>

namespace lirva::app::services::network {

// Why an exchange failed at the transport level. A time-out is never a
// cancellation: a cancellation is what the caller asked for.
enum class TransportErrorKind {
    cancelled,
    badResponse,
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    other
};

[[nodiscard]] QString transportErrorKindName(TransportErrorKind kind);

// The client's failure: the request, the reply when one came (a status
// outside 200 to 299), and an error object that interceptors may attach (the
// error interceptors attach the mapped HttpsException).
class TransportError : public std::exception {
public:
    TransportError(TransportErrorKind kind, RequestOptions request,
                   std::optional<HttpResponse> response, QString message,
                   std::exception_ptr error = {}, QString stackTrace = {});

    [[nodiscard]] TransportErrorKind kind() const { return m_kind; }
    [[nodiscard]] const RequestOptions &request() const { return *m_request; }
    [[nodiscard]] const std::optional<HttpResponse> &response() const { return *m_response; }
    [[nodiscard]] int statusCode() const;
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const std::exception_ptr &error() const { return m_error; }
    [[nodiscard]] const QString &stackTrace() const { return m_stackTrace; }

    // False only when the request certainly never reached the server (the
    // connection was refused, the name did not resolve, the secure handshake
    // failed, or connecting timed out before a byte was sent): only then may
    // a request that changes data be sent again safely.
    [[nodiscard]] bool couldHaveReachedServer() const { return m_couldHaveReachedServer; }
    void setCouldHaveReachedServer(bool value) { m_couldHaveReachedServer = value; }

    // A copy for the same request that carries `error`.
    [[nodiscard]] TransportError withError(std::exception_ptr error) const;

    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    TransportErrorKind m_kind;
    // Shared: errors are copied on every step of the chain.
    std::shared_ptr<const RequestOptions> m_request;
    std::shared_ptr<const std::optional<HttpResponse>> m_response;
    QString m_message;
    std::exception_ptr m_error;
    QString m_stackTrace;
    bool m_couldHaveReachedServer = true;
    QByteArray m_what;
};

} // namespace lirva::app::services::network
