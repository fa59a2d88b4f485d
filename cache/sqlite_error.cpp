/*
 * Keeps a failure's extended code; SQLITE_CORRUPT_VTAB, 267, folds to 11, SQLITE_CORRUPT, so it
 * counts as damage too.
 */
#include "cache/sqlite_error.h"

#include <sqlite3.h>

namespace lirva::cache {

SqliteError::SqliteError(int code, const std::string &message)
    : std::runtime_error(message), m_code(code) {}

bool SqliteError::isCorruption() const noexcept {
    const int primary = primaryCode();
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

} // namespace lirva::cache
