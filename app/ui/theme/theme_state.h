#pragma once

#include "app/ui/theme/theme_model.h"
#include "bloc/qv_state.h"

namespace lirva::app::ui::theme {

// The theme bloc's state: a ThemeModel once the theme is known.
class ThemeState final : public bloc::QvStateBase<ThemeState, ThemeModel> {
public:
    using QvStateBase::QvStateBase;

    // Version 0, not loading, no model.
    [[nodiscard]] static ThemeState initial() { return ThemeState(0, false, std::nullopt, {}); }
    [[nodiscard]] static ThemeState create(int version = 0, bool isLoading = false,
                                           std::optional<ThemeModel> data = std::nullopt,
                                           std::exception_ptr error = {}) {
        return ThemeState(version, isLoading, std::move(data), std::move(error));
    }
};

} // namespace lirva::app::ui::theme
