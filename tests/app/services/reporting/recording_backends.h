#pragma once

#include "app/services/reporting/report_backends.h"

#include <vector>

namespace lirva::app::services::reporting::test {

struct RecordedEvent {
    QString name;
    toolkit::Value parameters;
};

class RecordingAnalytics final : public AnalyticsBackend {
public:
    void logEvent(const QString &name, const toolkit::Value &parameters) override {
        events.push_back(RecordedEvent{name, parameters});
    }
    std::vector<RecordedEvent> events;
};

class RecordingCrashes final : public CrashBackend {
public:
    void recordError(const ErrorReport &report) override { recorded.push_back(report); }
    void addLogLine(const QString &line) override { lines.push_back(line); }
    void captureError(const ErrorReport &report) override { captured.push_back(report); }

    std::vector<ErrorReport> recorded;
    std::vector<QString> lines;
    std::vector<ErrorReport> captured;
};

} // namespace lirva::app::services::reporting::test
