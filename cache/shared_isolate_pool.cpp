/*
 * Shares open database connections between users and spreads them over a limited set of workers.
 * getExecutor joins the live entry of a key or posts a new open, waits for it, and wraps the
 * counted reference in a PooledConnection; giving back the last reference takes the entry out of
 * the map and posts the close to the same worker. The entries, their counts and the workers' loads
 * are changed without a lock, so these calls belong on one thread, the one that also runs
 * m_context's continuations.
 */
#include "cache/shared_isolate_pool.h"

#include "cache/cache_file_opener.h"
#include "cache/cache_logging.h"
#include "cache/sqlite_temp_directory.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFuture>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace lirva::cache {

PooledConnection::PooledConnection(SharedIsolatePool &pool, std::shared_ptr<ConnectionEntry> entry)
    : m_pool(pool), m_poolAlive(pool.m_alive), m_entry(std::move(entry)) {}

PooledConnection::~PooledConnection() {
    // The pool is touched only while its m_alive token exists, so a connection that outlives the
    // pool does not call into a destroyed object.
    if (!m_release && !m_poolAlive.expired()) {
        (void)m_pool.release(m_entry);
    }
}

QFuture<void> PooledConnection::close() {
    if (!m_release) {
        m_release = m_poolAlive.expired() ? QtFuture::makeReadyFuture() : m_pool.release(m_entry);
    }
    return *m_release;
}

SharedIsolatePool::SharedIsolatePool() = default;

SharedIsolatePool::~SharedIsolatePool() {
    // Workers drain their queues and close their connections on their own
    // threads before the bookkeeping goes away.
    m_workers.clear();
}

SharedIsolatePool &SharedIsolatePool::instance() {
    static SharedIsolatePool pool;
    return pool;
}

void SharedIsolatePool::setTemporaryDirectory(const QString &folder) {
    m_temporaryDirectory = folder;
}

int SharedIsolatePool::servedConnections(int workerNumber) const {
    for (const auto &worker : m_workers) {
        if (worker->number() == workerNumber) {
            return worker->servedConnections;
        }
    }
    return 0;
}

int SharedIsolatePool::referenceCount(const QString &key) const {
    const auto it = m_connections.find(key);
    return it == m_connections.end() ? -1 : it->second->referenceCount;
}

bool SharedIsolatePool::waitForWorkers(int timeoutMs) {
    // One deadline covers all workers: with 1000 ms, a first worker that takes 400 leaves about
    // 600 for the rest.
    const QDeadlineTimer deadline(timeoutMs);
    for (const auto &worker : m_workers) {
        if (!worker->waitUntilIdle(static_cast<int>(deadline.remainingTime()))) {
            return false;
        }
    }
    return true;
}

bool SharedIsolatePool::hasUnfinishedJobs() const {
    return std::any_of(m_workers.cbegin(), m_workers.cend(),
                       [](const auto &worker) { return worker->hasUnfinishedJobs(); });
}

DatabaseWorker *SharedIsolatePool::chooseWorker() {
    DatabaseWorker *pick = nullptr;
    for (const auto &worker : m_workers) {
        if (pick == nullptr || worker->servedConnections < pick->servedConnections) {
            pick = worker.get();
        }
    }
    const bool roomForAnother = static_cast<int>(m_workers.size()) < kMaxWorkers;
    // New workers are preferred to sharing until kMaxWorkers is reached. Loads of 1 and 0 pick the
    // idle second worker; 1 and 1 add a third if there is room, otherwise the first is shared,
    // because the strict comparison keeps the earliest on a tie.
    if (pick == nullptr || (pick->servedConnections >= 1 && roomForAnother)) {
        m_workers.push_back(
            std::make_unique<DatabaseWorker>(static_cast<int>(m_workers.size()) + 1));
        pick = m_workers.back().get();
    }
    ++pick->servedConnections;
    return pick;
}

std::shared_ptr<ConnectionEntry> SharedIsolatePool::findOrOpen(const QString &file,
                                                               const QString &key) {
    const auto it = m_connections.find(key);
    if (it != m_connections.end() && !it->second->closing) {
        return it->second;
    }
    if (!m_temporaryDirectory.isEmpty()) {
        (void)SqliteTempDirectory::setOnce(m_temporaryDirectory);
    }
    auto entry = std::make_shared<ConnectionEntry>();
    entry->key = key;
    entry->file = file;
    entry->worker = chooseWorker();
    DatabaseWorker *worker = entry->worker;
    entry->opened = worker->post(
        [worker, file, key]() { worker->adoptConnection(key, CacheFileOpener::open(file)); });
    // Stored before the open has finished, so a second request for the key waits on the same
    // future instead of opening the file again.
    m_connections[key] = entry; // replaces a closing entry of the same key
    return entry;
}

void SharedIsolatePool::forgetFailedOpen(const std::shared_ptr<ConnectionEntry> &entry) {
    // Each waiter of a failed open comes through here, but the worker's load may drop only once.
    if (entry->failureHandled) {
        return;
    }
    entry->failureHandled = true;
    --entry->worker->servedConnections;
    const auto it = m_connections.find(entry->key);
    // A newer entry may hold the key by now and must stay.
    if (it != m_connections.end() && it->second == entry) {
        m_connections.erase(it);
    }
}

QCoro::Task<std::unique_ptr<PooledConnection>> SharedIsolatePool::getExecutor(QString file,
                                                                              QString key) {
    // Waiters hold their reference while the open runs, so the entry cannot
    // start closing under them.
    std::shared_ptr<ConnectionEntry> entry = findOrOpen(file, key);
    ++entry->referenceCount;
    std::exception_ptr failure;
    try {
        co_await entry->opened;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        entry->referenceCount = std::max(0, entry->referenceCount - 1);
        if (!entry->failureHandled) {
            qCCritical(lcCache).noquote() << "Failed to create connection for" << key;
        }
        forgetFailedOpen(entry);
        std::rethrow_exception(failure);
    }
    // The new object takes over the reference counted above and gives it back on close or
    // destruction.
    co_return std::make_unique<PooledConnection>(*this, entry);
}

QFuture<void> SharedIsolatePool::release(const std::shared_ptr<ConnectionEntry> &entry) {
    if (entry->closing) {
        return entry->pendingClose ? *entry->pendingClose : QtFuture::makeReadyFuture();
    }
    entry->referenceCount = std::max(0, entry->referenceCount - 1);
    const auto it = m_connections.find(entry->key);
    if (entry->referenceCount == 0 && it != m_connections.end() && it->second == entry) {
        // Erased before the close is posted, so a later request for the key opens a new entry
        // instead of joining this one.
        m_connections.erase(it);
        return closeEntry(entry);
    }
    return QtFuture::makeReadyFuture();
}

QFuture<void> SharedIsolatePool::closeEntry(const std::shared_ptr<ConnectionEntry> &entry) {
    if (entry->pendingClose) {
        return *entry->pendingClose;
    }
    entry->closing = true;
    entry->referenceCount = 0;
    DatabaseWorker *worker = entry->worker;
    // The load drops only after the connection is gone, in m_context's thread, and the returned
    // future finishes after that.
    QFuture<void> done = worker->post([worker, key = entry->key]() { worker->dropConnection(key); })
                             .then(&m_context, [worker]() { --worker->servedConnections; });
    entry->pendingClose = done;
    return done;
}

} // namespace lirva::cache
