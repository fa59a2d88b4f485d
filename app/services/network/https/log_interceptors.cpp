/*
 * Writes log lines around each exchange and leaves requests, replies and errors unchanged. Both
 * request steps return an empty optional, so neither answers a request itself, and both error
 * steps log first and then hand the error on. ExtraDataCollectInterceptor takes its options from
 * the request's extra map, while RequestLogInterceptor builds its lines from the address, body and
 * headers. Addresses and bodies go through CredentialMask before they are joined into a line.
 */
#include "app/services/network/https/log_interceptors.h"

#include "app/services/network/https/credential_mask.h"
#include "app/services/network/https/https_exception.h"
#include "utils/logger.h"

namespace lirva::app::services::network {

namespace {

const QString kExtraDataTag = QStringLiteral("ExtraDataCollectInterceptor");
const QString kRequestLogTag = QStringLiteral("RequestLogInterceptor");
// Enough of an error reply for its reason; the line stays one line.
constexpr qsizetype kReplyShownInLine = 300;

// A missing entry, or one of another type under the same key, gives default options; their
// collect() is false, so no extra line is logged.
ExtraDataCollectOptions extraDataOf(const RequestOptions &request) {
    return request.extra.get<ExtraDataCollectOptions>(ExtraDataCollectOptions::kKey)
        .value_or(ExtraDataCollectOptions{});
}

QString maskedBody(const RequestBody &body) {
    if (!body || body->is_null()) {
        return QStringLiteral("null");
    }
    // A string body is masked as plain text. Other JSON must be masked while it still has fields,
    // because bodyText then drops the quotes: {"a":"b"} becomes {a: b}.
    if (body->is_string()) {
        return CredentialMask::maskText(QString::fromStdString(body->get<std::string>()));
    }
    return bodyText(CredentialMask::maskJson(*body));
}

} // namespace

ExtraDataCollectInterceptor::ExtraDataCollectInterceptor(utils::Logger &logger)
    : Interceptor(kRequest | kResponse | kError), m_logger(&logger) {}

QCoro::Task<std::optional<HttpResponse>>
ExtraDataCollectInterceptor::onRequest(std::shared_ptr<RequestOptions> request) {
    m_logger->i(QStringLiteral("onRequest - Start collecting extra data if necessary."),
                kExtraDataTag);
    (void)extraDataOf(*request);
    co_return std::nullopt;
}

QCoro::Task<void> ExtraDataCollectInterceptor::onResponse(std::shared_ptr<HttpResponse> response) {
    m_logger->i(QStringLiteral("onResponse - Stop collecting extra data."), kExtraDataTag);
    const ExtraDataCollectOptions options = extraDataOf(response->request);
    if (options.collect()) {
        m_logger->i(QStringLiteral("Extra data: ") + options.toString(), kExtraDataTag);
    }
    co_return;
}

QCoro::Task<ErrorStepOutcome> ExtraDataCollectInterceptor::onError(TransportError error) {
    m_logger->i(QStringLiteral("onError - Stop collecting extra data."), kExtraDataTag);
    // This is a copy, so it does not depend on the error that is moved away at the end.
    const ExtraDataCollectOptions options = extraDataOf(error.request());
    if (options.collect()) {
        m_logger->i(QStringLiteral("Extra data: ") + options.toString(), kExtraDataTag);
    }
    co_return ErrorStepOutcome::next(std::move(error));
}

RequestLogInterceptor::RequestLogInterceptor(utils::Logger &logger)
    : Interceptor(kRequest | kResponse | kError), m_logger(&logger) {}

// A GET with no body and no extras reads "[address] request: method GET, extra {}, data null,
// headers: " and then the headers.
QString RequestLogInterceptor::requestLine(const RequestOptions &request) {
    return QStringLiteral("[") + CredentialMask::maskUrl(request.uri) +
           QStringLiteral("] request: method ") + request.method + QStringLiteral(", extra ") +
           request.extra.toString() + QStringLiteral(", data ") + maskedBody(request.data) +
           QStringLiteral(", headers: ") + request.headers.toString(true);
}

QCoro::Task<std::optional<HttpResponse>>
RequestLogInterceptor::onRequest(std::shared_ptr<RequestOptions> request) {
    m_logger->d(requestLine(*request), kRequestLogTag);
    co_return std::nullopt;
}

QCoro::Task<void> RequestLogInterceptor::onResponse(std::shared_ptr<HttpResponse> response) {
    // arg() binds to the last literal only, before the parts are joined. On the whole line it
    // would also replace a "%1" inside an encoded address, such as the start of "%1F".
    m_logger->d(QStringLiteral("[") + CredentialMask::maskUrl(response->request.uri) +
                    QStringLiteral("] response status: %1").arg(response->statusCode),
                kRequestLogTag);
    co_return;
}

QCoro::Task<ErrorStepOutcome> RequestLogInterceptor::onError(TransportError error) {
    // A cancelled request logs nothing here, but its error still moves on below.
    if (error.kind() != TransportErrorKind::cancelled) {
        // The whole reply is masked before any shortening, so the masking sees complete text.
        const QString reply = error.response()
                                  ? CredentialMask::maskText(error.response()->toString())
                                  : QStringLiteral("null");
        // The check gets a copy of the error, so the original can still be read below and moved at
        // the end.
        if (isExpectedFailure(std::make_exception_ptr(error))) {
            // Handled further up: one line with the request and the reason
            // (and what the server said), which is all anyone needs.
            QString line = QStringLiteral("[") + error.request().method + u' ' +
                           CredentialMask::maskUrl(error.request().uri) + QStringLiteral("] ") +
                           error.message();
            if (error.response()) {
                // Line breaks and runs of spaces collapse first, so the 300 characters are counted
                // on the collapsed text.
                line += QStringLiteral(": ") + reply.simplified().left(kReplyShownInLine);
            }
            m_logger->w(line, kRequestLogTag);
        } else {
            // An unexpected failure keeps its full reply and stack trace; with no reply the line
            // ends in "null".
            m_logger->e(QStringLiteral("[") + CredentialMask::maskUrl(error.request().uri) +
                            QStringLiteral("] ") + error.message() + QStringLiteral(": ") + reply,
                        {}, kRequestLogTag, error.stackTrace());
        }
    }
    // The move has to come after the last read of the error.
    co_return ErrorStepOutcome::next(std::move(error));
}

} // namespace lirva::app::services::network
