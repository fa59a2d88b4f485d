#pragma once

#include "app/base/di/di_delegate.h"

#include <memory>

namespace lirva::app::services::developing {
class DevelopingService;
}

namespace lirva::app::core::developing {

// Whether the developer tools open: in the dev environment, or in every
// environment of a build configured for them.
struct DevelopingAccess {
    bool open = false;

    [[nodiscard]] static bool opensIn(base::di::Environment environment);
};

// In the service-base scope `DevelopingAccess` and `DevelopingService`; in
// the screen-base scope the page of the "developing" route when the tools
// open (otherwise the route shows the not-found page, whatever link asks).
class DevelopingDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("DevelopingDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<services::developing::DevelopingService>
    service(const base::di::ServiceContainer &container);
};

} // namespace lirva::app::core::developing
