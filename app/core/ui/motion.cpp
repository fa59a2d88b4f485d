/*
 * Interpolates one value between two ends by elapsed clock time rather than by counting steps, so
 * a late timer skips ahead instead of stretching the transition. Each step books the next one
 * until the duration has passed.
 */
#include "app/core/ui/motion.h"

#include <algorithm>

namespace lirva::app::core::ui {

Motion::Motion(utils::Scheduler &scheduler, QObject *context, std::function<void()> onStep,
               qreal initial)
    : scheduler_(scheduler)
    , context_(context)
    , onStep_(std::move(onStep))
    , timer_(scheduler)
    , value_(initial)
    , to_(initial) {}

void Motion::animateTo(qreal target, int durationMs, QEasingCurve::Type curve) {
    // Adding 1 keeps qFuzzyCompare usable near zero. A repeated request for the current target
    // returns here, so it doesn't restart a transition under way.
    if (qFuzzyCompare(target + 1, to_ + 1) &&
        (timer_.isActive() || qFuzzyCompare(value_ + 1, target + 1))) {
        return;
    }
    if (durationMs <= 0) {
        jumpTo(target);
        return;
    }
    from_ = value_;
    to_ = target;
    curve_ = QEasingCurve(curve);
    startMs_ = scheduler_.monotonicMs();
    durationMs_ = durationMs;
    // With punctual timers, a 40 ms transition steps at 16, 32 and 40 ms.
    timer_.startSingleShot(std::min(frameMs, durationMs), context_, [this] { step(); });
}

void Motion::jumpTo(qreal value) {
    timer_.stop();
    from_ = to_ = value_ = value;
    if (onStep_) {
        onStep_();
    }
}

void Motion::step() {
    const qint64 elapsed = scheduler_.monotonicMs() - startMs_;
    const qreal t = std::clamp(static_cast<qreal>(elapsed) / durationMs_, 0.0, 1.0);
    value_ = from_ + (to_ - from_) * curve_.valueForProgress(t);
    if (t < 1) {
        // The last step lands exactly on the end of the transition.
        const qint64 left = durationMs_ - elapsed;
        timer_.startSingleShot(std::min<qint64>(frameMs, left), context_, [this] { step(); });
    } else {
        // Pins the end value exactly, whatever rounding the curve leaves.
        value_ = to_;
    }
    if (onStep_) {
        onStep_();
    }
}

} // namespace lirva::app::core::ui
