/*
 * Turns a scheduler's one-shot timers into a shared stream of ticks that runs only while someone
 * holds the clock. The first acquire arms a frame, each frame arms the next, and the last release
 * cancels the pending one and forgets the requested deadlines. AnimationTicket ties one hold to a
 * view's active state and repaints the view on ticks.
 */
#include "app/ui/animation_clock.h"

#include "utils/qt_scheduler.h"

#include <QtWidgets/QWidget>

#include <algorithm>
#include <map>

namespace lirva::app::ui {

namespace {

AnimationClock *&animationClockOverride() {
    static AnimationClock *clock = nullptr;
    return clock;
}

// Clocks of schedulers other than the shared clock's, alive while held.
std::map<utils::Scheduler *, std::weak_ptr<AnimationClock>> &animationClockRegistry() {
    static std::map<utils::Scheduler *, std::weak_ptr<AnimationClock>> clocks;
    return clocks;
}

} // namespace

AnimationClock::AnimationClock(utils::Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_scheduler(&scheduler) {}

AnimationClock::~AnimationClock() {
    stopFrames();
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

std::shared_ptr<AnimationClock> AnimationClock::forScheduler(utils::Scheduler &scheduler) {
    AnimationClock &common = shared();
    if (&common.scheduler() == &scheduler) {
        // Not owned: the shared clock outlives every holder.
        return std::shared_ptr<AnimationClock>(&common, [](AnimationClock *) {});
    }
    auto &clocks = animationClockRegistry();
    // The registry holds weak pointers, so entries of clocks that are gone stay until this sweep.
    std::erase_if(clocks, [](const auto &entry) { return entry.second.expired(); });
    if (auto existing = clocks[&scheduler].lock()) {
        return existing;
    }
    auto clock = std::make_shared<AnimationClock>(scheduler);
    clocks[&scheduler] = clock;
    return clock;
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

void AnimationClock::release() {
    // A surplus release is ignored, which keeps the count from going below zero.
    if (m_listeners == 0) {
        return;
    }
    --m_listeners;
    if (m_listeners == 0) {
        stopFrames();
        m_deadlines.clear();
    }
}

void AnimationClock::wakeAt(qint64 atMs) {
    if (m_listeners == 0 || atMs <= nowMs()) {
        return;
    }
    m_deadlines.insert(atMs);
    // Rearms only when the deadline falls before the pending frame; otherwise scheduleFrame picks
    // it up in its turn.
    if (m_timer != 0 && atMs < m_nextFrameAt) {
        stopFrames();
        scheduleFrame();
    }
}

void AnimationClock::stopFrames() {
    if (m_timer != 0) {
        m_scheduler->cancel(m_timer);
        m_timer = 0;
    }
}

void AnimationClock::scheduleFrame() {
    const qint64 now = nowMs();
    // Deadlines up to and including now are served by the current frame.
    m_deadlines.erase(m_deadlines.begin(), m_deadlines.upper_bound(now));
    qint64 delay = kFrameMs;
    if (!m_deadlines.empty()) {
        // With now at 100 and a deadline at 110 the delay is 10 instead of 16, so the frame falls
        // on the deadline.
        delay = std::min(delay, *m_deadlines.begin() - now);
    }
    m_nextFrameAt = now + delay;
    m_timer = m_scheduler->schedule(delay, this, [this]() {
        m_timer = 0;
        if (m_listeners == 0) {
            return;
        }
        // The next frame is armed before the tick goes out, so a listener that releases the clock
        // or calls wakeAt during the tick finds a pending timer to cancel or bring forward.
        scheduleFrame();
        Q_EMIT tick(nowMs());
    });
}

AnimationTicket::AnimationTicket(QWidget *view, AnimationClock *clock)
    : QObject(view), m_clock(clock != nullptr ? clock : &AnimationClock::shared()) {
    connect(m_clock, &AnimationClock::tick, this, [this, view](qint64) {
        // The clock may be ticking for other holders, so an inactive ticket has to ignore it.
        if (m_active) {
            view->update();
        }
    });
}

AnimationTicket::~AnimationTicket() {
    setActive(false);
}

void AnimationTicket::setActive(bool active) {
    // Repeated calls change nothing, so each acquire is matched by one release. The clock must
    // outlive the ticket, whose destructor may release it.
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

} // namespace lirva::app::ui
