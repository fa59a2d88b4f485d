#pragma once

#include "app/auth/sign_in/apple_connect_exception.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace lirva::app::components::onboarding {
class ActionButton;
class HeadingLabel;
class SurfaceCard;
} // namespace lirva::app::components::onboarding

namespace lirva::app::screens::login {

// What went wrong with the last connection, and the one action that helps:
// open the music service (unknown, subscription), open the settings where
// access is given (permission denied), or nothing (restricted). Keyed
// "login_recovery"; announced when it appears.
class LoginRecoveryPanel final : public QWidget {
    Q_OBJECT
public:
    LoginRecoveryPanel(ui::UiContext ui, std::function<void()> openMusic,
                       std::function<void()> openSettings, QWidget *parent = nullptr);

    void setIssue(auth::sign_in::AppleMusicConnectionIssue issue);
    [[nodiscard]] auth::sign_in::AppleMusicConnectionIssue issue() const { return issue_; }
    void applyTheme();

protected:
    void changeEvent(QEvent *event) override;

private:
    ui::UiContext ui_;
    std::function<void()> openMusic_;
    std::function<void()> openSettings_;
    auth::sign_in::AppleMusicConnectionIssue issue_ =
        auth::sign_in::AppleMusicConnectionIssue::unknown;
    components::onboarding::SurfaceCard *card_ = nullptr;
    components::onboarding::HeadingLabel *title_ = nullptr;
    QLabel *text_ = nullptr;
    components::onboarding::ActionButton *action_ = nullptr;
};

} // namespace lirva::app::screens::login
