/*
 * Builds the settings as a chain of asynchronous singletons, in which the service's factory
 * fetches the database from the container and the store's factory fetches the service. Making the
 * service first moves the old preferences into the database, and the store is released only after
 * its `init`. Language changes go from the service through a small adapter to the translation
 * service. The share-link client is registered in the same hook, the playback coordinator later in
 * the user's screen hook.
 */
#include "app/services/di/settings_di.h"

#include "app/base/config/base_preferences.h"
#include "app/base/di/service_container.h"
#include "app/services/di/reporting_di.h"
#include "app/services/di/share_link_api_di.h"
#include "app/services/settings/interface_locale.h"
#include "app/services/settings/settings_service.h"
#include "app/services/settings/settings_store.h"
#include "app/services/translate_service.h"
#include "app/shared_playback/shared_playback_di.h"
#include "cache/feature_databases.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"
#include "utils/spawn.h"

#include <QtCore/QDir>
#include <QtCore/QLocale>

namespace lirva::app::services::di {

namespace {

using base::di::ServiceContainer;
using base::di::ServiceKey;

const QString kSettingsTag = QStringLiteral("SettingsService");

utils::Logger &settingsLogger() {
    return utils::LoggerDi::logger(QStringLiteral("flowSettings"));
}

// Both arguments are taken by value because the task runs detached: its frame has to own the
// service and the locale across the await. A failure ends here as a log entry, since no caller
// awaits the result.
QCoro::Task<void> switchLocaleLogged(std::shared_ptr<TranslateService> translate,
                                     l10n::LocaleId locale) {
    try {
        co_await translate->changeLocale(std::move(locale));
    } catch (...) {
        settingsLogger().e(QStringLiteral("Interface locale not switched"),
                           std::current_exception(), kSettingsTag);
    }
}

// The translation service as the settings see it.
class TranslateInterfaceLocale final : public settings::InterfaceLocale {
public:
    explicit TranslateInterfaceLocale(std::shared_ptr<TranslateService> translate)
        : translate_(std::move(translate)) {}
    l10n::LocaleId currentLocale() override { return translate_->locale(); }
    // Returns without waiting for the switch, so `currentLocale` may still give the old locale
    // right afterwards.
    void switchLocale(const l10n::LocaleId &locale) override {
        utils::spawn(switchLocaleLogged(translate_, locale));
    }

private:
    std::shared_ptr<TranslateService> translate_;
};

// The service together with what it holds by reference.
struct SettingsServiceParts {
    SettingsServiceParts(std::shared_ptr<base::config::PreferenceStore> store,
                         std::shared_ptr<TranslateService> translate)
        : locale(std::move(translate)), service(std::move(store), locale) {}
    // The order of these two members matters: the adapter is built before the service that refers
    // to it and destroyed after it. Swapped, the service's constructor would receive an object not
    // yet built.
    TranslateInterfaceLocale locale;
    settings::SettingsService service;
};

QCoro::Task<std::shared_ptr<cache::SettingsDriftManager>> makeManager(QString folder) {
    // Missing parent folders are made as well, and a folder that already exists is no error, so
    // this can run at every start.
    QDir().mkpath(folder);
    co_return std::make_shared<cache::SettingsDriftManager>(folder, utils::QtScheduler::instance());
}

QCoro::Task<std::shared_ptr<settings::SettingsService>> makeService(ServiceContainer *container,
                                                                    QString legacyFolder) {
    std::shared_ptr<cache::DriftManager> manager = container->get<cache::SettingsDriftManager>();
    auto store = std::make_shared<base::config::PreferenceStore>(
        std::move(manager), settingsLogger(), kSettingsTag,
        std::vector<base::config::LegacyIniFile>{
            {QDir(legacyFolder).filePath(QStringLiteral("preferences.ini")),
             base::config::LegacyIniFile::Form::jsonText}});
    // Awaited before the service is built, so that the service starts on a store that already
    // holds the old values. An exception here leaves the factory without a service to hand out.
    co_await store->migrateAsync();
    std::shared_ptr<TranslateService> translate;
    if (container->isRegistered<TranslateService>()) {
        translate = container->get<TranslateService>();
    } else {
        // With no translation service registered, the settings get one of their own, given the
        // system's locale name (such as "en_US"). It is not put into the container, so other
        // features do not share it.
        translate = std::make_shared<TranslateService>(QLocale::system().name());
    }
    auto parts = std::make_shared<SettingsServiceParts>(std::move(store), std::move(translate));
    // An aliasing pointer: it points at the service but counts references on `parts`, so whoever
    // holds the service keeps the adapter alive too.
    co_return std::shared_ptr<settings::SettingsService>(parts, &parts->service);
}

QCoro::Task<std::shared_ptr<settings::SettingsStore>> makeStore(ServiceContainer *container) {
    auto store =
        std::make_shared<settings::SettingsStore>(*container->get<settings::SettingsService>());
    co_await store->init();
    co_return store;
}

} // namespace

void SettingsDi::registerServiceBaseScope(ServiceContainer &container,
                                          base::di::Environment environment) {
    Q_UNUSED(environment);
    registerShareLinkApi(container);
    ServiceContainer *c = &container;
    // A given folder serves for both the database and the old file: "/tmp/x" leads to
    // "/tmp/x/preferences.ini". When it is empty the two paths come from different functions and
    // need not be equal.
    const QString folder =
        dataFolder_.isEmpty() ? base::config::applicationDataFolder() : dataFolder_;
    const QString legacyFolder = stateFolderOr(dataFolder_);
    container.registerSingletonAsync<cache::SettingsDriftManager>(
        [folder]() { return makeManager(folder); });
    std::vector<ServiceKey> serviceNeeds{ServiceKey::of<cache::SettingsDriftManager>()};
    // The translation service is optional, so it is waited for only when it is registered by now;
    // `makeService` covers the other case.
    if (container.isRegistered<TranslateService>()) {
        serviceNeeds.push_back(ServiceKey::of<TranslateService>());
    }
    // The factories keep a bare pointer to the container, which therefore has to outlive their
    // run.
    container.registerSingletonAsync<settings::SettingsService>(
        [c, legacyFolder]() { return makeService(c, legacyFolder); }, serviceNeeds);
    container.registerSingletonAsync<settings::SettingsStore>(
        [c]() { return makeStore(c); }, {ServiceKey::of<settings::SettingsService>()});
}

void SettingsDi::registerScreenBaseScope(ServiceContainer &container) {
    Q_UNUSED(container);
}

void SettingsDi::registerScreenUserScope(ServiceContainer &container,
                                         base::di::Environment environment) {
    Q_UNUSED(environment);
    // The shared playback coordinator sits beside the share-link REST client
    // registered above, one per signed-in user, made at first use.
    shared_playback::SharedPlaybackDi::registerCoordinator(container);
}

std::shared_ptr<cache::DriftManager> SettingsDi::cacheManager(const ServiceContainer &container) {
    return container.get<cache::SettingsDriftManager>();
}

std::shared_ptr<settings::SettingsService> SettingsDi::service(const ServiceContainer &container) {
    return container.get<settings::SettingsService>();
}

std::shared_ptr<settings::SettingsStore> SettingsDi::store(const ServiceContainer &container) {
    return container.get<settings::SettingsStore>();
}

} // namespace lirva::app::services::di
