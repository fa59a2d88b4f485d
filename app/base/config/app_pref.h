#pragma once

#include "app/base/config/base_preferences.h"
#include "app/base/config/shared_identity.h"
#include "app/base/di/environment.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::base::config {

// The account cache of earlier versions, opened only to hand its token to
// the host once and then delete it.
class LegacyAccountCache {
public:
    virtual ~LegacyAccountCache() = default;
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> readTokenAsync() = 0;
    [[nodiscard]] virtual QCoro::Task<void> deleteTokenAsync() = 0;
    virtual void close() = 0;
};

// How AppPref reaches its stores; every member may be left empty where the
// environment does not use it (no legacy cache: nothing to migrate).
struct AppPrefDependencies {
    std::function<std::shared_ptr<BasePreferences>()> openPreferences;
    std::function<std::shared_ptr<SharedIdentity>()> sharedIdentity;
    std::function<std::unique_ptr<LegacyAccountCache>()> openLegacyAccountCache;
    // The product site's "/appcast.xml" over https (a product setting).
    QString defaultFeedUrl;
};

// The base preferences: the device id and the update-feed address.
class AppPref {
public:
    static constexpr auto kUdidKey = "udid";
    static constexpr auto kFeedUrlKey = "feedURL";
    static constexpr auto kTag = "AppPref";

    AppPref(std::shared_ptr<BasePreferences> preferences,
            std::shared_ptr<SharedIdentity> sharedIdentity,
            std::function<std::unique_ptr<LegacyAccountCache>()> openLegacyAccountCache,
            utils::Logger &logger, QString defaultFeedUrl);

    // Registers AppPref unless one is registered. The shared identity is used
    // in every environment but test and testIntegration. A failure on the way
    // is printed and leaves AppPref unregistered.
    static void initDependencies(di::ServiceContainer &container, di::Environment environment,
                                 utils::Logger &logger, const AppPrefDependencies &dependencies);
    // Throws ServiceNotRegistered.
    [[nodiscard]] static std::shared_ptr<AppPref> instance(const di::ServiceContainer &container);

    // With the shared identity, the host's device id (the legacy pair handed
    // over once); without it, the stored "udid", created on first read.
    [[nodiscard]] QCoro::Task<QString> udidAsync();
    // Never fails: the default address when none is stored or reading fails.
    [[nodiscard]] QCoro::Task<QString> getFeedURLAsync();

    [[nodiscard]] bool hasSharedIdentity() const { return m_sharedIdentity != nullptr; }

private:
    [[nodiscard]] QCoro::Task<QString> sharedUdidAsync();
    [[nodiscard]] QCoro::Task<QString> localUdidAsync();

    std::shared_ptr<BasePreferences> m_preferences;
    std::shared_ptr<SharedIdentity> m_sharedIdentity;
    std::function<std::unique_ptr<LegacyAccountCache>()> m_openLegacyAccountCache;
    utils::Logger *m_logger;
    QString m_defaultFeedUrl;
};

} // namespace lirva::app::base::config
