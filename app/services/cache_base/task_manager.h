#pragma once

#include "app/services/cache_base/rating_sender.h"

#include "cache/drift_manager.h"
#include "utils/logger.h"
#include "utils/scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace lirva::app::services::cache_base {

// Sends the queued song ratings to the backend. Every 30 seconds a tick
// starts a run unless one is running; a run waits 77 seconds (so ratings
// given meanwhile join it), reads the queued rows and sends them in three
// groups: disliked, unrated, liked.
//
// A row is deleted only after the backend accepted its group, and only when
// it was not rewritten meanwhile. A group that fails keeps its rows and marks
// them; marked rows are sent one by one in later runs (fewest failures
// first, a bounded number per run), so one rating the backend keeps refusing
// never holds back the others. Rows that are not well-formed task rows, and
// ratings still loading, are dropped.
class TaskManager final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kTickMs = 30'000;
    static constexpr qint64 kStartDelayMs = 77'000;
    static constexpr qint64 kRowDelayMs = 64;
    static constexpr int kMaxSingleSendsPerRun = 10;

    // `sender` is looked up on every run (the song provider registers later);
    // a run without one keeps every row. Starts ticking at once.
    TaskManager(cache::DriftManager &tasks, utils::Scheduler &scheduler,
                std::function<RatingSender *()> sender, utils::Logger *logger = nullptr,
                QObject *parent = nullptr);
    ~TaskManager() override;

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] const QString &taskName() const { return m_taskName; }

    // One rating step, without the start delay.
    QCoro::Task<void> runRatingStepAsync();

private:
    void tick();
    QCoro::Task<void> workAsync();
    void logError(const QString &message) const;

    const QString m_taskName;
    bool m_busy = false;
    cache::DriftManager &m_tasks;
    utils::Scheduler &m_scheduler;
    std::function<RatingSender *()> m_sender;
    utils::Logger *m_logger;
    utils::Timer m_timer;
};

} // namespace lirva::app::services::cache_base
