/*
 * Puts the home delegate on the intro route, and leaves its stack alone when it is already there.
 */
#include "app/base/navigation/initial_route_resolver.h"

#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navlv_router_delegate.h"

namespace lirva::app::base::navigation {

QCoro::Task<void> IntroInitialRouteResolver::resolveInitialRouteAsync() {
    (void)m_home->buildPage();
    const QUrl intro = IntroNavigate::getUri();
    router::RouteState introState;
    introState.uri = intro;
    // The intro URI is a bare path word, so it needs its absolute form to match.
    if (m_home->currentConfiguration().uri != NavlvRouterDelegate::absolute(introState).uri) {
        m_home->replace(intro);
    }
    co_return;
}

} // namespace lirva::app::base::navigation
