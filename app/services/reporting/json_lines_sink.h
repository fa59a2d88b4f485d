#pragma once

#include "toolkit/value.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace lirva::app::services::reporting {

// An append-only JSON-lines file in a folder the caller owns, rotated when it
// would grow past a size limit: "<name>.jsonl" is the live file, "<name>.1.jsonl"
// the previous one, and so on up to `keptFiles` old files; the oldest goes.
// It lets a user or developer read what would have been sent to a vendor.
// Failures to write are reported by the result only: a reporting sink must
// never take the application down.
class JsonLinesSink {
public:
    static constexpr qint64 kDefaultMaxBytes = 512 * 1024;
    static constexpr int kDefaultKeptFiles = 3;

    JsonLinesSink(QString folder, QString name, qint64 maxBytes = kDefaultMaxBytes,
                  int keptFiles = kDefaultKeptFiles);

    // Writes `record` as one line; false when the folder or file is unusable.
    bool append(const toolkit::Value &record);

    [[nodiscard]] QString livePath() const;
    // The live file first, then the rotated ones that exist, newest first.
    [[nodiscard]] QStringList existingFiles() const;

private:
    [[nodiscard]] QString rotatedPath(int index) const;
    void rotate();

    QString folder_;
    QString name_;
    qint64 maxBytes_;
    int keptFiles_;
};

} // namespace lirva::app::services::reporting
