#pragma once

#include "app/base/di/di_delegate.h"
#include "app/share_link/relationships/relationships_section.h"

#include <QtCore/QString>

#include <memory>

class QWidget;

namespace lirva::app::core::relationships {

// The pages of the routes "family", "friends" and "relationship-requests"
// (screen-base scope): each holds the relationships screen of its section.
// The signed-in user's relationships bloc (screen-user scope), which those
// pages and the share-links page's family quick access share.
class RelationshipsDi final
    : public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override {
        return QStringLiteral("RelationshipsDi");
    }
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;
};

// The content of the relationships page of `section`: the screen over the
// backend's relationship endpoints, the signed-in user's relationships and
// share-link blocs when there are, Sign in with Apple, the invitation screen and the
// now-playing page, in the shared-listening page with its section bar.
[[nodiscard]] std::unique_ptr<QWidget>
makeRelationshipsPageContent(base::di::ServiceContainer &container,
                             app::share_link::relationships::RelationshipsSection section);

} // namespace lirva::app::core::relationships
