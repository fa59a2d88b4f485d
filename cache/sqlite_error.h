#pragma once

#include <stdexcept>
#include <string>

namespace lirva::cache {

// A failed SQLite call. `code` is the extended result code; `primaryCode()`
// folds it to the primary one (SQLITE_CORRUPT, SQLITE_BUSY, ...).
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string &message);

    [[nodiscard]] int code() const noexcept { return m_code; }
    [[nodiscard]] int primaryCode() const noexcept { return m_code & 0xff; }
    // True for the codes that mean the file itself is damaged or not a database.
    [[nodiscard]] bool isCorruption() const noexcept;

private:
    int m_code;
};

} // namespace lirva::cache
