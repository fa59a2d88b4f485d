/*
 * Drains the rating queue in timed runs. The timer calls tick(), which raises m_busy and spawns
 * workAsync(); that waits, then runs runRatingStepAsync(), which reads the rows, sorts them into
 * fresh groups, retries and rows to drop, and sends them. Each send is followed by its own
 * settle() transaction, which compares the stored text with what was read. The coroutines can
 * outlive the object, so they hold a QPointer and test it after a co_await before touching members
 * again.
 */
#include "app/services/cache_base/task_manager.h"

#include "app/services/cache_base/rating_song_task_model.h"

#include "utils/spawn.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>

#include <algorithm>
#include <array>

namespace lirva::app::services::cache_base {
namespace {

// A parsed row with the exact text it came from. settle() needs that text to tell whether the row
// was rewritten while the send was under way.
struct ReadRow {
    QString storedValue;
    RatingTaskRow row;
};

// Fresh rows of one rating value. The ISRCs of the rows are gathered in one list for a single
// send, while the rows stay separate for settling.
struct Group {
    int value;
    QStringList isrcs;
    std::vector<ReadRow> rows;
};

// Two rows of the same rating may name the same song, for example A,B and B,C; the backend then
// gets A,B,C, in order of first occurrence.
QStringList distinct(const QStringList &isrcs) {
    QStringList result;
    QSet<QString> seen;
    for (const QString &isrc : isrcs) {
        if (!seen.contains(isrc)) {
            seen.insert(isrc);
            result.push_back(isrc);
        }
    }
    return result;
}

// After a send: accepted rows go, refused ones count one more failure. Rows
// rewritten since they were read are left alone; the next run sees them.
void settle(cache::CacheTransaction &transaction, const std::vector<ReadRow> &rows, bool accepted) {
    for (const ReadRow &read : rows) {
        if (accepted) {
            transaction.removeIfUnchanged(read.row.key, read.storedValue);
        } else {
            // The raised count goes back under the same key. The first failure writes 1, and from
            // then on the row is sent by itself instead of with its group.
            RatingTaskRow failed = read.row;
            ++failed.attempts;
            transaction.replaceIfUnchanged(read.row.key, read.storedValue, failed.toJson());
        }
    }
}

} // namespace

TaskManager::TaskManager(cache::DriftManager &tasks, utils::Scheduler &scheduler,
                         std::function<RatingSender *()> sender, utils::Logger *logger,
                         QObject *parent)
    : QObject(parent)
    , m_taskName(QString::fromLatin1(RatingSongTaskModel::kTaskName))
    , m_tasks(tasks)
    , m_scheduler(scheduler)
    , m_sender(std::move(sender))
    , m_logger(logger)
    , m_timer(scheduler) {
    m_timer.startPeriodic(kTickMs, this, [this]() { tick(); });
}

TaskManager::~TaskManager() = default;

void TaskManager::logError(const QString &message) const {
    if (m_logger != nullptr) {
        m_logger->e(message, {}, QStringLiteral("TaskManager"));
    } else {
        qWarning().noquote() << "TaskManager:" << message;
    }
}

void TaskManager::tick() {
    if (m_busy) {
        return; // a run is going on: this tick is dropped, not queued
    }
    // Raised before the spawn, so ticks during the start delay are dropped too. A run started by
    // the tick at 30 s waits until 107 s; the ticks at 60 s and 90 s do nothing, and the one at
    // 120 s can start the next run.
    m_busy = true;
    utils::spawn(workAsync());
}

QCoro::Task<void> TaskManager::workAsync() {
    QPointer<TaskManager> self(this);
    // Lowers the flag on every way out, including an exception, as a flag left up would stop all
    // later runs. The guard holds the QPointer because the object may be gone by then.
    auto clearBusy = qScopeGuard([self]() {
        if (self) {
            self->m_busy = false;
        }
    });
    auto wait = m_scheduler.sleepAsync(kStartDelayMs);
    co_await std::move(wait);
    if (!self) {
        co_return;
    }
    try {
        auto step = runRatingStepAsync();
        co_await std::move(step);
    } catch (const std::exception &error) {
        if (self) {
            logError(QString::fromUtf8(error.what()));
        }
    }
}

QCoro::Task<void> TaskManager::runRatingStepAsync() {
    QPointer<TaskManager> self(this);
    // The transaction captures its own copy of the name and so does not depend on this object when
    // it runs.
    const QString fragment = m_taskName;
    auto read = m_tasks.transactAsync([fragment](cache::CacheTransaction &transaction) {
        return transaction.rowsContaining(fragment);
    });
    const std::vector<cache::CacheData> stored = co_await std::move(read);
    if (!self || stored.empty()) {
        co_return;
    }

    // The groups are sent in this order: disliked, unrated, liked.
    std::array<Group, 3> groups{Group{-1, {}, {}}, Group{0, {}, {}}, Group{1, {}, {}}};
    std::vector<ReadRow> retries;
    std::vector<cache::CacheData> dropped;
    for (const cache::CacheData &entry : stored) {
        // Spreads the parsing out, one pause per row: 100 rows take at least 6.4 s. Rows may
        // change meanwhile, which is why later writes compare the stored text.
        auto pause = m_scheduler.sleepAsync(kRowDelayMs);
        co_await std::move(pause);
        if (!self) {
            co_return;
        }
        std::optional<RatingTaskRow> row = RatingTaskRow::parse(entry.value);
        if (!row) {
            logError(QStringLiteral("dropping malformed task row %1").arg(entry.key));
            dropped.push_back(entry);
            continue;
        }
        // Copied out because the row is moved away below. An absent rating matches no group and is
        // dropped like any value other than -1, 0 and 1.
        const std::optional<int> rating = row->task.rating;
        const auto group = std::find_if(groups.begin(), groups.end(), [&rating](const Group &g) {
            return rating && g.value == *rating;
        });
        if (group == groups.end()) {
            dropped.push_back(entry); // a rating still loading is never sent
            continue;
        }
        // Kept out of the group, so that a row refused before cannot make the fresh ones fail with
        // it.
        if (row->attempts > 0) {
            retries.push_back(ReadRow{entry.value, std::move(*row)});
            continue;
        }
        // The ISRCs must be taken before the next statement moves the row.
        group->isrcs += row->task.songsIsrcs;
        group->rows.push_back(ReadRow{entry.value, std::move(*row)});
    }

    // Done before the sender is looked up, so unusable rows go even when there is nobody to send
    // the rest.
    if (!dropped.empty()) {
        auto drop = m_tasks.transactAsync([dropped](cache::CacheTransaction &transaction) {
            for (const cache::CacheData &entry : dropped) {
                transaction.removeIfUnchanged(entry.key, entry.value);
            }
        });
        co_await std::move(drop);
        if (!self) {
            co_return;
        }
    }

    RatingSender *sender = m_sender ? m_sender() : nullptr;
    if (sender == nullptr) {
        logError(QStringLiteral("no rating sender registered; ratings stay queued"));
        co_return;
    }

    // Turns a throw into a refusal plus its message, so one failed send does not end the run. The
    // lambda captures nothing; what it needs travels as parameters, which live in the coroutine's
    // own frame across the co_await.
    auto send = [](RatingSender *to, QStringList isrcs,
                   int value) -> QCoro::Task<std::pair<bool, QString>> {
        try {
            auto call = to->sendRatingForLirva(std::move(isrcs), value);
            const bool accepted = co_await std::move(call);
            co_return std::make_pair(accepted, QString());
        } catch (const std::exception &error) {
            co_return std::make_pair(false, QString::fromUtf8(error.what()));
        }
    };

    for (Group &group : groups) {
        auto call = send(sender, distinct(group.isrcs), group.value);
        const std::pair<bool, QString> outcome = co_await std::move(call);
        if (!self) {
            co_return;
        }
        const bool accepted = outcome.first;
        if (!outcome.second.isEmpty()) {
            logError(outcome.second);
        }
        // Without rows there is nothing to settle, whatever the answer was.
        if (group.rows.empty()) {
            continue;
        }
        if (!accepted) {
            logError(
                QStringLiteral("ratings %1 not accepted; kept for a later run").arg(group.value));
        }
        // Settled before the next group is sent, so a run that stops later does not send this
        // group again.
        auto write =
            m_tasks.transactAsync([rows = std::move(group.rows), accepted](
                                      cache::CacheTransaction &t) { settle(t, rows, accepted); });
        co_await std::move(write);
        if (!self) {
            co_return;
        }
    }

    // Rows with the fewest failures come first; the stable sort keeps the order of reading among
    // equals.
    std::stable_sort(retries.begin(), retries.end(), [](const ReadRow &a, const ReadRow &b) {
        return a.row.attempts < b.row.attempts;
    });
    // The rows cut off here stay stored unchanged. With 12 retries, 10 are sent and 2 wait; a
    // refusal raises the count of the sent ones, so the waiting rows move forward in later runs.
    if (retries.size() > static_cast<std::size_t>(kMaxSingleSendsPerRun)) {
        retries.erase(retries.begin() + kMaxSingleSendsPerRun, retries.end());
    }
    for (ReadRow &retry : retries) {
        // The rating is present here, since only rows that matched a group reach the retries.
        auto call = send(sender, retry.row.task.songsIsrcs, *retry.row.task.rating);
        const std::pair<bool, QString> outcome = co_await std::move(call);
        if (!self) {
            co_return;
        }
        const bool accepted = outcome.first;
        if (!outcome.second.isEmpty()) {
            logError(outcome.second);
        }
        // Each retry settles alone, so its outcome does not touch the count of another row.
        auto write =
            m_tasks.transactAsync([rows = std::vector<ReadRow>{retry}, accepted](
                                      cache::CacheTransaction &t) { settle(t, rows, accepted); });
        co_await std::move(write);
        if (!self) {
            co_return;
        }
    }
}

} // namespace lirva::app::services::cache_base
