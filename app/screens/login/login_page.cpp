/*
 * Connects the login screen to the login bloc and to actions outside the app. Button presses
 * become bloc events or calls to the functions in deps_, and each new bloc state is drawn by the
 * screen and, on success, passed on to the auth bloc. Links and the support mail both go through
 * openLink(), and failures there or in the trial end in failed(), which shows one general message.
 */
#include "app/screens/login/login_page.h"

#include "app/auth/sign_in/auth_bloc.h"
#include "app/auth/sign_in/login_bloc.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/login/login_screen.h"
#include "app/services/url_opener.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtCore/QSysInfo>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::login {

namespace {

// The parameters are taken by value so that they live in the coroutine while it is suspended. The
// page may be deleted during the wait, and onFailure holds a plain pointer to it, so page is
// checked before the call.
QCoro::Task<void> loginPageTrial(QPointer<LoginPage> page,
                                 std::function<QCoro::Task<void>()> startTrial,
                                 std::function<void()> onFailure) {
    bool ok = true;
    try {
        co_await startTrial();
    } catch (const std::exception &) {
        ok = false;
    }
    if (!ok && page && onFailure) {
        onFailure();
    }
}

} // namespace

LoginPage::LoginPage(ui::UiContext ui, LoginPageDeps deps, QWidget *parent)
    : QWidget(parent), deps_(std::move(deps)) {
    setObjectName(QStringLiteral("LoginPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    LoginScreenActions actions;
    actions.connect = [this]() { connectService(); };
    actions.startTrial = [this]() { startTrial(); };
    actions.openMusic = [this]() { openLink(deps_.musicUrl); };
    actions.openSettings = [this]() {
        if (deps_.openSystemSettings) {
            deps_.openSystemSettings();
        }
    };
    actions.contactSupport = [this]() { contactSupport(); };
    screen_ = new LoginScreen(ui, std::move(actions), this);
    layout->addWidget(screen_);
    // Draws the state the bloc already holds, so that the screen need not wait for the next
    // change.
    screen_->render(deps_.login->state());
    deps_.login->listen(this, [this](const auth::sign_in::LoginState &state) {
        screen_->render(state);
        // A success is handed over once: the login bloc goes back to idle.
        if (!state.error() && state.data() && state.data()->isSignedIn) {
            // Reached only without an error and with data marked as signed in; a state holding
            // both an error and data is not a success.
            deps_.auth->add(std::make_shared<auth::sign_in::AuthSuccessEvent>());
            deps_.login->add(std::make_shared<auth::sign_in::LoggedInitialEvent>());
        }
    });
}

LoginPage::~LoginPage() = default;

void LoginPage::connectService() {
    deps_.login->add(std::make_shared<auth::sign_in::LoginingEvent>());
    deps_.login->add(std::make_shared<auth::sign_in::TryLoginEvent>());
}

void LoginPage::failed() {
    if (deps_.showMessage) {
        deps_.showMessage(l10n::CustomLocalization().loginErrorTitle());
    }
}

void LoginPage::startTrial() {
    if (!deps_.startTrial) {
        failed();
        return;
    }
    utils::spawn(
        loginPageTrial(QPointer<LoginPage>(this), deps_.startTrial, [this]() { failed(); }));
}

// A missing opener, a false result and a standard exception all count as not opened and give the
// same message.
void LoginPage::openLink(const QUrl &url) {
    bool opened = false;
    try {
        opened = deps_.urls != nullptr && deps_.urls->open(url);
    } catch (const std::exception &) {
        opened = false;
    }
    if (!opened) {
        failed();
    }
}

// Without an error in the current state the mail is still offered, just with an empty message.
void LoginPage::contactSupport() {
    const auth::sign_in::LoginState &state = deps_.login->state();
    const QString message = state.error() ? LoginScreen::errorMessage(state.error()) : QString();
    openLink(supportMail(deps_.supportAddress, platformName(), message));
}

// Encoding the body keeps its spaces, slash and line break from breaking the strictly parsed URL:
// platform "linux" with an empty message gives "Lirva%20%2F%20linux%0A".
QUrl LoginPage::supportMail(const QString &address, const QString &platform,
                            const QString &message) {
    const QString body = QStringLiteral("Lirva / ") + platform + QLatin1Char('\n') + message;
    const QString text =
        QStringLiteral("mailto:") + address + QStringLiteral("?subject=") +
        QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("Apple Music connection"))) +
        QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
    return QUrl(text, QUrl::StrictMode);
}

QString LoginPage::platformName() {
    return QSysInfo::kernelType();
}

} // namespace lirva::app::screens::login
