#pragma once

#include "cache/database_worker.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace lirva::cache {

class SharedIsolatePool;

// Pool bookkeeping of one open database file; lives on the UI loop.
struct ConnectionEntry {
    QString key;
    QString file;
    DatabaseWorker *worker = nullptr;
    int referenceCount = 0;
    bool closing = false;
    bool failureHandled = false;
    QFuture<void> opened;
    std::optional<QFuture<void>> pendingClose;
};

// One user's reference to a pooled connection. Statements run as jobs on the
// worker that owns the connection; the jobs of one connection run one at a
// time, so a job is also the unit of atomicity. Release with close() (or by
// destruction); the connection closes when its last reference goes.
class PooledConnection {
public:
    PooledConnection(SharedIsolatePool &pool, std::shared_ptr<ConnectionEntry> entry);
    ~PooledConnection();
    PooledConnection(const PooledConnection &) = delete;
    PooledConnection &operator=(const PooledConnection &) = delete;

    // Runs `job(SqliteConnection &)` on the worker.
    template <typename F>
    auto run(F job) -> QFuture<std::invoke_result_t<F, SqliteConnection &>> {
        if (m_release) {
            throw std::logic_error("pooled connection used after close");
        }
        DatabaseWorker *worker = m_entry->worker;
        return worker->post([worker, key = m_entry->key, job = std::move(job)]() mutable {
            return job(worker->connection(key));
        });
    }

    // Releases this reference once; later calls answer the same future.
    QFuture<void> close();

    [[nodiscard]] const QString &key() const noexcept { return m_entry->key; }
    [[nodiscard]] int workerNumber() const noexcept { return m_entry->worker->number(); }

private:
    SharedIsolatePool &m_pool;
    std::weak_ptr<const int> m_poolAlive;
    std::shared_ptr<ConnectionEntry> m_entry;
    std::optional<QFuture<void>> m_release;
};

} // namespace lirva::cache
