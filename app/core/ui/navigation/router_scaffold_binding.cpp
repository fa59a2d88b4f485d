/*
 * Reads the router's page stack on each change and passes the top page's menu key and route to the
 * scaffold. The previous top key and stack depth are kept to tell an arriving page from a return
 * to an earlier one.
 */
#include "app/core/ui/navigation/router_scaffold_binding.h"

#include "app/core/navigation/navigates.h"
#include "app/core/ui/navigation/adaptive_scaffold.h"
#include "app/core/ui/navigation/navigation_menu.h"
#include "router/base_router_delegate.h"

namespace lirva::app::core::ui::navigation {

RouterScaffoldBinding::RouterScaffoldBinding(AdaptiveScaffold &scaffold,
                                             router::BaseRouterDelegate &router)
    : QObject(&scaffold), scaffold_(&scaffold), router_(&router) {
    connect(&router, &router::BaseRouterDelegate::changed, this, [this] { sync(); });
    // The router may already have pages, so their state is taken over without waiting for a
    // change.
    sync();
}

void RouterScaffoldBinding::sync() {
    if (scaffold_.isNull() || router_.isNull()) {
        return;
    }
    const std::vector<router::RoutePage> pages = router_->buildPage();
    if (pages.empty()) {
        return;
    }
    const router::RoutePage &top = pages.back();
    const int rating = top.name == QStringLiteral("RatingPage")
                           ? core::navigation::RatingNavigate::settings(top.state)
                           : 1;
    const std::optional<QString> key = menuKeyForPage(top.name, rating);
    scaffold_->setRoute(key, navigationRouteForKey(key));
    const bool first = topKey_.isEmpty();
    // Going from 2 pages to 3, or swapping the top at 3, counts as coming in; dropping from 3 to 2
    // doesn't. The first page shown is excluded below.
    const bool cameIn = top.key != topKey_ && pages.size() >= depth_;
    topKey_ = top.key;
    depth_ = pages.size();
    if (!first && cameIn) {
        scaffold_->playContentTransition();
    }
}

} // namespace lirva::app::core::ui::navigation
