#include "cache/cache_file_opener.h"

#include "cache/cache_logging.h"
#include "cache/sqlite_error.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <array>
#include <string_view>

namespace lirva::cache {
namespace {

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

std::unique_ptr<SqliteConnection> CacheFileOpener::open(const QString &path) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        throw std::runtime_error("cannot create database folder " +
                                 info.absolutePath().toStdString());
    }
    for (int attempt = 0;; ++attempt) {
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
