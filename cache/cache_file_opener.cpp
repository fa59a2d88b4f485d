#include "cache/cache_file_opener.h"

#include "cache/cache_logging.h"
#include "cache/sqlite_error.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <array>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lirva::cache {
namespace {

constexpr QFile::Permissions kOwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;

constexpr std::array<std::string_view, 9> kNativePragmas{
    "PRAGMA busy_timeout = 30000;",
    "PRAGMA synchronous = NORMAL;",
    "PRAGMA temp_store = MEMORY;",
    "PRAGMA journal_mode = WAL;",
    "PRAGMA wal_autocheckpoint = 1000;",
    "PRAGMA cache_size = -2000;",
    "PRAGMA journal_size_limit = 67108864;",
    "PRAGMA mmap_size = 536870912;",
    "PRAGMA optimize;",
};

constexpr std::array<std::string_view, 2> kRuntimePragmas{
    "PRAGMA journal_mode = WAL;",
    "PRAGMA optimize;",
};

constexpr std::string_view kCreateCache = "CREATE TABLE IF NOT EXISTS \"cache\" (\"key\" TEXT NOT "
                                          "NULL, \"value\" TEXT NOT NULL, PRIMARY KEY (\"key\"));";
constexpr std::string_view kCreateCacheTime =
    "CREATE TABLE IF NOT EXISTS \"cache_time\" (\"key\" TEXT NOT NULL, \"expire_at\" INTEGER NULL, "
    "PRIMARY KEY (\"key\"));";

class CorruptDatabase : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// quick_check reads every page, so a damaged file shows up now rather than as
// failures of random statements later.
void verifyIntegrity(SqliteConnection &connection) {
    try {
        const QString result = connection.queryText("PRAGMA quick_check;");
        if (result != QLatin1String("ok")) {
            throw CorruptDatabase("integrity check failed: " + result.toStdString());
        }
    } catch (const SqliteError &error) {
        if (error.isCorruption()) {
            throw CorruptDatabase(error.what());
        }
        throw;
    }
}

} // namespace

void CacheFileOpener::applyNativePragmas(SqliteConnection &connection) {
    for (const std::string_view pragma : kNativePragmas) {
        try {
            connection.exec(pragma);
        } catch (const SqliteError &error) {
            qCCritical(lcCache) << "Failed to apply native PRAGMA settings" << error.what();
            return;
        }
    }
}

void CacheFileOpener::migrate(SqliteConnection &connection) {
    const std::int64_t version = connection.queryInt("PRAGMA user_version;");
    // Tables are created with IF NOT EXISTS whatever the stored version: a
    // file stamped by some other build without them would otherwise fail
    // every statement for good.
    connection.exec(kCreateCache);
    connection.exec(kCreateCacheTime);
    for (const std::string_view pragma : kRuntimePragmas) {
        try {
            connection.exec(pragma);
        } catch (const SqliteError &error) {
            qCCritical(lcCache) << "Failed to apply runtime PRAGMA settings" << error.what();
            break;
        }
    }
    if (version != kSchemaVersion) {
        connection.exec("PRAGMA user_version = 1;");
    }
}

QString CacheFileOpener::moveAside(const QString &path) {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 1; QFileInfo::exists(target); ++n) {
        target = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    }
    if (!QFile::rename(path, target)) {
        throw std::runtime_error("cannot move corrupt database aside: " + path.toStdString());
    }
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side) && !QFile::rename(side, target + QLatin1String(suffix))) {
            QFile::remove(side);
        }
    }
    return target;
}

void CacheFileOpener::restrictToOwner(const QString &path) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // The databases hold account data (tokens, the device id): a folder made
    // for them and every file of a database are for their owner alone,
    // whatever the umask and whatever an earlier version left. (An existing
    // folder is its owner's business: the application restricts its own.)
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder)) {
            throw std::runtime_error("cannot create database folder " + folder.toStdString());
        }
        if (!QFile::setPermissions(folder, kOwnerFolder)) {
            qCWarning(lcCache) << "cannot restrict the database folder to its owner:" << folder;
        }
    }
    if (!info.exists()) {
        // Made before SQLite opens it, which would use its own default mode;
        // SQLite gives the -wal and -shm files the mode of the database.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = path + QLatin1String(suffix);
        if (QFileInfo::exists(file) && !QFile::setPermissions(file, kOwnerFile)) {
            qCWarning(lcCache) << "cannot restrict a database file to its owner:" << file;
        }
    }
}

std::unique_ptr<SqliteConnection> CacheFileOpener::open(const QString &path) {
    for (int attempt = 0;; ++attempt) {
        restrictToOwner(path);
        auto connection = SqliteConnection::open(path);
        applyNativePragmas(*connection);
        try {
            verifyIntegrity(*connection);
        } catch (const CorruptDatabase &error) {
            if (attempt > 0) {
                throw std::runtime_error(std::string("database still corrupt after recreation: ") +
                                         error.what());
            }
            connection.reset();
            const QString aside = moveAside(path);
            qCCritical(lcCache) << "corrupt cache database" << path << "moved to" << aside << ":"
                                << error.what();
            continue;
        }
        migrate(*connection);
        return connection;
    }
}

} // namespace lirva::cache
