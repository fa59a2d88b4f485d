#pragma once

#include "app/base/di/di_delegate.h"

namespace lirva::app::services::di {

// Service-base hook: push handling. Registers, ready at once, the
// shared-playback wake (`push::SharedPlaybackWake`, whose session side the
// share-link feature sets with `setHost`); then the asynchronous singleton
// `push::PushMessagingService`, initialised on creation and, unless the
// environment is test, asking for the push permission one second after the
// application page exists. Banners and the permission wait for the
// application's one `core::navigation::PageReadiness`, which start-up
// registers before any scope runs.
//
// What other features provide, looked up when first needed (a missing one
// makes that step do nothing, logged): `push::PushTransport` (the no-op
// transport when none is registered), `push::DeepLinkOpener` (deep links),
// `push::PushTokenRegistrar` (the backend facade) and `push::PushBannerHost`
// (the main window's `push::PushBannerOverlay`).
class PushServiceDi final : public base::di::ServiceBaseDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("PushServiceDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
};

} // namespace lirva::app::services::di
