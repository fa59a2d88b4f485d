#pragma once

#include "app/settings/settings_state.h"
#include "bloc/qv_bloc_event.h"

namespace lirva::app::settings {

class SettingsBloc;

class SettingsEvent : public bloc::QvBlocEvent<SettingsBloc, SettingsState> {};

// Loads the storefronts, the stored brightness, the rotation and the
// selected storefront. Fails without a storefront list or a selection.
class LoadSettingsEvent final : public SettingsEvent {
public:
    QCoro::Task<void> applyAsync(SettingsBloc &bloc, bloc::Emitter<SettingsState> emitter) override;
    [[nodiscard]] QString toString() const override { return QStringLiteral("LoadSettings"); }
};

// The selected storefront changed elsewhere: the view model takes it.
class UpdateSettingsEvent final : public SettingsEvent {
public:
    QCoro::Task<void> applyAsync(SettingsBloc &bloc, bloc::Emitter<SettingsState> emitter) override;
    [[nodiscard]] QString toString() const override { return QStringLiteral("UpdateSettings"); }
};

// The dark-mode switch: the theme takes the brightness, the view model too.
class UpdateBrightnessSettingsEvent final : public SettingsEvent {
public:
    explicit UpdateBrightnessSettingsEvent(bool isLight) : isLight_(isLight) {}
    QCoro::Task<void> applyAsync(SettingsBloc &bloc, bloc::Emitter<SettingsState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("UpdateBrightnessSettings: ") +
               (isLight_ ? QStringLiteral("light") : QStringLiteral("dark"));
    }

private:
    bool isLight_;
};

} // namespace lirva::app::settings
