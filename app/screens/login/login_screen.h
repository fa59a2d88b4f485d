#pragma once

#include "app/auth/sign_in/login_state.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;

namespace lirva::app::components::branding {
class LirvaFullLogo;
}

namespace lirva::app::components::onboarding {
class ActionButton;
class BusyIndicator;
class HeadingLabel;
class SurfaceCard;
} // namespace lirva::app::components::onboarding

namespace lirva::app::screens::login {

class LoginHelpSection;
class LoginRecoveryPanel;

// What the screen's controls do; the page binds them to the blocs and the
// system.
struct LoginScreenActions {
    std::function<void()> connect;
    std::function<void()> startTrial;
    std::function<void()> openMusic;
    std::function<void()> openSettings;
    std::function<void()> contactSupport;
};

// The login screen: connect the app to the music service. Built once; each
// state of the login bloc is applied by render(): the connecting look while
// busy, the connect button when idle, and after a failure the recovery
// panel with a retry. Narrow or short windows tighten the spacing; short
// ones drop the logo and the provider row.
class LoginScreen final : public QWidget {
    Q_OBJECT
public:
    LoginScreen(ui::UiContext ui, LoginScreenActions actions, QWidget *parent = nullptr);
    ~LoginScreen() override;

    void render(const auth::sign_in::LoginState &state);

    // The text a failure shows in the technical details: its localised
    // message, or the text form of anything else.
    [[nodiscard]] static QString errorMessage(const std::exception_ptr &error);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupScroll();
    void setupCard();
    void setupConnect();
    void setupNotes();
    void applyTheme();
    void applyMetrics();

    ui::UiContext ui_;
    LoginScreenActions actions_;
    bool compact_ = false;
    bool short_ = false;
    bool wasRecovering_ = false;
    bool wasBusy_ = false;
    QScrollArea *scroll_ = nullptr;
    QWidget *content_ = nullptr;
    QWidget *column_ = nullptr;
    components::branding::LirvaFullLogo *logo_ = nullptr;
    components::onboarding::SurfaceCard *card_ = nullptr;
    QWidget *providerRow_ = nullptr;
    QLabel *providerName_ = nullptr;
    components::onboarding::HeadingLabel *title_ = nullptr;
    QLabel *body_ = nullptr;
    LoginRecoveryPanel *recovery_ = nullptr;
    QLabel *subscriptionNote_ = nullptr;
    QWidget *connecting_ = nullptr;
    components::onboarding::BusyIndicator *spinner_ = nullptr;
    QLabel *connectingText_ = nullptr;
    components::onboarding::ActionButton *connect_ = nullptr;
    QLabel *note_ = nullptr;
    components::onboarding::ActionButton *trial_ = nullptr;
    LoginHelpSection *help_ = nullptr;
};

} // namespace lirva::app::screens::login
