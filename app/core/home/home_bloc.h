#pragma once

#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "bloc/qv_state.h"

#include <QtCore/QString>

namespace lirva::app::core::home {

// Home's data: nothing of its own. Every two are equal; a new one only asks
// home to build again.
struct HomeViewModel {
    [[nodiscard]] QString toString() const { return QStringLiteral("HomeViewModel"); }
    friend bool operator==(const HomeViewModel &, const HomeViewModel &) { return true; }
};

using HomeState = bloc::QvState<HomeViewModel>;

class HomeBloc;

class HomeEvent : public bloc::QvBlocEvent<HomeBloc, HomeState> {};

// Rebuilds home (the settings add it when what home shows depends on a
// setting that changed): loading without error, then a new view model.
class LoadHomeEvent final : public HomeEvent {
public:
    QCoro::Task<void> applyAsync(HomeBloc &bloc, bloc::Emitter<HomeState> emitter) override;
    [[nodiscard]] QString toString() const override { return QStringLiteral("LoadHomeEvent"); }
};

// Home's bloc: one for the rest of the process once made.
class HomeBloc final : public bloc::QvBloc<HomeEvent, HomeState> {
public:
    HomeBloc() : QvBloc(HomeState::initial(false), QStringLiteral("flowHome")) {}
};

} // namespace lirva::app::core::home
