#include "cache/cache_database.h"

#include <QtCore/QDir>

namespace lirva::cache {

CacheDatabase::CacheDatabase(QString name, QString dataFolder, SharedIsolatePool &pool)
    : m_name(std::move(name)), m_dataFolder(std::move(dataFolder)), m_pool(pool) {}

CacheDatabase::~CacheDatabase() = default;  // the connection releases its reference

QString CacheDatabase::filePath() const {
    return QDir(m_dataFolder).absoluteFilePath(m_name + QStringLiteral(".sqlite"));
}

QCoro::Task<PooledConnection *> CacheDatabase::connectionAsync() {
    if (m_connection) {
        co_return m_connection.get();
    }
    if (m_opening) {
        // Another statement started the open: share it.
        const utils::SharedCompletion<bool> opening = *m_opening;
        co_await opening.waitAsync();
        if (m_connection) {
            co_return m_connection.get();
        }
        co_return co_await connectionAsync();  // closed meanwhile: open afresh
    }
    utils::SharedCompletion<bool> opening;
    m_opening = opening;
    std::exception_ptr failure;
    try {
        m_connection = co_await m_pool.getExecutor(filePath(), connectionKey());
    } catch (...) {
        failure = std::current_exception();
    }
    m_opening.reset();
    if (failure) {
        opening.fail(failure);
        std::rethrow_exception(failure);
    }
    opening.complete(true);
    co_return m_connection.get();
}

QCoro::Task<void> CacheDatabase::close() {
    if (m_opening) {
        const utils::SharedCompletion<bool> opening = *m_opening;
        try {
            co_await opening.waitAsync();
        } catch (...) {
            co_return;  // never opened: nothing to release
        }
    }
    if (!m_connection) {
        co_return;
    }
    std::unique_ptr<PooledConnection> connection = std::move(m_connection);
    co_await connection->close();
}

}  // namespace lirva::cache
