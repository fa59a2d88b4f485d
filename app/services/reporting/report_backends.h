#pragma once

#include "toolkit/value.h"

#include <QtCore/QString>

namespace lirva::app::services::reporting {

// One error as a crash-report backend receives it; already redacted.
struct ErrorReport {
    QString type;
    QString message;
    QString stackTrace;
};

// Where analytics events go. The vendor client of the original platform is
// not available here; the local backend writes what would be sent.
class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    // `parameters` is a JSON object of texts.
    virtual void logEvent(const QString &name, const toolkit::Value &parameters) = 0;
};

// Where errors go: the crash log receives every reported error and the
// breadcrumb lines; the issue tracker receives the errors that pass the
// filter (see ErrorFilter).
class CrashBackend {
public:
    virtual ~CrashBackend() = default;
    virtual void recordError(const ErrorReport &report) = 0;
    virtual void addLogLine(const QString &line) = 0;
    virtual void captureError(const ErrorReport &report) = 0;
};

} // namespace lirva::app::services::reporting
