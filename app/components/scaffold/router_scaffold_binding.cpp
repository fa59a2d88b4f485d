#include "app/components/scaffold/router_scaffold_binding.h"

#include "app/base/navigation/navigates.h"
#include "app/components/scaffold/adaptive_scaffold.h"
#include "app/components/scaffold/navigation_menu.h"
#include "router/base_router_delegate.h"
#include "router/router_view.h"

namespace lirva::app::components::scaffold {

RouterScaffoldBinding::RouterScaffoldBinding(AdaptiveScaffold &scaffold,
                                             router::BaseRouterDelegate &router,
                                             router::RouterView *view)
    : QObject(&scaffold), scaffold_(&scaffold), router_(&router), view_(view) {
    if (view != nullptr) {
        connect(view, &router::RouterView::pageLeaving, this, [this](QWidget *page) {
            // Only the page on screen is seen leaving; pages under it were
            // never visible.
            if (view_ != nullptr && page == view_->topPage() && page->isVisible()) {
                leaving_ = page->grab();
            }
        });
    }
    connect(&router, &router::BaseRouterDelegate::changed, this, [this] { sync(); });
    sync();
}

void RouterScaffoldBinding::sync() {
    const QPixmap leaving = std::exchange(leaving_, QPixmap());
    if (scaffold_.isNull() || router_.isNull()) {
        return;
    }
    const std::vector<router::RoutePage> pages = router_->buildPage();
    if (pages.empty()) {
        return;
    }
    const router::RoutePage &top = pages.back();
    const bool first = topKey_.isEmpty();
    const bool changed = top.key != topKey_;
    // A page that was already in the stack is one uncovered by a pop; any
    // other (a push, a replace) comes in.
    const bool cameIn = changed && !keys_.contains(top.key);
    const ui::PageFrame *frame = view_ != nullptr ? ui::PageFrame::of(view_->topPage()) : nullptr;
    if (changed && view_ != nullptr) {
        scaffold_->setPageFrame(frame != nullptr ? *frame : ui::PageFrame{});
    }
    const int rating = top.name == QStringLiteral("RatingPage")
                           ? base::navigation::RatingNavigate::settings(top.state)
                           : 1;
    const std::optional<QString> key = menuKeyForPage(top.name, rating);
    const std::optional<QString> marked = frame != nullptr && frame->navigationRouteName
                                              ? frame->navigationRouteName
                                              : navigationRouteForPage(top.name, rating);
    scaffold_->setRoute(key, marked);
    // A page pushed over another goes back to it from its app bar (and so
    // by the Back keys), whatever page it is.
    if (pages.size() > 1) {
        scaffold_->setBack([router = router_]() {
            if (router) {
                router->pop();
            }
        });
    } else {
        scaffold_->setBack({});
    }
    topKey_ = top.key;
    keys_.clear();
    for (const router::RoutePage &page : pages) {
        keys_ << page.key;
    }
    if (first || !changed) {
        return;
    }
    if (cameIn) {
        scaffold_->playContentTransition();
    } else {
        scaffold_->playLeaveTransition(leaving);
    }
}

} // namespace lirva::app::components::scaffold
