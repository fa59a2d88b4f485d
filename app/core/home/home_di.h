#pragma once

#include "app/base/di/di_delegate.h"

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
    : public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("HomeDi"); }
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<HomeBloc>
    bloc(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<HomeWarmUp>
    warmUp(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<HomeTourHost>
    tourHost(const base::di::ServiceContainer &container);
};

} // namespace lirva::app::core::home
