#pragma once

#include "app/ui/ui_context.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::app::auth::sign_in {
class AuthBloc;
class LoginBloc;
} // namespace lirva::app::auth::sign_in

namespace lirva::app::services {
class UrlOpener;
}

namespace lirva::app::screens::login {

class LoginScreen;

// What the login page is made with, from the service container.
struct LoginPageDeps {
    std::shared_ptr<auth::sign_in::LoginBloc> login;
    std::shared_ptr<auth::sign_in::AuthBloc> auth;
    // The music service's subscription offer; may fail.
    std::function<QCoro::Task<void>()> startTrial;
    // Where access to the music service is given on this desktop.
    std::function<void()> openSystemSettings;
    services::UrlOpener *urls = nullptr;
    // A featured playlist in the music service's web player.
    QUrl musicUrl;
    QString supportAddress;
    // The snack bar of the window.
    std::function<void(const QString &text)> showMessage;
};

// The route "login": the login screen over the login bloc. A success is
// handed to the authorisation state once; the external actions (links,
// settings, mail, the subscription offer) show a snack bar when they fail.
class LoginPage final : public QWidget {
    Q_OBJECT
public:
    LoginPage(ui::UiContext ui, LoginPageDeps deps, QWidget *parent = nullptr);
    ~LoginPage() override;

    [[nodiscard]] LoginScreen *screen() const { return screen_; }

    // "mailto:" + address + "?subject=Apple Music connection&body=Lirva / "
    // + platform + "\n" + message, each value percent-encoded.
    [[nodiscard]] static QUrl supportMail(const QString &address, const QString &platform,
                                          const QString &message);
    // This desktop's name in the support mail ("linux").
    [[nodiscard]] static QString platformName();

private:
    void connectService();
    void startTrial();
    void openLink(const QUrl &url);
    void contactSupport();
    void failed();

    LoginPageDeps deps_;
    LoginScreen *screen_ = nullptr;
};

} // namespace lirva::app::screens::login
