#pragma once

#include "utils/scheduler.h"

#include <QtCore/QEasingCurve>

#include <functional>

class QObject;

namespace lirva::app::core::ui {

// One animated value driven by the scheduler's clock, so the kit's
// transitions run in real time in the app and step by step in tests. Each
// step calls `onStep`; a new target starts from wherever the value is.
class Motion {
public:
    Motion(utils::Scheduler &scheduler, QObject *context, std::function<void()> onStep,
           qreal initial = 0);

    void animateTo(qreal target, int durationMs, QEasingCurve::Type curve);
    // Ends any transition at `value` without animating.
    void jumpTo(qreal value);

    [[nodiscard]] qreal value() const { return value_; }
    [[nodiscard]] qreal target() const { return to_; }
    [[nodiscard]] bool isRunning() const { return timer_.isActive(); }

    // About sixty steps a second.
    static constexpr int frameMs = 16;

private:
    void step();

    utils::Scheduler &scheduler_;
    QObject *context_;
    std::function<void()> onStep_;
    utils::Timer timer_;
    QEasingCurve curve_;
    qreal value_;
    qreal from_ = 0;
    qreal to_ = 0;
    qint64 startMs_ = 0;
    int durationMs_ = 0;
};

} // namespace lirva::app::core::ui
