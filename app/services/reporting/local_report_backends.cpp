/*
 * Turns analytics events, errors and log lines into JSON records and hands each to the backend's
 * own JsonLinesSink. Parameter values, messages and stack traces go through cleanText on the way,
 * and the injected clock stamps every record. The result of append is not used, so a failed write
 * never reaches the caller.
 */
#include "app/services/reporting/local_report_backends.h"

#include "app/services/reporting/report_redactor.h"

#include <QtCore/QDateTime>

namespace lirva::app::services::reporting {

namespace {

std::string timeText(const utils::Clock &clock) {
    return toolkit::toStdString(clock.now().toString(Qt::ISODateWithMs));
}

// Redacts before it caps: a cut made first could split a link or credential, and the half that is
// left might no longer be recognised.
std::string cleanText(const QString &text, qsizetype maxChars = ReportRedactor::kMaxTextChars) {
    return toolkit::toStdString(ReportRedactor::capped(ReportRedactor::redactText(text), maxChars));
}

constexpr qsizetype kMaxStackChars = 8000;

} // namespace

LocalAnalyticsBackend::LocalAnalyticsBackend(const utils::Clock &clock, QString stateFolder,
                                             qint64 maxBytes)
    : clock_(clock), sink_(std::move(stateFolder), QStringLiteral("analytics"), maxBytes) {}

void LocalAnalyticsBackend::logEvent(const QString &name, const toolkit::Value &parameters) {
    toolkit::Value clean = toolkit::Value::object();
    // Parameters that are not an object leave "parameters" empty; the event is still written.
    if (parameters.is_object()) {
        for (const auto &[key, value] : parameters.items()) {
            if (value.is_string()) {
                clean[key] = cleanText(toolkit::toQString(value.get<std::string>()));
            } else if (!value.is_null()) {
                // Numbers, booleans and nested values are stored as their JSON text, so 5 becomes
                // "5"; nulls are dropped.
                clean[key] = cleanText(toolkit::toQString(value.dump()));
            }
        }
    }
    toolkit::Value record = toolkit::Value::object();
    record["time"] = timeText(clock_);
    record["event"] = toolkit::toStdString(name);
    record["parameters"] = std::move(clean);
    sink_.append(record);
}

LocalCrashBackend::LocalCrashBackend(const utils::Clock &clock, QString stateFolder,
                                     qint64 maxBytes)
    : clock_(clock), sink_(std::move(stateFolder), QStringLiteral("crash_reports"), maxBytes) {}

// Shared by recordError and captureError, whose records differ only in the channel.
void LocalCrashBackend::write(const char *channel, const ErrorReport &report) {
    toolkit::Value record = toolkit::Value::object();
    record["time"] = timeText(clock_);
    record["channel"] = channel;
    record["type"] = toolkit::toStdString(report.type);
    record["message"] = cleanText(report.message);
    // A stack trace may keep 8000 characters instead of the default 2000.
    record["stackTrace"] = cleanText(report.stackTrace, kMaxStackChars);
    sink_.append(record);
}

void LocalCrashBackend::recordError(const ErrorReport &report) {
    write("record", report);
}

void LocalCrashBackend::captureError(const ErrorReport &report) {
    write("capture", report);
}

void LocalCrashBackend::addLogLine(const QString &line) {
    toolkit::Value record = toolkit::Value::object();
    record["time"] = timeText(clock_);
    record["channel"] = "log";
    record["message"] = cleanText(line);
    sink_.append(record);
}

} // namespace lirva::app::services::reporting
