#pragma once

#include "app/auth/sign_in/intro_flow.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QGridLayout;
class QStackedWidget;

namespace lirva::app::components::onboarding {
class ActionButton;
class PageDots;
} // namespace lirva::app::components::onboarding

namespace lirva::app::screens::intro {

class IntroFeaturePage;
struct IntroFeatureDef;

// What the intro's controls do.
struct IntroScreenActions {
    std::function<void(int index)> pageChanged;
    std::function<void()> skip;
    std::function<void()> done;
    std::function<void()> trial;
};

// The intro: five feature pages (six with the connect page) in a pager,
// Skip, the page dots and Next, which becomes Done (or Connect) on the last
// page and shows a spinner while the app connects. Built once; each state
// of the intro is applied by render().
class IntroScreen final : public QWidget {
    Q_OBJECT
public:
    IntroScreen(ui::UiContext ui, IntroScreenActions actions, QWidget *parent = nullptr);
    ~IntroScreen() override;

    void render(const auth::sign_in::IntroFlowState &state);

    // The pages in order, as the screen builds them.
    [[nodiscard]] static std::vector<IntroFeatureDef> pageDefs();
    [[nodiscard]] int pageIndex() const;
    [[nodiscard]] int pageCount() const;
    [[nodiscard]] IntroFeaturePage *page(int index) const;
    // Shows page `index` and reports it.
    void goTo(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupPages();
    void setupControls();
    void renderButtons();
    void nameAfterPage();
    // Half of what the controls row leaves beside the dots.
    [[nodiscard]] int controlsSideRoom() const;
    void applyTheme();

    ui::UiContext ui_;
    IntroScreenActions actions_;
    auth::sign_in::IntroFlowState state_;
    bool narrow_ = false;
    QStackedWidget *pages_ = nullptr;
    std::vector<IntroFeaturePage *> pageWidgets_;
    components::onboarding::ActionButton *skip_ = nullptr;
    components::onboarding::PageDots *dots_ = nullptr;
    components::onboarding::ActionButton *next_ = nullptr;
    components::onboarding::ActionButton *done_ = nullptr;
    QGridLayout *controlsRow_ = nullptr;
};

} // namespace lirva::app::screens::intro
