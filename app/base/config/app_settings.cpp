/*
 * Reads the configuration text, from the built-in asset or from the file an environment variable
 * names, and publishes it as two asynchronous singletons. AppSettings is loaded first and
 * AppConfig is copied out of it, so the text is read once for both. The static environment lookup
 * draws on the same AppSettings and answers dev until that is ready.
 */
#include "app/base/config/app_settings.h"

#include "app/base/di/service_container.h"
#include "utils/base_exception.h"
#include "utils/computer_di.h"
#include "utils/json_sync.h"

#include <QtCore/QFile>

namespace lirva::app::base::config {

namespace {

QCoro::Task<std::shared_ptr<AppSettings>> loadSettings(utils::AssetLoader assets) {
    AppConfig config = co_await AppSettingsPersistent::appConfig(std::move(assets));
    co_return std::make_shared<AppSettings>(std::move(config));
}

// Settings without a configuration yield AppConfig::empty(), so those who ask for AppConfig get a
// usable object either way.
QCoro::Task<std::shared_ptr<AppConfig>> configOf(di::ServiceContainer *container) {
    const std::shared_ptr<AppSettings> settings = co_await container->getAsync<AppSettings>();
    co_return std::make_shared<AppConfig>(settings->config().value_or(AppConfig::empty()));
}

} // namespace

QByteArray AppSettingsPersistent::configText(const utils::AssetLoader &assets) {
    const QString override = qEnvironmentVariable(kConfigFileVariable);
    if (override.isEmpty()) {
        return assets.read(QString::fromLatin1(kConfigPath));
    }
    // A named file that cannot be opened throws instead of falling back to the built-in text, so a
    // mistyped path does not go unnoticed.
    QFile file(override);
    if (!file.open(QIODevice::ReadOnly)) {
        throw utils::BaseException(utils::L10NMessage::defaultOnly(
            QStringLiteral("Configuration file not readable: ") + override));
    }
    return file.readAll();
}

QCoro::Task<AppConfig> AppSettingsPersistent::appConfig(utils::AssetLoader assets) {
    // Read on the calling thread; only the decoding may leave it.
    QByteArray text = configText(assets);
    co_return co_await AppConfig::fromJson(std::move(text));
}

AppConfig AppSettingsPersistent::appConfigNow(const utils::AssetLoader &assets) {
    return AppConfig::fromMap(utils::JsonSync::decode(configText(assets)));
}

void AppSettingsDi::registerCritical(di::ServiceContainer &container) {
    // The factory captures a copy, so it does not depend on this delegate staying alive.
    const utils::AssetLoader assets = m_assets;
    container.registerSingletonAsync<AppSettings>([assets]() { return loadSettings(assets); },
                                                  {di::ServiceKey::of<utils::ComputerDi>()});
    // Captured by address: the container must stay in place until the factory has run.
    di::ServiceContainer *target = &container;
    container.registerSingletonAsync<AppConfig>([target]() { return configOf(target); },
                                                {di::ServiceKey::of<AppSettings>()});
}

di::Environment AppSettingsDi::environment(const di::ServiceContainer &container) {
    if (!container.isReady(di::ServiceKey::of<AppSettings>())) {
        return di::Environment::dev;
    }
    const auto &config = container.get<AppSettings>()->config();
    return config ? config->environment : di::Environment::dev;
}

} // namespace lirva::app::base::config
