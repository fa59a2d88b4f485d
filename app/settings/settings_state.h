/*
 * Binds the generic bloc state to the settings view model; the starting state already counts as
 * loading, before any event has run.
 */
#pragma once

#include "app/settings/settings_view_model.h"
#include "bloc/qv_state.h"

namespace lirva::app::settings {

class SettingsState final : public bloc::QvStateBase<SettingsState, SettingsViewModel> {
public:
    using QvStateBase::QvStateBase;

    // Version 0, loading, no data.
    [[nodiscard]] static SettingsState initial() {
        return SettingsState(0, true, std::nullopt, {});
    }
};

} // namespace lirva::app::settings
