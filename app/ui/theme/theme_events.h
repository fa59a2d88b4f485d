#pragma once

#include "app/ui/theme/theme_state.h"
#include "bloc/qv_bloc_event.h"
#include "utils/shared_completion.h"

#include <optional>

namespace lirva::app::ui::theme {

class ThemeBloc;

class ThemeEvent : public bloc::QvBlocEvent<ThemeBloc, ThemeState> {};

// Reads the stored mode and emits the model it gives.
class LoadThemeEvent final : public ThemeEvent {
public:
    LoadThemeEvent() = default;
    // `handled` completes once the event's state is out (or it failed).
    explicit LoadThemeEvent(utils::SharedCompletion<bool> handled) : handled_(std::move(handled)) {}

    QCoro::Task<void> applyAsync(ThemeBloc &bloc, bloc::Emitter<ThemeState> emitter) override;

private:
    std::optional<utils::SharedCompletion<bool>> handled_;
};

// The desktop's brightness changed. Nothing to emit: in the system mode the
// shown theme follows the desktop without a new model.
class PlatformBrightnessChangedThemeEvent final : public ThemeEvent {
public:
    QCoro::Task<void> applyAsync(ThemeBloc &bloc, bloc::Emitter<ThemeState> emitter) override;
};

// The user chose a brightness: it becomes the mode and is stored.
class ManuallyBrightnessChangedThemeEvent final : public ThemeEvent {
public:
    explicit ManuallyBrightnessChangedThemeEvent(Brightness brightness) : brightness_(brightness) {}

    QCoro::Task<void> applyAsync(ThemeBloc &bloc, bloc::Emitter<ThemeState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("ManuallyBrightnessChangedThemeEvent: ") +
               theme::toString(brightness_);
    }

private:
    Brightness brightness_;
};

} // namespace lirva::app::ui::theme
