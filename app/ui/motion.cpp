/*
 * Moves one value along an easing curve, fed by ticks of a shared clock. animateTo() sets start,
 * end and time, step() works out the value from the time passed, and stop() pairs the clock's
 * acquire() with one release().
 */
#include "app/ui/motion.h"

#include "app/ui/animation_clock.h"

#include <algorithm>

namespace lirva::app::ui {

static_assert(Motion::frameMs == AnimationClock::kFrameMs);

Motion::Motion(utils::Scheduler &scheduler, QObject *context, std::function<void()> onStep,
               qreal initial)
    : clock_(AnimationClock::forScheduler(scheduler))
    , context_(context)
    , onStep_(std::move(onStep))
    , value_(initial)
    , to_(initial) {}

Motion::~Motion() {
    stop();
}

void Motion::animateTo(qreal target, int durationMs, QEasingCurve::Type curve) {
    // The added 1 is there because qFuzzyCompare cannot compare with 0. A repeated call to the
    // current target is dropped and does not restart the curve.
    if (qFuzzyCompare(target + 1, to_ + 1) && (running_ || qFuzzyCompare(value_ + 1, target + 1))) {
        return;
    }
    if (durationMs <= 0) {
        jumpTo(target);
        return;
    }
    from_ = value_;
    to_ = target;
    curve_ = QEasingCurve(curve);
    startMs_ = clock_->nowMs();
    durationMs_ = durationMs;
    // A new target midway keeps the connection and the one acquire().
    if (!running_) {
        running_ = true;
        frames_ = QObject::connect(clock_.get(), &AnimationClock::tick, context_,
                                   [this](qint64 nowMs) { step(nowMs); });
        clock_->acquire();
    }
    clock_->wakeAt(startMs_ + durationMs_);
}

void Motion::jumpTo(qreal value) {
    stop();
    from_ = to_ = value_ = value;
    if (onStep_) {
        onStep_();
    }
}

void Motion::stop() {
    if (!running_) {
        return;
    }
    running_ = false;
    QObject::disconnect(frames_);
    clock_->release();
}

void Motion::step(qint64 nowMs) {
    const qint64 elapsed = nowMs - startMs_;
    const qreal t = std::clamp(static_cast<qreal>(elapsed) / durationMs_, 0.0, 1.0);
    value_ = from_ + (to_ - from_) * curve_.valueForProgress(t);
    if (t >= 1) {
        value_ = to_;
        // Stopped before onStep_(), so a transition started in the callback is not cancelled.
        stop();
    }
    if (onStep_) {
        onStep_();
    }
}

} // namespace lirva::app::ui
