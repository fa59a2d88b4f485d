#pragma once

#include <QtCore/QString>

namespace lirva::cache {

// SQLite's temporary directory is a process-wide global that SQLite reads
// without locking, so it may change only while no connection is open. It is
// set once, before the first connection; later calls with the same folder are
// no-ops, and any call once a connection exists or a different folder was set
// is refused (false, logged).
class SqliteTempDirectory {
public:
    [[nodiscard]] static bool setOnce(const QString &folder);
    [[nodiscard]] static QString current();
};

} // namespace lirva::cache
