#include "app/core/app_root/app_di.h"

#include "app/auth/lirva/auth_lirva_https_service.h"
#include "app/base/di/service_container.h"
#include "app/base/foreground/linux_foreground_returns.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "app/core/app_root/app_locale.h"
#include "app/core/app_root/foreground_hook.h"
#include "app/services/common/di/common_di.h"
#include "app/services/common/lirva/lirva_service.h"
#include "app/services/push/shared_playback_wake.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/settings/settings_service.h"
#include "app/services/settings/settings_store.h"
#include "app/services/translate_service.h"
#include "app/services/update/app_version_check.h"
#include "app/services/vibration_service.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_events.h"
#include "app/share_link/share_link_recovery_events.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>

namespace lirva::app::core::app_root {

namespace {

using base::di::ServiceContainer;
using services::update::AppVersionCheck;
using services::update::AppVersionCheckDeps;

AppVersionCheckDeps appDiVersionDeps(ServiceContainer *c) {
    AppVersionCheckDeps deps;
    deps.languageCode = [c]() -> std::optional<QString> {
        if (!c->isRegistered<services::settings::SettingsService>()) {
            return std::nullopt;
        }
        const auto &locale = c->get<services::settings::SettingsService>()->locale();
        if (!locale) {
            return std::nullopt;
        }
        return services::settings::SettingsService::canonicalLanguageCode(locale->languageCode());
    };
    if (c->isRegistered<services::common::lirva::LirvaService>()) {
        std::shared_ptr<services::common::lirva::LirvaService> service =
            services::common::di::CommonDi::lirvaService(*c);
        deps.check = [service](std::optional<QString> language) {
            return service->check(std::move(language));
        };
    }
    // The update screen is a page of the router like any other; until its
    // screen is built the route shows the not-found page.
    QPointer<router::BaseRouterDelegate> home(base::navigation::NavigationDi::homeI(*c).get());
    deps.open = [home](const std::optional<QString> &message) {
        if (home) {
            base::navigation::UpdateNavigate::open(*home, message);
        }
    };
    deps.openReplace = [home](const std::optional<QString> &message) {
        if (home) {
            base::navigation::UpdateNavigate::openReplace(*home, message);
        }
    };
    deps.logger = &utils::LoggerDi::logger(QStringLiteral("flowApp"));
    return deps;
}

// A return to the foreground resumes the shared session, or offers this
// computer as a playback device again when it is in none; the bloc is
// looked up each time (it belongs to the signed-in user's scope).
ForegroundHookDeps appDiForegroundDeps(ServiceContainer *c) {
    ForegroundHookDeps deps;
    deps.shareLinkRegistered = [c]() {
        return c->isRegistered<lirva::app::share_link::ShareLinkBloc>();
    };
    if (c->isRegistered<services::push::SharedPlaybackWake>()) {
        deps.consumePendingWake = [c]() -> QCoro::Task<bool> {
            co_return c->get<services::push::SharedPlaybackWake>()->consumePending();
        };
    }
    deps.hasActiveSession = [c]() {
        return c->get<lirva::app::share_link::ShareLinkBloc>()->state().hasActiveSession();
    };
    deps.resumeSharedSession = [c]() {
        c->get<lirva::app::share_link::ShareLinkBloc>()->add(
            std::make_shared<lirva::app::share_link::ResumeSharedSessionEvent>());
    };
    deps.registerOwnerDevice = [c]() {
        c->get<lirva::app::share_link::ShareLinkBloc>()->add(
            std::make_shared<lirva::app::share_link::RegisterOwnerPlaybackDeviceEvent>(true));
    };
    return deps;
}

// The feedback of the Navigates' opens: haptics (none on this platform) and
// the opening analytics, each looked up when it happens.
base::navigation::NavigateFeedback appDiNavigateFeedback(ServiceContainer *c) {
    base::navigation::NavigateFeedback feedback;
    feedback.tap = [c]() {
        if (c->isRegistered<services::VibrationService>()) {
            c->get<services::VibrationService>()->selectionClick();
        }
    };
    feedback.albumOpened = [c](const QString &id) {
        if (c->isRegistered<services::reporting::AnalyticService>()) {
            c->get<services::reporting::AnalyticService>()->openAlbum(id);
        }
    };
    feedback.playlistOpened = [c]() {
        if (c->isRegistered<services::reporting::AnalyticService>()) {
            c->get<services::reporting::AnalyticService>()->openPlaylist();
        }
    };
    return feedback;
}

// A shared-playback wake that came while no session of this device was up
// is acted on once the app page starts and at every lifecycle change.
class AppDiWakeFollower final : public QObject {
public:
    explicit AppDiWakeFollower(std::shared_ptr<services::push::SharedPlaybackWake> wake)
        : wake_(std::move(wake)) {}
    void consume() const { (void)wake_->consumePending(); }

private:
    std::shared_ptr<services::push::SharedPlaybackWake> wake_;
};

} // namespace

void AppDi::registerScreenBaseScope(ServiceContainer &container) {
    ServiceContainer *c = &container;
    container.registerSingleton(
        std::make_shared<base::navigation::NavigateFeedback>(appDiNavigateFeedback(c)));
    container.registerLazySingleton<AppVersionCheck>(
        [c]() { return std::make_shared<AppVersionCheck>(appDiVersionDeps(c)); });
    container.registerLazySingleton<ForegroundHook>(
        [c]() { return std::make_shared<ForegroundHook>(appDiForegroundDeps(c)); });
    // A test may have put its own returns in place.
    if (!container.isRegistered<base::foreground::ForegroundReturns>()) {
        container.registerLazySingleton<base::foreground::ForegroundReturns>(
            []() -> std::shared_ptr<base::foreground::ForegroundReturns> {
                return base::foreground::LinuxForegroundReturns::forApplication(
                    utils::QtScheduler::instance(),
                    utils::LoggerDi::logger(QStringLiteral("foregroundReturns")));
            });
    }
}

std::shared_ptr<AppVersionCheck> AppDi::versionCheck(const ServiceContainer &container) {
    return container.get<AppVersionCheck>();
}

std::shared_ptr<ForegroundHook> AppDi::foregroundHook(const ServiceContainer &container) {
    return container.get<ForegroundHook>();
}

void AppDi::followForegroundReturns(base::foreground::ForegroundReturns &returns,
                                    ForegroundHook &hook) {
    // Not every activation of the window: a hosting owner would re-claim its
    // lease and make every follower resync on each click into it.
    QObject::connect(&returns, &base::foreground::ForegroundReturns::returned, &hook,
                     &ForegroundHook::returnedToForeground, Qt::UniqueConnection);
}

void AppDi::followLocale(ServiceContainer &container, std::function<void()> rebuildRoot) {
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Once per process, kept by the container for the rest of it.
    if (container.isRegistered<AppLocaleFollower>() || application == nullptr ||
        !container.isRegistered<services::TranslateService>()) {
        return;
    }
    std::shared_ptr<services::settings::SettingsStore> settings;
    if (container.isRegistered<services::settings::SettingsStore>()) {
        settings = container.get<services::settings::SettingsStore>();
    }
    AppLocaleFollower::Hooks hooks;
    hooks.storeLanguage = [settings](const l10n::LocaleId &locale) {
        if (settings) {
            settings->setLang(locale);
        }
    };
    hooks.setDirection = [](Qt::LayoutDirection direction) {
        QGuiApplication::setLayoutDirection(direction);
    };
    // Dates and numbers are written as the interface language writes
    // them, not as the system's locale does.
    hooks.setFormats = [](const QLocale &locale) { QLocale::setDefault(locale); };
    hooks.rebuildRoot = std::move(rebuildRoot);
    container.registerSingleton(std::make_shared<AppLocaleFollower>(
        *container.get<services::TranslateService>(), std::move(hooks)));
}

void AppDi::start(ServiceContainer &container) {
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    followLocale(container, {});
    if (!container.isRegistered<AppDiWakeFollower>() &&
        container.isRegistered<services::push::SharedPlaybackWake>()) {
        auto follower = std::make_shared<AppDiWakeFollower>(
            container.get<services::push::SharedPlaybackWake>());
        container.registerSingleton(follower);
        if (application != nullptr) {
            QObject::connect(application, &QGuiApplication::applicationStateChanged, follower.get(),
                             [view = follower.get()]() { view->consume(); });
        }
        follower->consume();
    }
    if (container.isRegistered<ForegroundHook>() &&
        container.isRegistered<base::foreground::ForegroundReturns>()) {
        followForegroundReturns(*container.get<base::foreground::ForegroundReturns>(),
                                *foregroundHook(container));
    }
    if (container.isRegistered<AppVersionCheck>()) {
        const std::shared_ptr<AppVersionCheck> check = versionCheck(container);
        if (!check->started()) {
            // Runs beside the first frames: the update screen may come over
            // whatever page shows by then.
            utils::spawn(check->checkVersionAsync());
        }
    }
}

} // namespace lirva::app::core::app_root
