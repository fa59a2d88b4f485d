#pragma once

#include "utils/scheduler.h"

#include <QtCore/QMetaObject>

#include <functional>

class QWidget;

namespace lirva::app::ui {

// Runs `refresh` every `periodMs` while `page` is on screen and in use: it
// shows (no other page lies over it), its window is not minimised, and the
// application is the active one (while another is, the user is not
// looking). What a page learns only by asking again (what other devices
// play, whether a link still works) stays fresh without a press of Refresh.
// It stops when it goes, and it must not outlive `page`.
class OnScreenRefresh final {
public:
    OnScreenRefresh(utils::Scheduler &scheduler, QWidget *page, qint64 periodMs,
                    std::function<void()> refresh);
    ~OnScreenRefresh();
    OnScreenRefresh(const OnScreenRefresh &) = delete;
    OnScreenRefresh &operator=(const OnScreenRefresh &) = delete;

private:
    void tick();

    QWidget *page_;
    std::function<void()> refresh_;
    bool applicationActive_ = true;
    QMetaObject::Connection applicationState_;
    utils::Timer timer_;
};

} // namespace lirva::app::ui
