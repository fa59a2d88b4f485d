#pragma once

#include "host/platform/desktop_music_authorization.h"
#include "host/platform/music_token_vault.h"
#include "host/platform/music_user_settings.h"
#include "host/platform/music_web_api.h"
#include "host/platform/web_music_catalog.h"

#include <QtCore/QUrl>

#include <memory>

class QNetworkAccessManager;

namespace lirva::utils {
class Scheduler;
}

namespace lirva::host::platform {

// The music service on the desktop: the authorisation from the token vault
// and the user's settings file, and the catalogue over the service's web
// API, signed with the credentials of the last issued user token.
class DesktopMusicService {
public:
    // The user's settings file and the configured web API address.
    explicit DesktopMusicService(utils::Scheduler &scheduler);
    DesktopMusicService(utils::Scheduler &scheduler, QUrl webApiBase,
                        MusicUserSettingsFile settings);
    ~DesktopMusicService();

    // The setting "music/webApiBase" when it is an acceptable address, else
    // the address of the configuration the app reads (the file
    // LIRVA_CONFIG_FILE names, else the shipped one); empty when neither is
    // there.
    [[nodiscard]] static QUrl configuredWebApiBase();
    [[nodiscard]] static QUrl configurationWebApiBase();
    // The "appleApi" entry's domain (a host, with a port if any) over https,
    // or over http where its property "plainHttp" is "true" and the host is a
    // loopback one; empty when the entry gives no acceptable address.
    [[nodiscard]] static QUrl webApiBaseOfConfiguration(const QByteArray &configuration);

    [[nodiscard]] MusicAuthorization &authorization() { return m_authorization; }
    // The host's own credential prompt, shown when the user has none yet.
    void setCredentialPrompt(std::shared_ptr<MusicCredentialPrompt> prompt) {
        m_authorization.setPrompt(std::move(prompt));
    }
    [[nodiscard]] MusicCatalog &catalog() { return m_catalog; }
    // Where the user token is kept; the prompt writes it, sign-out removes it.
    [[nodiscard]] const std::shared_ptr<MusicTokenVault> &tokenVault() const { return m_vault; }
    [[nodiscard]] const MusicApiCredentialStore &credentials() const { return *m_credentials; }

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<MusicApiCredentialStore> m_credentials;
    std::shared_ptr<MusicTokenVault> m_vault;
    DesktopMusicAuthorization m_authorization;
    MusicWebApi m_api;
    WebMusicCatalog m_catalog;
};

} // namespace lirva::host::platform
