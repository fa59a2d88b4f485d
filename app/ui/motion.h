#pragma once

#include "utils/scheduler.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QMetaObject>

#include <functional>
#include <memory>

class QObject;

namespace lirva::app::ui {

class AnimationClock;

// One animated value driven by the kit's one animation clock (the clock of
// the given scheduler), so the kit's transitions move in step with shimmers
// and loaders: in real time in the app and step by step in tests. Each frame
// calls `onStep`; a new target starts from wherever the value is, and the
// last frame lands exactly on the end of the transition.
class Motion {
public:
    Motion(utils::Scheduler &scheduler, QObject *context, std::function<void()> onStep,
           qreal initial = 0);
    ~Motion();
    Motion(const Motion &) = delete;
    Motion &operator=(const Motion &) = delete;

    void animateTo(qreal target, int durationMs, QEasingCurve::Type curve);
    // Ends any transition at `value` without animating.
    void jumpTo(qreal value);

    [[nodiscard]] qreal value() const { return value_; }
    [[nodiscard]] qreal target() const { return to_; }
    [[nodiscard]] bool isRunning() const { return running_; }

    // About sixty steps a second.
    static constexpr int frameMs = 16;

private:
    void step(qint64 nowMs);
    void stop();

    std::shared_ptr<AnimationClock> clock_;
    QObject *context_;
    std::function<void()> onStep_;
    QMetaObject::Connection frames_;
    QEasingCurve curve_;
    qreal value_;
    qreal from_ = 0;
    qreal to_ = 0;
    qint64 startMs_ = 0;
    int durationMs_ = 0;
    bool running_ = false;
};

} // namespace lirva::app::ui
