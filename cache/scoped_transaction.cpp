/*
 * Runs the SQL behind a transaction guard: the constructor opens the transaction, and the
 * destructor undoes it if no commit succeeded.
 */
#include "cache/scoped_transaction.h"

#include "cache/cache_logging.h"
#include "cache/sqlite_connection.h"
#include "cache/sqlite_error.h"

namespace lirva::cache {

ScopedTransaction::ScopedTransaction(SqliteConnection &connection, Mode mode)
    : m_connection(connection) {
    m_connection.exec(mode == Mode::immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
}

ScopedTransaction::~ScopedTransaction() {
    if (!m_open) {
        return;
    }
    try {
        m_connection.exec("ROLLBACK");
    } catch (const SqliteError &error) {
        // SQLite may already have rolled back on its own (e.g. after SQLITE_FULL).
        qCDebug(lcCache) << "rollback:" << error.what();
    }
}

void ScopedTransaction::commit() {
    m_connection.exec("COMMIT");
    // Reached only when COMMIT did not throw; after a failed one the destructor still tries to
    // roll back.
    m_open = false;
}

} // namespace lirva::cache
