#pragma once

#include "app/base/di/di_delegate.h"
#include "app/screens/update/update_screen.h"
#include "app/services/update/updater_service.h"

namespace lirva::app::core::update {

// Registers, in the screen-base scope, the page of the "update" route and
// follows the host's updater: the page shows its progress, and when it
// finds a newer version the update screen opens (once per version, unless
// it is already on top).
class UpdateDi final : public base::di::ScreenBaseDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("UpdateDi"); }
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;

    // What the screen shows for the updater's state.
    [[nodiscard]] static screens::update::UpdateScreenState
    screenState(const services::update::UpdateProgress &progress);
};

} // namespace lirva::app::core::update
