#pragma once

#include "app/base/di/di_delegate.h"

#include <memory>

class QWidget;

namespace lirva::router {
struct RouteState;
}

namespace lirva::app::core::relationships_invite {

// Registers the page of the route "invite" (screen-base scope): the
// invitation screen with the route's token as its input, closed by the
// router's pop, inside the shared-listening page with the invitations
// section selected.
class RelationshipInviteDi final : public base::di::ScreenBaseDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override {
        return QStringLiteral("RelationshipInviteDi");
    }
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
};

// The page of an "invite" route state.
[[nodiscard]] std::unique_ptr<QWidget> relationshipInvitePage(base::di::ServiceContainer &container,
                                                              const router::RouteState &state);

} // namespace lirva::app::core::relationships_invite
