#pragma once

#include "app/base/di/di_delegate.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navlv_router_delegate.h"

namespace lirva::app::base::navigation {

// Screen-base hook: the page registry, the router delegate "home_name" (a
// lazy singleton) and a factory of the route parser.
class NavigationDi final : public di::ScreenBaseDIDelegate {
public:
    static constexpr auto kHomeName = "home_name";

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("NavigationDi"); }
    void registerScreenBaseScope(di::ServiceContainer &container) override;

    // The delegate registered as "home_name".
    [[nodiscard]] static std::shared_ptr<NavlvRouterDelegate>
    homeI(const di::ServiceContainer &container = di::ServiceContainer::instance());
    [[nodiscard]] static std::shared_ptr<router::StateRouteInformationParser>
    stateRouteParser(const di::ServiceContainer &container = di::ServiceContainer::instance());
    // Where screens add their pages.
    [[nodiscard]] static std::shared_ptr<PageRegistry>
    pages(const di::ServiceContainer &container = di::ServiceContainer::instance());
};

} // namespace lirva::app::base::navigation
