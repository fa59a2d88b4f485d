#pragma once

#include "app/services/network/https/https_exception.h"
#include "toolkit/value.h"
#include "utils/logger.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace lirva::app::l10n {
class CustomLocalization;
}

namespace lirva::app::services::reporting {

// Classifies a failed request into the network error family.
using services::network::HttpsExceptionParser;

// The part of a failed HTTP response that the handler reads.
struct HttpFailureResponse {
    int statusCode = 0;
    toolkit::Value body;
};

// Interactive music-service sign-in, implemented by the sign-in feature.
class MusicReauthorizer {
public:
    virtual ~MusicReauthorizer() = default;
    // True when the user signed in again.
    virtual QCoro::Task<bool> authenticateAsync() = 0;
    // Tells the authorisation state that the sign-in succeeded.
    virtual void notifyAuthSuccess() = 0;
};

// The product backend's account token, implemented by the network layer.
class AccountTokenRefresher {
public:
    virtual ~AccountTokenRefresher() = default;
    // Signs the device in again and stores the new token.
    virtual QCoro::Task<void> refreshTokenAsync() = 0;
};

// Turns failed music-service and backend responses into errors the user can
// read, and asks for a new sign-in when a response says the authorisation is
// gone. Short-lived: made where it is needed.
class ErrorService {
public:
    static constexpr const char *kTag = "ErrorService";

    // Throws utils::LocalizationNotInitialized when `texts` is null (the
    // catalogue is not loaded yet).
    ErrorService(MusicReauthorizer &musicAuth, AccountTokenRefresher &accountAuth,
                 const HttpsExceptionParser &parser, const l10n::CustomLocalization *texts,
                 utils::Logger &logger);

    // The operations do not need this object once started (it is often a
    // temporary made for one call).

    // Music-service responses: 400 whose first error code is "40015" always
    // re-authorises; 401 and 403 re-authorise unless `isThrow`, which fails at
    // once with the mapped error; anything else completes unless `isThrow`.
    // Re-authorisation always ends in a ReauthorizationException.
    QCoro::Task<void> httpErrorHandlerAsync(std::optional<HttpFailureResponse> response,
                                            std::exception_ptr error, QString stackTrace,
                                            bool isThrow = false);
    // Product-backend responses: 401 and 403 fetch a new account token. Never fails.
    QCoro::Task<void> httpLirvaErrorHandlerAsync(std::optional<HttpFailureResponse> response);
    // Always fails with a ReauthorizationException.
    QCoro::Task<void> auth();

    // Whether a 400 body names the expired-authorisation code "40015".
    [[nodiscard]] static bool isAuthorisationExpiredBody(const toolkit::Value &body);

private:
    struct Parts {
        MusicReauthorizer *musicAuth;
        AccountTokenRefresher *accountAuth;
        const HttpsExceptionParser *parser;
        const l10n::CustomLocalization *texts;
        utils::Logger *logger;
    };
    [[nodiscard]] Parts parts() const;
    [[noreturn]] static void throwMapped(const Parts &parts, const std::exception_ptr &error,
                                         const QString &stackTrace);
    static QCoro::Task<void> handle(Parts parts, std::optional<HttpFailureResponse> response,
                                    std::exception_ptr error, QString stackTrace, bool isThrow);
    static QCoro::Task<void> handleLirva(Parts parts, std::optional<HttpFailureResponse> response);
    static QCoro::Task<void> reauthorize(Parts parts);

    MusicReauthorizer &musicAuth_;
    AccountTokenRefresher &accountAuth_;
    const HttpsExceptionParser &parser_;
    const l10n::CustomLocalization &texts_;
    utils::Logger &logger_;
};

} // namespace lirva::app::services::reporting
