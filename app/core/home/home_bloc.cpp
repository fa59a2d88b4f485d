/*
 * Answers a load request with two states in a row, loading and then a fresh model, without
 * suspending.
 */
#include "app/core/home/home_bloc.h"

namespace lirva::app::core::home {

QCoro::Task<void> LoadHomeEvent::applyAsync(HomeBloc &bloc, bloc::Emitter<HomeState> emitter) {
    emitter(bloc.state().copy({.isLoading = true, .clearError = true}));
    emitter(bloc.state().copyWithoutError(HomeViewModel{}, false));
    co_return;
}

} // namespace lirva::app::core::home
