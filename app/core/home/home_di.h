#pragma once

#include "app/core/di/di_delegate.h"

#include <memory>

namespace lirva::app::core::home {

class HomeBloc;
class HomeWarmUp;
struct HomeTourHost;

// Home put together: in the screen-base scope the page of the route "home"
// and the tour host the frame fills in; in the screen-user scope home's
// bloc (a `LoadHomeEvent` builds home again) and the warm-up, one per
// process, started by the first home page.
class HomeDi final
    : public di::ScreenBaseDIDelegate
    , public di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("HomeDi"); }
    void registerScreenBaseScope(di::ServiceContainer &container) override;
    void registerScreenUserScope(di::ServiceContainer &container,
                                 di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<HomeBloc> bloc(const di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<HomeWarmUp> warmUp(const di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<HomeTourHost>
    tourHost(const di::ServiceContainer &container);
};

} // namespace lirva::app::core::home
