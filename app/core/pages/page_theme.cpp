/*
 * Picks the theme for a page from its container, with a shared default as fallback, and pairs it
 * with the Qt scheduler.
 */
#include "app/core/pages/page_theme.h"

#include "app/base/di/service_container.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/theme_di.h"
#include "utils/qt_scheduler.h"

namespace lirva::app::core::pages {

const ui::theme::CustomTheme &pageTheme(const base::di::ServiceContainer &container) {
    if (container.isRegistered<ui::theme::CustomTheme>()) {
        return *ui::theme::ThemeDi::theme(container);
    }
    // Nobody switches it: only a registered theme follows the settings.
    static const ui::theme::CustomTheme fallback;
    // Being static, the fallback outlives the call, so the returned reference stays valid.
    return fallback;
}

ui::UiContext pageUi(const base::di::ServiceContainer &container) {
    return {pageTheme(container), utils::QtScheduler::instance()};
}

} // namespace lirva::app::core::pages
