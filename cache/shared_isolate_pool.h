#pragma once

#include "cache/database_worker.h"
#include "cache/pooled_connection.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace lirva::cache {

// At most two worker threads serve every cache database of the process. One
// file opened by several users shares one connection, counted by reference.
// All bookkeeping happens on the UI loop; only jobs cross to the workers.
class SharedIsolatePool {
public:
    static constexpr int kMaxWorkers = 2;

    SharedIsolatePool();
    ~SharedIsolatePool();
    SharedIsolatePool(const SharedIsolatePool &) = delete;
    SharedIsolatePool &operator=(const SharedIsolatePool &) = delete;

    // The process-wide pool.
    static SharedIsolatePool &instance();

    // SQLite's temporary folder, applied once before this pool opens its first
    // connection (see SqliteTempDirectory).
    void setTemporaryDirectory(const QString &folder);

    // A new reference to the connection of `key` for the database `file`,
    // opened on first use. Concurrent callers share one open; a failed open
    // leaves nothing behind, so the next call tries again.
    [[nodiscard]] QCoro::Task<std::unique_ptr<PooledConnection>> getExecutor(QString file,
                                                                             QString key);

    // Introspection for diagnostics and tests.
    [[nodiscard]] int workerCount() const { return static_cast<int>(m_workers.size()); }
    [[nodiscard]] int servedConnections(int workerNumber) const;
    // -1 when the key has no live connection.
    [[nodiscard]] int referenceCount(const QString &key) const;
    // Blocks until every worker has run every job posted to it so far, or
    // `timeoutMs` has passed (false then). For tests on a virtual clock.
    bool waitForWorkers(int timeoutMs);
    // Whether some worker has a job posted and not yet run to its end.
    [[nodiscard]] bool hasUnfinishedJobs() const;

private:
    friend class PooledConnection;

    std::shared_ptr<ConnectionEntry> findOrOpen(const QString &file, const QString &key);
    DatabaseWorker *chooseWorker();
    QFuture<void> release(const std::shared_ptr<ConnectionEntry> &entry);
    QFuture<void> closeEntry(const std::shared_ptr<ConnectionEntry> &entry);
    void forgetFailedOpen(const std::shared_ptr<ConnectionEntry> &entry);

    std::shared_ptr<const int> m_alive = std::make_shared<const int>(0);
    QObject m_context; // continuations of worker futures run on its thread
    QString m_temporaryDirectory;
    std::unordered_map<QString, std::shared_ptr<ConnectionEntry>> m_connections;
    std::vector<std::unique_ptr<DatabaseWorker>> m_workers;
};

} // namespace lirva::cache
