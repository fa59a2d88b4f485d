#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QString>

#include <memory>

namespace lirva::cache {
class DriftManager;
}

namespace lirva::app::services::settings {
class SettingsService;
class SettingsStore;
} // namespace lirva::app::services::settings

namespace lirva::app::services::di {

// The settings: service-base hook registers, each waiting for the one
// before, the settings database (`cache::SettingsDriftManager`, entries that
// never expire), `settings::SettingsService` (with the translation service)
// and `settings::SettingsStore`, handed out only once loaded. The first use
// moves the preferences of earlier versions ("preferences.ini") in.
// The screen hooks have nothing to register yet.
class SettingsDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    // `dataFolder`: where the database and the legacy file are (the
    // application's folders when empty).
    explicit SettingsDi(QString dataFolder = {}) : dataFolder_(std::move(dataFolder)) {}

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("SettingsDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    // The settings database; other features keep their own keys in it.
    [[nodiscard]] static std::shared_ptr<cache::DriftManager>
    cacheManager(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<settings::SettingsService>
    service(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<settings::SettingsStore>
    store(const base::di::ServiceContainer &container);

private:
    QString dataFolder_;
};

} // namespace lirva::app::services::di
