#pragma once

#include "app/services/http_client_base/http_client_base.h"
#include "app/services/http_client_base/retry_runner.h"
#include "app/services/http_service_base/http_service_context.h"
#include "utils/base_exception.h"

#include <QtCore/QString>

namespace lirva::utils {
class Logger;
class Scheduler;
} // namespace lirva::utils

namespace lirva::app::services::http_service_base {

using network::ResponseBody;

// What a caller of the legacy road sees when it asks to be told of a failure:
// the catalogue text "errorHttp" ("Network error."); before the catalogue is
// loaded, the text of the catalogue's not-loaded failure ("Unknown error"),
// never a message without text.
class LegacyHttpException : public utils::BaseException {
public:
    explicit LegacyHttpException(std::exception_ptr cause = {}, QString stackTrace = {});
};

// The legacy road to the product backend's older endpoints and to some
// music-service reads. Every operation retries (3 attempts unless told, 2 s
// after each failure plus the runner's back-off) and hands what is left to the
// error service; without a throw flag it then gives absent.
class HttpService {
public:
    struct Config {
        // The product backend's base ("https://host/api/"; http only for local hosts).
        QString lirvaBaseUrl;
        // The music service's version-1 base ("https://host/v1/").
        QString musicApiBase;
        // "Environment.release".
        QString environmentText;
    };

    HttpService(http_client_base::HttpClientBase &client, HttpServiceContext &context,
                http_client_base::RetryRunner &runner, utils::Scheduler &scheduler,
                utils::Logger &logger, Config config);

    // A GET below the backend's base with the account token.
    [[nodiscard]] QCoro::Task<std::optional<ResponseBody>>
    getHttpAsync(QString path, bool quick = false, bool throwEx = false);
    // A POST below the backend's base. Sent again only when the failed
    // attempt cannot have reached the server: a write is never made twice.
    [[nodiscard]] QCoro::Task<std::optional<ResponseBody>>
    postHttpAsync(QString path, utils::Json body, bool throwEx = false);
    // A music-service read below the version-1 base: 400, 403 and 429 are not
    // retried; a 404 is asked again in the user's own storefront (with
    // `skip404`: absent at once). It carries the model's developer token,
    // else the app's; with none at all nothing is sent and the read fails
    // (UnexpectedBearerFormatException), never with an empty bearer.
    [[nodiscard]] QCoro::Task<std::optional<utils::Json>>
    getAppleHttpAsync(QString path, bool isThrow = false, int maxAttempts = 3,
                      std::optional<MusicCredentials> model = std::nullopt, bool skip404 = false);

private:
    // The body of the first attempt that succeeds, else the last failure
    // and the stack trace logged with it.
    struct Outcome {
        std::optional<ResponseBody> body;
        std::exception_ptr failure;
        QString stackTrace;
    };

    [[nodiscard]] QCoro::Task<network::HttpHeaders> lirvaHeaders();
    [[nodiscard]] QCoro::Task<void> pauseAsync();
    // Up to three attempts; a failure that `retry` tries again waits the
    // pause first, and the last failure is logged for `operation`.
    [[nodiscard]] QCoro::Task<Outcome>
    attemptAsync(std::function<QCoro::Task<network::HttpResponse>()> attempt,
                 http_client_base::RetryRunner::Predicate retry, QString operation);
    // Tells the context that `call` failed, and throws when asked to.
    QCoro::Task<void> failAsync(QString call, const Outcome &outcome, bool throwEx);

    http_client_base::HttpClientBase *m_client;
    HttpServiceContext *m_context;
    http_client_base::RetryRunner *m_runner;
    utils::Scheduler *m_scheduler;
    utils::Logger *m_logger;
    Config m_config;
};

} // namespace lirva::app::services::http_service_base
