/*
 * Hands theme reads and writes on to the settings service and the brightness source, keeping no
 * copy.
 */
#include "app/ui/theme/theme_repository.h"

#include "app/services/settings/settings_service.h"
#include "app/ui/theme/platform_brightness.h"

namespace lirva::app::ui::theme {

// Not a coroutine itself: the service's result goes straight to the caller to await.
QCoro::Task<std::optional<ThemeMode>> ThemeRepositoryImpl::fetchThemeMode() {
    return settings_.themeMode();
}

void ThemeRepositoryImpl::saveBrightness(Brightness brightness) {
    settings_.setBrightness(brightness);
}

Brightness ThemeRepositoryImpl::platformBrightness() const {
    return platform_.current();
}

} // namespace lirva::app::ui::theme
