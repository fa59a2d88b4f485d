#pragma once

#include "app/auth/common/auth_fwd.h"
#include "app/auth/common/auth_provider_base.h"
#include "utils/json_sync.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::auth::lirva {

class AppleSignInWebFlow;
class AuthLirvaHttpsService;
class AuthLirvaStore;

// Asked for an operation the provider does not offer.
class UnimplementedOperationError : public std::logic_error {
public:
    UnimplementedOperationError() : std::logic_error("not implemented") {}
};

// A sign-in step went wrong in a way the user cannot fix by retrying the
// browser part ("Sign in with Apple did not return an identity token.").
class SignInStateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How the provider reaches what surrounds it.
struct AuthLirvaProviderDeps {
    std::shared_ptr<AuthLirvaHttpsService> httpsService;
    std::shared_ptr<AuthLirvaStore> store;
    std::shared_ptr<const AuthStoreReader> authStore;
    // The device id of this installation ("systemId"); must be set.
    std::function<QString()> systemId;
    // A new browser flow per Sign in with Apple attempt.
    std::function<std::unique_ptr<AppleSignInWebFlow>()> makeAppleFlow;
    // The product site's "/api/auth/apple/callback" address.
    QString appleRedirectUri;
};

// The product backend's account token: hands out the stored one, signs the
// device in when there is none or when asked to (with Sign in with Apple to
// link an Apple ID), and reads its claims.
class AuthLirvaProvider final : public AuthProviderBase {
public:
    static constexpr qint64 kBuild = 1142;
    static constexpr auto kStatePrefix = "lirva_dmg.";
    static constexpr auto kTag = "AuthLirvaProvider";

    AuthLirvaProvider(AuthLirvaProviderDeps deps, utils::Logger &logger);

    [[nodiscard]] QCoro::Task<QString> getToken(bool appleSignIn = false, bool force = false);
    // The stored token's claims; none without a token.
    [[nodiscard]] QCoro::Task<std::optional<utils::Json>> jwtMap();
    [[nodiscard]] static std::optional<utils::Json> parseJwt(const std::optional<QString> &token);
    [[nodiscard]] QCoro::Task<void> clearToken();

    [[nodiscard]] QCoro::Task<std::optional<services::network::HttpHeaders>>
    anonymousBearer() override;
    // Always fails with UnimplementedOperationError.
    [[nodiscard]] QCoro::Task<std::optional<services::network::HttpHeaders>>
    authorizedBearer() override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace lirva::app::auth::lirva
