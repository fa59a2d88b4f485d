#include "app/core/main_presenter.h"

#include "app/core/navigation/navigation_di.h"
#include "app/core/navigation/page_readiness.h"
#include "app/core/theme/custom_theme.h"
#include "app/core/theme/platform_brightness.h"
#include "app/core/theme/theme_bloc.h"
#include "app/core/theme/theme_di.h"
#include "app/core/theme/theme_page.h"
#include "app/screens/splash/splash_page.h"
#include "router/router_view.h"
#include "toolkit/root_view_slot.h"
#include "utils/logger_di.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::core {

namespace {

const QString kPresenterTag = QStringLiteral("MainPresenter");

// The error screen swallows clicks: there is nothing to do on it but read.
class ErrorScreen final : public QWidget {
public:
    explicit ErrorScreen(const QString &text) {
        setObjectName(QStringLiteral("errorScreen"));
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(text, this);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setObjectName(QStringLiteral("errorText"));
        layout->addWidget(label);
    }
};

// The application's root until the app page exists: the router's pages.
class AppShell final : public QWidget {
public:
    explicit AppShell(router::BaseRouterDelegate &home) {
        setObjectName(QStringLiteral("appShell"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new router::RouterView(home, this));
    }
};

} // namespace

QCoro::Task<void> MainPresenter::showSplashAsync(toolkit::RootViewSlot &rootSlot,
                                                 utils::Scheduler &scheduler) {
    utils::LoggerDi::logger(QStringLiteral("main")).d(QStringLiteral("Show Splash"), kPresenterTag);
    screens::splash::SplashPage::beginTransition(&scheduler);
    rootSlot.setRootView(std::make_unique<screens::splash::SplashPage>());
    // Paint events are posted, so one turn of the loop later the splash is
    // on screen.
    co_await scheduler.sleepAsync(0);
}

QCoro::Task<void> MainPresenter::showAppAsync(toolkit::RootViewSlot &rootSlot,
                                              di::ServiceContainer &container) {
    const utils::SharedCompletion<bool> splashDone = screens::splash::SplashPage::completed();
    co_await splashDone.waitAsync();
    utils::LoggerDi::logger(QStringLiteral("main")).d(QStringLiteral("Show App"), kPresenterTag);
    const auto home = navigation::NavigationDi::homeI(container);
    auto shell = std::make_unique<AppShell>(*home);
    if (container.isRegistered<theme::ThemeBloc>()) {
        // The app page inside the theme page: the stored theme from the
        // first frame on.
        rootSlot.setRootView(std::make_unique<theme::ThemePage>(
            *theme::ThemeDi::bloc(container), *theme::ThemeDi::theme(container),
            *theme::ThemeDi::platform(container), shell.release()));
    } else {
        rootSlot.setRootView(std::move(shell));
    }
    if (container.isRegistered<navigation::PageReadiness>()) {
        const auto readiness = container.get<navigation::PageReadiness>();
        readiness->markAppPageReady();
        // No home screen exists yet: the shell's pages are where links and
        // banners land, so it stands in for the home page too. Once a home
        // screen is built, it marks this itself.
        readiness->markHomePageReady();
    }
}

void MainPresenter::showErrorScreen(toolkit::RootViewSlot &rootSlot, const QString &text) {
    rootSlot.setRootView(std::make_unique<ErrorScreen>(text));
}

} // namespace lirva::app::core
