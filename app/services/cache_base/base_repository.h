#pragma once

#include "app/services/cache_base/cache_generic.h"
#include "app/services/cache_base/selected_storefront.h"

#include "cache/drift_manager.h"
#include "utils/logger.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace lirva::app::services::cache_base {

namespace detail {
// Logs under the tag "BaseRepository" (qWarning when no logger was given).
void logRepositoryError(utils::Logger *logger, const QString &message);
QCoro::Task<void> saveLogged(cache::DriftManager &cache, QString key, nlohmann::ordered_json map,
                             utils::Logger *logger);
} // namespace detail

// Caches music-service resources per storefront: the same resource can
// differ between storefronts, so the key is "<storefront>.<id>". Subclasses
// turn a stored JSON object back into their item.
template <typename Item>
class BaseRepository {
public:
    using Json = nlohmann::ordered_json;

    BaseRepository(cache::DriftManager &cache, const SelectedStorefront &storefront,
                   utils::Logger *logger = nullptr)
        : m_cache(cache), m_storefront(storefront), m_logger(logger) {}
    virtual ~BaseRepository() = default;

    [[nodiscard]] static QString cacheKey(const QString &storefrontId, const QString &id) {
        return storefrontId + QLatin1Char('.') + id;
    }

    // Starts the write and returns at once; a failed write is logged, never
    // reported to the caller.
    void saveCacheAsync(const QString &id, const QString &storefrontId, Json map) {
        auto task =
            detail::saveLogged(m_cache, cacheKey(storefrontId, id), std::move(map), m_logger);
        Q_UNUSED(task); // runs detached
    }

    // The item under the key, or absent; `storefrontId` defaults to the
    // selected storefront. A read or conversion failure counts as a miss.
    QCoro::Task<std::optional<Item>>
    getCacheAsync(QString id, std::optional<QString> storefrontId = std::nullopt) {
        const QString storefront = storefrontId.value_or(m_storefront.selectedStorefrontId());
        std::optional<Item> item;
        try {
            auto read = m_cache.getItemAsync(cacheKey(storefront, id));
            const std::optional<Json> map = co_await std::move(read);
            if (map) {
                item = fromMap(*map, storefront);
            }
        } catch (const std::exception &error) {
            detail::logRepositoryError(m_logger, QString::fromUtf8(error.what()));
        }
        co_return item;
    }

    // Looks every distinct id up once in the selected storefront, all in one
    // database job.
    QCoro::Task<CacheGeneric<Item>> getFromCacheAsync(QStringList ids) {
        const QString storefront = m_storefront.selectedStorefrontId();
        QStringList distinct;
        QSet<QString> seen;
        for (const QString &id : ids) {
            if (!seen.contains(id)) {
                seen.insert(id);
                distinct.push_back(id);
            }
        }
        QStringList keys;
        keys.reserve(distinct.size());
        for (const QString &id : distinct) {
            keys.push_back(cacheKey(storefront, id));
        }
        std::vector<std::optional<Json>> maps;
        try {
            auto read = m_cache.getItemsAsync(keys);
            maps = co_await std::move(read);
        } catch (const std::exception &error) {
            detail::logRepositoryError(m_logger, QString::fromUtf8(error.what()));
            maps.assign(static_cast<std::size_t>(distinct.size()), std::nullopt);
        }
        CacheGeneric<Item> result;
        for (qsizetype i = 0; i < distinct.size(); ++i) {
            std::optional<Item> item;
            if (const std::optional<Json> &map = maps[static_cast<std::size_t>(i)]) {
                try {
                    item = fromMap(*map, storefront);
                } catch (const std::exception &error) {
                    detail::logRepositoryError(m_logger, QString::fromUtf8(error.what()));
                }
            }
            if (item) {
                result.items.push_back(std::move(*item));
            } else {
                result.missingIds.push_back(distinct[i]);
            }
        }
        co_return result;
    }

protected:
    // Throws when the stored object is not a valid item.
    [[nodiscard]] virtual Item fromMap(const Json &map, const QString &storefrontId) const = 0;

    [[nodiscard]] cache::DriftManager &cacheManager() { return m_cache; }

private:
    cache::DriftManager &m_cache;
    const SelectedStorefront &m_storefront;
    utils::Logger *m_logger;
};

} // namespace lirva::app::services::cache_base
