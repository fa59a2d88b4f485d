/*
 * Sends backend GETs and POSTs and music-service reads through one retry runner, and turns what
 * finally fails into log lines, calls on the context and, on request, an exception. The two
 * backend calls build an attempt and a retry predicate and pass both to attemptAsync, which gives
 * back an Outcome; on failure they let the context's handler act and then finish in failAsync. The
 * music-service read drives the runner itself, and its predicate may rewrite the address between
 * attempts or replace the failure. Addresses are masked before they are logged or reported.
 */
#include "app/services/http_service_base/http_service.h"

#include "app/services/network/https/credential_mask.h"
#include "app/services/network/https/https_exception.h"
#include "app/services/network/https/transport_error.h"
#include "utils/l10n_resolver.h"
#include "utils/logger.h"

#include "utils/scheduler.h"
#include "utils/stack_trace.h"

#include <QtCore/QUrl>

#include <stdexcept>

namespace lirva::app::services::http_service_base {

namespace {

using network::CredentialMask;
using network::HttpHeaders;
using network::HttpResponse;
using network::TransportError;

const QString kHttpServiceTag = QStringLiteral("HttpService");
// Three attempts leave two waits. The runner adds 200 ms x 2^(attempts made) x 0.75 to 1.25 to the
// pause below: 2,000 + 300 to 500 ms after the first failure and 2,000 + 600 to 1,000 ms after the
// second, so a call that fails three times waits about 4.9 to 5.5 s. getAppleHttpAsync takes its
// count from the caller instead.
constexpr int kHttpServiceAttempts = 3;
// What each operation waits after a failed attempt, before the back-off.
constexpr qint64 kHttpServicePauseMs = 2'000;

// Rethrows the failure to learn its type; anything but a transport error gives null. `failure`
// must not be empty, since rethrowing an empty exception_ptr is undefined, and the result may be
// used only while the exception is still held.
const TransportError *httpServiceTransportError(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const TransportError &error) {
        // The exception object outlives this frame: the exception_ptr holds it.
        return &error;
    } catch (...) {
        return nullptr;
    }
}

// Absent both for a failure of another kind and for a transport error without a reply; a caller
// that must tell them apart asks httpServiceTransportError.
std::optional<HttpResponse> httpServiceReplyOf(const std::exception_ptr &failure) {
    const TransportError *error = httpServiceTransportError(failure);
    return error != nullptr ? error->response() : std::nullopt;
}

QString httpServiceMasked(const QString &address) {
    return CredentialMask::maskUrl(QUrl(address));
}

// "/<selected>/" becomes "/<own>/", each written as one path segment.
QString httpServiceOwnStorefront(QString address, const MusicCredentials &credentials) {
    // An empty storefront would make the segment "//", which also matches the slashes after
    // "https:", so the address is left alone.
    if (credentials.selectedStoreFront.isEmpty() || credentials.storeFront.isEmpty()) {
        return address;
    }
    // The slashes on both sides keep a short code from matching inside a longer word: with "us"
    // selected and "de" as the own storefront, "/v1/catalog/us/songs/1" becomes
    // "/v1/catalog/de/songs/1", while "/music/" stays as it is.
    const auto segment = [](const QString &value) {
        return QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(value)) +
               QLatin1Char('/');
    };
    return address.replace(segment(credentials.selectedStoreFront),
                           segment(credentials.storeFront));
}

// "errorHttp" has no text before the catalogue is loaded; the failure then
// says what the catalogue's own not-loaded failure says.
utils::L10NMessage httpServiceFailureMessage() {
    if (!utils::L10NResolver::current()) {
        return utils::LocalizationNotInitialized().message();
    }
    return network::catalogueMessage(QStringLiteral("errorHttp"));
}

// Logs one failed attempt: an expected failure only as a detail (the
// operation's own line says it once it has failed for good), anything else as
// an error.
void httpServiceLogAttempt(utils::Logger &logger, const QString &attempt,
                           const std::exception_ptr &failure) {
    if (network::isExpectedFailure(failure)) {
        logger.d(attempt + QStringLiteral(": ") + network::failureReason(failure), kHttpServiceTag);
        return;
    }
    logger.e(attempt, failure, kHttpServiceTag);
}

// Logs an operation that failed for good: a failure the app expects (no
// network, an error answer) as one line with the request and the reason,
// anything else as an error with its stack trace, which it returns.
QString httpServiceLogFailure(utils::Logger &logger, const QString &operation,
                              const std::exception_ptr &failure) {
    if (network::isExpectedFailure(failure)) {
        logger.w(operation + QStringLiteral(" failed: ") + network::failureReason(failure),
                 kHttpServiceTag);
        // The empty trace travels on through the callers to the context's handler and to
        // LegacyHttpException.
        return {};
    }
    QString stackTrace = utils::StackTrace::current(2);
    logger.e(QStringLiteral("error: ") + operation, failure, kHttpServiceTag, stackTrace);
    return stackTrace;
}

} // namespace

LegacyHttpException::LegacyHttpException(std::exception_ptr cause, QString stackTrace)
    : utils::BaseException(httpServiceFailureMessage(), std::move(cause), std::move(stackTrace)) {}

// The service keeps plain pointers to its collaborators and owns none of them, so they must
// outlive it and every call still running.
HttpService::HttpService(http_client_base::HttpClientBase &client, HttpServiceContext &context,
                         http_client_base::RetryRunner &runner, utils::Scheduler &scheduler,
                         utils::Logger &logger, Config config)
    : m_client(&client)
    , m_context(&context)
    , m_runner(&runner)
    , m_scheduler(&scheduler)
    , m_logger(&logger)
    , m_config(std::move(config)) {}

QCoro::Task<void> HttpService::pauseAsync() {
    co_await m_scheduler->sleepAsync(kHttpServicePauseMs);
}

// Runs the attempts and turns the result into an Outcome instead of throwing. An exception thrown
// by `retry` itself ends the run and becomes the failure recorded here. The runner does not ask
// `retry` after the last attempt, so that failure gets no pause and no attempt line, only the
// final one. Something thrown that is not a std::exception passes straight through.
QCoro::Task<HttpService::Outcome>
HttpService::attemptAsync(std::function<QCoro::Task<HttpResponse>()> attempt,
                          http_client_base::RetryRunner::Predicate retry, QString operation) {
    // A failure tried again waits its pause first.
    const http_client_base::RetryRunner::Predicate paced =
        [this, &retry](std::exception_ptr failure) -> QCoro::Task<bool> {
        const bool again = co_await retry(failure);
        if (again) {
            co_await pauseAsync();
        }
        co_return again;
    };
    Outcome outcome;
    try {
        HttpResponse response =
            co_await m_runner->run<HttpResponse>(attempt, kHttpServiceAttempts, paced);
        outcome.body = std::move(response.body);
        co_return outcome;
    } catch (const std::exception &) {
        outcome.failure = std::current_exception();
    }
    outcome.stackTrace = httpServiceLogFailure(*m_logger, operation, outcome.failure);
    co_return outcome;
}

// The breadcrumb is awaited before the throw, so it is left whether or not the caller asked for an
// exception.
QCoro::Task<void> HttpService::failAsync(QString call, const Outcome &outcome, bool throwEx) {
    co_await m_context->httpErrorAsync(std::move(call));
    if (throwEx) {
        throw LegacyHttpException(outcome.failure, outcome.stackTrace);
    }
}

QCoro::Task<HttpHeaders> HttpService::lirvaHeaders() {
    const QString token = co_await m_context->accountToken();
    co_return HttpHeaders{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token},
                          {QStringLiteral("Content-type"), QStringLiteral("application/json")},
                          {QStringLiteral("Accept"), QStringLiteral("application/json")}};
}

QCoro::Task<std::optional<ResponseBody>> HttpService::getHttpAsync(QString path, bool quick,
                                                                   bool throwEx) {
    const QString address = m_config.lirvaBaseUrl + path;
    // A coroutine lambda reads its captures through the closure object and not from its own frame.
    // The captured locals stay alive because this method is suspended in attemptAsync until the
    // last attempt is over; do not start an attempt that could outlast it.
    const std::function<QCoro::Task<HttpResponse>()> attempt =
        [this, &address, quick]() -> QCoro::Task<HttpResponse> {
        // The headers are built anew for each attempt, so a retry carries the account token the
        // context gives at that moment.
        HttpHeaders headers = co_await lirvaHeaders();
        if (quick) {
            HttpResponse response = co_await m_client->getQuick(address, std::move(headers));
            co_return response;
        }
        std::optional<HttpResponse> response = co_await m_client->get(address, std::move(headers));
        // An absent reply becomes an empty HttpResponse, which counts as a success and is not
        // retried.
        co_return response ? std::move(*response) : HttpResponse();
    };
    const http_client_base::RetryRunner::Predicate predicate =
        [this, &path](std::exception_ptr failure) -> QCoro::Task<bool> {
        httpServiceLogAttempt(
            *m_logger, QStringLiteral("getHttpAsync, uri: ") + httpServiceMasked(path), failure);
        co_return true;
    };
    const Outcome outcome = co_await attemptAsync(attempt, predicate,
                                                  QStringLiteral("getHttpAsync [GET ") +
                                                      httpServiceMasked(address) + u']');
    if (outcome.body) {
        co_return outcome.body;
    }
    // Only transport errors reach this handler, with the reply if there was one. The call is not
    // repeated afterwards, so a token renewed here serves later calls.
    if (httpServiceTransportError(outcome.failure) != nullptr) {
        co_await m_context->httpLirvaErrorHandlerAsync(httpServiceReplyOf(outcome.failure));
    }
    co_await failAsync(QStringLiteral("getHttpAsync: ") + httpServiceMasked(path), outcome,
                       throwEx);
    co_return std::nullopt;
}

QCoro::Task<std::optional<ResponseBody>> HttpService::postHttpAsync(QString path, utils::Json body,
                                                                    bool throwEx) {
    const QString address = m_config.lirvaBaseUrl + path;
    const std::function<QCoro::Task<HttpResponse>()> attempt =
        [this, &address, &body]() -> QCoro::Task<HttpResponse> {
        HttpHeaders headers = co_await lirvaHeaders();
        // The body is passed without a move because a further attempt has to send it again.
        HttpResponse response = co_await m_client->post(address, body, std::move(headers));
        co_return response;
    };
    const http_client_base::RetryRunner::Predicate predicate =
        [this, &address, &body](std::exception_ptr failure) -> QCoro::Task<bool> {
        httpServiceLogAttempt(*m_logger,
                              QStringLiteral("uri: ") + httpServiceMasked(address) +
                                  QStringLiteral(" \r\nbody:") +
                                  QString::fromStdString(CredentialMask::maskJson(body).dump()),
                              failure);
        // A write that may have reached the server is never sent twice; only
        // one that certainly did not (refused, unresolved, failed handshake,
        // or stopped before sending) is tried again.
        const TransportError *error = httpServiceTransportError(failure);
        co_return error == nullptr || !error->couldHaveReachedServer();
    };
    const Outcome outcome = co_await attemptAsync(attempt, predicate,
                                                  QStringLiteral("postHttpAsync [POST ") +
                                                      httpServiceMasked(address) + u']');
    if (outcome.body) {
        co_return outcome.body;
    }
    // Re-authorises and fails for an expired authorisation, 401 and 403.
    co_await m_context->httpErrorHandlerAsync(httpServiceReplyOf(outcome.failure), outcome.failure,
                                              outcome.stackTrace, false);
    // Reached only when the handler above returns; if it throws, its exception goes to the caller
    // whatever `throwEx` says.
    co_await failAsync(QStringLiteral("postHttpAsync: ") + httpServiceMasked(path), outcome,
                       throwEx);
    co_return std::nullopt;
}

QCoro::Task<std::optional<utils::Json>>
HttpService::getAppleHttpAsync(QString path, bool isThrow, int maxAttempts,
                               std::optional<MusicCredentials> model, bool skip404) {
    // Not const: after a 404 the predicate rewrites it, and the next attempt, the final log line
    // and the event all use the new address.
    QString address = m_config.musicApiBase + path;
    const MusicCredentials stored = m_context->musicCredentials();
    const MusicCredentials given = model.value_or(stored);
    // Each token falls back on its own, so a model with only one of the two is completed from the
    // stored credentials.
    const QString userToken = given.userToken.isEmpty() ? stored.userToken : given.userToken;
    HttpHeaders headers;

    // Address and headers are captured by reference: the headers are filled in only after the
    // token is known, and a rewritten address must reach the next attempt.
    const std::function<QCoro::Task<std::optional<HttpResponse>>()> attempt =
        [this, &address, &headers]() -> QCoro::Task<std::optional<HttpResponse>> {
        std::optional<HttpResponse> response = co_await m_client->get(address, headers);
        co_return response;
    };
    const http_client_base::RetryRunner::Predicate predicate =
        [this, &address, &stored, skip404](std::exception_ptr failure) -> QCoro::Task<bool> {
        httpServiceLogAttempt(
            *m_logger, QStringLiteral("getAppleHttpAsync, uri: ") + httpServiceMasked(address),
            failure);
        // Without a reply there is no status to judge, so the failure is simply tried again, as
        // are statuses not named below.
        if (const std::optional<HttpResponse> reply = httpServiceReplyOf(failure)) {
            switch (reply->statusCode) {
            case 400:
                // This plain error takes the place of the transport error, so httpServiceReplyOf
                // later finds no reply in it and the error handler is given none.
                throw std::runtime_error("400 Bad Request");
            case 403:
            case 429:
                // Neither is helped by asking again.
                std::rethrow_exception(failure);
            case 404:
                if (skip404) {
                    throw std::runtime_error("404");
                }
                // The storefronts come from the stored credentials even when a model was passed.
                // Once replaced, the selected segment is normally gone, so another 404 repeats the
                // same address.
                address = httpServiceOwnStorefront(address, stored);
                break;
            default:
                break;
            }
        }
        // The pause is taken here because this method calls the runner directly and does not go
        // through attemptAsync.
        co_await pauseAsync();
        co_return true;
    };
    std::exception_ptr failure;
    try {
        QString developerToken =
            given.developerToken.isEmpty() ? stored.developerToken : given.developerToken;
        // The order is the model's token, the stored one, then the context's. Fetching it inside
        // the try sends a failed fetch through the same error handling as a failed request.
        if (developerToken.isEmpty()) {
            developerToken = (co_await m_context->developerTokenAsync()).value_or(QString());
        }
        // A token of blanks alone counts as missing too.
        if (developerToken.trimmed().isEmpty()) {
            // A bearer without a token is refused by the service anyway, and
            // says nothing about why: fail here, before anything is sent.
            m_logger->e(QStringLiteral("getAppleHttpAsync: no developer token, nothing sent to ") +
                            httpServiceMasked(address),
                        {}, kHttpServiceTag);
            throw network::UnexpectedBearerFormatException();
        }
        headers = HttpHeaders{
            {QStringLiteral("Authorization"), QStringLiteral("Bearer ") + developerToken},
            {QStringLiteral("Music-User-Token"), userToken}};
        // A count of zero or less still makes one attempt. With exactly one the predicate is never
        // asked, so a 404 is not repeated in the own storefront.
        std::optional<HttpResponse> response = co_await m_runner->run<std::optional<HttpResponse>>(
            attempt, std::max(maxAttempts, 1), predicate);
        if (!response) {
            co_return std::nullopt;
        }
        const utils::Json *json = response->json();
        // A reply that is not a JSON object gives absent without a retry, a log line here or an
        // event.
        if (json == nullptr || !json->is_object()) {
            co_return std::nullopt;
        }
        co_return *json;
    } catch (const std::exception &) {
        // The failure is carried out of the handler because co_await is not allowed inside a catch
        // block, and the steps below need it.
        failure = std::current_exception();
    }
    // Applies to every failure caught above, not only a 404: the caller gets absent, with no final
    // log line, error handler or event.
    if (skip404) {
        co_return std::nullopt;
    }
    const QString stackTrace = httpServiceLogFailure(
        *m_logger, QStringLiteral("getAppleHttpAsync [GET ") + httpServiceMasked(address) + u']',
        failure);
    // If the handler throws, its exception ends the call here and the event below is not logged.
    co_await m_context->httpErrorHandlerAsync(httpServiceReplyOf(failure), failure, stackTrace,
                                              isThrow);
    QVariantMap parameters;
    parameters.insert(QStringLiteral("getAppleHttpAsync"), httpServiceMasked(address));
    parameters.insert(QStringLiteral("env"), m_config.environmentText);
    co_await m_context->logEventAsync(QStringLiteral("error_http"), parameters);
    co_return std::nullopt;
}

} // namespace lirva::app::services::http_service_base
