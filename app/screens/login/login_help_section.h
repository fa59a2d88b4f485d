#pragma once

#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace lirva::app::components::onboarding {
class ActionButton;
}

namespace lirva::app::screens::login {

// What the help section does.
struct LoginHelpActions {
    std::function<void()> openMusic;
    std::function<void()> openSettings;
    std::function<void()> contactSupport;
};

// "Need help connecting?": a toggle ("login_help_toggle") that opens the
// steps that usually help, links to the music service, the settings and a
// support mail, and, after a failure, the failure's technical details as
// selectable text ("login_error_details").
class LoginHelpSection final : public QWidget {
    Q_OBJECT
public:
    LoginHelpSection(ui::UiContext ui, LoginHelpActions actions, QWidget *parent = nullptr);

    // None hides the details.
    void setErrorDetails(const std::optional<QString> &details);
    [[nodiscard]] bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    void setDetailsExpanded(bool expanded);
    void applyTheme();

protected:
    void changeEvent(QEvent *event) override;

private:
    void setupToggle();
    void setupBody(LoginHelpActions actions);
    void setupDetails();
    void refresh();

    ui::UiContext ui_;
    bool expanded_ = false;
    bool detailsExpanded_ = false;
    bool hasDetails_ = false;
    components::onboarding::ActionButton *toggle_ = nullptr;
    QWidget *body_ = nullptr;
    QLabel *steps_ = nullptr;
    QLabel *returnNote_ = nullptr;
    QWidget *details_ = nullptr;
    components::onboarding::ActionButton *detailsToggle_ = nullptr;
    QLabel *detailsText_ = nullptr;
};

} // namespace lirva::app::screens::login
