#include "app/core/feature_delegates.h"

#include "app/core/config/app_settings.h"
#include "app/core/core_delegates.h"
#include "app/core/deep_link/deep_link_di.h"
#include "app/core/navigation/navigation_di.h"

namespace lirva::app::core {

std::shared_ptr<di::FeatureDelegateRegistry> applicationDelegates() {
    auto registry = std::make_shared<di::FeatureDelegateRegistry>();
    registry->add<LoggerDelegate>();
    registry->add<ComputerDelegate>();
    registry->add<config::AppSettingsDi>();
    registry->add<deep_link::DeepLinkDi>();
    registry->add<navigation::NavigationDi>();
    return registry;
}

} // namespace lirva::app::core
