/*
 * Checks how connections to SQLite files are shared, counted and given back, and how the
 * process-wide temporary folder is fixed. Requests go to a pool that counts references per key and
 * spreads connections over workers; CacheDatabase sits on top and asks for its connection when its
 * first statement runs. runTask drives a coroutine to its end, so test bodies read in sequence,
 * and work overlaps only where a task is started first and awaited later. Both fixtures build a
 * new folder and pool for each test, so worker numbers and counts start afresh.
 */
#include "cache/cache_database.h"
#include "cache/shared_isolate_pool.h"
#include "cache/sqlite_temp_directory.h"

#include "tests/support/run_task.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

namespace lirva::cache {
namespace {

using test::runTask;

class SharedIsolatePoolTest : public ::testing::Test {
protected:
    QString file(const QString &name) const {
        return m_dir.filePath(name + QStringLiteral(".sqlite"));
    }

    // The path is passed for both arguments, so tests can use that same path as the key for
    // referenceCount.
    std::unique_ptr<PooledConnection> get(const QString &name) {
        return runTask(m_pool.getExecutor(file(name), file(name)));
    }

    // Declared before the pool and therefore destroyed after it, so the folder outlasts the pool
    // that works in it.
    QTemporaryDir m_dir;
    SharedIsolatePool m_pool;
};

TEST_F(SharedIsolatePoolTest, SpreadsFilesOverTwoWorkersLeastLoadedFirst) {
    // Load on workers 1/2 goes 1/0 after a, 1/1 after b, 2/1 after c, where the tie falls to
    // worker 1, and 2/2 after d.
    auto a = get(QStringLiteral("a"));
    auto b = get(QStringLiteral("b"));
    auto c = get(QStringLiteral("c"));
    auto d = get(QStringLiteral("d"));
    EXPECT_EQ(a->workerNumber(), 1);
    EXPECT_EQ(b->workerNumber(), 2);
    EXPECT_EQ(c->workerNumber(), 1);
    EXPECT_EQ(d->workerNumber(), 2);
    EXPECT_EQ(m_pool.workerCount(), 2);
    EXPECT_EQ(m_pool.servedConnections(1), 2);
    EXPECT_EQ(m_pool.servedConnections(2), 2);
}

TEST_F(SharedIsolatePoolTest, ConcurrentOpensOfOneFileShareOneConnection) {
    const QString key = file(QStringLiteral("authLirva"));
    // Pool and key arrive as parameters because a coroutine frame keeps its parameters, whereas
    // captures would stay in the lambda object.
    auto both = [](SharedIsolatePool &pool, QString key)
        -> QCoro::Task<
            std::pair<std::unique_ptr<PooledConnection>, std::unique_ptr<PooledConnection>>> {
        // A QCoro task starts running when it is called, so awaiting this one before the next call
        // would turn the overlap into two separate requests.
        auto first = pool.getExecutor(key, key); // both start before either finishes
        auto second = pool.getExecutor(key, key);
        auto a = co_await std::move(first);
        auto b = co_await std::move(second);
        co_return std::make_pair(std::move(a), std::move(b));
    };
    auto [one, two] = runTask(both(m_pool, key));
    // Two handles count as two references, yet the worker serves a single connection.
    EXPECT_EQ(m_pool.referenceCount(key), 2);
    EXPECT_EQ(m_pool.servedConnections(1), 1);
    EXPECT_EQ(m_pool.workerCount(), 1);

    runTask([](PooledConnection &c) -> QCoro::Task<void> { co_await c.close(); }(*one));
    EXPECT_EQ(m_pool.referenceCount(key), 1);
    runTask([](PooledConnection &c) -> QCoro::Task<void> {
        co_await c.close();
    }(*one)); // second close: no-op
    EXPECT_EQ(m_pool.referenceCount(key), 1);
    EXPECT_EQ(m_pool.servedConnections(1), 1);

    runTask([](PooledConnection &c) -> QCoro::Task<void> { co_await c.close(); }(*two));
    // The last close removes the entry, which reads as -1 rather than 0, and takes the load off
    // the worker.
    EXPECT_EQ(m_pool.referenceCount(key), -1);
    EXPECT_EQ(m_pool.servedConnections(1), 0);
}

TEST_F(SharedIsolatePoolTest, RequestWhileClosingOpensAFreshConnection) {
    const QString key = file(QStringLiteral("x"));
    auto first = get(QStringLiteral("x"));
    const QFuture<void> closing = first->close(); // not awaited yet
    auto second = get(QStringLiteral("x"));
    // A count of 1, not 2, shows that the new request did not join the connection being closed.
    EXPECT_EQ(m_pool.referenceCount(key), 1);
    // The old close has to finish before the query, so that the query also proves it left the new
    // connection usable.
    runTask([](QFuture<void> f) -> QCoro::Task<void> { co_await f; }(closing));
    const int answer = runTask([](PooledConnection &c) -> QCoro::Task<int> {
        co_return co_await c.run(
            [](SqliteConnection &db) { return static_cast<int>(db.queryInt("SELECT 42")); });
    }(*second));
    EXPECT_EQ(answer, 42);
}

TEST_F(SharedIsolatePoolTest, FailedOpenLeavesNothingBehindAndIsRetried) {
    // A plain file named data sits where the path needs a folder, which makes the open fail.
    QFile blocker(m_dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = m_dir.filePath(QStringLiteral("data/song.sqlite"));

    EXPECT_ANY_THROW(runTask(m_pool.getExecutor(path, path)));
    EXPECT_EQ(m_pool.referenceCount(path), -1);
    EXPECT_EQ(m_pool.servedConnections(1), 0);

    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    // No folder is made here, so the retry succeeds only because opening creates the missing data
    // folder.
    auto connection = runTask(m_pool.getExecutor(path, path));
    EXPECT_EQ(m_pool.referenceCount(path), 1);
}

class CacheDatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    SharedIsolatePool m_pool;
};

TEST_F(CacheDatabaseTest, NothingTouchesTheDiskBeforeTheFirstStatement) {
    CacheDatabase database(QStringLiteral("album"), m_dir.path(), m_pool);
    EXPECT_FALSE(QFile::exists(database.filePath()));
    EXPECT_EQ(m_pool.workerCount(), 0);

    // The cache table can be queried at once because opening sets it up; a new file has 0 rows in
    // it.
    const auto tables = runTask(
        database.run([](SqliteConnection &c) { return c.queryInt("SELECT count(*) FROM cache"); }));
    EXPECT_EQ(tables, 0);
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("album.sqlite"))));
}

TEST_F(CacheDatabaseTest, ConcurrentFirstStatementsOpenOnce) {
    CacheDatabase database(QStringLiteral("album"), m_dir.path(), m_pool);
    auto twoAtOnce = [](CacheDatabase &db) -> QCoro::Task<void> {
        auto first =
            db.run([](SqliteConnection &c) { c.exec("INSERT INTO cache VALUES ('a', '1')"); });
        auto second =
            db.run([](SqliteConnection &c) { c.exec("INSERT INTO cache VALUES ('b', '2')"); });
        co_await std::move(first);
        co_await std::move(second);
    };
    runTask(twoAtOnce(database));
    // The object holds one reference however many statements it runs, so a second open would show
    // up here as 2.
    EXPECT_EQ(m_pool.referenceCount(database.connectionKey()), 1);
}

TEST_F(CacheDatabaseTest, TwoObjectsOfOneNameShareTheConnection) {
    CacheDatabase one(QStringLiteral("authLirva"), m_dir.path(), m_pool);
    CacheDatabase two(QStringLiteral("authLirva"), m_dir.path(), m_pool);
    // Both objects must run a statement before the count is checked, since neither takes its
    // reference until then.
    runTask(
        one.run([](SqliteConnection &c) { c.exec("INSERT INTO cache VALUES ('token', 't')"); }));
    const QString seen = runTask(
        two.run([](SqliteConnection &c) { return c.queryText("SELECT value FROM cache"); }));
    EXPECT_EQ(seen, QStringLiteral("t"));
    // Reading the row back would also work over two connections to one file; the count of 2 under
    // one key is what proves sharing.
    EXPECT_EQ(m_pool.referenceCount(one.connectionKey()), 2);
    runTask(two.close());
    EXPECT_EQ(m_pool.referenceCount(one.connectionKey()), 1);
}

TEST_F(CacheDatabaseTest, FailedOpenIsRetriedOnTheNextUse) {
    const QString folder = m_dir.filePath(QStringLiteral("data"));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CacheDatabase database(QStringLiteral("settings"), folder, m_pool);
    auto probe = [&database]() {
        return runTask(database.run([](SqliteConnection &c) { return c.queryInt("SELECT 7"); }));
    };

    EXPECT_ANY_THROW(probe());
    // Failing twice shows that the first error does not block a further attempt by the same
    // object.
    EXPECT_ANY_THROW(probe());
    ASSERT_TRUE(QFile::remove(folder));
    EXPECT_EQ(probe(), 7);
}

TEST_F(CacheDatabaseTest, ClosedDatabaseReleasesItsReference) {
    CacheDatabase database(QStringLiteral("genres"), m_dir.path(), m_pool);
    // Opens the connection; without a statement there would be no reference for close to give
    // back.
    runTask(database.run([](SqliteConnection &c) { c.exec("SELECT 1"); }));
    runTask(database.close());
    EXPECT_EQ(m_pool.referenceCount(database.connectionKey()), -1);
    EXPECT_EQ(m_pool.servedConnections(1), 0);
}

TEST(SqliteTempDirectoryTest, IsSetOnceAndNeverChangedLater) {
    QTemporaryDir dir;
    // Another test may have set it already; either way a second, different
    // folder is refused and the first stays.
    const QString before = SqliteTempDirectory::current();
    // If a folder is already set, it becomes the wanted one, so the checks after the branch hold
    // in either case.
    const QString wanted = before.isEmpty() ? dir.filePath(QStringLiteral("tmp")) : before;
    if (before.isEmpty()) {
        ASSERT_EQ(SqliteConnection::openConnectionCount(), 0);
        {
            // The inner scope closes this connection before the next setOnce, which would
            // otherwise be refused too.
            auto open = SqliteConnection::open(dir.filePath(QStringLiteral("x.sqlite")));
            EXPECT_FALSE(SqliteTempDirectory::setOnce(wanted)); // never while a connection is open
        }
        EXPECT_TRUE(SqliteTempDirectory::setOnce(wanted));
    }
    // Repeating the folder already in force counts as success.
    EXPECT_TRUE(SqliteTempDirectory::setOnce(wanted));
    EXPECT_FALSE(SqliteTempDirectory::setOnce(dir.filePath(QStringLiteral("other"))));
    EXPECT_EQ(SqliteTempDirectory::current(), QDir(wanted).absolutePath());
}

} // namespace
} // namespace lirva::cache
