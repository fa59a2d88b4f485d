#include "app/services/reporting/json_lines_sink.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace lirva::app::services::reporting {

JsonLinesSink::JsonLinesSink(QString folder, QString name, qint64 maxBytes, int keptFiles)
    : folder_(std::move(folder))
    , name_(std::move(name))
    , maxBytes_(std::max<qint64>(maxBytes, 1))
    , keptFiles_(std::max(keptFiles, 0)) {}

QString JsonLinesSink::livePath() const {
    return QDir(folder_).filePath(name_ + QStringLiteral(".jsonl"));
}

QString JsonLinesSink::rotatedPath(int index) const {
    return QDir(folder_).filePath(name_ + QLatin1Char('.') + QString::number(index) +
                                  QStringLiteral(".jsonl"));
}

QStringList JsonLinesSink::existingFiles() const {
    QStringList files;
    if (QFileInfo::exists(livePath())) {
        files << livePath();
    }
    for (int index = 1; index <= keptFiles_; ++index) {
        if (QFileInfo::exists(rotatedPath(index))) {
            files << rotatedPath(index);
        }
    }
    return files;
}

void JsonLinesSink::rotate() {
    if (keptFiles_ == 0) {
        QFile::remove(livePath());
        return;
    }
    QFile::remove(rotatedPath(keptFiles_));
    for (int index = keptFiles_ - 1; index >= 1; --index) {
        if (QFileInfo::exists(rotatedPath(index))) {
            QFile::rename(rotatedPath(index), rotatedPath(index + 1));
        }
    }
    QFile::rename(livePath(), rotatedPath(1));
}

bool JsonLinesSink::append(const toolkit::Value &record) {
    if (folder_.isEmpty() || !QDir().mkpath(folder_)) {
        return false;
    }
    // Invalid UTF-8 in a text must not make the dump throw: replace it.
    QByteArray line = QByteArray::fromStdString(
        record.dump(-1, ' ', false, toolkit::Value::error_handler_t::replace));
    line.append('\n');

    const QFileInfo live(livePath());
    // A file that already holds something and would pass the limit is rotated
    // first; a single line larger than the limit still gets a file of its own.
    if (live.exists() && live.size() > 0 && live.size() + line.size() > maxBytes_) {
        rotate();
    }
    QFile file(livePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    return file.write(line) == line.size();
}

} // namespace lirva::app::services::reporting
