/*
 * Stores one cache row from a coroutine and keeps a shared count of the writes still running.
 */
#include "app/catalogue/counted_cache_write.h"

namespace lirva::app::catalogue {

QCoro::Task<void> countedCacheWrite(cache::DriftManager &cache, QString key, apple::Json map,
                                    std::shared_ptr<int> writes, utils::Logger *logger,
                                    QString tag) {
    ++*writes;
    try {
        co_await cache.putItemAsync(key, std::move(map));
    } catch (const std::exception &error) {
        logger->e(QString::fromUtf8(error.what()), error, tag);
    }
    // Reached after a logged failure too, so a failed write does not stay counted.
    --*writes;
}

} // namespace lirva::app::catalogue
