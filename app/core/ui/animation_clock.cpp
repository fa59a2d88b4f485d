/*
 * Produces animation ticks from one-shot timers that rebook themselves while the listener count is
 * above zero. The first acquire starts the chain and the release that brings the count to zero
 * cancels it. A ticket turns a view's active flag into balanced acquire and release calls and asks
 * the view to repaint on ticks.
 */
#include "app/core/ui/animation_clock.h"

#include "utils/qt_scheduler.h"

#include <QtWidgets/QWidget>

namespace lirva::app::core::ui {

namespace {

AnimationClock *&animationClockOverride() {
    static AnimationClock *clock = nullptr;
    return clock;
}

} // namespace

AnimationClock::AnimationClock(utils::Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_scheduler(&scheduler) {}

AnimationClock::~AnimationClock() {
    if (m_timer != 0) {
        m_scheduler->cancel(m_timer);
    }
}

AnimationClock &AnimationClock::shared() {
    if (AnimationClock *clock = animationClockOverride()) {
        return *clock;
    }
    static AnimationClock clock(utils::QtScheduler::instance());
    return clock;
}

void AnimationClock::setShared(AnimationClock *clock) {
    animationClockOverride() = clock;
}

qint64 AnimationClock::nowMs() const {
    return m_scheduler->monotonicMs();
}

void AnimationClock::acquire() {
    ++m_listeners;
    if (m_listeners == 1) {
        scheduleFrame();
    }
}

// A release without a matching acquire is ignored, so the count can't go negative and a later
// acquire still sees the step from 0 to 1 that starts the timer.
void AnimationClock::release() {
    if (m_listeners == 0) {
        return;
    }
    --m_listeners;
    if (m_listeners == 0 && m_timer != 0) {
        m_scheduler->cancel(m_timer);
        m_timer = 0;
    }
}

void AnimationClock::scheduleFrame() {
    m_timer = m_scheduler->schedule(kFrameMs, this, [this]() {
        m_timer = 0;
        if (m_listeners == 0) {
            return;
        }
        // The next frame is booked before listeners run: if a slot releases the last hold during
        // this tick, release finds a live timer id to cancel.
        scheduleFrame();
        Q_EMIT tick(nowMs());
    });
}

AnimationTicket::AnimationTicket(QWidget *view, AnimationClock *clock)
    : QObject(view), m_clock(clock != nullptr ? clock : &AnimationClock::shared()) {
    connect(m_clock, &AnimationClock::tick, this, [this, view](qint64) {
        if (m_active) {
            view->update();
        }
    });
}

// Gives back a hold that is still open, so the clock must outlive its tickets.
AnimationTicket::~AnimationTicket() {
    setActive(false);
}

void AnimationTicket::setActive(bool active) {
    if (active == m_active) {
        return;
    }
    m_active = active;
    if (active) {
        m_clock->acquire();
    } else {
        m_clock->release();
    }
}

} // namespace lirva::app::core::ui
