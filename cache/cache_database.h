#pragma once

#include "cache/pooled_connection.h"
#include "cache/shared_isolate_pool.h"

#include "utils/future_result.h"
#include "utils/shared_completion.h"

#include <QtCore/QString>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <type_traits>

namespace lirva::cache {

// One cache database file "<name>.sqlite" in a data folder, with the tables
// "cache" and "cache_time". Nothing touches the disk until the first
// statement; the connection comes from the shared worker pool.
//
// A failed open is not remembered: the next statement tries again, so a
// folder that was briefly unavailable does not break the feature for the rest
// of the process. Destroy a database only when none of its operations is in
// flight.
class CacheDatabase {
public:
    CacheDatabase(QString name, QString dataFolder,
                  SharedIsolatePool &pool = SharedIsolatePool::instance());
    virtual ~CacheDatabase();
    CacheDatabase(const CacheDatabase &) = delete;
    CacheDatabase &operator=(const CacheDatabase &) = delete;

    [[nodiscard]] const QString &name() const noexcept { return m_name; }
    [[nodiscard]] QString filePath() const;
    // The pool key: the absolute file path, so two folders never share a
    // connection by accident.
    [[nodiscard]] QString connectionKey() const { return filePath(); }
    [[nodiscard]] bool isOpen() const noexcept { return m_connection != nullptr; }

    // Runs `job(SqliteConnection &)` on the connection's worker and awaits
    // its result. One job runs alone on its connection.
    template <typename F>
    QCoro::Task<std::invoke_result_t<F, SqliteConnection &>> run(F job) {
        // Not a coroutine itself: the closure reaches the coroutine behind a
        // shared_ptr, so it is never a coroutine parameter.
        return runShared<std::invoke_result_t<F, SqliteConnection &>>(
            std::make_shared<F>(std::move(job)));
    }

    // Waits for an open in progress, then releases the connection reference.
    QCoro::Task<void> close();

private:
    template <typename R, typename F>
    QCoro::Task<R> runShared(std::shared_ptr<F> job) {
        PooledConnection *connection = co_await connectionAsync();
        // g++ 12 destroys a capturing lambda twice when it appears in the same
        // expression as co_await: build the future first.
        auto future = connection->run([job](SqliteConnection &c) { return (*job)(c); });
        // The result is moved out, not copied on the awaiting (UI) thread.
        co_return co_await utils::takeFutureResult(std::move(future));
    }

    QCoro::Task<PooledConnection *> connectionAsync();
    QCoro::Task<void> openAsync(utils::SharedCompletion<bool> opening);

    QString m_name;
    QString m_dataFolder;
    SharedIsolatePool &m_pool;
    std::unique_ptr<PooledConnection> m_connection;
    std::optional<utils::SharedCompletion<bool>> m_opening;
};

} // namespace lirva::cache
