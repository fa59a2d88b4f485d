#pragma once

#include "utils/scheduler.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QObject>

class QTimer;

namespace lirva::utils {

// The production scheduler: Qt timers on the thread that owns it.
class QtScheduler final
    : public QObject
    , public Scheduler {
    Q_OBJECT
public:
    explicit QtScheduler(QObject *parent = nullptr);
    ~QtScheduler() override;

    [[nodiscard]] qint64 nowMs() const override;
    [[nodiscard]] qint64 monotonicMs() const override;

    TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // The process-wide instance used where nothing else was injected.
    static QtScheduler &instance();

private:
    QElapsedTimer m_monotonic;
    QHash<TimerId, QTimer *> m_timers;
    TimerId m_nextId = 1;
};

} // namespace lirva::utils
