/*
 * Adds version and credential headers to outgoing requests, and resends failed ones with renewed
 * credentials or after a pause. The onRequest steps change the shared request in place and return
 * no response of their own; the onError steps pass the error on or hand a marked copy of the
 * request to resendFailedRequest. What has already been tried travels in the request's extra
 * options, not in the interceptors. A wait can outlast the client and the step with it, so the
 * flag from openToken is taken before the wait and read after it.
 */
#include "app/services/network/https/header_interceptors.h"

#include "app/services/network/https/credential_mask.h"
#include "app/services/network/https/http_client.h"
#include "app/services/network/https/https_exception.h"
#include "utils/logger.h"
#include "utils/scheduler.h"
#include "utils/stack_trace.h"

#include <QtCore/QUuid>

namespace lirva::app::services::network {

namespace {

const QString kAdditionalHeaderTag = QStringLiteral("AdditionalHeaderInterceptor");
const QString kBearerTag = QStringLiteral("BearerInterceptor");
const QString kRetryTag = QStringLiteral("RetryInterceptor");

// What a step whose client closed while it waited ends with: the step went
// with the client, so nothing of it is touched.
TransportError closedWhileWaiting(const RequestOptions &request) {
    // The cancelled kind matters to the other steps: shouldRetry refuses it, and
    // CommonErrorInterceptor maps it to RequestCanceledException.
    return TransportError(TransportErrorKind::cancelled, request, std::nullopt,
                          QStringLiteral("The request was cancelled: its client closed"));
}

// A request that carries no option gets a default-constructed one, so both bearer steps apply the
// same default.
BearerNeededOption bearerOptionOf(const RequestOptions &request) {
    return request.extra.get<BearerNeededOption>(BearerNeededOption::kKey)
        .value_or(BearerNeededOption{});
}

// What a resent request tells the log: `resolved` once answered, and
// `notResolved` (after the masked address) when it failed again.
struct ResendLog {
    // Passed by value into the resend, so the texts do not depend on the interceptor still
    // existing when the answer comes. The logger is a borrowed pointer and is used after the wait
    // only while the client is open.
    utils::Logger *logger;
    QString tag;
    QString resolved;
    // Starts with "]" because the log line puts "[" and the address in front of it.
    QString notResolved;
};

// Sends a failed request again: its answer resolves the error, a transport
// failure of the resend is logged and thrown in place of the first, and any
// other failure is logged and the first error passed on.
QCoro::Task<ErrorStepOutcome> resendFailedRequest(HttpClient *client, RequestOptions resend,
                                                  TransportError error, ResendLog log) {
    // Taken now because resend is moved into fetch below, and the address is needed again if the
    // resend fails.
    const QString address = CredentialMask::maskUrl(resend.uri);
    // The shared flag outlives the client, so it can still be read when the client itself can no
    // longer be touched.
    const std::shared_ptr<const bool> open = client->openToken();
    std::optional<HttpResponse> response;
    // Outcomes are stored instead of acted on inside the try, so that the closed check below comes
    // before the success and transport failure paths alike.
    std::optional<TransportError> resendFailure;
    try {
        HttpResponse answered = co_await client->fetch(std::move(resend));
        response = std::move(answered);
    } catch (const TransportError &failure) {
        resendFailure = failure;
    } catch (const std::exception &failure) {
        // This failure is not kept for later, so it is logged here, which needs its own check that
        // the client is still open.
        if (*open) {
            log.logger->e(QStringLiteral("onError - ") + QString::fromUtf8(failure.what()), failure,
                          log.tag);
        }
    }
    if (!*open) {
        // The client closed while the resend was on its way: it ends as
        // cancelled, and the chain it belonged to is gone.
        throw closedWhileWaiting(error.request());
    }
    if (response) {
        log.logger->i(log.resolved, log.tag);
        co_return ErrorStepOutcome::resolve(std::move(*response));
    }
    if (resendFailure) {
        log.logger->w(QStringLiteral("[") + address + log.notResolved, log.tag);
        throw *resendFailure;
    }
    // Left for a resend that failed with something other than a TransportError: the first error is
    // still whole, and the rest of the chain judges that one.
    co_return ErrorStepOutcome::next(std::move(error));
}

} // namespace

AdditionalHeaderInterceptor::AdditionalHeaderInterceptor(AppVersionHeaders headers,
                                                         utils::Logger &logger)
    : Interceptor(kRequest), m_headers(std::move(headers)), m_logger(&logger) {}

QCoro::Task<std::optional<HttpResponse>>
AdditionalHeaderInterceptor::onRequest(std::shared_ptr<RequestOptions> request) {
    const QString address = request->uri.toString(QUrl::FullyEncoded);
    // The empty check is needed because every string starts with an empty prefix; without it, an
    // unset site address would match each request.
    const bool productSite =
        !m_headers.productSiteAddress.isEmpty() && address.startsWith(m_headers.productSiteAddress);
    if (productSite || address.startsWith(QLatin1String("http://192.168."))) {
        m_logger->i(QStringLiteral("onRequest - Insert additional headers"), kAdditionalHeaderTag);
        // The same id goes into the header and the log, so the log entry can be matched to the
        // request that carried it.
        const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        request->headers.set(QStringLiteral("appVersion"), m_headers.appVersion);
        request->headers.set(QStringLiteral("buildVersion"), m_headers.buildVersion);
        request->headers.set(QStringLiteral("X-Request-ID"), requestId);
        m_logger->i(QStringLiteral("inserted headers: {appVersion: ") + m_headers.appVersion +
                        QStringLiteral("}, {buildVersion: ") + m_headers.buildVersion +
                        QStringLiteral("}, {X-Request-ID: ") + requestId + QStringLiteral("}"),
                    kAdditionalHeaderTag);
        m_logger->i(QStringLiteral("onRequest - end"), kAdditionalHeaderTag);
    }
    co_return std::nullopt;
}

// The client and logger are borrowed, not owned. Any of the three sources may be an empty
// function; onRequest tests each before calling it.
BearerInterceptor::BearerInterceptor(HttpClient &client, HeadersSource anonymousBearer,
                                     HeadersSource authorizedBearer,
                                     HeadersSource additionalHeaders, utils::Logger &logger)
    : Interceptor(kRequest | kError)
    , m_client(&client)
    , m_anonymousBearer(std::move(anonymousBearer))
    , m_authorizedBearer(std::move(authorizedBearer))
    , m_additionalHeaders(std::move(additionalHeaders))
    , m_logger(&logger) {}

// An empty token throws from bearerFormat, so no header set with a bare "Bearer " is ever
// returned.
HttpHeaders BearerInterceptor::getToken(const QString &token) {
    HttpHeaders headers;
    headers.set(QStringLiteral("Authorization"), bearerFormat(token));
    return headers;
}

QString BearerInterceptor::bearerFormat(const QString &token) {
    if (token.isEmpty()) {
        throw UnexpectedBearerFormatException();
    }
    return QStringLiteral("Bearer ") + token;
}

QCoro::Task<std::optional<HttpResponse>>
BearerInterceptor::onRequest(std::shared_ptr<RequestOptions> request) {
    // The credentials may come after the client went, and this step with it:
    // past a wait only the frame's own copies are used, and only while the
    // client is open.
    const std::shared_ptr<const bool> open = m_client->openToken();
    utils::Logger *const logger = m_logger;
    const HeadersSource authorizedBearer = m_authorizedBearer;
    const HeadersSource additionalHeaders = m_additionalHeaders;
    logger->i(QStringLiteral("onRequest - Get bearer and set auth header if needed start"),
              kBearerTag);
    const BearerNeededOption option = bearerOptionOf(*request);
    if (option.needed) {
        std::exception_ptr failure;
        try {
            std::optional<HttpHeaders> headers;
            // The anonymous source goes first when asked for. If it is unset or yields nothing,
            // headers stays empty and the authorized source is tried next.
            if (option.anonymous && m_anonymousBearer) {
                headers = co_await m_anonymousBearer();
            }
            // The flag is read again because the anonymous source may have waited; once the client
            // has closed, no further source is asked.
            if (*open && !headers && authorizedBearer) {
                headers = co_await authorizedBearer();
            }
            if (headers) {
                request->headers.merge(*headers);
            }
            // Independent of the bearer: these headers are fetched even when neither source above
            // gave any, and they are merged last.
            if (*open && additionalHeaders) {
                std::optional<HttpHeaders> additional = co_await additionalHeaders();
                if (additional) {
                    request->headers.merge(*additional);
                }
            }
        } catch (const std::exception &) {
            // Kept instead of handled here, so that the closed check comes first: a source that
            // fails because the client went away is reported as a cancellation, not as a
            // credential error.
            failure = std::current_exception();
        }
        if (!*open) {
            throw closedWhileWaiting(*request);
        }
        if (failure) {
            // Never the headers themselves: only what failed. A credential
            // that could not be fetched for want of a network is one line,
            // with the request; the request log never sees this request.
            const bool expected = isExpectedFailure(failure);
            // An expected failure carries an empty trace, both in the log and in the error thrown
            // below.
            const QString stackTrace = expected ? QString() : utils::StackTrace::current();
            QString what;
            try {
                // Rethrown only to read its message; the handler above stored nothing but
                // std::exception types, so this catch takes them all.
                std::rethrow_exception(failure);
            } catch (const std::exception &error) {
                what = QString::fromUtf8(error.what());
                if (expected) {
                    logger->w(QStringLiteral("[") + request->method + u' ' +
                                  CredentialMask::maskUrl(request->uri) +
                                  QStringLiteral("] no credentials: ") + failureReason(failure),
                              kBearerTag);
                } else {
                    logger->c(what, error, kBearerTag, stackTrace);
                }
            }
            // Stops the request from going out without its credentials. The kind is other, which
            // shouldRetry does not resend, and the original exception travels along as the cause.
            throw TransportError(TransportErrorKind::other, *request, std::nullopt, what, failure,
                                 stackTrace);
        }
        // Logs whether the header is present, never its value. The mode is the one the request
        // asked for: an anonymous request that fell back to the authorized source still logs
        // "anonymous".
        logger->i(
            QStringLiteral("onRequest - auth header attached: ") +
                (request->headers.contains(QStringLiteral("Authorization"))
                     ? QStringLiteral("true")
                     : QStringLiteral("false")) +
                QStringLiteral(", mode: ") +
                (option.anonymous ? QStringLiteral("anonymous") : QStringLiteral("authorized")),
            kBearerTag);
    }
    logger->i(QStringLiteral("onRequest - end"), kBearerTag);
    co_return std::nullopt;
}

QCoro::Task<ErrorStepOutcome> BearerInterceptor::onError(TransportError error) {
    m_logger->i(
        QStringLiteral("onError - Determining whether to renew access token and retry the request"),
        kBearerTag);
    const BearerNeededOption option = bearerOptionOf(error.request());
    // The option decides from the error and its own state, which is why the resend below must
    // carry the changed option.
    if (!option.bearerRenewRequired(error)) {
        m_logger->i(QStringLiteral("onError - retry not needed."), kBearerTag);
        co_return ErrorStepOutcome::next(std::move(error));
    }
    RequestOptions resend = error.request();
    // Marks the copy as already renewed, so a second refusal does not start another renewal. The
    // request inside error keeps its old option.
    resend.extra.set(QString::fromLatin1(BearerNeededOption::kKey), option.retried());
    const QString address = CredentialMask::maskUrl(resend.uri);
    m_logger->w(QStringLiteral("[") + address + QStringLiteral("] Retrying with bearer renew."),
                kBearerTag);
    ResendLog log{m_logger, kBearerTag, QStringLiteral("onError - resolved"),
                  QStringLiteral("] Request error not resolved after bearer renew.")};
    // Everything the resend needs is handed over by value, and no member is read after the wait,
    // since this step may be gone by then.
    co_return co_await resendFailedRequest(m_client, std::move(resend), std::move(error),
                                           std::move(log));
}

RetryInterceptor::RetryInterceptor(HttpClient &client, QString musicApiHost, utils::Logger &logger)
    : Interceptor(kError)
    , m_client(&client)
    , m_musicApiHost(std::move(musicApiHost))
    , m_logger(&logger) {}

bool RetryInterceptor::shouldRetry(const TransportError &error, const RetryOptions &options) const {
    const int status = error.statusCode();
    // An empty m_musicApiHost switches this rule off. A 429 from another host goes on to the
    // checks below and can be retried.
    if (error.kind() == TransportErrorKind::badResponse && status == 429 &&
        !m_musicApiHost.isEmpty() &&
        error.request().uri.host().compare(m_musicApiHost, Qt::CaseInsensitive) == 0) {
        // The music service's rate limit: trying again only prolongs it.
        return false;
    }
    // Ends the resends once the allowance is used up: with retries at 3, counts 0, 1 and 2 may go
    // on and a count of 3 stops.
    if (options.retries <= options.retriesDoneCount) {
        return false;
    }
    switch (error.kind()) {
    case TransportErrorKind::badResponse:
        // Only these statuses count as passing trouble. Others, such as 404 or 500, are final at
        // once, however many retries remain.
        return status == 408 || status == 419 || status == 429 || status == 499 || status == 502 ||
               status == 503 || status == 504;
    case TransportErrorKind::connectionTimeout:
    case TransportErrorKind::sendTimeout:
    case TransportErrorKind::receiveTimeout:
        return true;
    case TransportErrorKind::cancelled:
    case TransportErrorKind::other:
        return false;
    }
    // Reached only by a value outside the listed kinds. The switch has no default, so compilers
    // can warn when a new kind is added without a decision here.
    return false;
}

QCoro::Task<ErrorStepOutcome> RetryInterceptor::onError(TransportError error) {
    m_logger->i(QStringLiteral("onError - Determining whether to retry the request"), kRetryTag);
    const RetryOptions options =
        error.request().extra.get<RetryOptions>(RetryOptions::kKey).value_or(RetryOptions{});
    if (!shouldRetry(error, options)) {
        m_logger->i(QStringLiteral("onError - no retry needed."), kRetryTag);
        co_return ErrorStepOutcome::next(std::move(error));
    }
    // An interval of zero or less skips the pause, and with it the closed check, since nothing has
    // been waited for.
    const qint64 waitMs = options.retryIntervalMs();
    if (waitMs > 0) {
        // Must be taken before the sleep: afterwards m_client may only be read once this flag says
        // that the client is still open.
        const std::shared_ptr<const bool> open = m_client->openToken();
        co_await m_client->scheduler().sleepAsync(waitMs);
        if (!*open) {
            // The client, and this step with it, went during the pause.
            throw closedWhileWaiting(error.request());
        }
    }
    RequestOptions resend = error.request();
    // shouldRetry reads the count from the request, so the copy must carry the advanced options;
    // with the old ones the allowance would never run out.
    resend.extra.set(QString::fromLatin1(RetryOptions::kKey), options.next());
    const QString address = CredentialMask::maskUrl(resend.uri);
    m_logger->w(
        QStringLiteral("[") + address +
            QStringLiteral("] Retrying request: attempt number: %1.").arg(options.retriesDoneCount),
        kRetryTag);
    // The text names the full allowance, not the attempts made so far: with retries at 3 it says
    // "after 3 retry attempts" whichever resend failed.
    ResendLog log{m_logger, kRetryTag, QStringLiteral("onError - the request was resolved."),
                  QStringLiteral("] Request error not resolved after %1 retry attempts.")
                      .arg(options.retries)};
    co_return co_await resendFailedRequest(m_client, std::move(resend), std::move(error),
                                           std::move(log));
}

} // namespace lirva::app::services::network
