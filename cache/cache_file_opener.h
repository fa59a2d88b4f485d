#pragma once

#include "cache/sqlite_connection.h"

#include <QtCore/QString>

#include <memory>

namespace lirva::cache {

// Opens one cache database file the way every feature database wants it:
// connection pragmas, integrity check, schema creation and version stamp.
// Runs on the worker thread that will own the connection.
class CacheFileOpener {
public:
    static constexpr int kSchemaVersion = 1;

    // Opens `path`, creating its folder and the file when missing; the
    // folder and the database's files are readable by their owner only
    // (restrictToOwner). A file that
    // is not a database or fails the integrity check is moved aside (renamed
    // with a ".corrupt-<time>" suffix, with its -wal/-shm) and recreated
    // empty, so a damaged cache never stops the app from starting.
    [[nodiscard]] static std::unique_ptr<SqliteConnection> open(const QString &path);

    // Creates the folder of `path` when missing (0700) and makes the
    // database and its -wal, -shm and -journal files (0600) readable and
    // writable by their owner only; a missing database file is created empty
    // with that mode.
    static void restrictToOwner(const QString &path);

    // The native pragmas, in order; the first failure stops the rest.
    static void applyNativePragmas(SqliteConnection &connection);
    // Creates the tables when missing, runs the runtime pragmas and stamps
    // user_version.
    static void migrate(SqliteConnection &connection);
    // Renames the database and its side files out of the way; returns the new
    // name of the main file.
    [[nodiscard]] static QString moveAside(const QString &path);
};

} // namespace lirva::cache
