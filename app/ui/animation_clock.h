#pragma once

#include <QtCore/QObject>

#include <memory>
#include <set>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::ui {

// The one clock every animation of the kit draws from: shimmers, loaders and
// the transitions of `Motion` alike, so that everything on screen moves in
// step and only one timer runs per time source. It ticks about 60 times a
// second while anything listens (`acquire`) and stops when nothing does; a
// transition that must land exactly on its end asks for a frame then
// (`wakeAt`). Time comes from the scheduler: tests drive it with a virtual
// one.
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
    // The one clock of a time source: `shared()` when it runs on that
    // scheduler, else a clock kept alive by its holders and made on demand.
    [[nodiscard]] static std::shared_ptr<AnimationClock> forScheduler(utils::Scheduler &scheduler);

    [[nodiscard]] utils::Scheduler &scheduler() const { return *m_scheduler; }
    [[nodiscard]] qint64 nowMs() const;
    // Each holder keeps the clock running; `release` when hidden or done.
    void acquire();
    void release();
    [[nodiscard]] int listeners() const { return m_listeners; }
    // While running, makes sure a tick falls exactly at `atMs` (monotonic).
    void wakeAt(qint64 atMs);

signals:
    void tick(qint64 nowMs);

private:
    void scheduleFrame();
    void stopFrames();

    utils::Scheduler *m_scheduler;
    int m_listeners = 0;
    quint64 m_timer = 0;
    qint64 m_nextFrameAt = 0;
    std::multiset<qint64> m_deadlines;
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

} // namespace lirva::app::ui
