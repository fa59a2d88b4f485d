/*
 * Decides what a failed HTTP response leads to: a new sign-in, a token refresh, a mapped exception
 * or nothing. The public operations copy the collaborators' addresses into a Parts value and hand
 * it to static coroutines, which therefore never touch the ErrorService object. Music-service
 * failures end in throwMapped() or reauthorize(), both of which throw, or complete quietly.
 * Backend failures only refresh the account token.
 */
#include "app/services/reporting/error_service.h"

#include "app/l10n/custom_localization.h"
#include "app/services/network/https/https_exception.h"
#include "app/services/reporting/reauthorization_exception.h"
#include "app/services/reporting/report_redactor.h"
#include "utils/base_exception.h"

namespace lirva::app::services::reporting {

namespace {

// Runs in the member initialiser list, so a null catalogue throws before the texts_ reference is
// bound.
const l10n::CustomLocalization &requireTexts(const l10n::CustomLocalization *texts) {
    if (texts == nullptr) {
        throw utils::LocalizationNotInitialized();
    }
    return *texts;
}

QString describe(const std::optional<HttpFailureResponse> &response) {
    if (!response) {
        return QStringLiteral("null");
    }
    // Bodies can hold personal data; the log gets their shape only.
    return QStringLiteral("status %1 body %2")
        .arg(response->statusCode)
        .arg(ReportRedactor::summarizeResponse(response->body));
}

} // namespace

ErrorService::ErrorService(MusicReauthorizer &musicAuth, AccountTokenRefresher &accountAuth,
                           const HttpsExceptionParser &parser,
                           const l10n::CustomLocalization *texts, utils::Logger &logger)
    : musicAuth_(musicAuth)
    , accountAuth_(accountAuth)
    , parser_(parser)
    , texts_(requireTexts(texts))
    , logger_(logger) {}

// Checks each level before reading it, since the body may have any shape. {"errors": [{"code":
// "40015"}]} gives true; a numeric 40015, or the code in a later entry, gives false.
bool ErrorService::isAuthorisationExpiredBody(const toolkit::Value &body) {
    if (!body.is_object() || !body.contains("errors")) {
        return false;
    }
    const toolkit::Value &errors = body.at("errors");
    if (!errors.is_array() || errors.empty() || !errors.front().is_object()) {
        return false;
    }
    const toolkit::Value &first = errors.front();
    return first.contains("code") && first.at("code").is_string() &&
           first.at("code").get<std::string>() == "40015";
}

// Only addresses are copied, so the collaborators themselves must outlive the running task even
// though this object need not.
ErrorService::Parts ErrorService::parts() const {
    return Parts{&musicAuth_, &accountAuth_, &parser_, &texts_, &logger_};
}

// The parser gets the first try; when it returns null, or there was no error to parse,
// unknownError() supplies the exception, so something is thrown either way.
void ErrorService::throwMapped(const Parts &parts, const std::exception_ptr &error,
                               const QString &stackTrace) {
    std::exception_ptr mapped = error ? parts.parser->parseError(error) : nullptr;
    if (!mapped) {
        mapped = parts.parser->unknownError(error, stackTrace);
    }
    std::rethrow_exception(mapped);
}

QCoro::Task<void> ErrorService::httpErrorHandlerAsync(std::optional<HttpFailureResponse> response,
                                                      std::exception_ptr error, QString stackTrace,
                                                      bool isThrow) {
    return handle(parts(), std::move(response), std::move(error), std::move(stackTrace), isThrow);
}

QCoro::Task<void> ErrorService::handle(Parts parts, std::optional<HttpFailureResponse> response,
                                       std::exception_ptr error, QString stackTrace, bool isThrow) {
    const QString tag = QString::fromLatin1(kTag);
    parts.logger->i(QStringLiteral("response = ") + describe(response), tag);
    // No response counts as status 0, which matches none of the branches below, so isThrow alone
    // decides the outcome.
    const int status = response ? response->statusCode : 0;
    // Tested before isThrow is looked at, so an expired authorisation asks for a sign-in even when
    // the caller wanted an immediate error. Other 400 responses fall through to the end.
    if (status == 400 && isAuthorisationExpiredBody(response->body)) {
        co_await reauthorize(parts);
        co_return;
    }
    if (status == 401 || status == 403) {
        parts.logger->i(QStringLiteral("error 401 || 403"), tag);
        if (isThrow) {
            throwMapped(parts, error, stackTrace);
        }
        co_await reauthorize(parts);
        co_return;
    }
    if (!isThrow) {
        co_return;
    }
    throwMapped(parts, error, stackTrace);
}

QCoro::Task<void>
ErrorService::httpLirvaErrorHandlerAsync(std::optional<HttpFailureResponse> response) {
    return handleLirva(parts(), std::move(response));
}

QCoro::Task<void> ErrorService::handleLirva(Parts parts,
                                            std::optional<HttpFailureResponse> response) {
    if (!response || (response->statusCode != 401 && response->statusCode != 403)) {
        co_return;
    }
    // The failure is logged and not passed on, so the caller cannot tell from the task whether a
    // new token was obtained.
    try {
        co_await parts.accountAuth->refreshTokenAsync();
    } catch (const std::exception &) {
        network::logCaughtFailure(*parts.logger, QStringLiteral("account token refresh failed"),
                                  std::current_exception(), QString::fromLatin1(kTag));
    }
}

QCoro::Task<void> ErrorService::auth() {
    return reauthorize(parts());
}

// An exception from the sign-in is logged and then treated like a refused one, because signedIn
// stays false.
QCoro::Task<void> ErrorService::reauthorize(Parts parts) {
    bool signedIn = false;
    try {
        signedIn = co_await parts.musicAuth->authenticateAsync();
    } catch (const std::exception &error) {
        parts.logger->e(QStringLiteral("re-authorisation failed"), error,
                        QString::fromLatin1(kTag));
    }
    // Success throws too: the failed request is not repeated here, so the caller gets the
    // "errorPlLoad" text instead of a result. The notification has to come before the throw, which
    // ends the coroutine.
    if (signedIn) {
        parts.musicAuth->notifyAuthSuccess();
        throw ReauthorizationException(
            utils::L10NMessage(parts.texts->errorPlLoad(), QStringLiteral("errorPlLoad")));
    }
    throw ReauthorizationException(
        utils::L10NMessage(parts.texts->invalidAuth(), QStringLiteral("invalidAuth")));
}

} // namespace lirva::app::services::reporting
