#pragma once

#include "host/platform/music_credential_prompt.h"
#include "host/platform/music_service.h"
#include "host/platform/music_token_vault.h"
#include "host/platform/music_user_settings.h"
#include "host/platform/music_web_api.h"

#include <memory>

namespace lirva::host::platform {

// The desktop has no system prompt for the music service: the user's
// music-service user token comes from the host's token vault (the desktop's
// secret store, MusicTokenVault) and the storefront from the user's settings
// file (MusicUserSettingsFile). Without a token the user counts as not yet
// asked, and asking for authorisation shows the host's own prompt (when one
// is set), which fills both; a settings file that others may read counts as
// restricted, is not used and asks nothing. Every token the controller
// issues is recorded, with the developer token it was issued for, in the
// credential store that the web API client signs its requests with.
class DesktopMusicAuthorization final : public MusicAuthorization {
public:
    // Codes of error_domain::kMusicService.
    static constexpr int kNoUserTokenCode = 1;
    static constexpr int kSettingsNotUsableCode = 3;

    DesktopMusicAuthorization(MusicUserSettingsFile settings,
                              std::shared_ptr<MusicTokenVault> vault,
                              std::shared_ptr<MusicApiCredentialStore> credentials);

    [[nodiscard]] AuthorizationStatus status() const override;
    // Reads the settings and the token again (the user may just have
    // connected the account); without a token, asks through the prompt:
    // granted reads them again, denied is Denied, cancelled NotDetermined.
    [[nodiscard]] QCoro::Task<AuthorizationStatus> requestAsync() override;
    // Asks through the prompt even when a token is kept (the service
    // refused it); without a prompt, as requestAsync.
    [[nodiscard]] QCoro::Task<AuthorizationStatus> requestRenewalAsync() override;
    [[nodiscard]] QCoro::Task<bool> canPlayCatalogContentAsync() override;
    [[nodiscard]] QCoro::Task<QString> userTokenAsync(QString developerToken) override;
    // Its completions run on a worker thread, after the settings file and
    // the token were read there.
    [[nodiscard]] std::shared_ptr<CloudServiceController> createCloudServiceController() override;

    [[nodiscard]] static AuthorizationStatus
    statusOf(const MusicUserSettingsFile::Reading &reading);

    // The host's own prompt; none asks nothing (what is kept alone).
    void setPrompt(std::shared_ptr<MusicCredentialPrompt> prompt) { m_prompt = std::move(prompt); }

private:
    [[nodiscard]] QCoro::Task<AuthorizationStatus> askAsync(bool renewal);

    MusicUserSettingsFile m_settings;
    std::shared_ptr<MusicTokenVault> m_vault;
    std::shared_ptr<MusicApiCredentialStore> m_credentials;
    std::shared_ptr<MusicCredentialPrompt> m_prompt;
};

} // namespace lirva::host::platform
