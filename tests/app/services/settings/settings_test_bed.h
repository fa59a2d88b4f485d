#pragma once

#include "app/base/config/preference_store.h"
#include "app/services/settings/interface_locale.h"
#include "app/services/settings/settings_service.h"
#include "app/services/settings/settings_store.h"
#include "cache/drift_manager.h"
#include "cache/feature_databases.h"
#include "cache/shared_isolate_pool.h"
#include "tests/support/run_task.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QDir>
#include <QtCore/QString>

#include <memory>
#include <vector>

namespace lirva::app::services::settings::test {

// The translation service as the settings see it, in memory.
class SettingsBedLocale final : public InterfaceLocale {
public:
    l10n::LocaleId currentLocale() override { return current; }
    void switchLocale(const l10n::LocaleId &locale) override {
        switched.push_back(locale);
        current = locale;
    }
    l10n::LocaleId current{QStringLiteral("en")};
    std::vector<l10n::LocaleId> switched;
};

// The settings over a real "settings.sqlite" in `folder`, as one start of
// the app sees them. Make a second bed on the same folder for a restart
// (after `shutDown` of the first).
class SettingsTestBed {
public:
    explicit SettingsTestBed(const QString &folder,
                             std::vector<base::config::LegacyIniFile> legacy = {})
        : manager(std::make_shared<cache::SettingsDriftManager>(folder, scheduler, pool))
        , preferences(std::make_shared<base::config::PreferenceStore>(
              manager, utils::LoggerDi::logger(QStringLiteral("flowSettings")),
              QStringLiteral("SettingsService"), std::move(legacy)))
        , service(preferences, locale)
        , store(service) {}

    ~SettingsTestBed() { shutDown(); }

    void load() { lirva::test::runTask(store.init()); }

    // Waits until every write started so far is on disk: one database runs
    // its jobs in order, so a read queued now finishes after them.
    void settle() {
        lirva::test::runTask(manager->getStringItemAsync(QStringLiteral("settle"), false));
    }

    [[nodiscard]] std::optional<QString> raw(const QString &key) {
        return lirva::test::runTask(manager->getStringItemAsync(key, false));
    }
    void putRaw(const QString &key, const QString &text) {
        lirva::test::runTask(manager->putStringItemAsync(key, text));
    }

    void shutDown() {
        if (!closed_) {
            closed_ = true;
            settle();
            lirva::test::runTask(manager->close());
        }
    }

    utils::VirtualScheduler scheduler;
    cache::SharedIsolatePool pool;
    SettingsBedLocale locale;
    std::shared_ptr<cache::SettingsDriftManager> manager;
    std::shared_ptr<base::config::PreferenceStore> preferences;
    SettingsService service;
    SettingsStore store;

private:
    bool closed_ = false;
};

} // namespace lirva::app::services::settings::test
