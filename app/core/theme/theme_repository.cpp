/*
 * Thin forwarding layer: the theme mode and the saved brightness go through the settings service,
 * while the brightness in force now is read from the platform source.
 */
#include "app/core/theme/theme_repository.h"

#include "app/core/theme/platform_brightness.h"
#include "app/services/settings/settings_service.h"

namespace lirva::app::core::theme {

QCoro::Task<std::optional<ThemeMode>> ThemeRepositoryImpl::fetchThemeMode() {
    return settings_.themeMode();
}

void ThemeRepositoryImpl::saveBrightness(Brightness brightness) {
    settings_.setBrightness(brightness);
}

Brightness ThemeRepositoryImpl::platformBrightness() const {
    return platform_.current();
}

} // namespace lirva::app::core::theme
