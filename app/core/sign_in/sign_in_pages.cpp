/*
 * Registers the builders for the intro and login pages. When the page registry runs a builder, it
 * resolves the blocs from the container, fills a struct of dependencies, mostly closures, and
 * moves that struct into the new page. The closures keep the container's address and look up the
 * provider or navigator at the moment they are called. The container must therefore outlive both
 * the registered builders and the pages they create.
 */
#include "app/core/sign_in/sign_in_pages.h"

#include "app/auth/sign_in/auth_bloc.h"
#include "app/auth/sign_in/auth_navigate.h"
#include "app/auth/sign_in/auth_provider.h"
#include "app/auth/sign_in/login_bloc.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/components/custom_snack_bar.h"
#include "app/core/pages/page_theme.h"
#include "app/core/sign_in/auth_di.h"
#include "app/screens/intro/intro_page.h"
#include "app/screens/login/login_page.h"
#include "app/services/di/settings_di.h"
#include "app/services/settings/settings_store.h"
#include "app/services/url_opener.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/qt_scheduler.h"

namespace lirva::app::core::sign_in {

namespace {

using base::di::ServiceContainer;
namespace sign = auth::sign_in;

void signInPagesMessage(const QString &text) {
    components::CustomSnackBar::showMessage(text);
}

} // namespace

void registerIntroPage(ServiceContainer &container) {
    // The builder runs after this function has returned, so it captures this pointer by value and
    // passes copies to its nested closures.
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::intro,
        [c](const router::RouteState &) -> std::unique_ptr<QWidget> {
            screens::intro::IntroPageDeps deps;
            deps.auth = AuthDi::bloc(*c);
            deps.flow.scheduler = &utils::QtScheduler::instance();
            deps.flow.setIntroSeen = [c]() {
                // The settings store is optional here: when none is registered, the callback does
                // nothing and the intro is not recorded as seen.
                if (c->isRegistered<services::settings::SettingsStore>()) {
                    c->get<services::settings::SettingsStore>()->setIntro();
                }
            };
            deps.flow.authenticate = [c]() { return AuthDi::provider(*c)->authenticateAsync(); };
            deps.flow.lastErrorCode = [c]() {
                return AuthDi::provider(*c)->lastAppleMusicErrorCode();
            };
            // The navigator is looked up when a state has to be routed, so building the page does
            // not itself request one.
            deps.flow.route = [c](const sign::AuthState &state) {
                AuthDi::navigate(*c)->route(state);
            };
            deps.startTrial = [c]() { return AuthDi::provider(*c)->startTrial(); };
            deps.showMessage = &signInPagesMessage;
            const ui::UiContext ui = pages::pageUi(*c);
            return std::make_unique<screens::intro::IntroPage>(ui, std::move(deps));
        });
}

void registerLoginPage(ServiceContainer &container) {
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::login,
        [c](const router::RouteState &) -> std::unique_ptr<QWidget> {
            screens::login::LoginPageDeps deps;
            deps.login = LoginDi::bloc(*c);
            deps.auth = AuthDi::bloc(*c);
            deps.startTrial = [c]() { return AuthDi::provider(*c)->startTrial(); };
            // This desktop has no settings page for the music service: access
            // is given in the host's own prompt, which a new connection shows.
            std::weak_ptr<sign::LoginBloc> login = deps.login;
            // The closure holds the login bloc weakly, so a page that still exists does not extend
            // the bloc's life. Once the bloc is gone, the action does nothing. While it runs, the
            // locked pointer keeps the bloc alive across both `add` calls.
            deps.openSystemSettings = [login]() {
                if (const auto bloc = login.lock()) {
                    bloc->add(std::make_shared<sign::LoginingEvent>());
                    bloc->add(std::make_shared<sign::TryLoginEvent>());
                }
            };
            // Without a registered opener, `deps.urls` keeps its default value. With one, the page
            // gets a raw pointer that it does not own, so something else must keep the opener
            // alive for as long as the page uses it.
            if (c->isRegistered<services::UrlOpener>()) {
                deps.urls = c->get<services::UrlOpener>().get();
            }
            deps.musicUrl = QUrl(QString::fromLatin1(AuthDi::kMusicUrl));
            deps.supportAddress = QString::fromLatin1(AuthDi::kSupportAddress);
            deps.showMessage = &signInPagesMessage;
            const ui::UiContext ui = pages::pageUi(*c);
            return std::make_unique<screens::login::LoginPage>(ui, std::move(deps));
        });
}

} // namespace lirva::app::core::sign_in
