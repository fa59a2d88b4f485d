/*
 * Joins the intro screen to an IntroFlow in a loop: the screen's actions call the flow, and the
 * flow's changed signal has its state rendered back into the screen. The trial offer stays outside
 * that loop, as a spawned coroutine that leaves the flow untouched. It tells the user only about a
 * failure, and only while the page still exists.
 */
#include "app/screens/intro/intro_page.h"

#include "app/auth/sign_in/auth_bloc.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/intro/intro_screen.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::intro {

namespace {

QCoro::Task<void> introPageTrial(QPointer<IntroPage> page,
                                 std::function<QCoro::Task<void>()> startTrial,
                                 std::function<void(const QString &)> showMessage) {
    bool ok = true;
    try {
        co_await startTrial();
    } catch (const std::exception &) {
        ok = false;
    }
    // The page may be destroyed while the offer is awaited, which turns the QPointer null.
    if (!ok && page && showMessage) {
        showMessage(l10n::CustomLocalization().loginErrorTitle());
    }
}

} // namespace

IntroPage::IntroPage(ui::UiContext ui, IntroPageDeps deps, QWidget *parent)
    : QWidget(parent), deps_(std::move(deps)) {
    setObjectName(QStringLiteral("IntroPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    flow_ = new auth::sign_in::IntroFlow(*deps_.auth, deps_.flow, this);
    IntroScreenActions actions;
    actions.pageChanged = [this](int index) { flow_->setPageIndex(index); };
    actions.skip = [this]() { flow_->skip(); };
    actions.done = [this]() { flow_->complete(); };
    actions.trial = [this]() { startTrial(); };
    screen_ = new IntroScreen(ui, std::move(actions), this);
    layout->addWidget(screen_);
    // Draws the state the flow starts with; the connection below covers only later changes.
    screen_->render(flow_->state());
    connect(flow_, &auth::sign_in::IntroFlow::changed, this,
            [this]() { screen_->render(flow_->state()); });
}

IntroPage::~IntroPage() = default;

void IntroPage::startTrial() {
    if (!deps_.startTrial) {
        return;
    }
    // Both callbacks are copied into the coroutine, so they outlive the page if it closes first.
    utils::spawn(introPageTrial(QPointer<IntroPage>(this), deps_.startTrial, deps_.showMessage));
}

} // namespace lirva::app::screens::intro
