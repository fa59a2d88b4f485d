/*
 * Runs posted jobs one after another on a thread of its own. enqueue() queues a job and wakes
 * run(), which takes it out, runs it with the mutex released and then counts it as finished. The
 * mutex guards the queue, the stop flag and the count. The connection map has no lock, so it may
 * be touched only on the worker thread.
 */
#include "cache/database_worker.h"

#include <chrono>
#include <stdexcept>

namespace lirva::cache {

DatabaseWorker::DatabaseWorker(int number) : m_number(number) {
    setObjectName(QStringLiteral("Lirva Drift worker %1").arg(number));
    start();
}

DatabaseWorker::~DatabaseWorker() {
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex, so the wake-up cannot fall between run()'s check of the flag and
        // its sleep.
        m_stopping = true;
    }
    m_wake.notify_one();
    // The members must stay alive until run() has returned.
    wait();
}

void DatabaseWorker::enqueue(std::function<void()> job) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping) {
            throw std::runtime_error("Drift background worker exited unexpectedly");
        }
        m_jobs.push_back(std::move(job));
        // Counted under the same lock as the push, so waitUntilIdle() cannot miss a queued job.
        ++m_unfinished;
    }
    m_wake.notify_one();
}

void DatabaseWorker::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) {
                break; // stopping and drained
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
        {
            const std::lock_guard lock(m_mutex);
            --m_unfinished;
        }
        m_idle.notify_all();
    }
    // Connections close on the thread that used them.
    m_connections.clear();
}

// A job must not call this: it is itself counted as unfinished, so the wait would last until the
// timeout.
bool DatabaseWorker::waitUntilIdle(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_unfinished == 0; });
}

bool DatabaseWorker::hasUnfinishedJobs() {
    const std::lock_guard lock(m_mutex);
    return m_unfinished > 0;
}

SqliteConnection &DatabaseWorker::connection(const QString &key) {
    const auto it = m_connections.find(key);
    if (it == m_connections.end()) {
        throw std::logic_error("database connection is closed: " + key.toStdString());
    }
    // The reference holds until the key is dropped or adopted again.
    return *it->second;
}

void DatabaseWorker::adoptConnection(const QString &key,
                                     std::unique_ptr<SqliteConnection> connection) {
    m_connections[key] = std::move(connection);
}

void DatabaseWorker::dropConnection(const QString &key) {
    m_connections.erase(key);
}

} // namespace lirva::cache
