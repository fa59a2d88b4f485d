/*
 * Decides whether the developer tools open and wires their service and page. The service-base hook
 * stores the decision in the container and registers `DevelopingService`; the screen-base hook
 * reads that decision back and sets the route's page only when it is positive, so the service-base
 * hook has to run first. The services behind the tools are looked up when they are used, and one
 * that is not registered gives an empty result or leaves an action out.
 */
#include "app/core/developing/developing_di.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/auth/lirva/auth_lirva_provider.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "app/base/navigation/page_registry.h"
#include "app/core/pages/page_theme.h"
#include "app/screens/dev_tools/developing_page.h"
#include "app/services/common/audio_service.h"
#include "app/services/developing/developing_service.h"
#include "app/services/sharing.h"
#include "app/services/vibration_service.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/qt_scheduler.h"

namespace lirva::app::core::developing {

namespace {

using base::di::ServiceContainer;

const services::WebService &developingWeb() {
    // One instance for the whole process, so a page may keep its address.
    static const services::WebService web;
    return web;
}

services::common::AudioService *readyAudio(const ServiceContainer &container) {
    const auto key = base::di::ServiceKey::of<services::common::AudioService>({});
    // Registration alone is not enough: a service that is still starting also gives null, and the
    // page is built without it.
    if (!container.isRegistered(key) || !container.isReady(key)) {
        return nullptr;
    }
    // The temporary shared pointer ends here, so the page relies on another owner to keep the
    // service alive.
    return container.get<services::common::AudioService>().get();
}

} // namespace

bool DevelopingAccess::opensIn(base::di::Environment environment) {
#ifdef LIRVA_DEVELOPER_TOOLS
    Q_UNUSED(environment);
    return true;
#else
    return environment == base::di::Environment::dev;
#endif
}

void DevelopingDi::registerServiceBaseScope(ServiceContainer &container,
                                            base::di::Environment environment) {
    // Stored as a value because the screen-base hook is given no environment to decide by.
    container.registerSingleton(std::make_shared<DevelopingAccess>(
        DevelopingAccess{DevelopingAccess::opensIn(environment)}));
    ServiceContainer *c = &container;
    container.registerLazySingleton<services::developing::DevelopingService>([c]() {
        services::developing::DevelopingService::Claims claims =
            [c]() -> QCoro::Task<std::optional<utils::Json>> {
            if (!c->isRegistered<auth::lirva::AuthLirvaProvider>()) {
                co_return std::nullopt;
            }
            // The capture `c` lives in the lambda and not in the coroutine frame, so it is read
            // before the wait; the provider is a local and survives it.
            const auto provider = c->get<auth::lirva::AuthLirvaProvider>();
            co_return co_await provider->jwtMap();
        };
        services::developing::DevelopingService::Copy copy =
            [c](QString text) -> QCoro::Task<void> {
            // Without a sharing service nothing is copied and the task ends without an error.
            if (!c->isRegistered<services::Sharing>()) {
                co_return;
            }
            const auto sharing = c->get<services::Sharing>();
            co_await sharing->copyToClipboard(std::move(text));
        };
        return std::make_shared<services::developing::DevelopingService>(std::move(claims),
                                                                         std::move(copy));
    });
}

void DevelopingDi::registerScreenBaseScope(ServiceContainer &container) {
    // No stored decision counts as closed, so the page stays out if the service-base hook has not
    // run.
    const bool open =
        container.isRegistered<DevelopingAccess>() && container.get<DevelopingAccess>()->open;
    if (!open || !container.isRegistered<base::navigation::PageRegistry>()) {
        return;
    }
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::developing,
        [c](const router::RouteState &) -> std::unique_ptr<QWidget> {
            screens::dev_tools::DevelopingScreenDeps deps;
            // Asked when the page is built, not at registration, so a service that became ready in
            // between is found.
            services::common::AudioService *audio = readyAudio(*c);
            deps.audio = audio;
            deps.web = &developingWeb();
            deps.openInvite = [c]() {
                base::navigation::RelationshipInviteNavigate::open(
                    *base::navigation::NavigationDi::homeI(*c), std::nullopt);
            };
            // Without audio the callable stays empty, which is how the page can tell that there is
            // no subscription to show.
            if (audio != nullptr) {
                deps.showSubscription = [audio]() {
                    return audio->showAppleMusicSubscriptionAsync();
                };
            }
            // Asked at each call, so a sign-in or sign-out after the page was built is seen.
            deps.hasAuthModel = [c]() {
                return c->isRegistered<auth::AuthStoreReader>() &&
                       c->get<auth::AuthStoreReader>()->getUserToken().has_value();
            };
            deps.clock = &utils::QtScheduler::instance();
            const ui::UiContext ui = pages::pageUi(*c);
            return std::make_unique<screens::dev_tools::DevelopingPage>(ui, std::move(deps));
        });
}

// Nothing is registered per user: the page's callables look up the user's services themselves.
void DevelopingDi::registerScreenUserScope(ServiceContainer &, base::di::Environment) {}

std::shared_ptr<services::developing::DevelopingService>
DevelopingDi::service(const ServiceContainer &container) {
    return container.get<services::developing::DevelopingService>();
}

} // namespace lirva::app::core::developing
