/*
 * Serves the family, friends and relationship requests routes with one screen type, set to a
 * different section for each and placed inside the shared listening page with its section bar. The
 * route builders all end in makeRelationshipsPageContent, which gathers the registered blocs and
 * the sign-in provider and adds the navigation callbacks. A dependency that is not registered
 * leaves its field unset. The bloc belongs to the user scope and the routes to the screen-base
 * scope, so lookups wait until a page is built.
 */
#include "app/core/relationships/relationships_pages.h"

#include "app/auth/lirva/apple_sign_in_web_flow.h"
#include "app/auth/lirva/auth_lirva_provider.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/core/pages/page_theme.h"
#include "app/screens/relationships/relationships_screen.h"
#include "app/screens/share_link/shared_listening_page.h"
#include "app/services/di/share_link_api_di.h"
#include "app/share_link/relationships/generated_relationships_gateway.h"
#include "app/share_link/relationships/relationships_bloc.h"
#include "app/share_link/share_link_bloc.h"

namespace lirva::app::core::relationships {

namespace {

using app::share_link::relationships::GeneratedRelationshipsGateway;
using app::share_link::relationships::RelationshipsBloc;
using app::share_link::relationships::RelationshipsSection;
using base::di::ServiceContainer;
using base::navigation::RouteId;

// Takes the provider by value so that the coroutine owns a reference for as long as the sign-in
// runs, even if the screen goes away meanwhile. The token itself is dropped: the caller learns
// only that the task finished or that it threw, since an exception from getToken passes through.
QCoro::Task<void> relationshipsSignIn(std::shared_ptr<auth::lirva::AuthLirvaProvider> provider) {
    QCoro::Task<QString> token = provider->getToken(true, true);
    (void)co_await std::move(token);
}

// An exception_ptr can be inspected only by rethrowing it, hence the try block. `error` must not
// be null, because rethrowing a null pointer is undefined.
bool relationshipsSignInCancelled(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const auth::lirva::AppleSignInException &failure) {
        // A sign-in failure of another kind gives false, just like an unrelated exception, so only
        // a real cancellation is told apart.
        return failure.kind() == auth::lirva::AppleSignInErrorKind::cancelled;
    } catch (...) {
        return false;
    }
}

// The section bar's choice for a relationships section: its requests are
// the bar's invitations.
screens::share_link::SharedListeningSection relationshipsBarSection(RelationshipsSection section) {
    // There is no default case: `requests` leaves the switch and reaches the return below it. A
    // newly added section would also land on invitations until it gets its own case.
    switch (section) {
    case RelationshipsSection::family:
        return screens::share_link::SharedListeningSection::family;
    case RelationshipsSection::friends:
        return screens::share_link::SharedListeningSection::friends;
    case RelationshipsSection::requests:
        break;
    }
    return screens::share_link::SharedListeningSection::invitations;
}

} // namespace

// `section` is used twice, for the screen's content and for the choice marked in the bar, which
// keeps the two in step.
std::unique_ptr<QWidget> makeRelationshipsPageContent(ServiceContainer &container,
                                                      RelationshipsSection section) {
    ServiceContainer *c = &container;
    screens::relationships::RelationshipsScreenDeps deps;
    deps.section = section;
    // The gateway is not made with the page but on each call of this function, which looks up the
    // share link API at that time.
    deps.makeGateway = [c]() {
        return GeneratedRelationshipsGateway(*services::di::shareLinkApi(*c));
    };
    if (container.isRegistered<RelationshipsBloc>()) {
        deps.relationships = container.get<RelationshipsBloc>();
    }
    if (container.isRegistered<app::share_link::ShareLinkBloc>()) {
        deps.bloc = container.get<app::share_link::ShareLinkBloc>();
    }
    // Sign-in and its cancellation test are set together or not at all. The lambda shares
    // ownership of the provider and hands a copy to each coroutine it starts.
    if (container.isRegistered<auth::lirva::AuthLirvaProvider>()) {
        std::shared_ptr<auth::lirva::AuthLirvaProvider> provider =
            container.get<auth::lirva::AuthLirvaProvider>();
        deps.signIn = [provider]() { return relationshipsSignIn(provider); };
        deps.isSignInCancelled = &relationshipsSignInCancelled;
    }
    deps.openNowPlaying = [c]() {
        base::navigation::CurrentPlayNavigate::open(*base::navigation::NavigationDi::homeI(*c));
    };
    deps.openInviteEntry = [c]() {
        base::navigation::RelationshipInviteNavigate::open(
            *base::navigation::NavigationDi::homeI(*c), std::nullopt);
    };
    const ui::UiContext ui = pages::pageUi(container);
    // The screen takes over `deps` by move and the surrounding page takes over the screen, so each
    // field has to be filled in before this point.
    return screens::share_link::sharedListeningPage(
        ui, relationshipsBarSection(section),
        std::make_unique<screens::relationships::RelationshipsScreen>(ui, std::move(deps)),
        *base::navigation::NavigationDi::homeI(*c));
}

// The bloc is made on first use and needs nothing from the container. Until this step has run,
// pages are built with the `relationships` field unset.
void RelationshipsDi::registerScreenUserScope(ServiceContainer &container, base::di::Environment) {
    container.registerLazySingleton<RelationshipsBloc>(
        []() { return std::make_shared<RelationshipsBloc>(); });
}

void RelationshipsDi::registerScreenBaseScope(ServiceContainer &container) {
    ServiceContainer *c = &container;
    const std::shared_ptr<base::navigation::PageRegistry> pages =
        base::navigation::NavigationDi::pages(container);
    // A new route needs a row here and, if it brings a new section, a case in
    // relationshipsBarSection.
    const std::pair<RouteId, RelationshipsSection> routes[] = {
        {RouteId::family, RelationshipsSection::family},
        {RouteId::friends, RelationshipsSection::friends},
        {RouteId::relationshipRequests, RelationshipsSection::requests}};
    for (const auto &route : routes) {
        // Copied out because the lambda outlives this function, while `route` refers into an array
        // that ends with it.
        const RelationshipsSection section = route.second;
        pages->set(route.first,
                   [c, section](const router::RouteState &) -> std::unique_ptr<QWidget> {
                       return makeRelationshipsPageContent(*c, section);
                   });
    }
}

} // namespace lirva::app::core::relationships
