/*
 * Builds the parts of the desktop music service and finds the web API address they work with. The
 * user's setting is tried first, then the configuration text; when neither gives an acceptable
 * base, the address is an empty QUrl. The authorisation and the API client share one credential
 * store, so a token recorded by the first is what the second signs with.
 */
#include "host/platform/desktop_music_service.h"

#include "host/platform/user_settings.h"

#include "utils/asset_loader.h"
#include "utils/bounded_json.h"

#include <QtCore/QFile>
#include <QtNetwork/QNetworkAccessManager>

namespace lirva::host::platform {

namespace {

// The configuration the app reads too: the file LIRVA_CONFIG_FILE names, else
// the shipped one.
std::optional<QByteArray> configurationText() {
    const QString file = qEnvironmentVariable("LIRVA_CONFIG_FILE");
    if (file.isEmpty()) {
        return utils::AssetLoader().tryRead(QStringLiteral("config/app_config.json"));
    }
    QFile input(file);
    // A configuration is a few kilobytes; a larger file is not one.
    constexpr qint64 kLargestConfiguration = 1 << 20;
    // A named file that cannot be opened or is larger than 1048576 bytes gives no configuration at
    // all; the shipped one is not tried in its place.
    if (!input.open(QIODevice::ReadOnly) || input.size() > kLargestConfiguration) {
        return std::nullopt;
    }
    return input.readAll();
}

} // namespace

DesktopMusicService::DesktopMusicService(utils::Scheduler &scheduler)
    : DesktopMusicService(scheduler, configuredWebApiBase(),
                          MusicUserSettingsFile(MusicUserSettingsFile::defaultPath())) {}

// Members are built in the order the header declares them. The vault must come before the
// authorisation, because it copies the settings that the authorisation then takes by move.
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
    return configurationWebApiBase();
}

QUrl DesktopMusicService::configurationWebApiBase() {
    const std::optional<QByteArray> text = configurationText();
    return text ? webApiBaseOfConfiguration(*text) : QUrl();
}

QUrl DesktopMusicService::webApiBaseOfConfiguration(const QByteArray &configuration) {
    try {
        const utils::Json config = utils::BoundedJson::parse(configuration);
        const auto api = config.find("appleApi");
        if (!config.is_object() || api == config.end() || !api->is_object()) {
            return {};
        }
        const auto domain = api->find("domain");
        if (domain == api->end() || !domain->is_string()) {
            return {};
        }
        // The domain is a host with an optional port, nothing more.
        const QString authority = QString::fromStdString(domain->get<std::string>());
        const QUrl parsed(QStringLiteral("https://") + authority, QUrl::StrictMode);
        // A path, query or fragment makes the two texts differ: "host:8443/v1" parses to the
        // authority "host:8443". QUrl lowers the case of the host, hence toLower.
        if (!parsed.isValid() || parsed.authority() != authority.toLower() ||
            !parsed.path().isEmpty()) {
            return {};
        }
        const auto properties = api->find("properties");
        // Only the text "true" counts; a JSON boolean does not compare equal to it.
        const bool plainHttp = properties != api->end() && properties->is_object() &&
                               properties->value("plainHttp", utils::Json()) == "true";
        if (plainHttp) {
            // Taken only for a loopback host, as the app's own requests do.
            QUrl plain = parsed;
            plain.setScheme(QStringLiteral("http"));
            if (MusicWebApi::isAcceptableBase(plain)) {
                return plain;
            }
        }
        // Also reached when the plain http form was refused, so such an entry is still tried over
        // https.
        return MusicWebApi::isAcceptableBase(parsed) ? parsed : QUrl();
    } catch (const utils::Json::exception &) {
        // Malformed JSON counts as no address, so building the service does not fail on it.
        return {};
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace lirva::host::platform
