#pragma once

#include "host/platform/music_service.h"
#include "host/platform/music_user_settings.h"
#include "host/platform/music_web_api.h"

#include <memory>

namespace lirva::host::platform {

// The desktop has no system prompt for the music service: the user's
// music-service user token and storefront come from the user's settings
// file (MusicUserSettingsFile). Without a token the user counts as not yet
// asked; a settings file that others may read counts as restricted and is
// not used. Every token the controller issues is recorded, with the
// developer token it was issued for, in the credential store that the web
// API client signs its requests with.
class DesktopMusicAuthorization final : public MusicAuthorization {
public:
    // Codes of error_domain::kMusicService.
    static constexpr int kNoUserTokenCode = 1;
    static constexpr int kSettingsNotUsableCode = 3;

    // The user's own settings file, and a credential store of its own.
    DesktopMusicAuthorization();
    DesktopMusicAuthorization(MusicUserSettingsFile settings,
                              std::shared_ptr<MusicApiCredentialStore> credentials);

    [[nodiscard]] AuthorizationStatus status() const override;
    // Reads the settings again (the user may just have connected the
    // account); nothing is shown.
    [[nodiscard]] QCoro::Task<AuthorizationStatus> requestAsync() override;
    [[nodiscard]] QCoro::Task<bool> canPlayCatalogContentAsync() override;
    [[nodiscard]] QCoro::Task<QString> userTokenAsync(QString developerToken) override;
    // Its completions run on a worker thread, after the settings file was
    // read there.
    [[nodiscard]] std::shared_ptr<CloudServiceController> createCloudServiceController() override;

    [[nodiscard]] static AuthorizationStatus
    statusOf(const MusicUserSettingsFile::Reading &reading);

private:
    MusicUserSettingsFile m_settings;
    std::shared_ptr<MusicApiCredentialStore> m_credentials;
};

} // namespace lirva::host::platform
