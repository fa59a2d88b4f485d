/*
 * Holds the repositories' shared error log and a cache write whose failure is logged instead of
 * thrown.
 */
#include "app/services/cache_base/base_repository.h"

#include <QtCore/QDebug>

namespace lirva::app::services::cache_base::detail {

void logRepositoryError(utils::Logger *logger, const QString &message) {
    if (logger != nullptr) {
        logger->e(message, {}, QStringLiteral("BaseRepository"));
    } else {
        qWarning().noquote() << "BaseRepository:" << message;
    }
}

// The key and map are taken by value, so they live as long as the coroutine; the cache and logger
// must outlive the write.
QCoro::Task<void> saveLogged(cache::DriftManager &cache, QString key, nlohmann::ordered_json map,
                             utils::Logger *logger) {
    try {
        auto write = cache.putItemAsync(std::move(key), std::move(map));
        co_await std::move(write);
    } catch (const std::exception &error) {
        logRepositoryError(logger, QString::fromUtf8(error.what()));
    }
}

} // namespace lirva::app::services::cache_base::detail
