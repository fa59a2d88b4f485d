#pragma once

#include "app/auth/sign_in/intro_flow.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace lirva::app::screens::intro {

class IntroScreen;

// What the intro page is made with, from the service container.
struct IntroPageDeps {
    std::shared_ptr<auth::sign_in::AuthBloc> auth;
    auth::sign_in::IntroFlowDeps flow;
    // The music service's subscription offer; may fail.
    std::function<QCoro::Task<void>()> startTrial;
    std::function<void(const QString &text)> showMessage;
};

// The route "intro": the intro screen over the intro's flow.
class IntroPage final : public QWidget {
    Q_OBJECT
public:
    IntroPage(ui::UiContext ui, IntroPageDeps deps, QWidget *parent = nullptr);
    ~IntroPage() override;

    [[nodiscard]] IntroScreen *screen() const { return screen_; }
    [[nodiscard]] auth::sign_in::IntroFlow *flow() const { return flow_; }

private:
    void startTrial();

    IntroPageDeps deps_;
    auth::sign_in::IntroFlow *flow_ = nullptr;
    IntroScreen *screen_ = nullptr;
};

} // namespace lirva::app::screens::intro
