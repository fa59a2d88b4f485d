#pragma once

#include "app/auth/sign_in/auth_model.h"
#include "bloc/qv_state.h"

#include <QtCore/QString>

#include <optional>

namespace lirva::app::auth::sign_in {

// Whether the user is signed in with the music service, for the whole app.
struct AuthViewModel {
    bool isAuthenticated = false;
    // Present only when signed in.
    std::optional<AuthModel> authModel;
    // The host's error code seen by the silent check; present only when
    // signed out ("7": the account has no subscription).
    std::optional<QString> appleMusicErrorCode;

    [[nodiscard]] static AuthViewModel authenticated(AuthModel model) {
        return AuthViewModel{true, std::move(model), std::nullopt};
    }
    [[nodiscard]] static AuthViewModel unauthenticated(std::optional<QString> code) {
        return AuthViewModel{false, std::nullopt, std::move(code)};
    }

    // "AuthInState { isAuthenticated: …, authModel: …, appleMusicErrorCode: … }".
    [[nodiscard]] QString toString() const {
        return QStringLiteral("AuthInState { isAuthenticated: ") +
               (isAuthenticated ? QStringLiteral("true") : QStringLiteral("false")) +
               QStringLiteral(", authModel: ") +
               (authModel ? authModel->toString() : QStringLiteral("null")) +
               QStringLiteral(", appleMusicErrorCode: ") +
               appleMusicErrorCode.value_or(QStringLiteral("null")) + QStringLiteral(" }");
    }

    friend bool operator==(const AuthViewModel &, const AuthViewModel &) = default;
};

using AuthState = bloc::QvState<AuthViewModel>;

} // namespace lirva::app::auth::sign_in
