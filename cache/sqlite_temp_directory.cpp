/*
 * Sets SQLite's global temporary folder under one mutex and remembers it in g_folder, which stays
 * empty until a call has succeeded, so a failed first call can be repeated.
 */
#include "cache/sqlite_temp_directory.h"

#include "cache/cache_logging.h"
#include "cache/sqlite_connection.h"

#include <QtCore/QDir>

#include <mutex>

#include <sqlite3.h>

namespace lirva::cache {
namespace {

std::mutex g_mutex;
QString g_folder;

} // namespace

bool SqliteTempDirectory::setOnce(const QString &folder) {
    const std::lock_guard lock(g_mutex);
    // Made absolute so that different spellings compare equal: from /srv, "tmp" and "./tmp" both
    // give /srv/tmp.
    const QString absolute = QDir(folder).absolutePath();
    if (!g_folder.isEmpty()) {
        if (g_folder == absolute) {
            return true;
        }
        qCWarning(lcCache) << "SQLite temporary directory already set to" << g_folder
                           << "; ignoring" << absolute;
        return false;
    }
    if (SqliteConnection::openConnectionCount() > 0) {
        qCWarning(lcCache) << "SQLite temporary directory not set: connections are already open";
        return false;
    }
    if (!QDir().mkpath(absolute)) {
        qCWarning(lcCache) << "cannot create SQLite temporary directory" << absolute;
        return false;
    }
    // SQLite may free this variable itself, so the string must come from its own allocator.
    sqlite3_temp_directory = sqlite3_mprintf("%s", absolute.toUtf8().constData());
    g_folder = absolute;
    return true;
}

QString SqliteTempDirectory::current() {
    const std::lock_guard lock(g_mutex);
    return g_folder;
}

} // namespace lirva::cache
