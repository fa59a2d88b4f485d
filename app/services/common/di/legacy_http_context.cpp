/*
 * Serves the legacy road's credential requests and takes its failure and event reports, by
 * checking the container for each service before fetching it. Where a service is not registered
 * yet, the result is an empty credential, no token or a skipped report; only the account token
 * throws because its provider is absent. Nothing is cached between calls, so a service that
 * registers later is found by the next call.
 */
#include "app/services/common/di/legacy_http_context.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/auth/lirva/auth_lirva_provider.h"
#include "app/base/di/service_container.h"
#include "app/services/network/https/apis/auth_provider_base.h"

#include "app/services/network/https/https_exception.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/reporting/error_service.h"
#include "app/services/translate_service.h"
#include "utils/logger.h"

#include <memory>
#include <stdexcept>

namespace lirva::app::services::common::di {

namespace {

const QString kLegacyHttpContextTag = QStringLiteral("LegacyHttpContext");

// Keeps "no reply" apart from "a reply with a bad status". The body is copied only when the reply
// holds decoded JSON; with any other kind the failure carries just the status code and a default
// body.
std::optional<reporting::HttpFailureResponse>
legacyHttpFailure(const std::optional<network::HttpResponse> &reply) {
    if (!reply) {
        return std::nullopt;
    }
    reporting::HttpFailureResponse failure{reply->statusCode, {}};
    if (const auto *json = std::get_if<utils::Json>(&reply->body)) {
        failure.body = *json;
    }
    return failure;
}

} // namespace

// Throws instead of returning an empty token, so a caller cannot mistake a missing provider for a
// signed-out account. The provider is held in the coroutine frame, which keeps it alive while the
// token is awaited; its own exceptions pass through.
QCoro::Task<QString> LegacyHttpContext::accountToken() {
    if (!m_container->isRegistered<auth::lirva::AuthLirvaProvider>()) {
        throw std::runtime_error("the backend's auth provider is not registered");
    }
    const std::shared_ptr<auth::lirva::AuthLirvaProvider> provider =
        m_container->get<auth::lirva::AuthLirvaProvider>();
    QString token = co_await provider->getToken();
    co_return token;
}

// Without a registered store the credentials keep their defaults, and a store without a user token
// gives an empty string.
http_service_base::MusicCredentials LegacyHttpContext::musicCredentials() const {
    http_service_base::MusicCredentials credentials;
    if (m_container->isRegistered<auth::AuthStoreReader>()) {
        const auto store = m_container->get<auth::AuthStoreReader>();
        credentials.userToken = store->getUserToken().value_or(QString());
        credentials.storeFront = store->storeFront();
        credentials.selectedStoreFront = store->selectedStoreFrontId();
    }
    return credentials;
}

QCoro::Task<std::optional<QString>> LegacyHttpContext::developerTokenAsync() {
    const QString name = QString::fromLatin1(network::AuthProviderBase::kAuthAppleProvider);
    // The provider reads the sign-in state when it is made.
    if (!m_container->isRegistered<network::AuthProviderBase>(name) ||
        !m_container->isRegistered<auth::AuthStoreReader>()) {
        m_logger->w(QStringLiteral("no music-service auth provider yet: no developer token"),
                    kLegacyHttpContextTag);
        co_return std::nullopt;
    }
    const std::shared_ptr<network::AuthProviderBase> provider =
        m_container->get<network::AuthProviderBase>(name);
    const std::optional<network::HttpHeaders> headers = co_await provider->anonymousBearer();
    const QString prefix = QStringLiteral("Bearer ");
    const std::optional<QString> bearer =
        headers ? headers->value(QStringLiteral("Authorization")) : std::nullopt;
    // The scheme check is case-sensitive and includes the space: "Bearer abc" yields "abc" after
    // its first 7 characters are cut, while "bearer abc" or a missing header yields none.
    if (!bearer || !bearer->startsWith(prefix)) {
        co_return std::nullopt;
    }
    co_return bearer->mid(prefix.size()).trimmed();
}

QCoro::Task<void>
LegacyHttpContext::httpErrorHandlerAsync(std::optional<network::HttpResponse> reply,
                                         std::exception_ptr error, QString stackTrace,
                                         bool isThrow) {
    // The error service is built from references to all of these, so one missing registration is
    // enough to take the log-only path.
    const bool ready = m_container->isRegistered<reporting::MusicReauthorizer>() &&
                       m_container->isRegistered<reporting::AccountTokenRefresher>() &&
                       m_container->isRegistered<TranslateService>();
    if (!ready) {
        m_logger->w(QStringLiteral("no error service yet: the failure is only logged"),
                    kLegacyHttpContextTag);
        // Rethrowing a null exception_ptr is undefined behaviour, so a failure without an
        // exception ends here normally even when `isThrow` is set.
        if (isThrow && error) {
            std::rethrow_exception(error);
        }
        co_return;
    }
    const auto music = m_container->get<reporting::MusicReauthorizer>();
    const auto account = m_container->get<reporting::AccountTokenRefresher>();
    const auto texts = m_container->get<TranslateService>();
    const auto parser = std::make_shared<const network::HttpsExceptionParser>(m_logger);
    // Lives in this coroutine's frame and borrows the objects above, so the handler must be
    // awaited here and not spawned: they would be gone before it finished.
    reporting::ErrorService service(*music, *account, *parser, texts->localization(), *m_logger);
    co_await service.httpErrorHandlerAsync(legacyHttpFailure(reply), error, stackTrace, isThrow);
}

QCoro::Task<void>
LegacyHttpContext::httpLirvaErrorHandlerAsync(std::optional<network::HttpResponse> reply) {
    // Only 401 and 403 lead to a token renewal; a 500, or no reply at all, changes nothing.
    if (!reply || (reply->statusCode != 401 && reply->statusCode != 403) ||
        !m_container->isRegistered<reporting::AccountTokenRefresher>()) {
        co_return;
    }
    const auto account = m_container->get<reporting::AccountTokenRefresher>();
    try {
        co_await account->refreshTokenAsync();
    } catch (const std::exception &) {
        // The next request asks for a token again.
        m_logger->w(QStringLiteral("account token renewal failed"), kLegacyHttpContextTag);
    }
}

QCoro::Task<void> LegacyHttpContext::httpErrorAsync(QString text) {
    if (m_container->isRegistered<reporting::AnalyticService>()) {
        co_await m_container->get<reporting::AnalyticService>()->httpErrorAsync(text);
    }
}

QCoro::Task<void> LegacyHttpContext::logEventAsync(QString name, QVariantMap parameters) {
    if (!m_container->isRegistered<reporting::AnalyticService>()) {
        co_return;
    }
    toolkit::Value values = toolkit::Value::object();
    // Every parameter is sent as text, whatever its type: the number 3 becomes "3" and true
    // becomes "true".
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        values[it.key().toStdString()] = it.value().toString().toStdString();
    }
    co_await m_container->get<reporting::AnalyticService>()->logEventAsync(name, values);
}

} // namespace lirva::app::services::common::di
