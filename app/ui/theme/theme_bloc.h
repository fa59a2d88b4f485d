#pragma once

#include "app/ui/theme/theme_events.h"
#include "app/ui/theme/theme_state.h"
#include "bloc/qv_bloc.h"

#include <qcoro/qcorotask.h>

namespace lirva::app::services::reporting {
class AnalyticService;
}

namespace lirva::app::ui::theme {

class ThemeRepository;

// Light, dark or following the desktop: loads the stored choice and takes
// the user's changes. Lives for the whole process.
class ThemeBloc final : public bloc::QvBloc<ThemeEvent, ThemeState> {
public:
    static constexpr auto kLoggerName = "serviceTheme";

    ThemeBloc(ThemeRepository &repository, services::reporting::AnalyticService &analytics);

    // Adds a LoadThemeEvent and completes once its state is out, so the
    // theme is known before the app is first shown.
    QCoro::Task<void> loadAndWaitForInitState();

    [[nodiscard]] ThemeRepository &repository() { return repository_; }
    [[nodiscard]] services::reporting::AnalyticService &analytics() { return analytics_; }

protected:
    // Logged; the state stays as it was, without an error.
    [[nodiscard]] ThemeState onErrorState(const std::exception_ptr &error) override;

private:
    ThemeRepository &repository_;
    services::reporting::AnalyticService &analytics_;
};

} // namespace lirva::app::ui::theme
