/*
 * Puts the invitation page into the page registry and builds it anew each time its route opens.
 * The registered factory keeps only a pointer to the container and reads services when a page is
 * built, so the container has to outlive the registry entry. Each build gathers the screen's
 * dependencies from the route state and the container, then wraps the screen in the
 * shared-listening frame.
 */
#include "app/core/relationships_invite/relationship_invite_di.h"

#include "api/rest/share_link_api.h"
#include "app/base/config/app_config.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "app/base/navigation/page_registry.h"
#include "app/core/pages/page_theme.h"
#include "app/screens/relationship_invite/relationship_invite_screen.h"
#include "app/screens/share_link/shared_listening_page.h"
#include "app/share_link/relationships/generated_relationships_gateway.h"

#include <QtCore/QPointer>

namespace lirva::app::core::relationships_invite {

namespace {

using app::share_link::relationships::GeneratedRelationshipsGateway;
using base::di::ServiceContainer;

// Gives the first host in the configured order, so reordering that list changes the host the
// screen gets. Without a registered config, or with an empty list, the result is an empty string.
QString relationshipInviteWebHost(const ServiceContainer &c) {
    if (!c.isRegistered<base::config::AppConfig>()) {
        return {};
    }
    const QStringList hosts = c.get<base::config::AppConfig>()->webHosts();
    return hosts.isEmpty() ? QString() : hosts.first();
}

} // namespace

std::unique_ptr<QWidget> relationshipInvitePage(ServiceContainer &container,
                                                const router::RouteState &state) {
    ServiceContainer *c = &container;
    const std::shared_ptr<base::navigation::NavlvRouterDelegate> home =
        base::navigation::NavigationDi::homeI(container);
    const ui::UiContext ui = pages::pageUi(container);
    // The close callback holds the router through a QPointer, so a call that comes after the
    // router is destroyed does nothing.
    screens::relationship_invite::RelationshipInviteScreenDeps deps{
        .ui = ui,
        .initialInput = base::navigation::RelationshipInviteNavigate::settings(state),
        .close =
            [stack = QPointer<router::BaseRouterDelegate>(home.get())]() {
                // Never the last page: the router keeps it.
                if (stack) {
                    (void)stack->pop();
                }
            },
        .calls = std::nullopt,
        .webHost = relationshipInviteWebHost(container),
    };
    // Without the API, calls stays nullopt. With it, the callback looks the API up again at each
    // call and builds a fresh gateway over it.
    if (container.isRegistered<api::rest::ShareLinkApi>()) {
        deps.calls = screens::relationship_invite::RelationshipInviteCalls::over(
            [c]() -> std::shared_ptr<const GeneratedRelationshipsGateway> {
                return std::make_shared<const GeneratedRelationshipsGateway>(
                    *c->get<api::rest::ShareLinkApi>());
            });
    }
    auto screen =
        std::make_unique<screens::relationship_invite::RelationshipInviteScreen>(std::move(deps));
    return screens::share_link::sharedListeningPage(
        ui, screens::share_link::SharedListeningSection::invitations, std::move(screen), *home);
}

void RelationshipInviteDi::registerScreenBaseScope(ServiceContainer &container) {
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::relationshipInvite,
        [c](const router::RouteState &state) { return relationshipInvitePage(*c, state); });
}

} // namespace lirva::app::core::relationships_invite
