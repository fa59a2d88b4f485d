#pragma once

#include <QtCore/QObject>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::core::ui {

// The one clock every shimmer and loader draws from, so that all of them on
// screen move in step and only one timer runs. It ticks about 60 times a
// second while anything listens (`acquire`) and stops when nothing does.
// Time comes from the scheduler: tests drive it with a virtual one.
class AnimationClock final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kFrameMs = 16;

    explicit AnimationClock(utils::Scheduler &scheduler, QObject *parent = nullptr);
    ~AnimationClock() override;

    // The clock the app's views use unless one is given (on the real timers).
    [[nodiscard]] static AnimationClock &shared();
    // Points `shared()` at another clock (tests); null restores the default.
    static void setShared(AnimationClock *clock);

    [[nodiscard]] qint64 nowMs() const;
    // Each holder keeps the clock running; `release` when hidden.
    void acquire();
    void release();
    [[nodiscard]] int listeners() const { return m_listeners; }

signals:
    void tick(qint64 nowMs);

private:
    void scheduleFrame();

    utils::Scheduler *m_scheduler;
    int m_listeners = 0;
    quint64 m_timer = 0;
};

// Holds the clock for one view while it is visible and repaints it on each
// tick. The view calls `setActive` from its show and hide events.
class AnimationTicket final : public QObject {
    Q_OBJECT

public:
    AnimationTicket(QWidget *view, AnimationClock *clock = nullptr);
    ~AnimationTicket() override;

    void setActive(bool active);
    [[nodiscard]] bool isActive() const { return m_active; }
    [[nodiscard]] AnimationClock &clock() const { return *m_clock; }

private:
    AnimationClock *m_clock;
    bool m_active = false;
};

} // namespace lirva::app::core::ui
