/*
 * Registers the navigation objects in the container and reads them back for callers. The registry
 * is made at once and shared with the delegate, which is built on first request. The delegate's
 * feedback callbacks hold no feedback themselves: they look up the registered one at the time of
 * the call.
 */
#include "app/base/navigation/navigation_di.h"

namespace lirva::app::base::navigation {

void NavigationDi::registerScreenBaseScope(di::ServiceContainer &container) {
    auto pages = std::make_shared<PageRegistry>();
    container.registerSingleton(pages);
    // The callbacks keep this address through `registered`, so the container has to outlive the
    // delegate's last report.
    di::ServiceContainer *c = &container;
    container.registerLazySingleton<NavlvRouterDelegate>(
        [pages, c]() {
            auto home = NavlvRouterDelegate::home(pages);
            // The app's root registers what an open reports besides its
            // push, maybe after this delegate is made: looked up each time.
            const auto registered = [c]() {
                return c->isRegistered<NavigateFeedback>() ? c->get<NavigateFeedback>()
                                                           : std::shared_ptr<NavigateFeedback>();
            };
            NavigateFeedback feedback;
            // `registered` is local to the factory, so the callbacks copy it. `found` keeps the
            // feedback alive during the call, and nothing happens when none is registered.
            feedback.tap = [registered]() {
                if (const auto found = registered(); found && found->tap) {
                    found->tap();
                }
            };
            feedback.albumOpened = [registered](const QString &id) {
                if (const auto found = registered(); found && found->albumOpened) {
                    found->albumOpened(id);
                }
            };
            feedback.playlistOpened = [registered]() {
                if (const auto found = registered(); found && found->playlistOpened) {
                    found->playlistOpened();
                }
            };
            home->setFeedback(std::move(feedback));
            return home;
        },
        QString::fromLatin1(kHomeName));
    // Every run of this factory makes a new parser, so callers share no parser state.
    container.registerFactory<router::StateRouteInformationParser>(
        []() { return std::make_shared<router::StateRouteInformationParser>(); });
}

std::shared_ptr<NavlvRouterDelegate> NavigationDi::homeI(const di::ServiceContainer &container) {
    // The name has to be the one used at registration, since the delegate is registered under it.
    return container.get<NavlvRouterDelegate>(QString::fromLatin1(kHomeName));
}

std::shared_ptr<router::StateRouteInformationParser>
NavigationDi::stateRouteParser(const di::ServiceContainer &container) {
    return container.get<router::StateRouteInformationParser>();
}

std::shared_ptr<PageRegistry> NavigationDi::pages(const di::ServiceContainer &container) {
    return container.get<PageRegistry>();
}

} // namespace lirva::app::base::navigation
