/*
 * Runs the login screen's state changes. LoginingEvent and LoggedInitialEvent each emit one fixed
 * state, while TryLoginEvent awaits the sign-in, then the free-trial bookkeeping, and ends signed
 * in or with an error. The states the events build themselves drop any earlier error, whereas
 * errorState keeps the data it finds and sets a new one.
 */
#include "app/auth/sign_in/login_bloc.h"

#include "app/auth/sign_in/auth_provider.h"

namespace lirva::app::auth::sign_in {

LoginBloc::LoginBloc(LoginBlocDeps deps)
    : bloc::QvBloc<LoginEvent, LoginState>(initialState(), QString::fromLatin1(kLoggerName))
    , deps_(std::move(deps)) {}

LoginState LoginBloc::errorState(std::exception_ptr error) const {
    const LoginViewModel data = state().data().value_or(LoginViewModel{});
    return state().copy({.data = data, .error = std::move(error), .isLoading = false});
}

LoginState LoginBloc::onErrorState(const std::exception_ptr &error) {
    return errorState(error);
}

QCoro::Task<void> LoginingEvent::applyAsync(LoginBloc &bloc, bloc::Emitter<LoginState> emitter) {
    emitter(bloc.state().copyWithoutError(LoginViewModel{false}, true));
    co_return;
}

QCoro::Task<void> TryLoginEvent::applyAsync(LoginBloc &bloc, bloc::Emitter<LoginState> emitter) {
    // The deps outlive the bloc; the bloc is touched only while the emitter
    // says it is open.
    const LoginBlocDeps deps = bloc.deps();
    const bool signedIn = co_await deps.provider->authenticateAsync();
    if (emitter.isDone()) {
        co_return;
    }
    // A plain false brings no exception with it, so an UnknownException is made to give the error
    // state something to hold.
    if (!signedIn) {
        emitter(bloc.errorState(std::make_exception_ptr(utils::UnknownException())));
        co_return;
    }
    if (deps.startTrialPending && co_await deps.startTrialPending()) {
        // The check comes before finishTrial, so a bloc closed during this wait leaves the trial
        // flag set.
        if (emitter.isDone()) {
            co_return;
        }
        if (deps.finishTrial) {
            deps.finishTrial();
        }
    }
    if (emitter.isDone()) {
        co_return;
    }
    emitter(bloc.state().copyWithoutError(LoginViewModel{true}, false));
}

QCoro::Task<void> LoggedInitialEvent::applyAsync(LoginBloc &bloc,
                                                 bloc::Emitter<LoginState> emitter) {
    emitter(bloc.state().copyWithoutError(LoginViewModel{false}, false));
    co_return;
}

} // namespace lirva::app::auth::sign_in
