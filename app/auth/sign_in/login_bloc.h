#pragma once

#include "app/auth/sign_in/login_events.h"
#include "bloc/qv_bloc.h"

#include <functional>

namespace lirva::app::auth::sign_in {

class AuthProvider;

// What the login bloc signs in with: the sign-in flows and the free-trial
// bookkeeping ("start_trial" and its analytics event).
struct LoginBlocDeps {
    AuthProvider *provider = nullptr;
    // Whether the user came back from the music service's free trial offer.
    std::function<QCoro::Task<bool>()> startTrialPending;
    // Clears that flag and logs "trial_finish".
    std::function<void()> finishTrial;
};

// The login screen's state: idle, connecting, signed in (handed over at
// once) or failed. A lazy singleton: it keeps its state between visits.
class LoginBloc final : public bloc::QvBloc<LoginEvent, LoginState> {
public:
    static constexpr auto kLoggerName = "flowLogin";

    explicit LoginBloc(LoginBlocDeps deps);

    // Version 0, loading, no data: the connecting look until the start-up
    // check says otherwise.
    [[nodiscard]] static LoginState initialState() { return LoginState::initial(true); }

    [[nodiscard]] const LoginBlocDeps &deps() const { return deps_; }
    // The current state with `error` set, not loading, data kept (or a
    // signed-out model when there is none).
    [[nodiscard]] LoginState errorState(std::exception_ptr error) const;

protected:
    [[nodiscard]] LoginState onErrorState(const std::exception_ptr &error) override;

private:
    LoginBlocDeps deps_;
};

} // namespace lirva::app::auth::sign_in
