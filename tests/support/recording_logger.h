#pragma once

#include "utils/logger.h"

#include <vector>

namespace lirva::test {

// A logger that keeps every record it is handed, for tests that look for a
// line or make sure a secret never reached one.
class RecordingLogger final : public utils::Logger {
public:
    explicit RecordingLogger(QString name = QStringLiteral("test")) : m_name(std::move(name)) {}

    [[nodiscard]] QString name() const override { return m_name; }
    void log(const utils::LogRecord &record) override { records.push_back(record); }
    void setLogLevel(utils::LogLevel) override {}

    // Records whose message contains `part`.
    [[nodiscard]] int count(const QString &part) const {
        int found = 0;
        for (const auto &record : records) {
            found += record.message.contains(part) ? 1 : 0;
        }
        return found;
    }
    // Every message, error text and stack trace, one after another.
    [[nodiscard]] QString all() const {
        QString text;
        for (const auto &record : records) {
            text += record.message + u'\n' + record.errorText + u'\n' + record.stackTrace + u'\n';
        }
        return text;
    }

    std::vector<utils::LogRecord> records;

private:
    QString m_name;
};

} // namespace lirva::test
