/*
 * Turns transport errors into the exceptions the app works with and ends the chain by throwing a
 * transport error that carries the result. Both steps of the base class funnel into the virtual
 * parse, with a null error standing for a response step.
 */
#include "app/services/network/https/error_interceptors.h"

#include "app/services/network/https/https_exception.h"

namespace lirva::app::services::network {

QCoro::Task<void> BaseErrorInterceptor::onResponse(std::shared_ptr<HttpResponse> response) {
    if (std::exception_ptr mapped = parseResponse(*response)) {
        TransportError error(TransportErrorKind::badResponse, response->request, *response,
                             QStringLiteral("The reply was refused"));
        throw error.withError(mapped);
    }
    co_return;
}

QCoro::Task<ErrorStepOutcome> BaseErrorInterceptor::onError(TransportError error) {
    if (std::exception_ptr mapped = parseError(error)) {
        throw error.withError(mapped);
    }
    // Reached only when a subclass's parse returns null; CommonErrorInterceptor returns an
    // exception for each error it is given.
    co_return ErrorStepOutcome::next(std::move(error));
}

std::exception_ptr CommonErrorInterceptor::parse(const TransportError *error) const {
    if (error == nullptr) {
        return nullptr;
    }
    // Tested before the parser runs, so a cancellation is never reported as a parsed or unknown
    // error.
    if (error->kind() == TransportErrorKind::cancelled) {
        return std::make_exception_ptr(
            RequestCanceledException(std::make_exception_ptr(*error), error->stackTrace()));
    }
    if (std::exception_ptr parsed = parser().parseError(std::make_exception_ptr(*error))) {
        return parsed;
    }
    // The parser recognised nothing. The transport error is kept as the cause, so its details
    // survive behind the general message.
    return std::make_exception_ptr(
        HttpsException(std::nullopt, catalogueMessage(QStringLiteral("unknown_error")),
                       error->stackTrace(), std::make_exception_ptr(*error)));
}

} // namespace lirva::app::services::network
