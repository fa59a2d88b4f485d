#include "app/screens/splash/splash_page.h"

#include "utils/qt_scheduler.h"

#include <QtGui/QFont>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::splash {

namespace {

utils::SharedCompletion<bool> &completionSlot() {
    static utils::SharedCompletion<bool> completion = [] {
        utils::SharedCompletion<bool> done;
        done.complete(true);
        return done;
    }();
    return completion;
}

} // namespace

SplashPage::SplashPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("splashPage"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Lirva"), this);
    title->setObjectName(QStringLiteral("splashTitle"));
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 3);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    layout->addStretch();
}

void SplashPage::beginTransition(utils::Scheduler *scheduler) {
    utils::SharedCompletion<bool> next;
    completionSlot() = next;
    auto &clock = scheduler != nullptr
                      ? *scheduler
                      : static_cast<utils::Scheduler &>(utils::QtScheduler::instance());
    clock.schedule(kMinimumDurationMs, nullptr, [next]() mutable { next.complete(true); });
}

utils::SharedCompletion<bool> SplashPage::completed() {
    return completionSlot();
}

} // namespace lirva::app::screens::splash
