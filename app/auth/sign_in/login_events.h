#pragma once

#include "app/auth/sign_in/login_state.h"
#include "bloc/qv_bloc_event.h"

namespace lirva::app::auth::sign_in {

class LoginBloc;

class LoginEvent : public bloc::QvBlocEvent<LoginBloc, LoginState> {};

// The connect button was pressed: the connecting look.
class LoginingEvent final : public LoginEvent {
public:
    QCoro::Task<void> applyAsync(LoginBloc &bloc, bloc::Emitter<LoginState> emitter) override;
};

// Runs the interactive sign-in; its failure becomes the error state.
class TryLoginEvent final : public LoginEvent {
public:
    QCoro::Task<void> applyAsync(LoginBloc &bloc, bloc::Emitter<LoginState> emitter) override;
};

// The start-up check is over, or a success was handed over: the idle look.
class LoggedInitialEvent final : public LoginEvent {
public:
    QCoro::Task<void> applyAsync(LoginBloc &bloc, bloc::Emitter<LoginState> emitter) override;
};

} // namespace lirva::app::auth::sign_in
