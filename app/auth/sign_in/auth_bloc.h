#pragma once

#include "app/auth/sign_in/auth_events.h"
#include "bloc/qv_bloc.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>

namespace lirva::app::auth::sign_in {

class AuthProvider;
class AuthStore;
class LoginBloc;

// What the authorisation state tells the rest of the app. Every member may
// be empty (tests); an empty one does nothing.
struct AuthBlocHooks {
    // An authenticated state is made: the player's event stream is listened
    // to (the first time).
    std::function<void()> listen;
    // After a successful check or sign-in: this computer becomes an owner
    // playback device (outside the test environments).
    std::function<void()> registerOwnerDevice;
    // The intro was left: the login route is pushed and the state routed.
    std::function<void()> leaveIntro;
    // The account signed out: what was kept for it (the saved queue) goes.
    std::function<void()> signedOut;
};

// Whether the user is signed in with the music service, for the whole app.
// Handles its events one at a time; it never keeps an error: a failing
// handler is logged and the state keeps its data.
class AuthBloc final : public bloc::QvBloc<AuthEvent, AuthState> {
public:
    static constexpr auto kLoggerName = "flowAuth";
    static constexpr auto kTag = "AuthBloc";

    AuthBloc(AuthProvider &provider, AuthStore &store, std::shared_ptr<LoginBloc> login,
             AuthBlocHooks hooks);
    ~AuthBloc() override;

    [[nodiscard]] AuthProvider &provider() const { return provider_; }
    [[nodiscard]] AuthStore &store() const { return store_; }
    [[nodiscard]] const std::shared_ptr<LoginBloc> &login() const { return login_; }
    [[nodiscard]] const AuthBlocHooks &hooks() const { return hooks_; }

    // The authenticated view model of `model`; listens to the player.
    [[nodiscard]] AuthViewModel authenticated(AuthModel model) const;

protected:
    [[nodiscard]] AuthState onErrorState(const std::exception_ptr &error) override;
    void onErrorObserver(const std::exception_ptr &error, const AuthEvent &event,
                         const QString &stackTrace) override;

private:
    AuthProvider &provider_;
    AuthStore &store_;
    std::shared_ptr<LoginBloc> login_;
    AuthBlocHooks hooks_;
    QObject context_;
};

} // namespace lirva::app::auth::sign_in
