#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

namespace lirva::app::base::navigation {

class NavlvRouterDelegate;

// Chooses the first route from the sign-in state. The sign-in feature
// registers its own in the container; until then start-up uses the intro.
class InitialRouteResolver {
public:
    virtual ~InitialRouteResolver() = default;
    [[nodiscard]] virtual QCoro::Task<void> resolveInitialRouteAsync() = 0;
};

// Routes to the intro page.
class IntroInitialRouteResolver final : public InitialRouteResolver {
public:
    explicit IntroInitialRouteResolver(std::shared_ptr<NavlvRouterDelegate> home)
        : m_home(std::move(home)) {}
    [[nodiscard]] QCoro::Task<void> resolveInitialRouteAsync() override;

private:
    std::shared_ptr<NavlvRouterDelegate> m_home;
};

} // namespace lirva::app::base::navigation
