#pragma once

#include "app/auth/sign_in/auth_view_model.h"
#include "app/auth/sign_in/storefront_data.h"
#include "bloc/qv_bloc_event.h"

namespace lirva::app::auth::sign_in {

class AuthBloc;

class AuthEvent : public bloc::QvBlocEvent<AuthBloc, AuthState> {};

// The start-up check: the stored record, then (outside the test
// environments of the configuration file) the silent sign-in.
class AuthStartAuthEvent final : public AuthEvent {
public:
    // `configTestEnvironment`: the configuration file names test or
    // testIntegration; the stored record alone decides then.
    explicit AuthStartAuthEvent(bool configTestEnvironment)
        : configTestEnvironment_(configTestEnvironment) {}
    QCoro::Task<void> applyAsync(AuthBloc &bloc, bloc::Emitter<AuthState> emitter) override;

private:
    bool configTestEnvironment_;
};

// A sign-in succeeded: the stored record is read again.
class AuthSuccessEvent final : public AuthEvent {
public:
    QCoro::Task<void> applyAsync(AuthBloc &bloc, bloc::Emitter<AuthState> emitter) override;
};

// The intro was left for the login screen.
class AuthIntroEvent final : public AuthEvent {
public:
    QCoro::Task<void> applyAsync(AuthBloc &bloc, bloc::Emitter<AuthState> emitter) override;
};

// The user chose a storefront to browse.
class SetStoreFrontEvent final : public AuthEvent {
public:
    explicit SetStoreFrontEvent(StorefrontData storefront) : storefront_(std::move(storefront)) {}
    QCoro::Task<void> applyAsync(AuthBloc &bloc, bloc::Emitter<AuthState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("SetStoreFrontEvent: ") + storefront_.toString();
    }

private:
    StorefrontData storefront_;
};

// The record was forgotten (the store signed out): the app is signed out,
// with the host's last error code.
class AuthSignedOutEvent final : public AuthEvent {
public:
    QCoro::Task<void> applyAsync(AuthBloc &bloc, bloc::Emitter<AuthState> emitter) override;
};

} // namespace lirva::app::auth::sign_in
