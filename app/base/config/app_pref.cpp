/*
 * Hands out the device id and the update-feed address. initDependencies opens the stores and
 * registers one AppPref; udidAsync then takes one of two routes, depending on whether a shared
 * identity was given. The shared route asks that identity and afterwards clears the legacy token,
 * while the local route keeps a generated id in the preferences. A failed local read or feed read
 * ends in a fallback value, but a failure of the shared identity reaches the caller.
 */
#include "app/base/config/app_pref.h"

#include "app/base/di/service_container.h"
#include "utils/logger.h"
#include "utils/spawn.h"
#include "utils/type_name.h"

#include <QtCore/QDebug>
#include <QtCore/QScopeGuard>
#include <QtCore/QUuid>

namespace lirva::app::base::config {

namespace {

// 32 hexadecimal digits in five groups joined by hyphens, 36 characters in all.
QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The cache is a plain pointer, so the caller keeps it open and alive until this task ends. A
// store that is absent leaves its half of the pair unset.
QCoro::Task<LegacyIdentity> readLegacyPair(std::shared_ptr<BasePreferences> preferences,
                                           LegacyAccountCache *cache) {
    LegacyIdentity legacy;
    if (preferences) {
        legacy.deviceId = co_await preferences->textAsync(QString::fromLatin1(AppPref::kUdidKey));
    }
    if (cache != nullptr) {
        legacy.token = co_await cache->readTokenAsync();
    }
    co_return legacy;
}

} // namespace

// The logger is kept as a pointer and must outlive this object. The legacy cache is not opened
// here but on each shared device-id request.
AppPref::AppPref(std::shared_ptr<BasePreferences> preferences,
                 std::shared_ptr<SharedIdentity> sharedIdentity,
                 std::function<std::unique_ptr<LegacyAccountCache>()> openLegacyAccountCache,
                 utils::Logger &logger, QString defaultFeedUrl)
    : m_preferences(std::move(preferences))
    , m_sharedIdentity(std::move(sharedIdentity))
    , m_openLegacyAccountCache(std::move(openLegacyAccountCache))
    , m_logger(&logger)
    , m_defaultFeedUrl(std::move(defaultFeedUrl)) {}

void AppPref::initDependencies(di::ServiceContainer &container, di::Environment environment,
                               utils::Logger &logger, const AppPrefDependencies &dependencies) {
    // Checked before any store is opened, so a repeated call has no side effects.
    if (container.isRegistered<AppPref>()) {
        return;
    }
    try {
        std::shared_ptr<SharedIdentity> identity;
        if (!di::usesLocalDeviceId(environment) && dependencies.sharedIdentity) {
            identity = dependencies.sharedIdentity();
        }
        // Without an opener the store in the application's data folder is used.
        std::shared_ptr<BasePreferences> preferences =
            dependencies.openPreferences ? dependencies.openPreferences() : openBasePreferences();
        container.registerSingleton(std::make_shared<AppPref>(
            std::move(preferences), std::move(identity), dependencies.openLegacyAccountCache,
            logger, dependencies.defaultFeedUrl));
    } catch (const std::exception &error) {
        qDebug().noquote() << "AppPref:" << error.what();
    }
}

std::shared_ptr<AppPref> AppPref::instance(const di::ServiceContainer &container) {
    return container.get<AppPref>();
}

QCoro::Task<QString> AppPref::udidAsync() {
    if (m_sharedIdentity) {
        co_return co_await sharedUdidAsync();
    }
    co_return co_await localUdidAsync();
}

QCoro::Task<QString> AppPref::sharedUdidAsync() {
    // Copies in the coroutine's frame keep both objects alive while it is suspended. The cleanup's
    // error path still reads m_logger through this, so AppPref must outlive the task too.
    const std::shared_ptr<SharedIdentity> identity = m_sharedIdentity;
    const std::shared_ptr<BasePreferences> preferences = m_preferences;
    std::shared_ptr<LegacyAccountCache> cache;
    if (m_openLegacyAccountCache) {
        cache = m_openLegacyAccountCache();
    }
    // Closed on every way out, success or failure.
    const auto closeCache = qScopeGuard([cache]() {
        if (cache) {
            cache->close();
        }
    });
    LegacyAccountCache *rawCache = cache.get();
    // A plain lambda that passes its captures on as arguments: the coroutine copies them into its
    // own frame and does not depend on the lambda staying alive. The raw pointer holds only until
    // this function ends, so the reader must not be called later.
    LegacyIdentityReader reader = [preferences, rawCache]() {
        return readLegacyPair(preferences, rawCache);
    };
    const QString udid = co_await identity->initializeAsync(std::move(reader));
    if (cache) {
        try {
            // The legacy copy goes only once the host says it holds this very
            // token: a host without a safe place for it keeps none, and
            // dropping ours then would sign the user out at the next start.
            const std::optional<QString> legacyToken = co_await cache->readTokenAsync();
            // The first test matters when there is no legacy token: nothing is deleted then,
            // whatever the host holds.
            if (legacyToken && identity->heldToken() == legacyToken) {
                co_await cache->deleteTokenAsync();
            }
        } catch (...) {
            // The device id is already known, so a failed cleanup costs only a warning and the
            // next call tries again.
            m_logger->w(QStringLiteral("Legacy identity cleanup failed: ") +
                            utils::describeError(std::current_exception()).type,
                        QString::fromLatin1(kTag));
        }
    }
    co_return udid;
}

QCoro::Task<QString> AppPref::localUdidAsync() {
    const QString key = QString::fromLatin1(kUdidKey);
    try {
        // An empty stored id counts as missing and is replaced by a new one.
        if (const std::optional<QString> stored = co_await m_preferences->textAsync(key);
            stored && !stored->isEmpty()) {
            co_return *stored;
        }
        const QString created = newUuid();
        co_await m_preferences->putTextAsync(key, created);
        co_return created;
    } catch (const std::exception &error) {
        qDebug().noquote() << "AppPref:" << error.what();
    }
    // This id is not stored: while the store keeps failing, each call returns a different one.
    co_return newUuid();
}

QCoro::Task<QString> AppPref::getFeedURLAsync() {
    try {
        // Presence alone decides here: a stored empty text is returned as it is.
        if (const std::optional<QString> stored =
                co_await m_preferences->textAsync(QString::fromLatin1(kFeedUrlKey))) {
            co_return *stored;
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << "AppPref:" << error.what();
    }
    // A copy: QCoro moves from a non-const lvalue handed to co_return.
    co_return QString(m_defaultFeedUrl);
}

} // namespace lirva::app::base::config
