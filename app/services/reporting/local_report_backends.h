#pragma once

#include "app/services/reporting/json_lines_sink.h"
#include "app/services/reporting/report_backends.h"
#include "utils/clock.h"

namespace lirva::app::services::reporting {

// Analytics events as JSON lines in "<state folder>/analytics.jsonl":
// {"time": ISO-8601 UTC, "event": name, "parameters": {...}}. Texts are
// redacted once more here, so no caller can leak a secret by mistake.
class LocalAnalyticsBackend final : public AnalyticsBackend {
public:
    LocalAnalyticsBackend(const utils::Clock &clock, QString stateFolder,
                          qint64 maxBytes = JsonLinesSink::kDefaultMaxBytes);

    void logEvent(const QString &name, const toolkit::Value &parameters) override;

    [[nodiscard]] const JsonLinesSink &sink() const { return sink_; }

private:
    const utils::Clock &clock_;
    JsonLinesSink sink_;
};

// Crash reports as JSON lines in "<state folder>/crash_reports.jsonl":
// {"time", "channel": "record" | "capture" | "log", "type", "message",
// "stackTrace"} (a log line has only "message").
class LocalCrashBackend final : public CrashBackend {
public:
    LocalCrashBackend(const utils::Clock &clock, QString stateFolder,
                      qint64 maxBytes = JsonLinesSink::kDefaultMaxBytes);

    void recordError(const ErrorReport &report) override;
    void addLogLine(const QString &line) override;
    void captureError(const ErrorReport &report) override;

    [[nodiscard]] const JsonLinesSink &sink() const { return sink_; }

private:
    void write(const char *channel, const ErrorReport &report);

    const utils::Clock &clock_;
    JsonLinesSink sink_;
};

} // namespace lirva::app::services::reporting
