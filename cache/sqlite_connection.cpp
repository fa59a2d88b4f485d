#include "cache/sqlite_connection.h"

#include "cache/sqlite_error.h"

#include <sqlite3.h>

#include <atomic>
#include <mutex>

namespace lirva::cache {
namespace {

std::atomic<int> g_openConnections{0};

// By default every connection's page cache takes a block of 20 pages
// (86 KB) at its first read and writes a header into each slot, so the
// whole block is resident from then on. The program keeps six databases
// open, read mostly through their memory maps, and few pages go through
// the caches: without the block each cache allocates a page when it first
// needs one (about 0.5 MB less resident at home). It must be set before the
// library's first open, which fixes it; a library that another part of the
// process started first keeps its own setting.
void configureLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { (void)sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0); });
}

} // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString &path) {
    configureLibraryOnce();
    sqlite3 *db = nullptr;
    const QByteArray utf8 = path.toUtf8();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(utf8.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        std::string message = "cannot open database " + utf8.toStdString() + ": " +
                              (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw SqliteError(code, message);
    }
    sqlite3_extended_result_codes(db, 1);
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(db, path));
}

SqliteConnection::SqliteConnection(sqlite3 *db, QString path) : m_db(db), m_path(std::move(path)) {
    g_openConnections.fetch_add(1);
}

SqliteConnection::~SqliteConnection() {
    m_cache.clear(); // statements must be finalised before the handle closes
    sqlite3_close_v2(m_db);
    g_openConnections.fetch_sub(1);
}

int SqliteConnection::openConnectionCount() noexcept {
    return g_openConnections.load();
}

void SqliteConnection::exec(std::string_view sql) {
    const std::string text(sql);
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw SqliteError(sqlite3_extended_errcode(m_db), message + " (" + text + ")");
    }
}

QString SqliteConnection::queryText(std::string_view sql) {
    SqliteStatement statement(m_db, sql);
    return statement.step() ? statement.text(0) : QString();
}

std::int64_t SqliteConnection::queryInt(std::string_view sql) {
    SqliteStatement statement(m_db, sql);
    return statement.step() ? statement.int64(0) : 0;
}

SqliteStatement SqliteConnection::prepare(std::string_view sql) {
    return SqliteStatement(m_db, sql);
}

SqliteConnection::Lease SqliteConnection::cached(std::string_view sql) {
    auto it = m_cache.find(std::string(sql));
    if (it == m_cache.end()) {
        it = m_cache.emplace(std::string(sql), SqliteStatement(m_db, sql)).first;
    }
    return Lease(it->second);
}

int SqliteConnection::changes() const noexcept {
    return sqlite3_changes(m_db);
}

} // namespace lirva::cache
