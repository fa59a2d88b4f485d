/*
 * Builds the theme's services in two steps. The brightness source and the theme object are made on
 * the spot, while the repository and the bloc come from coroutines that run against the container.
 * The coroutines form a chain: the desktop's answer settles first, then the repository exists,
 * then the bloc loads and corrects the theme object. The static getters at the end only look up
 * what was registered.
 */
#include "app/ui/theme/theme_di.h"

#include "app/base/di/service_container.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/settings/settings_service.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/platform_brightness.h"
#include "app/ui/theme/portal_platform_brightness.h"
#include "app/ui/theme/theme_bloc.h"
#include "app/ui/theme/theme_page.h"
#include "app/ui/theme/theme_repository.h"

namespace lirva::app::ui::theme {

namespace {

using base::di::ServiceContainer;
using base::di::ServiceKey;

// The repository keeps plain references to both services, so the container has to hold them for as
// long as the repository is used.
QCoro::Task<std::shared_ptr<ThemeRepository>> makeRepository(ServiceContainer *container) {
    // The desktop's answer is known before the theme is loaded, so the
    // system mode starts in the desktop's brightness.
    const std::shared_ptr<PlatformBrightness> platform = container->get<PlatformBrightness>();
    // The local shared pointer keeps the source alive while the coroutine is suspended here.
    co_await platform->settle();
    co_return std::make_shared<ThemeRepositoryImpl>(
        *container->get<services::settings::SettingsService>(),
        *container->get<PlatformBrightness>());
}

QCoro::Task<std::shared_ptr<ThemeBloc>> makeBloc(ServiceContainer *container) {
    auto bloc =
        std::make_shared<ThemeBloc>(*container->get<ThemeRepository>(),
                                    *container->get<services::reporting::AnalyticService>());
    co_await bloc->loadAndWaitForInitState();
    // Views made from now on start in the theme that will be shown.
    if (const std::optional<ThemeModel> &model = bloc->state().data()) {
        // The theme object was made with the brightness known at registration; the stored mode, or
        // a desktop answer that came later, can differ from it. Without a model it stays as it is.
        container->get<CustomTheme>()->setBrightness(
            shownBrightness(*model, *container->get<PlatformBrightness>()));
    }
    co_return bloc;
}

} // namespace

void ThemeDi::registerServiceBaseScope(ServiceContainer &container,
                                       base::di::Environment environment) {
    Q_UNUSED(environment);
    // A source registered beforehand wins, and the session bus is then not touched here.
    if (!container.isRegistered<PlatformBrightness>()) {
        // The settings portal where the session bus has one, the palette
        // otherwise (and for what the portal leaves open).
        container.registerSingleton<PlatformBrightness>(std::make_shared<PortalPlatformBrightness>(
            QDBusConnection::sessionBus(), std::make_unique<DesktopPlatformBrightness>()));
    }
    container.registerSingleton(
        std::make_shared<CustomTheme>(container.get<PlatformBrightness>()->current()));
    // The lambdas run after this function has returned, so they carry the container's address, and
    // the container must outlive them. Each coroutine takes the pointer as a parameter, so its
    // frame does not depend on the lambda.
    ServiceContainer *c = &container;
    container.registerSingletonAsync<ThemeRepository>(
        [c]() { return makeRepository(c); },
        {ServiceKey::of<services::settings::SettingsService>()});
    container.registerSingletonAsync<ThemeBloc>(
        [c]() { return makeBloc(c); }, {ServiceKey::of<ThemeRepository>(),
                                        ServiceKey::of<services::reporting::AnalyticService>()});
}

std::shared_ptr<ThemeBloc> ThemeDi::bloc(const ServiceContainer &container) {
    return container.get<ThemeBloc>();
}

std::shared_ptr<CustomTheme> ThemeDi::theme(const ServiceContainer &container) {
    return container.get<CustomTheme>();
}

std::shared_ptr<PlatformBrightness> ThemeDi::platform(const ServiceContainer &container) {
    return container.get<PlatformBrightness>();
}

} // namespace lirva::app::ui::theme
