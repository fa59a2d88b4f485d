#include "app/core/main_presenter.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/base/config/app_config.h"
#include "app/base/config/app_settings.h"
#include "app/base/di/main_di_configurator.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_readiness.h"
#include "app/base/navigation/play_control_factory.h"
#include "app/components/base_icon_button.h"
#include "app/components/custom_snack_bar.h"
#include "app/components/play_buttons/random_icon_button.h"
#include "app/components/scaffold/adaptive_scaffold.h"
#include "app/components/scaffold/router_scaffold_binding.h"
#include "app/components/share_resource_link.h"
#include "app/core/app_root/app_di.h"
#include "app/core/home/home_di.h"
#include "app/core/home/home_tour_host.h"
#include "app/core/pages/page_theme.h"
#include "app/core/rating/rating_di.h"
#include "app/l10n/message_catalogue.h"
#include "app/screens/splash/splash_page.h"
#include "app/screens/unknown/unknown_page.h"
#include "app/services/di/settings_di.h"
#include "app/services/push/push_presenter.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/settings/settings_store.h"
#include "app/services/translate_service.h"
#include "app/services/url_opener.h"
#include "app/ui/relative_screen.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/platform_brightness.h"
#include "app/ui/theme/theme_bloc.h"
#include "app/ui/theme/theme_di.h"
#include "app/ui/theme/theme_events.h"
#include "app/ui/theme/theme_page.h"
#include "router/router_view.h"
#include "toolkit/root_view_slot.h"
#include "utils/free_heap.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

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

// The application's root until the app page exists: the router's pages,
// the plain ones (intro, login) standing alone and every other one in the
// adaptive navigation frame.
// Banners of push messages that come while the app is in front: the title
// and the text on the snack bar of the shell now on screen, for as long as
// the banner asks; none while no shell is shown.
class ShellBannerHost final : public services::push::PushBannerHost {
public:
    void showBanner(const services::push::PushModel &model, qint64 durationMs) override {
        if (!messenger) {
            return;
        }
        QStringList lines;
        for (const std::optional<QString> &line : {model.title, model.body}) {
            if (line && !line->trimmed().isEmpty()) {
                lines << line->trimmed();
            }
        }
        if (!lines.isEmpty()) {
            messenger->showMessage(lines.join(QLatin1Char('\n')),
                                   static_cast<int>(std::max<qint64>(1, durationMs / 1'000)));
        }
    }
    QPointer<components::SnackBarMessenger> messenger;
};

class AppShell final : public QWidget {
public:
    AppShell(router::BaseRouterDelegate &home, base::di::ServiceContainer &container,
             const ui::theme::CustomTheme &theme) {
        namespace nav = components::scaffold;
        setObjectName(QStringLiteral("appShell"));
        if (container.isRegistered<services::settings::SettingsStore>()) {
            preferences_ = std::make_unique<nav::SettingsNavigationPreferences>(
                *services::di::SettingsDi::store(container));
        } else {
            preferences_ = std::make_unique<nav::MemoryNavigationPreferences>();
        }
        QPointer<router::BaseRouterDelegate> router(&home);
        router_ = router;
        nav::MenuEnvironment menu;
        menu.push = [router](const QUrl &uri) {
            if (router) {
                router->push(uri);
            }
        };
        menu.goHome = [router] {
            if (router) {
                base::navigation::goHome(*router);
            }
        };
        installIconButtonHooks(router, container);
        menu.dev =
            base::config::AppSettingsDi::environment(container) == base::di::Environment::dev;
        menu.russian =
            l10n::MessageCatalogue::shared().currentLocaleName().startsWith(QStringLiteral("ru"));
        nav::AppBarEnvironment bar;
        bar.openSettings = [router] {
            if (router) {
                base::navigation::SettingsNavigate::open(*router);
            }
        };
        bar.openNotifications = [router] {
            if (router) {
                base::navigation::NotificationsNavigate::open(*router);
            }
        };
        if (container.isRegistered<base::config::AppConfig>()) {
            const QStringList hosts = container.get<base::config::AppConfig>()->webHosts();
            if (!hosts.isEmpty()) {
                bar.siteName = hosts.front();
                bar.siteOrigin = QStringLiteral("https://") + hosts.front();
            }
        }
        // A rated list is shared by the backend's share id for the signed-in
        // account, in the account's storefront: without the account's state
        // the share button shows why it cannot share instead of failing.
        if (container.isRegistered<components::ShareLinkSource>() &&
            container.isRegistered<auth::AuthStoreReader>()) {
            shareSource_ = container.get<components::ShareLinkSource>();
            bar.shareSource = shareSource_.get();
            bar.storefront = [reader = container.get<auth::AuthStoreReader>()]() {
                return reader->storeFront();
            };
        }
        if (container.isRegistered<services::reporting::AnalyticService>()) {
            bar.sharedOpenRating = [analytics =
                                        container.get<services::reporting::AnalyticService>()](
                                       int rating, const QString &storefront) {
                analytics->sharedOpenRating(rating, storefront);
            };
        }
        // The liked songs' copy into the library, from the liked list.
        bar.copyLiked = [c = &container, this] { rating::RatingSongDi::copyLoved(*c, this); };
        // The random pick of "/allPlaylist" comes with the user's scope.
        bar.randomPlaylists =
            [c = &container]() -> components::play_buttons::RandomPlaylistSource * {
            return c->isRegistered<components::play_buttons::RandomPlaylistSource>()
                       ? c->get<components::play_buttons::RandomPlaylistSource>().get()
                       : nullptr;
        };
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        const ui::UiContext context{theme, utils::QtScheduler::instance()};
        // Routes whose screens are not built yet, and links no route
        // matches, show the not-found page, whose way home replaces it.
        if (container.isRegistered<base::navigation::PageRegistry>()) {
            base::navigation::NavigationDi::pages(container)->setFallback(
                [context, router](const router::RouteState &state) {
                    return std::make_unique<screens::unknown::UnknownPage>(
                        context,
                        [router] {
                            if (router) {
                                router->replace(QUrl(QStringLiteral("home")));
                            }
                        },
                        state.location());
                });
        }
        // One view of the router's pages, moved between the plain host and
        // the frame's body as the top page asks.
        views_ = new QStackedWidget(this);
        plainHost_ = new QWidget(views_);
        plainHost_->setObjectName(QStringLiteral("plainPageHost"));
        (new QVBoxLayout(plainHost_))->setContentsMargins(0, 0, 0, 0);
        frameBody_ = new QWidget;
        (new QVBoxLayout(frameBody_))->setContentsMargins(0, 0, 0, 0);
        routerView_ = new router::RouterView(home, frameBody_);
        frameBody_->layout()->addWidget(routerView_);
        scaffold_ =
            new nav::AdaptiveScaffold(context, *preferences_, std::move(menu), std::move(bar),
                                      frameBody_, nav::AdaptiveScaffold::Options{}, views_);
        new nav::RouterScaffoldBinding(*scaffold_, home, routerView_);
        if (container.isRegistered<base::navigation::PlayControlFactory>()) {
            playControl_ = container.get<base::navigation::PlayControlFactory>();
        }
        // Home starts the first-run tour of the page pill from its first
        // frame; the frame is where the pill is.
        if (container.isRegistered<home::HomeTourHost>()) {
            tourHost_ = home::HomeDi::tourHost(container);
            QPointer<nav::AdaptiveScaffold> scaffold(scaffold_);
            tourHost_->start = [scaffold] {
                if (scaffold) {
                    scaffold->startNavigationTour();
                }
            };
        }
        views_->addWidget(plainHost_);
        views_->addWidget(scaffold_);
        layout->addWidget(views_);
        connect(&home, &router::BaseRouterDelegate::changed, this, [this] { placePages(); });
        placePages();
        // Confirmations and errors of the frame's actions (a copied link)
        // float over the window's bottom edge.
        messenger_ = new components::SnackBarMessenger(context, this, this);
        components::CustomSnackBar::install(messenger_);
        // Push banners go to the snack bar of the shell on screen.
        if (!container.isRegistered<services::push::PushBannerHost>()) {
            container.registerSingleton<services::push::PushBannerHost>(
                std::make_shared<ShellBannerHost>());
        }
        if (auto *banners = dynamic_cast<ShellBannerHost *>(
                container.get<services::push::PushBannerHost>().get())) {
            banners->messenger = messenger_;
        }
    }

    ~AppShell() override {
        if (hooksOwner() == this) {
            hooksOwner() = nullptr;
            components::IconButtonHooks::shared().closeRoute = nullptr;
            components::IconButtonHooks::shared().openHome = nullptr;
            components::IconButtonHooks::shared().openUrl = nullptr;
        }
        components::CustomSnackBar::install(nullptr);
        if (tourHost_) {
            tourHost_->start = nullptr;
        }
    }

private:
    // The shell whose router the kit's icon buttons reach.
    static AppShell *&hooksOwner() {
        static AppShell *owner = nullptr;
        return owner;
    }

    // Every Back control of the kit that leaves its closing to the app (the
    // album's, the artist's, the playlist's) closes the top page of this
    // router, and the kit's Home button opens home.
    void installIconButtonHooks(const QPointer<router::BaseRouterDelegate> &router,
                                base::di::ServiceContainer &container) {
        hooksOwner() = this;
        // The artist's Info button opens its web search through the app's
        // opener of outside links; without one it does nothing.
        base::di::ServiceContainer *c = &container;
        components::IconButtonHooks::shared().openUrl = [c](const QUrl &url) {
            if (c->isRegistered<services::UrlOpener>()) {
                (void)c->get<services::UrlOpener>()->open(url);
            }
        };
        components::IconButtonHooks::shared().closeRoute = [router] {
            if (router) {
                base::navigation::goBack(*router);
            }
        };
        components::IconButtonHooks::shared().openHome = [router] {
            if (router) {
                base::navigation::goHome(*router);
            }
        };
    }

    void placePages() {
        if (router_.isNull()) {
            return;
        }
        const std::vector<router::RoutePage> pages = router_->buildPage();
        const bool plain = !pages.empty() && pages.back().plain;
        QWidget *target = plain ? plainHost_ : frameBody_;
        if (routerView_->parentWidget() != target) {
            target->layout()->addWidget(routerView_);
        }
        views_->setCurrentWidget(plain ? static_cast<QWidget *>(plainHost_) : scaffold_);
        // The mini player, once the signed-in user's playback exists.
        if (playControl_ && scaffold_->playControlSlot()->playControl() == nullptr) {
            if (QWidget *bar = playControl_->make()) {
                scaffold_->playControlSlot()->setPlayControl(bar);
            }
        }
    }

    QPointer<router::BaseRouterDelegate> router_;
    QStackedWidget *views_ = nullptr;
    QWidget *plainHost_ = nullptr;
    QWidget *frameBody_ = nullptr;
    router::RouterView *routerView_ = nullptr;
    components::scaffold::AdaptiveScaffold *scaffold_ = nullptr;
    std::shared_ptr<base::navigation::PlayControlFactory> playControl_;
    std::shared_ptr<home::HomeTourHost> tourHost_;
    std::shared_ptr<components::ShareLinkSource> shareSource_;
    std::unique_ptr<components::scaffold::NavigationPreferences> preferences_;
    components::SnackBarMessenger *messenger_ = nullptr;
};

// From the app page's show to the return of the start's freed memory: the
// first screen's requests and pages are done by then.
constexpr int kPresenterFreeHeapAfterMs = 2'000;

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
                                              base::di::ServiceContainer &container) {
    const utils::SharedCompletion<bool> splashDone = screens::splash::SplashPage::completed();
    co_await splashDone.waitAsync();
    utils::LoggerDi::logger(QStringLiteral("main")).d(QStringLiteral("Show App"), kPresenterTag);
    const auto home = base::navigation::NavigationDi::homeI(container);
    const bool themed = container.isRegistered<ui::theme::ThemeBloc>();
    if (themed) {
        // The app page inside the theme page: the stored theme from the
        // first frame on. A new interface language builds the app page
        // again, so every text on screen, the frame's too, is in it.
        base::di::ServiceContainer *c = &container;
        auto page = std::make_unique<ui::theme::ThemePage>(
            *ui::theme::ThemeDi::bloc(container), *ui::theme::ThemeDi::theme(container),
            *ui::theme::ThemeDi::platform(container), [c, home]() -> std::unique_ptr<QWidget> {
                return std::make_unique<AppShell>(*home, *c, *ui::theme::ThemeDi::theme(*c));
            });
        // The new language is stored before the page is built again in it.
        app_root::AppDi::followLocale(container,
                                      [view = QPointer<ui::theme::ThemePage>(page.get())]() {
                                          if (view) {
                                              view->rebuildAppPage();
                                          }
                                      });
        // The relative-size root around it hands every new screen to the
        // configurator's context hooks and reloads the theme when it turns.
        std::shared_ptr<base::di::MainDIConfigurator> configurator;
        if (container.isRegistered<base::di::MainDIConfigurator>()) {
            configurator = base::di::MainDIConfigurator::instance(container);
        }
        const std::shared_ptr<ui::theme::ThemeBloc> themeBloc = ui::theme::ThemeDi::bloc(container);
        rootSlot.setRootView(std::make_unique<ui::RelativeScreen>(
            page.release(),
            [configurator](const base::di::ScreenInfo &screen) {
                if (configurator) {
                    configurator->buildContextDependencies(screen);
                }
            },
            [themeBloc]() { themeBloc->add(std::make_shared<ui::theme::LoadThemeEvent>()); }));
    } else {
        std::unique_ptr<QWidget> shell =
            std::make_unique<AppShell>(*home, container, pages::pageTheme(container));
        rootSlot.setRootView(std::move(shell));
    }
    // The version check and the foreground hook, once the root is shown.
    app_root::AppDi::start(container);
    // Once the first screen has had its data, what the start freed goes
    // back to the system (about 6 MB of the resident memory at home).
    QTimer::singleShot(kPresenterFreeHeapAfterMs, [] { utils::returnFreeHeapToSystem(); });
    if (container.isRegistered<base::navigation::PageReadiness>()) {
        const auto readiness = container.get<base::navigation::PageReadiness>();
        readiness->markAppPageReady();
        // Home marks itself when it is first shown; without a home page
        // the shell's pages are where links and banners land.
        if (!container.isRegistered<base::navigation::PageRegistry>() ||
            !base::navigation::NavigationDi::pages(container)->has(
                base::navigation::RouteId::home)) {
            readiness->markHomePageReady();
        }
    }
}

void MainPresenter::showErrorScreen(toolkit::RootViewSlot &rootSlot, const QString &text) {
    rootSlot.setRootView(std::make_unique<ErrorScreen>(text));
}

} // namespace lirva::app::core
