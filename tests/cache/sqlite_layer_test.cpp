/*
 * Exercises the thin layer over SQLite: prepared and cached statements, scoped transactions,
 * errors and the count of open connections. Each fixture test gets a new database file with one
 * table, t, and most judge the outcome by its row count.
 */
#include "cache/scoped_transaction.h"
#include "cache/sqlite_connection.h"
#include "cache/sqlite_error.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace lirva::cache {
namespace {

class SqliteLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_db = SqliteConnection::open(m_dir.filePath(QStringLiteral("t.sqlite")));
        m_db->exec("CREATE TABLE t (k TEXT PRIMARY KEY, v TEXT)");
    }

    std::int64_t count() { return m_db->queryInt("SELECT count(*) FROM t"); }

    QTemporaryDir m_dir;
    // Declared after the folder, so the connection closes before the folder is removed.
    std::unique_ptr<SqliteConnection> m_db;
};

TEST_F(SqliteLayerTest, BoundTextIsStoredLiterallyNeverAsSql) {
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
    auto insert = m_db->prepare("INSERT INTO t (k, v) VALUES (?1, ?2)");
    insert.bind(1, hostile).bind(2, QStringLiteral("ünïcödé ✓"));
    insert.execute();

    auto select = m_db->prepare("SELECT v FROM t WHERE k = ?1");
    select.bind(1, hostile);
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.text(0), QStringLiteral("ünïcödé ✓"));
    // Counting needs table t, so this also shows that the DROP text never ran.
    EXPECT_EQ(count(), 1);
}

TEST_F(SqliteLayerTest, TransactionWithoutCommitRollsBack) {
    {
        ScopedTransaction transaction(*m_db);
        m_db->exec("INSERT INTO t VALUES ('a', '1')");
    }
    EXPECT_EQ(count(), 0);
    {
        ScopedTransaction transaction(*m_db);
        m_db->exec("INSERT INTO t VALUES ('a', '1')");
        transaction.commit();
    }
    EXPECT_EQ(count(), 1);
}

TEST_F(SqliteLayerTest, ThrowingStatementInsideTransactionLeavesDatabaseUnchanged) {
    try {
        ScopedTransaction transaction(*m_db);
        m_db->exec("INSERT INTO t VALUES ('a', '1')");
        // SQLite undoes only the failing statement here; the first row goes because unwinding
        // destroys the transaction before the handler runs.
        m_db->exec("INSERT INTO t VALUES ('a', '2')"); // primary key conflict
        transaction.commit();
        FAIL() << "expected a constraint error";
    } catch (const SqliteError &error) {
        // Extended codes keep the primary one in their low byte: SQLITE_CONSTRAINT_PRIMARYKEY is
        // 1555, and 1555 & 255 is 19, SQLITE_CONSTRAINT.
        EXPECT_EQ(error.primaryCode(), SQLITE_CONSTRAINT);
    }
    EXPECT_EQ(count(), 0);
}

TEST_F(SqliteLayerTest, CachedStatementIsResetBetweenLeases) {
    for (int i = 0; i < 3; ++i) {
        // The lease ends with each pass. SQLite refuses to bind to a statement that was stepped
        // and not reset, so passes two and three depend on that reset.
        auto insert = m_db->cached("INSERT INTO t (k, v) VALUES (?1, ?2)");
        insert->bind(1, QString::number(i)).bind(2, QStringLiteral("v"));
        insert->execute();
    }
    EXPECT_EQ(count(), 3);
}

TEST_F(SqliteLayerTest, BadSqlRaisesWithMessage) {
    EXPECT_THROW((void)m_db->prepare("SELEC nothing"), SqliteError);
}

TEST(SqliteConnectionTest, CountsOpenConnections) {
    QTemporaryDir dir;
    // Compared with a starting value, because the counter covers the whole process.
    const int before = SqliteConnection::openConnectionCount();
    {
        auto db = SqliteConnection::open(dir.filePath(QStringLiteral("a.sqlite")));
        EXPECT_EQ(SqliteConnection::openConnectionCount(), before + 1);
    }
    EXPECT_EQ(SqliteConnection::openConnectionCount(), before);
}

} // namespace
} // namespace lirva::cache
