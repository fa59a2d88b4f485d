/*
 * Assembles the owner devices screen and puts it on its route. The registered page builder runs
 * when the route is built: it asks the bloc source for the current bloc, makes the screen with an
 * optional sign-in callback, and wraps it in the shared-listening frame. The sign-in callback runs
 * a coroutine that turns the provider's outcome, exceptions included, into one of three results.
 * The container is captured by address and must outlive the registered builder.
 */
#include "app/core/owner_devices/owner_devices_pages.h"

#include "app/auth/lirva/apple_sign_in_web_flow.h"
#include "app/auth/lirva/auth_lirva_provider.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/core/pages/page_theme.h"
#include "app/screens/owner_devices/owner_devices_screen.h"
#include "app/screens/share_link/shared_listening_page.h"
#include "utils/logger.h"
#include "utils/logger_di.h"

#include <QtWidgets/QWidget>

namespace lirva::app::core::owner_devices {

namespace {

using base::di::ServiceContainer;
using screens::owner_devices::OwnerDevicesSignInResult;

// A new account token through Sign in with Apple. A closed Apple sheet is
// no failure; any other failure is logged here and shown by the screen.
QCoro::Task<OwnerDevicesSignInResult>
ownerDevicesSignIn(std::shared_ptr<auth::lirva::AuthLirvaProvider> provider) {
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        // The token itself is discarded; completing without an exception is what counts as signed
        // in.
        QCoro::Task<QString> token = provider->getToken(true, true);
        (void)co_await std::move(token);
    } catch (const auth::lirva::AppleSignInException &error) {
        // Other kinds of this exception stay failures, just like those caught below.
        cancelled = error.kind() == auth::lirva::AppleSignInErrorKind::cancelled;
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // Must come before the test of failure, which is set for a cancelled sign-in too; otherwise
    // closing the sheet would be logged as an error.
    if (cancelled) {
        co_return OwnerDevicesSignInResult::cancelled;
    }
    if (!failure) {
        co_return OwnerDevicesSignInResult::signedIn;
    }
    const utils::LogError logError(failure);
    utils::LoggerDi::logger(QStringLiteral("OwnerDevicesScreen"))
        .e(QStringLiteral("Account sign-in failed"), logError,
           QStringLiteral("OwnerDevicesScreen"));
    co_return OwnerDevicesSignInResult::failed;
}

} // namespace

std::unique_ptr<QWidget> makeOwnerDevicesScreen(ServiceContainer &container,
                                                const ShareLinkBlocSource &bloc) {
    // An empty source is treated like one that returns null, because calling an empty
    // std::function throws.
    std::shared_ptr<app::share_link::ShareLinkBloc> shareLink = bloc ? bloc() : nullptr;
    if (!shareLink) {
        return std::make_unique<QWidget>();
    }
    screens::owner_devices::OwnerDevicesSignIn signIn;
    // Without a registered provider signIn stays an empty function, and the screen is handed that.
    if (container.isRegistered<auth::lirva::AuthLirvaProvider>()) {
        std::shared_ptr<auth::lirva::AuthLirvaProvider> provider =
            container.get<auth::lirva::AuthLirvaProvider>();
        // The provider is passed by value, so the coroutine holds its own reference while
        // suspended, even if the screen and this callback are gone by then.
        signIn = [provider]() { return ownerDevicesSignIn(provider); };
    }
    return std::make_unique<screens::owner_devices::OwnerDevicesScreen>(
        pages::pageUi(container), std::move(shareLink), std::move(signIn));
}

void registerOwnerDevicesPage(ServiceContainer &container, ShareLinkBlocSource bloc) {
    if (!container.isRegistered<base::navigation::PageRegistry>()) {
        // No navigation in this container: no page to add.
        return;
    }
    ServiceContainer *const c = &container;
    // The source is kept rather than a bloc, so a page built after a change of user gets the bloc
    // of that moment.
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::ownerDevices,
        [c, bloc = std::move(bloc)](const router::RouteState &) {
            // The page carries the bar between the shared-listening sections.
            return screens::share_link::sharedListeningPage(
                pages::pageUi(*c), screens::share_link::SharedListeningSection::devices,
                makeOwnerDevicesScreen(*c, bloc), *base::navigation::NavigationDi::homeI(*c));
        });
}

} // namespace lirva::app::core::owner_devices
