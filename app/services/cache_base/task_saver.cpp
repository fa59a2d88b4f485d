#include "app/services/cache_base/task_saver.h"

#include "app/services/cache_base/rating_song_task_model.h"

#include <QtCore/QSet>

namespace lirva::app::services::cache_base {
namespace {

// Takes `isrcs` out of every queued row that rates them differently. A row
// is never edited in place: its key names its content, so the rest of it is
// queued again under the key of the rest.
void supersede(cache::CacheTransaction &transaction, const QStringList &isrcs, int rating) {
    const QSet<QString> taken(isrcs.begin(), isrcs.end());
    for (const cache::CacheData &stored :
         transaction.rowsContaining(QString::fromLatin1(RatingSongTaskModel::kTaskName))) {
        const std::optional<RatingTaskRow> row = RatingTaskRow::parse(stored.value);
        if (!row || row->task.rating == rating) {
            continue; // malformed rows are the sender's to drop
        }
        QStringList rest;
        for (const QString &isrc : row->task.songsIsrcs) {
            if (!taken.contains(isrc)) {
                rest.push_back(isrc);
            }
        }
        if (rest.size() == row->task.songsIsrcs.size()) {
            continue;
        }
        transaction.remove(stored.key);
        if (rest.isEmpty() || !row->task.rating) {
            continue;
        }
        const utils::RatingType restRating =
            *row->task.rating == 100 ? utils::RatingType::loadingState
                                     : utils::RatingTypes::fromNumber(*row->task.rating);
        RatingTaskRow restRow{RatingSongTaskModel::taskKey(rest, restRating),
                              RatingSongTaskModel(rest, row->task.rating), row->attempts};
        if (!transaction.getString(restRow.key, true)) {
            transaction.putString(restRow.key, restRow.toJson());
        }
    }
}

} // namespace

QCoro::Task<void> TaskSaver::addRatingSongs(utils::RatingType rating,
                                            std::optional<QStringList> isrcs) {
    const QStringList normalized = RatingSongTaskModel::normalizeIsrcs(isrcs);
    if (normalized.isEmpty()) {
        co_return;
    }
    const int value = utils::RatingTypes::toNumber(rating);
    const RatingTaskRow row{RatingSongTaskModel::taskKey(normalized, rating),
                            RatingSongTaskModel(normalized, value), 0};
    auto write = m_tasks.transactAsync([row, rating](cache::CacheTransaction &transaction) {
        if (transaction.getString(row.key, true)) {
            return; // the same rating of the same songs is already queued
        }
        if (rating != utils::RatingType::loadingState) {
            supersede(transaction, row.task.songsIsrcs, *row.task.rating);
        }
        transaction.putString(row.key, row.toJson());
    });
    co_await std::move(write);
    auto pause = m_scheduler.sleepAsync(kPauseMs);
    co_await std::move(pause);
}

QCoro::Task<std::vector<std::pair<QString, int>>> TaskSaver::queuedRatings() {
    auto read = m_tasks.transactAsync([](cache::CacheTransaction &transaction) {
        return transaction.rowsContaining(QString::fromLatin1(RatingSongTaskModel::kTaskName));
    });
    const std::vector<cache::CacheData> stored = co_await std::move(read);
    std::vector<std::pair<QString, int>> queued;
    for (const cache::CacheData &entry : stored) {
        const std::optional<RatingTaskRow> row = RatingTaskRow::parse(entry.value);
        if (!row || !row->task.rating) {
            continue;
        }
        const int value = *row->task.rating;
        if (value != 1 && value != -1 && value != 0) {
            continue;
        }
        for (const QString &isrc : row->task.songsIsrcs) {
            queued.emplace_back(isrc, value);
        }
    }
    co_return queued;
}

} // namespace lirva::app::services::cache_base
