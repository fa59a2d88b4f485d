#include "host/platform/desktop_music_service.h"

#include "host/platform/user_settings.h"

#include "utils/asset_loader.h"
#include "utils/bounded_json.h"

#include <QtNetwork/QNetworkAccessManager>

namespace lirva::host::platform {

namespace {

// The domain of the "appleApi" entry of the shipped configuration.
QUrl shippedWebApiBase() {
    const auto bytes = utils::AssetLoader().tryRead(QStringLiteral("config/app_config.json"));
    if (!bytes) {
        return {};
    }
    try {
        const utils::Json config = utils::BoundedJson::parse(*bytes);
        const auto api = config.find("appleApi");
        if (api == config.end() || !api->is_object()) {
            return {};
        }
        const auto domain = api->find("domain");
        if (domain == api->end() || !domain->is_string()) {
            return {};
        }
        QUrl base;
        base.setScheme(QStringLiteral("https"));
        base.setHost(QString::fromStdString(domain->get<std::string>()), QUrl::StrictMode);
        return MusicWebApi::isAcceptableBase(base) ? base : QUrl();
    } catch (const utils::Json::exception &) {
        return {};
    }
}

} // namespace

DesktopMusicService::DesktopMusicService(utils::Scheduler &scheduler)
    : DesktopMusicService(scheduler, configuredWebApiBase(),
                          MusicUserSettingsFile(MusicUserSettingsFile::defaultPath())) {}

DesktopMusicService::DesktopMusicService(utils::Scheduler &scheduler, QUrl webApiBase,
                                         MusicUserSettingsFile settings)
    : m_network(std::make_unique<QNetworkAccessManager>())
    , m_credentials(std::make_shared<MusicApiCredentialStore>())
    , m_vault(std::make_shared<MusicTokenVault>(settings))
    , m_authorization(std::move(settings), m_vault, m_credentials)
    , m_api(*m_network, std::move(webApiBase), scheduler, m_credentials)
    , m_catalog(m_api, scheduler) {}

DesktopMusicService::~DesktopMusicService() = default;

QUrl DesktopMusicService::configuredWebApiBase() {
    const auto settings = openUserSettings();
    const QUrl configured(settings->value(QStringLiteral("music/webApiBase")).toString(),
                          QUrl::StrictMode);
    if (MusicWebApi::isAcceptableBase(configured)) {
        return configured;
    }
    return shippedWebApiBase();
}

} // namespace lirva::host::platform
