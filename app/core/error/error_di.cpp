/*
 * Turns a caught exception into something the user can read and act on: a full page, a panel
 * inside a screen, or the text of a snack bar. All three use the same parser lookup, and the page
 * and the panel share one way out, leaveError. Navigation may not be registered yet when an error
 * shows up, so the home router is checked for before it is used, and an early error is still
 * worded but opens nothing.
 */
#include "app/core/error/error_di.h"

#include "app/auth/common/auth_store_reader.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "app/base/navigation/page_registry.h"
#include "app/components/custom_snack_bar.h"
#include "app/core/pages/page_theme.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/error/custom_error.h"
#include "app/screens/error/error_page.h"
#include "app/ui/theme/custom_theme.h"

namespace lirva::app::core::error {

namespace {

using base::di::ServiceContainer;
using services::errors::ErrorPageExceptionParser;

// No registered reader counts as signed out, and the registration test must come first because
// `get` is reached only when it passes.
bool signedIn(const ServiceContainer &container) {
    return container.isRegistered<auth::AuthStoreReader>() &&
           container.get<auth::AuthStoreReader>()->getUserToken().has_value();
}

} // namespace

void ErrorDi::registerScreenBaseScope(ServiceContainer &container) {
    container.registerFactory<ErrorPageExceptionParser>(
        []() { return std::make_shared<ErrorPageExceptionParser>(); });
    ServiceContainer *c = &container;
    // Without a page registry the route is skipped, but the snack bar handlers below are still
    // set. The registry therefore has to exist before this scope step runs for the error page to
    // be reachable.
    if (container.isRegistered<base::navigation::PageRegistry>()) {
        base::navigation::NavigationDi::pages(container)->set(
            base::navigation::RouteId::error,
            [c](const router::RouteState &state) -> std::unique_ptr<QWidget> {
                const ui::UiContext ui = pages::pageUi(*c);
                // A link to the route brings no error object: what it says
                // in its query is not shown, only the generic message.
                const std::exception_ptr error = base::navigation::ErrorNavigate::settings(state);
                // The page gets a null retry action, since the load that failed belongs to another
                // screen; leaving is the only action offered.
                return std::make_unique<screens::error::ErrorPage>(
                    ui, services::errors::ErrorObject(error),
                    screens::error::CustomError::Actions{nullptr, [c]() { leaveError(*c); }},
                    *errorParser(*c));
            });
    }
    components::CustomSnackBar::setErrorHandling(
        [c](std::exception_ptr error) { return shownText(*c, error); },
        [c](std::exception_ptr error) {
            // A tap before the home router exists does nothing, because there is no navigator to
            // open the page on.
            if (!c->isRegistered<base::navigation::NavlvRouterDelegate>(
                    QString::fromLatin1(base::navigation::NavigationDi::kHomeName))) {
                return;
            }
            // The text is worked out before `error` is moved into the call below; afterwards the
            // pointer would be empty.
            const QString text = shownText(*c, error);
            base::navigation::ErrorNavigate::open(*base::navigation::NavigationDi::homeI(*c),
                                                  std::move(error), text);
        });
}

// Never returns null, so callers dereference the result directly: when the factory is not
// registered, a parser is made on the spot.
std::shared_ptr<ErrorPageExceptionParser> ErrorDi::errorParser(const ServiceContainer &container) {
    if (container.isRegistered<ErrorPageExceptionParser>()) {
        return container.get<ErrorPageExceptionParser>();
    }
    return std::make_shared<ErrorPageExceptionParser>();
}

// The panel is a bare `new`: a parent takes ownership through Qt, and without one the caller must
// delete it. `retry` is moved in, so the caller's copy is spent.
screens::error::CustomError *ErrorDi::errorView(ServiceContainer &container,
                                                services::errors::ErrorObject error,
                                                std::function<void()> retry, QWidget *parent) {
    const ui::UiContext ui = pages::pageUi(container);
    ServiceContainer *c = &container;
    return new screens::error::CustomError(
        ui, std::move(error),
        screens::error::CustomError::Actions{std::move(retry), [c]() { leaveError(*c); }},
        *errorParser(container), parent);
}

QString ErrorDi::shownText(const ServiceContainer &container, const std::exception_ptr &error) {
    const std::exception_ptr parsed = errorParser(container)->parseObject(error);
    // Trimming comes before the emptiness test, so a message of blanks alone also falls back to
    // the localized unknown-error text, while " Not found " is shown as "Not found".
    const QString text = utils::BaseException::userMessageOf(parsed).value().trimmed();
    return text.isEmpty() ? l10n::CustomLocalization().unknown_error() : text;
}

void ErrorDi::leaveError(ServiceContainer &container) {
    if (!container.isRegistered<base::navigation::NavlvRouterDelegate>(
            QString::fromLatin1(base::navigation::NavigationDi::kHomeName))) {
        return;
    }
    const auto home = base::navigation::NavigationDi::homeI(container);
    // Tested before the history, so a signed-out user reaches the login screen even when there are
    // routes to go back to.
    if (!signedIn(container)) {
        base::navigation::LoginNavigate::open(*home);
        return;
    }
    // Popping needs an entry to remove. With one route in the history that route is left; with
    // none, home is opened instead.
    if (!home->history().empty()) {
        home->pop();
    } else {
        base::navigation::HomeNavigate::open(*home);
    }
}

} // namespace lirva::app::core::error
