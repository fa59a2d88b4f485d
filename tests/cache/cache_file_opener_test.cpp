#include "cache/cache_file_opener.h"
#include "cache/sqlite_connection.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace lirva::cache {
namespace {

class CacheFileOpenerTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("album.sqlite")); }

    // Reads the folder anew on each call, so it shows what the latest open left behind.
    QStringList asideFiles() const {
        return QDir(m_dir.path())
            .entryList({QStringLiteral("album.sqlite.corrupt-*")}, QDir::Files);
    }

    // Leaves the row 'k' behind, which later checks read back or count.
    static void expectUsable(SqliteConnection &connection) {
        connection.exec("INSERT INTO cache(key, value) VALUES ('k', 'v')");
        connection.exec("INSERT INTO cache_time(key, expire_at) VALUES ('k', NULL)");
        EXPECT_EQ(connection.queryText("SELECT value FROM cache WHERE key = 'k'"),
                  QStringLiteral("v"));
    }

    QTemporaryDir m_dir;
};

TEST_F(CacheFileOpenerTest, FreshFileGetsBothTablesVersionOneAndWal) {
    auto connection = CacheFileOpener::open(path());
    EXPECT_EQ(connection->queryInt("PRAGMA user_version;"), 1);
    EXPECT_EQ(connection->queryText("PRAGMA journal_mode;"), QStringLiteral("wal"));
    EXPECT_EQ(connection->queryInt("PRAGMA synchronous;"), 1); // NORMAL
    // In milliseconds: a locked database is waited for up to 30 seconds.
    EXPECT_EQ(connection->queryInt("PRAGMA busy_timeout;"), 30000);
    EXPECT_EQ(connection->queryInt("PRAGMA temp_store;"), 2); // MEMORY
    // A negative size is in KiB rather than pages, so this is about 2 MB whatever the page size.
    EXPECT_EQ(connection->queryInt("PRAGMA cache_size;"), -2000);
    // 64 MiB, as 64 * 1024 * 1024.
    EXPECT_EQ(connection->queryInt("PRAGMA journal_size_limit;"), 67108864);
    // Ordered by rowid, the names come in the order the tables were made, and the exact match also
    // rules out further tables.
    EXPECT_EQ(
        connection->queryText("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                              "WHERE type = 'table' ORDER BY rowid)"),
        QStringLiteral("cache,cache_time"));
    expectUsable(*connection);
}

TEST_F(CacheFileOpenerTest, CreatesMissingDataFolder) {
    // SQLite makes the file but not its folders, so the opener has to create a/b/c first.
    const QString nested = m_dir.filePath(QStringLiteral("a/b/c/song.sqlite"));
    auto connection = CacheFileOpener::open(nested);
    EXPECT_TRUE(QFile::exists(nested));
}

struct VersionCase {
    const char *name;
    int storedVersion;
};

class CacheFileOpenerVersionTest
    : public CacheFileOpenerTest
    , public ::testing::WithParamInterface<VersionCase> {};

TEST_P(CacheFileOpenerVersionTest, OtherVersionsOpenKeepDataAndCarryOne) {
    {
        auto connection = CacheFileOpener::open(path());
        connection->exec("INSERT INTO cache(key, value) VALUES ('kept', 'yes')");
        // Stores a version the opener did not write, such as 7 or -3. The next open must set it
        // back to 1 without dropping the row.
        connection->exec(
            ("PRAGMA user_version = " + std::to_string(GetParam().storedVersion) + ";").c_str());
    }
    auto connection = CacheFileOpener::open(path());
    EXPECT_EQ(connection->queryInt("PRAGMA user_version;"), 1);
    EXPECT_EQ(connection->queryText("SELECT value FROM cache WHERE key = 'kept'"),
              QStringLiteral("yes"));
}

INSTANTIATE_TEST_SUITE_P(Versions, CacheFileOpenerVersionTest,
                         ::testing::Values(VersionCase{"higher", 7}, VersionCase{"negative", -3},
                                           VersionCase{"current", 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CacheFileOpenerTest, FileThatIsNotADatabaseIsMovedAsideAndRecreated) {
    QFile garbage(path());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // Has no SQLite header, so the file can't be read as a database at all.
    garbage.write(QByteArray(8192, 'x'));
    garbage.close();

    auto connection = CacheFileOpener::open(path());
    expectUsable(*connection);
    ASSERT_EQ(asideFiles().size(), 1);
    QFile aside(m_dir.filePath(asideFiles().first()));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray(8192, 'x')); // kept for inspection
}

TEST_F(CacheFileOpenerTest, DatabaseFailingIntegrityCheckIsMovedAsideAndRecreated) {
    {
        auto connection = CacheFileOpener::open(path());
        // Leaves WAL mode so that the rows land in the main file, where the damage is done, and
        // not in a side file.
        connection->exec("PRAGMA journal_mode = DELETE;");
        connection->exec("BEGIN");
        // 400 values of 200 characters are 80000 bytes, well past the 16384 the size check below
        // asks for.
        for (int i = 0; i < 400; ++i) {
            connection->exec(("INSERT INTO cache(key, value) VALUES ('k" + std::to_string(i) +
                              "', '" + std::string(200, 'v') + "')")
                                 .c_str());
        }
        connection->exec("COMMIT");
    }
    // Scribble over the pages after the header: a valid header, broken b-trees.
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GT(file.size(), 4096 * 4);
    // Overwrites bytes 8192 to 16383, the third and fourth page at 4096 bytes each. The first page
    // stays whole, so the file still looks like a database and only a deeper check can tell.
    file.seek(4096 * 2);
    file.write(QByteArray(4096 * 2, '\x5a'));
    file.close();

    auto connection = CacheFileOpener::open(path());
    expectUsable(*connection);
    // Only the row from `expectUsable` is there: the 400 old ones went with the file set aside.
    EXPECT_EQ(connection->queryInt("SELECT count(*) FROM cache"), 1);
    EXPECT_EQ(asideFiles().size(), 1);
}

TEST_F(CacheFileOpenerTest, HealthyDatabaseIsNeverMovedAside) {
    (void)CacheFileOpener::open(path());
    (void)CacheFileOpener::open(path());
    EXPECT_TRUE(asideFiles().isEmpty());
}

// The mode bits of a file, as `ls` shows them in octal.
int cacheFileMode(const QString &path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        // Equals no real mode, so a missing file fails the comparison in the test.
        return -1;
    }
    // Drops the file type and keeps the permission, setuid, setgid and sticky bits.
    return static_cast<int>(info.st_mode & 07777);
}

// A umask that lets everyone read, as many desktops have, for the scope.
class CacheReadableUmask {
public:
    // `umask` returns the mask it replaces. Under 022 new files would usually get 0644 and folders
    // 0755, so 0600 and 0700 can't come about by chance.
    CacheReadableUmask() : m_previous(::umask(022)) {}
    // The mask belongs to the whole process, so it must be put back for the tests that follow.
    ~CacheReadableUmask() { ::umask(m_previous); }
    CacheReadableUmask(const CacheReadableUmask &) = delete;
    CacheReadableUmask &operator=(const CacheReadableUmask &) = delete;

private:
    mode_t m_previous;
};

// The databases hold account data: their folder and files are their
// owner's alone, whatever the umask.
TEST_F(CacheFileOpenerTest, ANewDatabaseAndItsSideFilesAreTheOwnersAlone) {
    const CacheReadableUmask umask;
    const QString file = m_dir.filePath(QStringLiteral("data/authLirva.sqlite"));
    auto connection = CacheFileOpener::open(file);
    // Writing before the modes are read makes sure the -wal file exists. The connection stays
    // open, as SQLite normally removes both side files when the last one closes.
    expectUsable(*connection);
    EXPECT_EQ(cacheFileMode(m_dir.filePath(QStringLiteral("data"))), 0700);
    EXPECT_EQ(cacheFileMode(file), 0600);
    // In WAL mode both side files exist while the connection is open.
    EXPECT_EQ(cacheFileMode(file + QStringLiteral("-wal")), 0600);
    EXPECT_EQ(cacheFileMode(file + QStringLiteral("-shm")), 0600);
}

TEST_F(CacheFileOpenerTest, ADatabaseOthersCouldReadIsMadeTheOwnersAlone) {
    const CacheReadableUmask umask;
    {
        auto connection = CacheFileOpener::open(path());
        expectUsable(*connection);
    }
    // As an earlier version left them, with a -wal file from a crash.
    QFile wal(path() + QStringLiteral("-wal"));
    ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
    wal.close();
    // That is 0644: the owner reads and writes, group and others read.
    const auto readable =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path(), readable));
    ASSERT_TRUE(QFile::setPermissions(path() + QStringLiteral("-wal"), readable));

    auto connection = CacheFileOpener::open(path());
    // The row written earlier is still there, so access was narrowed on the existing file and not
    // by making a new one.
    EXPECT_EQ(connection->queryText("SELECT value FROM cache WHERE key = 'k'"),
              QStringLiteral("v"));
    EXPECT_EQ(cacheFileMode(path()), 0600);
    EXPECT_EQ(cacheFileMode(path() + QStringLiteral("-wal")), 0600);
    EXPECT_EQ(cacheFileMode(path() + QStringLiteral("-shm")), 0600);
}

TEST_F(CacheFileOpenerTest, UnusableFolderFailsTheOpen) {
    QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
    // A plain file stands where the folder should be, so no folder can be made there and the open
    // has to throw.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_ANY_THROW(
        (void)CacheFileOpener::open(m_dir.filePath(QStringLiteral("blocker/album.sqlite"))));
}

} // namespace
} // namespace lirva::cache
