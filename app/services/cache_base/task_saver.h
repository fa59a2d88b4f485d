#pragma once

#include "cache/drift_manager.h"
#include "utils/rating_type.h"
#include "utils/scheduler.h"

#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

namespace lirva::app::services::cache_base {

// Queues song ratings for the product backend as durable rows of the task
// database. addRatingSongs() returns once the row is committed.
//
// For each song, the rating given last is the one that stays queued: queueing
// a rating removes the same songs from queued rows of another rating (a
// rating still loading supersedes nothing), in the same transaction.
class TaskSaver {
public:
    static constexpr qint64 kPauseMs = 32;

    TaskSaver(cache::DriftManager &tasks, utils::Scheduler &scheduler)
        : m_tasks(tasks), m_scheduler(scheduler) {}

    // A database failure propagates to the caller.
    QCoro::Task<void> addRatingSongs(utils::RatingType rating, std::optional<QStringList> isrcs);

    // The ratings queued and not yet accepted by the backend, in the order
    // the queue holds them: each ISRC (normalised) with its value (1, -1 or
    // 0). Ratings still loading and rows that are not well-formed are left
    // out. A database failure propagates to the caller.
    QCoro::Task<std::vector<std::pair<QString, int>>> queuedRatings();

    // A song rating the user gave whose save (to the music service, then
    // into the queue above) has not ended yet.
    struct UnsavedRating {
        // The recording's ISRC key.
        QString isrcKey;
        // The catalogue id the user rated.
        QString songId;
        // 1, -1 or 0.
        int value = 0;
        // The account that gave it (empty when none is known): a rating is
        // saved again only for that account.
        QString account;
    };

    // Writes the rating down before its save starts, so that a program ended
    // in the middle of the save (killed, crashed, powered off) still has it
    // at the next start. One row per recording: a later rating replaces an
    // earlier one. `save` tells two saves of the same rating apart. Returns
    // the row as written, for forgetUnsavedRating(). A database failure
    // propagates to the caller.
    QCoro::Task<QString> keepUnsavedRating(UnsavedRating rating, int save);
    // Removes the recording's row once its save has ended, unless a later
    // rating of the recording replaced it meanwhile.
    QCoro::Task<void> forgetUnsavedRating(QString isrcKey, QString written);
    // The ratings whose save had not ended when the program last stopped
    // (rows that are not well-formed are left out).
    QCoro::Task<std::vector<UnsavedRating>> unsavedRatings();

private:
    cache::DriftManager &m_tasks;
    utils::Scheduler &m_scheduler;
};

} // namespace lirva::app::services::cache_base
