/*
 * Writes one debug line for each stage of a request: when it goes out, when its reply arrives and
 * when it fails. Reply bodies pass through legacyRequestLogSafe and addresses through the
 * credential mask before they are joined into a line. The hooks only observe: the request and
 * reply are left unchanged, and an error is handed on after logging.
 */
#include "app/services/http_client_base/legacy_request_log.h"

#include "app/services/network/https/credential_mask.h"
#include "app/services/network/https/log_interceptors.h"
#include "utils/log_redactor.h"
#include "utils/logger.h"

namespace lirva::app::services::http_client_base {

namespace {

using network::CredentialMask;

const QString kLegacyRequestLogTag = QString::fromLatin1(LegacyRequestLog::kTag);

// Field masks first (they know the secret keys of request and reply bodies),
// then the redactor for the credential shapes any text may carry.
QString legacyRequestLogSafe(const QString &text) {
    return utils::LogRedactor::redact(CredentialMask::maskText(text));
}

} // namespace

LegacyRequestLog::LegacyRequestLog(utils::Logger &logger)
    : Interceptor(kRequest | kResponse | kError), m_logger(&logger) {}

QCoro::Task<std::optional<network::HttpResponse>>
LegacyRequestLog::onRequest(std::shared_ptr<network::RequestOptions> request) {
    m_logger->d(utils::LogRedactor::redact(network::RequestLogInterceptor::requestLine(*request)),
                kLegacyRequestLogTag);
    co_return std::nullopt;
}

QCoro::Task<void> LegacyRequestLog::onResponse(std::shared_ptr<network::HttpResponse> response) {
    // The status is filled into its own literal before the parts are joined, so a "%1" inside the
    // address or the body is not taken for a place marker.
    m_logger->d(QStringLiteral("[") + CredentialMask::maskUrl(response->request.uri) +
                    QStringLiteral("] response status: %1, body: ").arg(response->statusCode) +
                    legacyRequestLogSafe(response->toString()),
                kLegacyRequestLogTag);
    co_return;
}

QCoro::Task<network::ErrorStepOutcome> LegacyRequestLog::onError(network::TransportError error) {
    const QString reply = error.response() ? legacyRequestLogSafe(error.response()->toString())
                                           : QStringLiteral("null");
    m_logger->d(QStringLiteral("[") + CredentialMask::maskUrl(error.request().uri) +
                    QStringLiteral("] error: ") + error.message() + QStringLiteral(": ") + reply,
                kLegacyRequestLogTag);
    // The error is moved away here, so the log line above has to be built first.
    co_return network::ErrorStepOutcome::next(std::move(error));
}

} // namespace lirva::app::services::http_client_base
