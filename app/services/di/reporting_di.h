#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QString>

namespace lirva::app::services::di {

// The folder where the local sinks and preferences live: the given one, or
// the platform's application data folder.
[[nodiscard]] QString stateFolderOr(const QString &folder);

// Critical hook: the crash-report side, ready at once: the error filter
// (`reporting::ErrorFilter`, which the network and sign-in features extend
// with their expected error types) and the crash backend
// (`reporting::CrashBackend`, JSON lines in the state folder).
class CrashReportDi final : public base::di::CriticalDIDelegate {
public:
    explicit CrashReportDi(QString stateFolder = {}) : stateFolder_(std::move(stateFolder)) {}
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("CrashReportDi"); }
    void registerCritical(base::di::ServiceContainer &container) override;

private:
    QString stateFolder_;
};

// Critical hook: `reporting::AnalyticService` once the configuration is
// loaded (active in "release" and "stage"), also registered as the bloc
// observer's `bloc::ErrorAnalytics`; the analytics backend writes JSON lines
// in the state folder.
class AnalyticServiceDi final : public base::di::CriticalDIDelegate {
public:
    explicit AnalyticServiceDi(QString stateFolder = {}) : stateFolder_(std::move(stateFolder)) {}
    [[nodiscard]] QString delegateName() const override {
        return QStringLiteral("AnalyticServiceDi");
    }
    void registerCritical(base::di::ServiceContainer &container) override;

private:
    QString stateFolder_;
};

} // namespace lirva::app::services::di
