#pragma once

#include "host/platform/music_service.h"

namespace lirva::host::platform {

// The desktop has no system prompt for the music service: the user is
// authorised and may play catalogue content, but no user token is issued
// until a sign-in with the service exists here.
class DesktopMusicAuthorization final : public MusicAuthorization {
public:
    [[nodiscard]] AuthorizationStatus status() const override {
        return AuthorizationStatus::Authorized;
    }
    [[nodiscard]] QCoro::Task<AuthorizationStatus> requestAsync() override;
    [[nodiscard]] QCoro::Task<bool> canPlayCatalogContentAsync() override;
    [[nodiscard]] QCoro::Task<QString> userTokenAsync(QString developerToken) override;
};

} // namespace lirva::host::platform
