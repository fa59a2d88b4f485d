#pragma once

#include "bloc/qv_state.h"

#include <QtCore/QString>

namespace lirva::app::auth::sign_in {

// The login screen's model: whether a sign-in from it has succeeded and not
// yet been handed over to the authorisation state.
struct LoginViewModel {
    bool isSignedIn = false;

    [[nodiscard]] QString toString() const {
        return QStringLiteral("LoginViewModel { isSignedIn: ") +
               (isSignedIn ? QStringLiteral("true") : QStringLiteral("false")) +
               QStringLiteral(" }");
    }
    friend bool operator==(const LoginViewModel &, const LoginViewModel &) = default;
};

using LoginState = bloc::QvState<LoginViewModel>;

} // namespace lirva::app::auth::sign_in
