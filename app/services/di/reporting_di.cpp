/*
 * Registers crash and analytics reporting with the service container in two steps. The crash
 * delegate puts in the error filter and the crash sink at once; the analytics delegate adds a
 * factory that waits for both, and for the loaded settings, before it builds the analytics service
 * around them. That one service is then registered a second time under the interface the bloc
 * observer uses. Both sinks write to the folder picked by `stateFolderOr`.
 */
#include "app/services/di/reporting_di.h"

#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/reporting/error_filter.h"
#include "app/services/reporting/local_report_backends.h"
#include "bloc/error_analytics.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QStandardPaths>

namespace lirva::app::services::di {

namespace {

using base::di::ServiceContainer;
using base::di::ServiceKey;

// The analytics backend is kept alive by the service that writes to it.
struct AnalyticsParts {
    std::shared_ptr<reporting::LocalAnalyticsBackend> backend;
    std::shared_ptr<reporting::CrashBackend> crashes;
    std::shared_ptr<reporting::ErrorFilter> filter;
};

QCoro::Task<std::shared_ptr<reporting::AnalyticService>> makeAnalytics(ServiceContainer *container,
                                                                       QString folder) {
    const bool active = reporting::AnalyticService::isActiveEnvironment(
        base::di::environmentName(base::config::AppSettingsDi::environment(*container)));
    // The service is given plain references to these three, so they are gathered in one block that
    // its deleter can hold on to.
    auto parts = std::make_shared<AnalyticsParts>();
    parts->backend =
        std::make_shared<reporting::LocalAnalyticsBackend>(utils::QtScheduler::instance(), folder);
    parts->crashes = container->get<reporting::CrashBackend>();
    parts->filter = container->get<reporting::ErrorFilter>();
    auto *service =
        new reporting::AnalyticService(active, *parts->backend, *parts->crashes, *parts->filter,
                                       utils::LoggerDi::logger(QStringLiteral("serviceAnalytics")));
    // The deleter owns a copy of `parts`: sinks and filter still exist while the service's
    // destructor runs, even when the container has already dropped its own hold on them.
    co_return std::shared_ptr<reporting::AnalyticService>(
        service, [parts](reporting::AnalyticService *doomed) { delete doomed; });
}

// Hands out the same instance under its base type; both registrations share one reference count.
QCoro::Task<std::shared_ptr<bloc::ErrorAnalytics>> errorAnalyticsOf(ServiceContainer *container) {
    co_return container->get<reporting::AnalyticService>();
}

} // namespace

QString stateFolderOr(const QString &folder) {
    if (!folder.isEmpty()) {
        return folder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

void CrashReportDi::registerCritical(ServiceContainer &container) {
    container.registerSingleton<reporting::ErrorFilter>(std::make_shared<reporting::ErrorFilter>());
    container.registerSingleton<reporting::CrashBackend>(
        std::make_shared<reporting::LocalCrashBackend>(utils::QtScheduler::instance(),
                                                       stateFolderOr(stateFolder_)));
}

void AnalyticServiceDi::registerCritical(ServiceContainer &container) {
    ServiceContainer *target = &container;
    const QString folder = stateFolderOr(stateFolder_);
    // `makeAnalytics` fetches from the container what this list names, so a new `get` there needs
    // its key here too. `folder` is captured by value, which frees the factory from this
    // delegate's lifetime.
    container.registerSingletonAsync<reporting::AnalyticService>(
        [target, folder]() { return makeAnalytics(target, folder); },
        {ServiceKey::of<base::config::AppSettings>(), ServiceKey::of<reporting::CrashBackend>(),
         ServiceKey::of<reporting::ErrorFilter>()});
    container.registerSingletonAsync<bloc::ErrorAnalytics>(
        [target]() { return errorAnalyticsOf(target); },
        {ServiceKey::of<reporting::AnalyticService>()});
}

} // namespace lirva::app::services::di
