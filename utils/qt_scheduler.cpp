/*
 * Runs delayed callbacks on single-shot QTimers, kept by id until they fire or are cancelled. Ids
 * start at 1, which leaves 0 free for Timer to mean "not running".
 */
#include "utils/qt_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QTimer>

namespace lirva::utils {

QtScheduler::QtScheduler(QObject *parent) : QObject(parent) {
    m_monotonic.start();
}

QtScheduler::~QtScheduler() = default;

qint64 QtScheduler::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 QtScheduler::monotonicMs() const {
    return m_monotonic.elapsed();
}

Scheduler::TimerId QtScheduler::schedule(qint64 delayMs, QObject *context,
                                         std::function<void()> fn) {
    const TimerId id = m_nextId++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    m_timers.insert(id, timer);

    const QPointer<QObject> guard(context);
    // Tells a caller that gave no context, whose callback always runs, from one whose context has
    // since been destroyed.
    const bool hasContext = context != nullptr;
    connect(timer, &QTimer::timeout, this, [this, id, guard, hasContext, fn = std::move(fn)]() {
        // Taken out before fn() runs, so cancelling this id from the callback does nothing.
        // Deletion is deferred because the timer is still emitting.
        auto *const fired = m_timers.take(id);
        if (fired != nullptr) {
            fired->deleteLater();
        }
        if (hasContext && guard.isNull()) {
            return;
        }
        fn();
    });
    // QTimer takes an int: -5 becomes 0, and anything above 2147483647 ms fires at that limit.
    timer->start(static_cast<int>(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
    return id;
}

void QtScheduler::cancel(TimerId id) {
    if (auto *const timer = m_timers.take(id)) {
        // Stopped at once, since deleteLater() leaves the timer alive until the event loop runs.
        timer->stop();
        timer->deleteLater();
    }
}

QtScheduler &QtScheduler::instance() {
    // Parented to the application so it dies before Qt's own teardown.
    static QPointer<QtScheduler> scheduler;
    if (scheduler.isNull()) {
        scheduler = new QtScheduler(QCoreApplication::instance());
    }
    return *scheduler;
}

} // namespace lirva::utils
