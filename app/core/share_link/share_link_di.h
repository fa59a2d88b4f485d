#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QString>

#include <memory>

namespace lirva::app::share_link {
class ShareLinkBloc;
}

namespace lirva::app::core::share_link {

// Registers the share-link bloc in the signed-in user scope, as a lazy
// singleton over the one coordinator, REST client and volume controller
// that the shared playback registration made, and over current play. Outside
// the test environments its creation also starts the media-key bridge and
// asks to register this computer as an owner playback device.
class ShareLinkDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("ShareLinkDi"); }
    // The sharing endpoints' REST client is registered with the network
    // services: nothing here.
    void registerServiceBaseScope(base::di::ServiceContainer &, base::di::Environment) override {}
    // The feature's pages over the bloc: the share-links page and the
    // owner devices page.
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<app::share_link::ShareLinkBloc>
    bloc(base::di::ServiceContainer &container);
    // After a sign-in: this computer registers itself as an owner playback
    // device, when the share-link bloc is registered. Nothing when the bloc's
    // own first registration has not started yet (it was just made at the
    // same start-up): that one runs anyway.
    static void registerOwnerDevice(base::di::ServiceContainer &container);
};

} // namespace lirva::app::core::share_link
