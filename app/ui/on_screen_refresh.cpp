/*
 * Calls the refresh action from a periodic timer, each tick first checking the page, its window
 * and the application. A tick that fails the check is dropped, not made up for later.
 */
#include "app/ui/on_screen_refresh.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>

namespace lirva::app::ui {

OnScreenRefresh::OnScreenRefresh(utils::Scheduler &scheduler, QWidget *page, qint64 periodMs,
                                 std::function<void()> refresh)
    : page_(page), refresh_(std::move(refresh)), timer_(scheduler) {
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // The signal reports changes only, so the current state is read first.
        applicationActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
        applicationState_ = QObject::connect(application, &QGuiApplication::applicationStateChanged,
                                             page, [this](Qt::ApplicationState state) {
                                                 applicationActive_ =
                                                     state == Qt::ApplicationActive;
                                             });
    }
    timer_.startPeriodic(periodMs, page, [this] { tick(); });
}

OnScreenRefresh::~OnScreenRefresh() {
    timer_.stop();
    // The page outlives this object, so as context it would not end the connection, whose lambda
    // holds `this`.
    QObject::disconnect(applicationState_);
}

void OnScreenRefresh::tick() {
    if (!page_->isVisible() || page_->window()->isMinimized() || !applicationActive_) {
        return;
    }
    refresh_();
}

} // namespace lirva::app::ui
