#include "app/core/initial_route_resolver.h"

#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navlv_router_delegate.h"

namespace lirva::app::core {

QCoro::Task<void> IntroInitialRouteResolver::resolveInitialRouteAsync() {
    (void)m_home->buildPage();
    const QUrl intro = base::navigation::IntroNavigate::getUri();
    router::RouteState introState;
    introState.uri = intro;
    if (m_home->currentConfiguration().uri !=
        base::navigation::NavlvRouterDelegate::absolute(introState).uri) {
        m_home->replace(intro);
    }
    co_return;
}

} // namespace lirva::app::core
