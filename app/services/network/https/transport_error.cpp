/*
 * Builds the error that carries a failed request, and its reply if one came, along the chain.
 * Request and reply sit behind shared pointers to const objects, so copies of an error share them.
 * The text for what() is made once, in the constructor.
 */
#include "app/services/network/https/transport_error.h"

namespace lirva::app::services::network {

// Two names differ from their enumerators: cancelled gives "cancel" and other gives "unknown".
QString transportErrorKindName(TransportErrorKind kind) {
    switch (kind) {
    case TransportErrorKind::cancelled:
        return QStringLiteral("cancel");
    case TransportErrorKind::badResponse:
        return QStringLiteral("badResponse");
    case TransportErrorKind::connectionTimeout:
        return QStringLiteral("connectionTimeout");
    case TransportErrorKind::sendTimeout:
        return QStringLiteral("sendTimeout");
    case TransportErrorKind::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case TransportErrorKind::other:
        return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

TransportError::TransportError(TransportErrorKind kind, RequestOptions request,
                               std::optional<HttpResponse> response, QString message,
                               std::exception_ptr error, QString stackTrace)
    : m_kind(kind)
    , m_request(std::make_shared<const RequestOptions>(std::move(request)))
    , m_response(std::make_shared<const std::optional<HttpResponse>>(std::move(response)))
    , m_message(std::move(message))
    , m_error(std::move(error))
    , m_stackTrace(std::move(stackTrace)) {
    // what() returns a pointer into these bytes, so they must be a member. The text uses m_message
    // because the parameter has already been moved from.
    m_what = (QStringLiteral("TransportError [") + transportErrorKindName(m_kind) +
              QStringLiteral("]: ") + m_message)
                 .toUtf8();
}

// Without a reply this is 0, so comparisons with 304 or 401 simply fail.
int TransportError::statusCode() const {
    return m_response->has_value() ? (*m_response)->statusCode : 0;
}

// The original stays unchanged; the copy keeps all else, including whether the server could have
// been reached.
TransportError TransportError::withError(std::exception_ptr error) const {
    TransportError copy = *this;
    copy.m_error = std::move(error);
    return copy;
}

} // namespace lirva::app::services::network
