/*
 * Builds the page behind the shareLinks route and the functions its playback history reads and
 * plays through. Registration only stores a builder in the page registry. Each time the builder
 * runs it looks at the container afresh, so the same route gives the fallback page while no
 * share-link bloc is registered and the full page once there is one. What the page can do beyond
 * its bloc is handed over as functions: those that open other pages hold the bare container
 * pointer, those that reach the page source share its ownership.
 */
#include "app/core/share_link/share_links_page.h"

#include "api/rest/share_link_api.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/core/pages/page_theme.h"
#include "app/core/share_link/share_link_di.h"
#include "app/playback/current_play_di.h"
#include "app/screens/share_link/share_links_wrapper.h"
#include "app/screens/share_link/shared_listening_page.h"
#include "app/services/di/share_link_api_di.h"
#include "app/share_link/family_quick_access.h"
#include "app/share_link/relationships/generated_relationships_gateway.h"
#include "app/share_link/relationships/relationships_bloc.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_links_page_source.h"

#include <QtWidgets/QWidget>

namespace lirva::app::core::share_link {

namespace {

using app::share_link::ShareLinksPageSource;
using base::di::ServiceContainer;

// Returns null when the REST client is not registered. A missing relationships bloc is a milder
// case: the object is still made over the gateway, with a null bloc.
std::unique_ptr<app::share_link::FamilyQuickAccess> shareLinksFamily(ServiceContainer &c) {
    if (!c.isRegistered<api::rest::ShareLinkApi>()) {
        return nullptr;
    }
    using app::share_link::relationships::RelationshipsBloc;
    // The family pages' bloc: what either lists, the other shows.
    return std::make_unique<app::share_link::FamilyQuickAccess>(
        app::share_link::relationships::GeneratedRelationshipsGateway(
            *services::di::shareLinkApi(c)),
        c.isRegistered<RelationshipsBloc>() ? c.get<RelationshipsBloc>() : nullptr);
}

std::unique_ptr<QWidget> makeShareLinksPage(ServiceContainer *c, const router::RouteState &state) {
    if (!c->isRegistered<app::share_link::ShareLinkBloc>()) {
        // Signed out there is no bloc: the page is the not-found page.
        const base::navigation::PageRegistry::Builder fallback =
            base::navigation::NavigationDi::pages(*c)->fallback();
        // With no fallback set, an empty widget is returned, so the caller never gets a null page.
        return fallback ? fallback(state) : std::make_unique<QWidget>();
    }
    screens::share_link::ShareLinksWrapperDeps deps;
    deps.bloc = ShareLinkDi::bloc(*c);
    deps.family = shareLinksFamily(*c);
    if (c->isRegistered<ShareLinksPageSource>()) {
        const std::shared_ptr<ShareLinksPageSource> source = c->get<ShareLinksPageSource>();
        // Without a source, or with one that cannot sign in, deps.signIn stays an empty function,
        // which has to be tested before it is called.
        if (source->canSignIn()) {
            deps.signIn = [source]() { return source->signIn(); };
        }
    }
    // The home navigator is looked up when the function runs, not when the page is built; the
    // container has to outlive the page for that.
    deps.openFamily = [c]() {
        base::navigation::FamilyNavigate::open(*base::navigation::NavigationDi::homeI(*c));
    };
    deps.openDevices = [c]() {
        base::navigation::OwnerDevicesNavigate::open(*base::navigation::NavigationDi::homeI(*c));
    };
    deps.playbackHistory = sharePlaybackHistoryDeps(*c);
    const ui::UiContext ui = pages::pageUi(*c);
    return screens::share_link::sharedListeningPage(
        ui, screens::share_link::SharedListeningSection::session,
        std::make_unique<screens::share_link::ShareLinksWrapper>(ui, std::move(deps)),
        *base::navigation::NavigationDi::homeI(*c));
}

} // namespace

screens::share_link::SharePlaybackHistoryDeps
sharePlaybackHistoryDeps(ServiceContainer &container) {
    // Without a page source both look-ups stay empty functions, while play is set in either case.
    screens::share_link::SharePlaybackHistoryDeps deps;
    if (container.isRegistered<ShareLinksPageSource>()) {
        const std::shared_ptr<ShareLinksPageSource> source = container.get<ShareLinksPageSource>();
        deps.publicShare = [source](QString shortId) {
            return source->publicShare(std::move(shortId));
        };
        deps.songsByIsrc = [source](QStringList isrcs) {
            return source->songsByIsrc(std::move(isrcs));
        };
    }
    deps.play = playback::CurrentPlayDi::play(container);
    return deps;
}

void registerShareLinksPage(ServiceContainer &container) {
    // The builder stored in the registry keeps this pointer, so the container must outlive the
    // registration.
    ServiceContainer *const c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::shareLinks,
        [c](const router::RouteState &state) { return makeShareLinksPage(c, state); });
}

} // namespace lirva::app::core::share_link
