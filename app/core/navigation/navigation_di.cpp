/*
 * Registers the page registry, the home router delegate and the route parser in a container, and
 * reads each of them back for callers that hold nothing but the container.
 */
#include "app/core/navigation/navigation_di.h"

namespace lirva::app::core::navigation {

void NavigationDi::registerScreenBaseScope(di::ServiceContainer &container) {
    auto pages = std::make_shared<PageRegistry>();
    container.registerSingleton(pages);
    // The delegate is made on the first request and holds the same registry that pages() returns.
    // It sits under kHomeName, so homeI has to ask with that name too.
    container.registerLazySingleton<NavlvRouterDelegate>(
        [pages]() { return NavlvRouterDelegate::home(pages); }, QString::fromLatin1(kHomeName));
    container.registerFactory<router::StateRouteInformationParser>(
        []() { return std::make_shared<router::StateRouteInformationParser>(); });
}

std::shared_ptr<NavlvRouterDelegate> NavigationDi::homeI(const di::ServiceContainer &container) {
    return container.get<NavlvRouterDelegate>(QString::fromLatin1(kHomeName));
}

std::shared_ptr<router::StateRouteInformationParser>
NavigationDi::stateRouteParser(const di::ServiceContainer &container) {
    return container.get<router::StateRouteInformationParser>();
}

std::shared_ptr<PageRegistry> NavigationDi::pages(const di::ServiceContainer &container) {
    return container.get<PageRegistry>();
}

} // namespace lirva::app::core::navigation
