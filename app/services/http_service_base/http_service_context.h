#pragma once

#include "app/services/network/https/http_response.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace lirva::app::services::http_service_base {

// The music-service credentials and storefronts the sign-in keeps. An empty
// developer token means "the app's own" (see HttpServiceContext).
struct MusicCredentials {
    QString developerToken;
    QString userToken;
    // The user's own storefront, and the one chosen for browsing.
    QString storeFront;
    QString selectedStoreFront;
};

// What the legacy service reads of the rest of the app: the account token,
// the music-service credentials, the error service and analytics.
class HttpServiceContext {
public:
    virtual ~HttpServiceContext() = default;

    // The product backend's account token.
    [[nodiscard]] virtual QCoro::Task<QString> accountToken() = 0;
    [[nodiscard]] virtual MusicCredentials musicCredentials() const = 0;
    // The music service's developer token, fetched and cached by its auth
    // provider; none (or empty) when there is none to be had.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> developerTokenAsync() = 0;

    // Music-service failures: may re-authorise, and then (or with `isThrow`)
    // fails; otherwise returns.
    [[nodiscard]] virtual QCoro::Task<void>
    httpErrorHandlerAsync(std::optional<network::HttpResponse> reply, std::exception_ptr error,
                          QString stackTrace, bool isThrow) = 0;
    // Backend read failures: 401 and 403 renew the account token.
    [[nodiscard]] virtual QCoro::Task<void>
    httpLirvaErrorHandlerAsync(std::optional<network::HttpResponse> reply) = 0;
    // A breadcrumb in the crash reporter's log.
    [[nodiscard]] virtual QCoro::Task<void> httpErrorAsync(QString text) = 0;
    [[nodiscard]] virtual QCoro::Task<void> logEventAsync(QString name, QVariantMap parameters) = 0;
};

} // namespace lirva::app::services::http_service_base
