#include "cache/cache_database.h"

#include <QtCore/QDir>

namespace lirva::cache {

CacheDatabase::CacheDatabase(QString name, QString dataFolder, SharedIsolatePool &pool)
    : m_name(std::move(name)), m_dataFolder(std::move(dataFolder)), m_pool(pool) {}

CacheDatabase::~CacheDatabase() = default; // the connection releases its reference

QString CacheDatabase::filePath() const {
    return QDir(m_dataFolder).absoluteFilePath(m_name + QStringLiteral(".sqlite"));
}

QCoro::Task<PooledConnection *> CacheDatabase::connectionAsync() {
    // Every statement that arrives before the open finishes waits on the same
    // completion, the first one included, so statements reach the worker in
    // the order they were issued.
    for (;;) {
        if (m_connection) {
            co_return m_connection.get();
        }
        utils::SharedCompletion<bool> opening;
        if (m_opening) {
            opening = *m_opening;
        } else {
            m_opening = opening;
            auto open = openAsync(opening);
            Q_UNUSED(open); // runs detached; reports through the completion
        }
        auto wait = opening.waitAsync();
        co_await std::move(wait); // rethrows a failed open; the next call retries
    }
}

QCoro::Task<void> CacheDatabase::openAsync(utils::SharedCompletion<bool> opening) {
    std::exception_ptr failure;
    try {
        auto executor = m_pool.getExecutor(filePath(), connectionKey());
        m_connection = co_await std::move(executor);
    } catch (...) {
        failure = std::current_exception();
    }
    m_opening.reset();
    if (failure) {
        opening.fail(failure);
    } else {
        opening.complete(true);
    }
}

QCoro::Task<void> CacheDatabase::close() {
    if (m_opening) {
        const utils::SharedCompletion<bool> opening = *m_opening;
        try {
            co_await opening.waitAsync();
        } catch (...) {
            co_return; // never opened: nothing to release
        }
    }
    if (!m_connection) {
        co_return;
    }
    std::unique_ptr<PooledConnection> connection = std::move(m_connection);
    co_await connection->close();
}

} // namespace lirva::cache
