#pragma once

#include "app/core/di/di_delegate.h"

#include <memory>

namespace lirva::app::services::developing {
class DevelopingService;
}

namespace lirva::app::core::developing {

// Whether the developer tools open: in the dev environment, or in every
// environment of a build configured for them.
struct DevelopingAccess {
    bool open = false;

    [[nodiscard]] static bool opensIn(di::Environment environment);
};

// In the service-base scope `DevelopingAccess` and `DevelopingService`; in
// the screen-base scope the page of the "developing" route when the tools
// open (otherwise the route shows the not-found page, whatever link asks).
class DevelopingDi final
    : public di::ServiceBaseDIDelegate
    , public di::ScreenBaseDIDelegate
    , public di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("DevelopingDi"); }
    void registerServiceBaseScope(di::ServiceContainer &container,
                                  di::Environment environment) override;
    void registerScreenBaseScope(di::ServiceContainer &container) override;
    void registerScreenUserScope(di::ServiceContainer &container,
                                 di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<services::developing::DevelopingService>
    service(const di::ServiceContainer &container);
};

} // namespace lirva::app::core::developing
