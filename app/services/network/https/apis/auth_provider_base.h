#pragma once

#include "app/services/network/https/http_headers.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::app::services::network {

// The credential headers of one backend. Providers register in the service
// container under this type and their own name (kAuthAppleProvider, …); a
// service looks its provider up on the first request that needs credentials.
class AuthProviderBase {
public:
    static constexpr const char *kAuthAppleProvider = "AuthAppleProvider";
    static constexpr const char *kAuthLirvaProvider = "AuthLirvaProvider";
    static constexpr const char *kAuthSpotifyProvider = "AuthSpotifyProvider";

    virtual ~AuthProviderBase() = default;
    [[nodiscard]] virtual QCoro::Task<std::optional<HttpHeaders>> anonymousBearer() = 0;
    [[nodiscard]] virtual QCoro::Task<std::optional<HttpHeaders>> authorizedBearer() = 0;
};

} // namespace lirva::app::services::network
