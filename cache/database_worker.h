#pragma once

#include "cache/sqlite_connection.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>

namespace lirva::cache {

// A background thread that owns SQLite connections and runs jobs on them one
// at a time, in the order they were posted. Results come back as QFuture,
// which the UI loop co_awaits. Connections never leave this thread.
class DatabaseWorker final : public QThread {
    Q_OBJECT

public:
    explicit DatabaseWorker(int number);
    // Runs the jobs already queued, then stops.
    ~DatabaseWorker() override;

    [[nodiscard]] int number() const noexcept { return m_number; }

    // Posts `job` and returns its result as a future. The job runs on the
    // worker thread; an exception it throws is rethrown where the future is
    // awaited.
    template <typename F>
    auto post(F job) -> QFuture<std::invoke_result_t<F>> {
        using R = std::invoke_result_t<F>;
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        enqueue([promise, job = std::move(job)]() mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    job();
                } else {
                    promise->addResult(job());
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Worker-thread side: the connections this worker owns, by key.
    // Only call from inside a posted job.
    [[nodiscard]] SqliteConnection &connection(const QString &key);
    void adoptConnection(const QString &key, std::unique_ptr<SqliteConnection> connection);
    void dropConnection(const QString &key);

    // UI-loop bookkeeping: connections this worker serves or is opening.
    int servedConnections = 0;

    // Blocks until every job posted so far has run (the futures of those
    // jobs have reported, so their continuations are queued on the loops
    // that await them), or `timeoutMs` has passed; false then. For tests that
    // drive a virtual clock: time must not move while a job is still running.
    bool waitUntilIdle(int timeoutMs);
    // Whether a job posted so far has not run to its end yet.
    [[nodiscard]] bool hasUnfinishedJobs();

protected:
    void run() override;

private:
    void enqueue(std::function<void()> job);

    int m_number;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    // Jobs posted and not yet run to their end.
    int m_unfinished = 0;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::unordered_map<QString, std::unique_ptr<SqliteConnection>> m_connections;
};

} // namespace lirva::cache
