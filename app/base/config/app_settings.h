#pragma once

#include "app/base/config/app_config.h"
#include "app/base/di/di_delegate.h"
#include "utils/asset_loader.h"

#include <memory>
#include <optional>

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::base::config {

// Holds the configuration loaded once at start-up.
class AppSettings {
public:
    explicit AppSettings(std::optional<AppConfig> config) : m_config(std::move(config)) {}
    [[nodiscard]] const std::optional<AppConfig> &config() const { return m_config; }

private:
    std::optional<AppConfig> m_config;
};

class AppSettingsPersistent {
public:
    static constexpr auto kConfigPath = "assets/config/app_config.json";
    // Names a configuration file that replaces the built-in one (the local
    // fake services write one); unset or empty, the built-in one is read.
    static constexpr auto kConfigFileVariable = "LIRVA_CONFIG_FILE";

    // The configuration's text. Throws when it cannot be read.
    [[nodiscard]] static QByteArray configText(const utils::AssetLoader &assets);

    // Throws when the asset is missing or is not a valid configuration.
    [[nodiscard]] static QCoro::Task<AppConfig> appConfig(utils::AssetLoader assets);
    // The same on the calling thread, for what is needed before start-up has
    // loaded the configuration (the link policy of the first moments).
    [[nodiscard]] static AppConfig appConfigNow(const utils::AssetLoader &assets);
};

// Critical hook: `AppSettings` after the worker pool, then `AppConfig` after
// `AppSettings`. A configuration that cannot be read fails the scope.
class AppSettingsDi final : public di::CriticalDIDelegate {
public:
    AppSettingsDi() = default;
    explicit AppSettingsDi(utils::AssetLoader assets) : m_assets(std::move(assets)) {}

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("AppSettingsDi"); }
    void registerCritical(di::ServiceContainer &container) override;

    // The configured environment, dev when nothing is loaded.
    [[nodiscard]] static di::Environment environment(const di::ServiceContainer &container);

private:
    utils::AssetLoader m_assets;
};

} // namespace lirva::app::base::config
